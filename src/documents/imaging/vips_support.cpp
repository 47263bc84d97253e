#include "documents/imaging/vips_support.hpp"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string_view>

// libvips 8.14 (Debian 12) ends a worker thread that waited 15 s for a task, but a pipeline starting at that
// moment can still hand it one: the task never runs and the pipeline waits for ever, or the freed thread's
// lock aborts the program. Only that idle wait calls this function, and libvips calls ours, so idle threads
// wait without a limit and are kept instead of ended. libvips 8.15.5 lists a fix for a race at thread exit.
extern "C" int vips_semaphore_down_timeout(VipsSemaphore* semaphore, gint64 /*timeout*/) {
  return vips_semaphore_down(semaphore);
}

namespace {

// One pipeline run: the caller's functions and data, and whether any tile failed.
struct PoolRun {
  VipsThreadStartFn start;
  VipsThreadpoolAllocateFn allocate;
  VipsThreadpoolWorkFn work;
  VipsThreadpoolProgressFn progress;
  void* a;
  std::atomic<bool> failed{false};
};

using ThreadpoolRun = int (*)(VipsImage*, VipsThreadStartFn, VipsThreadpoolAllocateFn, VipsThreadpoolWorkFn,
                              VipsThreadpoolProgressFn, void*);

}  // namespace

// libvips 8.14 reads a pipeline's error flag as soon as the last tile has been handed out, before the workers
// still computing tiles have finished: a tile that fails then (a file cut off in its last rows) goes
// unnoticed and the image is returned as done, its last rows never decoded. Every sink runs its pipeline
// through this function, so ours notes the failed tiles itself and reads that after libvips has waited for
// all its workers. libvips 8.15.5 lists the fix ("threadpool: fix a race condition in error handling").
extern "C" int vips_threadpool_run(VipsImage* image, VipsThreadStartFn start,
                                   VipsThreadpoolAllocateFn allocate, VipsThreadpoolWorkFn work,
                                   VipsThreadpoolProgressFn progress, void* a) {
  static const auto kLibraryRun = reinterpret_cast<ThreadpoolRun>(dlsym(RTLD_NEXT, "vips_threadpool_run"));
  PoolRun run{start, allocate, work, progress, a};
  VipsThreadStartFn run_start = [](VipsImage* im, void* r) {
    auto* run = static_cast<PoolRun*>(r);
    return run->start(im, run->a);
  };
  VipsThreadpoolAllocateFn run_allocate = [](VipsThreadState* state, void* r, gboolean* stop) {
    auto* run = static_cast<PoolRun*>(r);
    return run->allocate(state, run->a, stop);
  };
  VipsThreadpoolWorkFn run_work = [](VipsThreadState* state, void* r) {
    auto* run = static_cast<PoolRun*>(r);
    const int status = run->work(state, run->a);
    if (status != 0) run->failed = true;
    return status;
  };
  VipsThreadpoolProgressFn run_progress = [](void* r) {
    auto* run = static_cast<PoolRun*>(r);
    return run->progress(run->a);
  };
  const int status =
      kLibraryRun(image, run_start, run_allocate, run_work, progress ? run_progress : nullptr, &run);
  return status == 0 && run.failed ? -1 : status;
}

namespace od::documents {

bool vips_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    ready = vips_init("orvalde") == 0;
    // A long-lived process must not keep every decoded image in the operation cache.
    if (ready) vips_cache_set_max(0);
  });
  return ready;
}

namespace {

// The error text of the last failed vips call on this thread, on one line.
std::string take_vips_error() {
  char* raw = vips_error_buffer_copy();
  std::string text = raw ? raw : "";
  g_free(raw);
  std::string line;
  for (char c : text) {
    if (c == '\n' || c == '\r') {
      if (!line.empty() && line.back() != ' ') line += "; ";
    } else {
      line += c;
    }
  }
  while (!line.empty() && (line.back() == ' ' || line.back() == ';')) line.pop_back();
  return line.empty() ? std::string("onbekende fout") : line;
}

}  // namespace

ImageError vips_failure() {
  std::string text = take_vips_error();
  // libheif reports a container whose coded image it has no decoder for this way.
  for (std::string_view marker : {"Unsupported codec", "No decoding plugin", "decoder plugin"}) {
    if (text.find(marker) != std::string::npos) return {ImageErrorKind::CodecMissing, text};
  }
  return {ImageErrorKind::Other, text};
}

Image load(std::span<const std::uint8_t> bytes, VipsAccess access) {
  return Image(vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access", access, "fail_on",
                                          VIPS_FAIL_ON_TRUNCATED, nullptr));
}

int orientation_of(VipsImage* image) {
  int value = 1;
  if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) &&
      vips_image_get_int(image, VIPS_META_ORIENTATION, &value) != 0) {
    vips_error_clear();
    value = 1;
  }
  return value;
}

// sRGB, 8 bits per sample, three colour bands plus an optional alpha band.
ImageResult<Image> to_srgb8(Image image) {
  VipsImage* out = nullptr;
  if (vips_image_get_typeof(image.get(), VIPS_META_ICC_NAME)) {
    if (vips_icc_transform(image.get(), &out, "srgb", "embedded", TRUE, "depth", 8, nullptr) == 0) {
      image.reset(out);
    } else {
      vips_error_clear();  // an unusable embedded profile: fall back to the plain colour-space route
    }
  }
  if (image->Type != VIPS_INTERPRETATION_sRGB || image->Bands < 3) {
    VipsInterpretation from = vips_image_guess_interpretation(image.get());
    if (from != image->Type) {
      if (vips_copy(image.get(), &out, "interpretation", from, nullptr) != 0) return vips_failure();
      image.reset(out);
    }
    if (vips_colourspace(image.get(), &out, VIPS_INTERPRETATION_sRGB, nullptr) != 0) return vips_failure();
    image.reset(out);
  }
  if (image->BandFmt == VIPS_FORMAT_USHORT) {
    if (vips_rshift_const1(image.get(), &out, 8, nullptr) != 0) return vips_failure();
    image.reset(out);
  }
  if (image->BandFmt != VIPS_FORMAT_UCHAR) {
    if (vips_cast_uchar(image.get(), &out, nullptr) != 0) return vips_failure();
    image.reset(out);
  }
  if (image->Bands > 4) {
    if (vips_extract_band(image.get(), &out, 0, "n", 4, nullptr) != 0) return vips_failure();
    image.reset(out);
  }
  if (image->Bands < 3) return ImageError{ImageErrorKind::Other, "onbekende kleurindeling"};
  return image;
}

}  // namespace od::documents

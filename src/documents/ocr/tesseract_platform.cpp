#include "documents/ocr/tesseract_platform.hpp"

#include <dirent.h>
#include <omp.h>
#include <sys/stat.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "documents/imaging/frame_renderer.hpp"
#include "documents/ocr/grey_stretch.hpp"

namespace od::documents::ocr {
namespace {

constexpr LanguageModel kLanguages[] = {
    {"nld", "nl"},    {"eng", "en-US"}, {"deu", "de-DE"}, {"fra", "fr-FR"},
    {"spa", "es-ES"}, {"ita", "it-IT"}, {"por", "pt-PT"}, {"dan", "da-DK"},
    {"swe", "sv-SE"}, {"nor", "nb-NO"}, {"fin", "fi-FI"}, {"pol", "pl-PL"},
    {"ces", "cs-CZ"}, {"tur", "tr-TR"}, {"ell", "el-GR"}, {"rus", "ru-RU"},
};

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string primary_subtag(std::string_view tag) {
  return ascii_lower(tag.substr(0, tag.find_first_of("-_")));
}

class VipsDecoder final : public BitmapDecoder {
 public:
  explicit VipsDecoder(FrameRenderer frame) : frame_(std::move(frame)) {}
  std::uint32_t pixel_width() const override { return frame_.width(); }
  std::uint32_t pixel_height() const override { return frame_.height(); }
  bool camera_oriented() const override { return frame_.camera_oriented(); }
  OcrResult<Bitmap> render(std::uint32_t width, std::uint32_t height, int quarter_turns) override {
    auto pixels = frame_.render_bgra(width, height, quarter_turns);
    if (auto* error = std::get_if<ImageError>(&pixels)) return *error;
    bool sideways = quarter_turns % 2 != 0;
    return Bitmap{sideways ? height : width, sideways ? width : height,
                  std::move(std::get<std::vector<std::uint8_t>>(pixels))};
  }

 private:
  FrameRenderer frame_;
};

bool deadline_passed(void* deadline, int) {
  return Clock::now() >= *static_cast<Clock::time_point*>(deadline);
}

constexpr const char* kOrientationModel = "osd";
// Characters a guess weighs: at least half this many, at most five times. Tesseract's own 50 for a page; a
// glance at part of one weighs up to 150 in a little over half the time.
constexpr const char* kPageCharacters = "50";
constexpr const char* kGlanceCharacters = "30";

std::string take_text(char* text) {
  std::string out = text ? text : "";
  delete[] text;
  return out;
}

}  // namespace

// Started engines kept per model: starting one reads the model from disk, which costs more than a small page.
struct TesseractPlatform::Pool {
  std::mutex mutex;
  std::map<std::string, std::vector<std::unique_ptr<tesseract::TessBaseAPI>>> idle;

  std::unique_ptr<tesseract::TessBaseAPI> take(const std::string& folder, const std::string& model) {
    {
      std::lock_guard lock(mutex);
      auto& list = idle[model];
      if (!list.empty()) {
        auto api = std::move(list.back());
        list.pop_back();
        return api;
      }
    }
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // Messages go nowhere: the program's output is not Tesseract's log.
    api->SetVariable("debug_file", "/dev/null");
    // The orientation model classifies characters with the older engine only.
    const bool orientation = model == kOrientationModel;
    if (api->Init(folder.c_str(), model.c_str(),
                  orientation ? tesseract::OEM_TESSERACT_ONLY : tesseract::OEM_DEFAULT) != 0)
      return nullptr;
    // Horizontal lines only, as the orientation search expects: in the automatic layout mode Tesseract
    // turns blocks it finds on their side and would read a sideways page as if it were upright.
    api->SetPageSegMode(orientation ? tesseract::PSM_OSD_ONLY : tesseract::PSM_SINGLE_COLUMN);
    api->SetVariable("debug_file", "/dev/null");
    return api;
  }
  void give_back(const std::string& model, std::unique_ptr<tesseract::TessBaseAPI> api) {
    api->Clear();
    std::lock_guard lock(mutex);
    idle[model].push_back(std::move(api));
  }
};

namespace {

class TesseractEngine final : public OcrEngine {
 public:
  TesseractEngine(std::shared_ptr<TesseractPlatform::Pool> pool, std::string folder, std::string model,
                  std::string tag)
      : pool_(std::move(pool)), folder_(std::move(folder)), model_(std::move(model)), tag_(std::move(tag)) {}
  ~TesseractEngine() override {
    if (api_) pool_->give_back(model_, std::move(api_));
    if (orientation_api_) pool_->give_back(kOrientationModel, std::move(orientation_api_));
  }

  std::string language_tag() const override { return tag_; }

  OcrResult<Recognition> recognize(const Bitmap& bitmap, Clock::time_point deadline) override {
    if (bitmap.bgra.size() != std::size_t(bitmap.width) * bitmap.height * 4 || bitmap.width > INT32_MAX ||
        bitmap.height > INT32_MAX)
      return OcrFailure{ImageErrorKind::Other, "ongeldige bitmap"};
    // Started at the first reading: a search that the orientation guess settles never reads.
    if (!api_) api_ = pool_->take(folder_, model_);
    if (!api_)
      return OcrFailure{ImageErrorKind::Other, "het taalmodel " + model_ + " kon niet worden geladen"};
    std::vector<std::uint8_t> grey = grey_over_white(bitmap);
    // Tesseract's OpenMP teams spin on busy cores and made a reading many times slower under load; one
    // thread per reading, with several readings side by side, scales better. The limit belongs to the
    // calling thread only, so every reading sets it on the thread it runs on.
    omp_set_max_active_levels(0);
    api_->SetImage(grey.data(), int(bitmap.width), int(bitmap.height), 1, int(bitmap.width));
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &deadline_passed;
    monitor.cancel_this = &deadline;
    int failed = api_->Recognize(&monitor);
    if (Clock::now() >= deadline) {
      api_->Clear();
      return OcrFailure{ImageErrorKind::Other, "time-out"};
    }
    if (failed != 0) {
      api_->Clear();
      return OcrFailure{ImageErrorKind::Other, "de tekstherkenning gaf geen resultaat"};
    }
    Recognition out = collect();
    api_->Clear();
    return out;
  }

  bool guesses_orientation() const override {
    struct stat st {};
    const std::string path = folder_ + "/" + kOrientationModel + ".traineddata";
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::optional<OrientationGuess> guess_orientation(const Bitmap& bitmap, GuessSample sample) override {
    if (bitmap.bgra.size() != std::size_t(bitmap.width) * bitmap.height * 4 || bitmap.width > INT32_MAX ||
        bitmap.height > INT32_MAX)
      return std::nullopt;
    if (!orientation_api_) orientation_api_ = pool_->take(folder_, kOrientationModel);
    if (!orientation_api_) return std::nullopt;
    std::vector<std::uint8_t> grey = grey_over_white(bitmap);
    omp_set_max_active_levels(0);
    orientation_api_->SetVariable("min_characters_to_try",
                                  sample == GuessSample::Glance ? kGlanceCharacters : kPageCharacters);
    orientation_api_->SetImage(grey.data(), int(bitmap.width), int(bitmap.height), 1, int(bitmap.width));
    int degrees = 0;
    float confidence = 0, script_confidence = 0;
    const char* script = nullptr;
    const bool found =
        orientation_api_->DetectOrientationScript(&degrees, &confidence, &script, &script_confidence);
    orientation_api_->Clear();
    // Tesseract gives how far the page is turned clockwise; the rest of a full turn undoes it.
    if (!found || degrees % 90 != 0 || degrees < 0 || degrees >= 360) return std::nullopt;
    return OrientationGuess{std::uint32_t(360 - degrees) % 360, confidence};
  }

 private:
  Recognition collect() {
    Recognition out;
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (!it) return out;
    bool new_line = true;
    do {
      if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) new_line = true;
      if (it->Empty(tesseract::RIL_WORD)) continue;
      std::string text = take_text(it->GetUTF8Text(tesseract::RIL_WORD));
      if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      int left = 0, top = 0, right = 0, bottom = 0;
      it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
      if (new_line || out.empty()) {
        out.push_back({});
        new_line = false;
      }
      auto& line = out.back();
      if (!line.text.empty()) line.text += ' ';
      line.text += text;
      line.words.push_back(
          {std::move(text), float(left), float(top), float(right - left), float(bottom - top)});
    } while (it->Next(tesseract::RIL_WORD));
    return out;
  }

  std::shared_ptr<TesseractPlatform::Pool> pool_;
  std::string folder_;
  std::string model_;
  std::string tag_;
  std::unique_ptr<tesseract::TessBaseAPI> api_;              // taken at the first reading
  std::unique_ptr<tesseract::TessBaseAPI> orientation_api_;  // taken at the first guess
};

}  // namespace

std::optional<LanguageModel> model_for_tag(std::string_view tag,
                                           const std::vector<std::string>& installed_models) {
  auto installed = [&](const LanguageModel& l) {
    return std::find(installed_models.begin(), installed_models.end(), l.model) != installed_models.end();
  };
  for (const auto& l : kLanguages)
    if (installed(l) && ascii_lower(l.tag) == ascii_lower(tag)) return l;
  std::string primary = primary_subtag(tag);
  if (primary.empty()) return std::nullopt;
  for (const auto& l : kLanguages)
    if (installed(l) && primary_subtag(l.tag) == primary) return l;
  return std::nullopt;
}

std::vector<std::string> profile_language_tags() {
  std::vector<std::string> tags;
  auto add = [&](std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return;
    std::string tag(locale);
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  };
  if (const char* list = std::getenv("LANGUAGE")) {
    std::string_view rest(list);
    while (!rest.empty()) {
      auto colon = rest.find(':');
      add(rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(name); value && *value) {
      add(value);
      break;
    }
  return tags;
}

std::string default_tessdata_folder() {
  const char* prefix = std::getenv("TESSDATA_PREFIX");
  return prefix && *prefix ? prefix : "/usr/share/tesseract-ocr/5/tessdata";
}

TesseractPlatform::TesseractPlatform(std::string tessdata_folder, std::vector<std::string> profile)
    : folder_(std::move(tessdata_folder)), profile_(std::move(profile)), pool_(std::make_shared<Pool>()) {}

TesseractPlatform::~TesseractPlatform() = default;

OcrResult<std::unique_ptr<BitmapDecoder>> TesseractPlatform::bitmap_from_bytes(
    std::vector<std::uint8_t> bytes) {
  auto frame = FrameRenderer::open(bytes);
  if (auto* error = std::get_if<ImageError>(&frame)) return *error;
  return std::unique_ptr<BitmapDecoder>(
      std::make_unique<VipsDecoder>(std::move(std::get<FrameRenderer>(frame))));
}

std::vector<std::string> TesseractPlatform::installed_models() const {
  std::vector<std::string> models;
  for (const auto& l : kLanguages) {
    std::string path = folder_ + "/" + std::string(l.model) + ".traineddata";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) models.emplace_back(l.model);
  }
  return models;
}

std::vector<std::string> TesseractPlatform::available_languages() {
  std::vector<std::string> tags;
  for (const auto& model : installed_models())
    for (const auto& l : kLanguages)
      if (l.model == model) tags.emplace_back(l.tag);
  return tags;
}

OcrResult<std::unique_ptr<OcrEngine>> TesseractPlatform::create_ocr_engine(
    const std::optional<std::string>& language) {
  std::vector<std::string> models = installed_models();
  std::optional<LanguageModel> chosen;
  if (language) {
    chosen = model_for_tag(*language, models);
    if (!chosen) {
      if (language->empty()) return OcrFailure{ImageErrorKind::Other, "geen herkenningstaal opgegeven"};
      return OcrFailure{ImageErrorKind::Other,
                        "herkenningstaal \"" + language->substr(0, 40) + "\" is niet geïnstalleerd"};
    }
  } else {
    for (const auto& tag : profile_)
      if ((chosen = model_for_tag(tag, models))) break;
    if (!chosen) return OcrFailure{ImageErrorKind::Other, "geen herkenningstaal beschikbaar"};
  }
  return std::unique_ptr<OcrEngine>(std::make_unique<TesseractEngine>(
      pool_, folder_, std::string(chosen->model), std::string(chosen->tag)));
}

OcrPlatform& tesseract_platform() {
  // Never destroyed: a reading still running on a worker at exit must not lose its engine under it.
  static TesseractPlatform* platform = [] {
    std::vector<std::string> profile = profile_language_tags();
    // The program speaks Dutch: with no usable locale language, Dutch is the user's language.
    profile.push_back("nl");
    return new TesseractPlatform(default_tessdata_folder(), std::move(profile));
  }();
  return *platform;
}

}  // namespace od::documents::ocr

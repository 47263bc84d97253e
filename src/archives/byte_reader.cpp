/*
 * Supplies archive bytes in order through one read() call, whatever lies beneath: a descriptor,
 * memory, a slice of another reader or a zlib stream. Readers can be stacked, since the gzip and
 * limited readers pull from a source they refer to but do not own, which must outlive them. A read
 * may answer fewer bytes than asked, so code that needs a fixed amount goes through read_exact or
 * skip.
 */
#include "archives/byte_reader.hpp"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "common/user_file.hpp"

namespace od::archives {

// Loops because one read may return less than asked. On failure `out` may already hold part of the
// data.
Result<void> ByteReader::read_exact(std::uint8_t* out, std::size_t n, const char* short_text) {
  std::size_t got = 0;
  while (got < n) {
    auto r = read(out + got, n - got);
    if (!r) return fail(r.error());
    if (*r == 0) return fail(short_text);
    got += *r;
  }
  return ok();
}

Result<void> ByteReader::skip(std::uint64_t n, const char* short_text) {
  std::uint8_t buf[8192];
  while (n > 0) {
    // Skipping reads and discards, as a decoded stream cannot seek. For n = 20000 it asks for
    // 8192, 8192 and 3616 bytes when reads come back full.
    auto r = read(buf, static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof buf)));
    if (!r) return fail(r.error());
    if (*r == 0) return fail(short_text);
    n -= *r;
  }
  return ok();
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> FileReader::read(std::uint8_t* out, std::size_t max) {
  // The file is touched only when the buffer is used up, so a direct read cannot overtake bytes
  // still waiting in it.
  if (pos_ == end_) {
    // Large reads bypass the buffer.
    if (max >= buffer_.size()) {
      for (;;) {
        ssize_t n = ::read(fd_, out, max);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return fail(system_error_text(errno));
      }
    }
    for (;;) {
      ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n >= 0) {
        pos_ = 0;
        end_ = static_cast<std::size_t>(n);
        break;
      }
      if (errno != EINTR) return fail(system_error_text(errno));
    }
    if (end_ == 0) return std::size_t{0};
  }
  // Hands out what is buffered without topping up: with 100 bytes left, a request for 300 gets
  // 100.
  std::size_t n = std::min(max, end_ - pos_);
  std::memcpy(out, buffer_.data() + pos_, n);
  pos_ += n;
  return n;
}

Result<std::unique_ptr<FileReader>> open_buffered(const std::string& path) {
  UserFile file;
  if (auto error = file.open(path)) return fail(describe_io_error(display_path(path), error));
  // The reader takes over the descriptor and closes it in its destructor.
  return std::make_unique<FileReader>(file.release());
}

GzipReader::GzipReader(ByteReader& source, Framing framing)
    : source_(source), in_(8192), name_(framing == Framing::Gzip ? "gzip" : "deflate") {
  // For zlib, 15 is the 32 KiB window, 16 more demands a gzip wrapper and a negative value means
  // raw deflate. A failed start is reported by the first read().
  ready_ = inflateInit2(&z_, framing == Framing::Gzip ? 15 + 16 : -15) == Z_OK;
}

GzipReader::~GzipReader() {
  if (ready_) inflateEnd(&z_);
}

Result<std::size_t> GzipReader::read(std::uint8_t* out, std::size_t max) {
  if (!ready_) return fail("zlib kon niet starten");
  if (done_ || max == 0) return std::size_t{0};
  z_.next_out = out;
  z_.avail_out = static_cast<uInt>(std::min<std::size_t>(max, 1u << 30));
  // Repeats until at least one byte comes out. Input may hold only header bytes, and answering 0
  // then would look like the end.
  while (z_.avail_out == static_cast<uInt>(std::min<std::size_t>(max, 1u << 30))) {
    if (z_.avail_in == 0) {
      auto r = source_.read(in_.data(), in_.size());
      if (!r) {
        source_failed_ = true;
        return fail(r.error());
      }
      if (*r == 0) return fail(std::string("onverwacht einde van de ") + name_ + "-gegevens");
      z_.next_in = in_.data();
      z_.avail_in = static_cast<uInt>(*r);
    }
    int rc = inflate(&z_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      done_ = true;
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR)
      return fail(z_.msg ? std::string(z_.msg) : std::string("ongeldige ") + name_ + "-gegevens");
  }
  return static_cast<std::size_t>(z_.next_out - out);
}

Result<std::size_t> MemoryReader::read(std::uint8_t* out, std::size_t max) {
  std::size_t n = std::min(max, left_);
  // The check keeps a null pointer with size 0 away from memcpy.
  if (n > 0) std::memcpy(out, data_, n);
  data_ += n;
  left_ -= n;
  return n;
}

Result<std::size_t> LimitedReader::read(std::uint8_t* out, std::size_t max) {
  if (left_ == 0) return std::size_t{0};
  auto r = source_.read(out, static_cast<std::size_t>(std::min<std::uint64_t>(max, left_)));
  if (!r) return r;
  // The source ending before the promised length is a failure, not a normal end.
  if (*r == 0) return fail("onverwacht einde van het archief");
  left_ -= *r;
  return r;
}

}  // namespace od::archives

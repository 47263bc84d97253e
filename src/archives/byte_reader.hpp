// Sequential readers over archive bytes: a buffered file, a gzip stream (first member only) and a window of
// a fixed length over another reader. read() answers the bytes read (0 at the end) or the failure text.
#pragma once
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace od::archives {

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  virtual Result<std::size_t> read(std::uint8_t* out, std::size_t max) = 0;
  // Reads exactly n bytes; a short read is a failure with `short_text`.
  Result<void> read_exact(std::uint8_t* out, std::size_t n, const char* short_text);
  // Passes over n bytes.
  Result<void> skip(std::uint64_t n, const char* short_text);
};

class FileReader final : public ByteReader {
 public:
  FileReader(int fd) : fd_(fd), buffer_(8192) {}
  ~FileReader() override;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override;
  int fd() const { return fd_; }

 private:
  int fd_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0, end_ = 0;
};

// Opens path for reading with an 8 KiB buffer; the failure is describe_io_error of the path as text.
Result<std::unique_ptr<FileReader>> open_buffered(const std::string& path);

// Decodes the first gzip member of `source` (data after it is ignored), or a raw deflate stream.
class GzipReader final : public ByteReader {
 public:
  enum class Framing { Gzip, RawDeflate };
  explicit GzipReader(ByteReader& source, Framing framing = Framing::Gzip);
  ~GzipReader() override;
  GzipReader(const GzipReader&) = delete;
  GzipReader& operator=(const GzipReader&) = delete;
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override;
  // The last failure came from the source, not from the compressed data.
  bool source_failed() const { return source_failed_; }

 private:
  ByteReader& source_;
  z_stream z_{};
  std::vector<std::uint8_t> in_;
  const char* name_;
  bool ready_ = false, done_ = false, source_failed_ = false;
};

// Bytes already in memory (the caller keeps them alive).
class MemoryReader final : public ByteReader {
 public:
  MemoryReader(const std::uint8_t* data, std::size_t size) : data_(data), left_(size) {}
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override;

 private:
  const std::uint8_t* data_;
  std::size_t left_;
};

class LimitedReader final : public ByteReader {
 public:
  LimitedReader(ByteReader& source, std::uint64_t length) : source_(source), left_(length) {}
  Result<std::size_t> read(std::uint8_t* out, std::size_t max) override;
  std::uint64_t left() const { return left_; }

 private:
  ByteReader& source_;
  std::uint64_t left_;
};

}  // namespace od::archives

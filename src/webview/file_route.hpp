// The file route: one URL per absolute path; regular files only, with single byte ranges.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace od::webview {

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
  bool operator==(const ByteRange&) const = default;
};

struct RangeAnswer {
  enum Kind { Whole, Partial, Unsatisfiable } kind = Whole;
  ByteRange range;
};

// "bytes=a-b", "bytes=a-" or "bytes=-n" against a file of `size` bytes. A header that is not one bytes
// range is ignored (Whole); a range that starts past the end is Unsatisfiable (416).
RangeAnswer parse_range(std::string_view header, std::uint64_t size);

// An open file slice to send: the transport streams `length` bytes from `offset`.
struct FileSlice {
  int fd = -1;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  ~FileSlice();
};

struct RouteResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type among them
  std::string body;
  std::shared_ptr<FileSlice> file;  // when set, sent instead of body
  std::shared_ptr<void> hold;       // what the answer keeps until it has been sent (its share of memory)
  // When set, the body is written by this, piece by piece, and each piece is sent as it comes (chunked).
  std::function<bool(const std::function<bool(std::string_view)>& put)> pieces;

  void set(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
  std::string header(std::string_view name) const;
};

// The policy sent with every file: the file is never a page that runs scripts or loads anything.
extern const char* const kFileSecurityPolicy;

// The Content-Type of a user's file: its type by extension, except that types a browser would run (HTML,
// SVG, XML, scripts) are plain text.
std::string file_content_type(std::string_view path);

// GET of `path` (already percent-decoded, absolute) with an optional Range header. Every answer carries
// nosniff and kFileSecurityPolicy; a path holding a NUL is refused (400).
RouteResponse serve_file(const std::string& path, const std::optional<std::string>& range);

}  // namespace od::webview

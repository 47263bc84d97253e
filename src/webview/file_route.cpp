#include "webview/file_route.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "webview/assets.hpp"

namespace od::webview {

const char* const kFileSecurityPolicy = "sandbox; default-src 'none'";

FileSlice::~FileSlice() {
  if (fd >= 0) ::close(fd);
}

std::string RouteResponse::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return v;
  return {};
}

RangeAnswer parse_range(std::string_view h, std::uint64_t size) {
  const RangeAnswer whole{RangeAnswer::Whole, {0, size ? size - 1 : 0}};
  const RangeAnswer unsatisfiable{RangeAnswer::Unsatisfiable, {}};
  if (!h.starts_with("bytes=")) return whole;
  h.remove_prefix(6);
  if (h.find(',') != std::string_view::npos) return whole;  // several ranges: answer the whole file
  auto dash = h.find('-');
  if (dash == std::string_view::npos) return whole;
  auto num = [](std::string_view s, std::uint64_t& v) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
  };
  std::uint64_t a = 0, b = 0;
  std::string_view left = h.substr(0, dash), right = h.substr(dash + 1);
  if (left.empty()) {  // suffix: the last n bytes
    if (!num(right, b)) return whole;
    if (b == 0 || size == 0) return unsatisfiable;
    return {RangeAnswer::Partial, {size > b ? size - b : 0, size - 1}};
  }
  if (!num(left, a)) return whole;
  if (a >= size) return unsatisfiable;
  if (right.empty()) return {RangeAnswer::Partial, {a, size - 1}};
  if (!num(right, b) || b < a) return whole;
  return {RangeAnswer::Partial, {a, std::min(b, size - 1)}};
}

std::string file_content_type(std::string_view path) {
  std::string type = mime_for(path);
  // A type the browser would run (a page, an image with scripts, a style of XML) would make the user's file
  // a page of our origin, able to call every command: such files are served as text.
  if (type == "text/html" || type == "image/svg+xml" || type == "application/xml" ||
      type == "text/javascript")
    return "text/plain";
  return type;
}

RouteResponse serve_file(const std::string& path, const std::optional<std::string>& range) {
  RouteResponse r;
  // Even when the browser would show a file as a page, it runs no script and loads nothing.
  r.set("X-Content-Type-Options", "nosniff");
  r.set("Content-Security-Policy", kFileSecurityPolicy);
  auto fail = [&](int status, std::string text) {
    r.status = status;
    r.set("Content-Type", "text/plain; charset=utf-8");
    r.body = std::move(text);
    return r;
  };
  if (path.empty() || path.front() != '/') return fail(400, "Geen absoluut pad");
  // The system would read the path only up to a NUL, while the type was taken from the whole text.
  if (path.find('\0') != std::string::npos) return fail(400, "Ongeldig pad");
  // O_NONBLOCK so that opening a FIFO cannot hang; it is refused below anyway.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int e = errno;
    if (e == ENOENT || e == ENOTDIR) return fail(404, "Bestand niet gevonden");
    if (e == EACCES || e == EPERM) return fail(403, "Geen toegang");
    if (e == ENAMETOOLONG) return fail(400, "Het pad is te lang");
    return fail(500, "Bestand niet te openen");
  }
  auto slice = std::make_shared<FileSlice>();
  slice->fd = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(500, "Bestand niet te lezen");
  if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? 404 : 403, "Geen gewoon bestand");
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  r.set("Content-Type", file_content_type(path));
  r.set("Accept-Ranges", "bytes");
  r.set("Cache-Control", "no-store");
  if (range) {
    auto ra = parse_range(*range, size);
    if (ra.kind == RangeAnswer::Unsatisfiable) {
      r.status = 416;
      r.set("Content-Range", "bytes */" + std::to_string(size));
      return r;
    }
    if (ra.kind == RangeAnswer::Partial) {
      r.status = 206;
      r.set("Content-Range", "bytes " + std::to_string(ra.range.first) + "-" + std::to_string(ra.range.last) +
                                 "/" + std::to_string(size));
      slice->offset = ra.range.first;
      slice->length = ra.range.last - ra.range.first + 1;
      r.file = slice;
      return r;
    }
  }
  slice->offset = 0;
  slice->length = size;
  r.file = slice;
  return r;
}

}  // namespace od::webview

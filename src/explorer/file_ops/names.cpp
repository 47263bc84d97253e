#include "explorer/file_ops/names.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cerrno>
#include <vector>

#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"

namespace od::explorer {
namespace {

// Code points of the text, or an empty list for invalid UTF-8 (the page always sends valid text).
std::vector<UChar32> code_points(std::string_view s) {
  std::vector<UChar32> out;
  int32_t i = 0;
  const auto len = static_cast<int32_t>(s.size());
  while (i < len) {
    UChar32 c;
    U8_NEXT(s.data(), i, len, c);
    out.push_back(c);
  }
  return out;
}

std::string encode(UChar32 c) {
  char buf[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buf, n, 4, c, error);
  return error ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

Result<std::string> validate_name(std::string_view raw) {
  std::vector<UChar32> cps = code_points(raw);
  std::size_t b = 0, e = cps.size();
  while (b < e && u_isUWhiteSpace(cps[b])) ++b;
  while (e > b && u_isUWhiteSpace(cps[e - 1])) --e;
  std::string name;
  for (std::size_t i = b; i < e; ++i) name += cps[i] < 0 ? std::string("\xEF\xBF\xBD") : encode(cps[i]);
  if (name.empty()) return fail("Geef een naam op");
  if (name == "." || name == "..") return fail("\"" + name + "\" kan geen naam zijn");
  static constexpr std::string_view kForbidden = "\\/:*?\"<>|";
  const std::string allowed_list = " niet bevatten (niet toegestaan: \\ / : * ? \" < > |)";
  for (std::size_t i = b; i < e; ++i) {
    UChar32 c = cps[i];
    if (c >= 0 && c < 0x80 && kForbidden.find(static_cast<char>(c)) != std::string_view::npos)
      return fail("Een naam mag het teken " + std::string(1, static_cast<char>(c)) + allowed_list);
    if (c >= 0 && c < 0x20) return fail("Een naam mag een stuurteken" + allowed_list);
  }
  if (name.back() == '.') return fail("Een naam mag niet op een punt eindigen");
  const std::string stem = to_upper(name.substr(0, name.find('.')));
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  bool reserved = false;
  for (auto r : kPlain) reserved = reserved || stem == r;
  if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
      stem[3] <= '9')
    reserved = true;
  if (reserved) return fail("\"" + name + "\" is een gereserveerde naam in Windows");
  if (e - b > 255) return fail("De naam is te lang (maximaal 255 tekens)");
  return name;
}

std::string describe_os_error(int err, std::string_view path) {
  const std::string p = display_path(path);
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return "Niet gevonden: " + p;
    case EBUSY:
    case ETXTBSY:
      return p + " is in gebruik door een ander programma";
    case EACCES:
    case EPERM:
    case EROFS:
      return "Geen toegang tot " + p;
    default:
      return p + ": " + system_error_text(err);
  }
}

}  // namespace od::explorer

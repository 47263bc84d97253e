#include "documents/office/office_kind.hpp"

#include <array>

namespace od::documents {

std::string_view office_display_name(OfficeKind kind) { return kind == OfficeKind::Excel ? "Excel" : "Word"; }

std::string_view office_script_name(OfficeKind kind) { return kind == OfficeKind::Excel ? "excel" : "word"; }

std::string_view file_name_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

OfficeKind office_kind(std::string_view path) {
  std::string_view name = file_name_of(path);
  std::size_t dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension; ".." has none either.
  if (dot == std::string_view::npos || dot == 0 || name == "..") return OfficeKind::Other;
  // The extensions compared are ASCII, and no non-ASCII character lower-cases to one of their letters,
  // so ASCII lower-casing decides exactly as full Unicode lower-casing would.
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  static constexpr std::array<std::string_view, 5> kWord = {"doc", "docx", "docm", "rtf", "odt"};
  static constexpr std::array<std::string_view, 5> kExcel = {"xls", "xlsx", "xlsm", "xlsb", "ods"};
  for (auto e : kWord) {
    if (ext == e) return OfficeKind::Word;
  }
  for (auto e : kExcel) {
    if (ext == e) return OfficeKind::Excel;
  }
  return OfficeKind::Other;
}

}  // namespace od::documents

/*
 * Recognises CAMT.053 statements by extension first and then by a text search in the first bytes,
 * so that files with other names are never opened.
 */
#include "explorer/bank_xml.hpp"

#include "common/user_file.hpp"

namespace od::explorer {
namespace {

bool has_xml_extension(std::string_view name) {
  // Something must precede the extension: "a.xml" passes, ".xml" alone does not.
  if (name.size() < 5) return false;
  std::string_view ext = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return ext[0] == '.' && lower(ext[1]) == 'x' && lower(ext[2]) == 'm' && lower(ext[3]) == 'l';
}

}  // namespace

bool looks_like_camt053(std::string_view head) {
  // The search stops at the dot before the version number, so every version of the schema matches.
  return head.find("urn:iso:std:iso:20022:tech:xsd:camt.053.") != std::string_view::npos ||
         head.find("<BkToCstmrStmt>") != std::string_view::npos ||
         head.find(":BkToCstmrStmt>") != std::string_view::npos;
}

bool is_camt053_xml(std::string_view folder, std::string_view name) {
  if (!has_xml_extension(name)) return false;
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  // A pipe or device named .xml must not hold up a listing.
  UserFile file;
  char head[kBankXmlHeadBytes];
  std::size_t n = 0;
  if (file.open(path) || file.read_start(head, sizeof head, n)) return false;
  // Only the first `n` bytes were filled; the rest of `head` is uninitialised.
  return looks_like_camt053(std::string_view(head, n));
}

}  // namespace od::explorer

#pragma once
// What xlsx and xlsb share: the ZIP package, its relationships and the workbook part.

#include <string>
#include <string_view>
#include <vector>

#include "documents/spreadsheet/xml_stream.hpp"
#include "documents/spreadsheet/zip_package.hpp"

namespace od::documents {

void parse_xml_part(const ZipPackage& package, std::string_view name, std::size_t cap, XmlHandler& handler,
                    Namespaces namespaces = Namespaces::On);

struct Relationship {
  std::string id;
  std::string type;
  std::string target;  // resolved to a part name
};

// The relationships of a part ("xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"); none when
// the package has no such file.
std::vector<Relationship> read_relationships(const ZipPackage& package, std::string_view part);
// A relationship target relative to the part that names it, as a part name.
std::string resolve_target(std::string_view source_part, std::string_view target);
// The first relationship whose type ends in "/" + kind, or nullptr.
const Relationship* find_relationship(const std::vector<Relationship>& list, std::string_view kind);
// The package's main document from "_rels/.rels", else the fallback name when it exists.
std::string main_document(const ZipPackage& package, std::string_view fallback);

// Decodes the "_xHHHH_" escapes OOXML uses for characters XML cannot carry.
std::string decode_ooxml_escapes(std::string text);

}  // namespace od::documents

#include "documents/spreadsheet/ooxml_package.hpp"

#include <cstring>

#include "common/hex.hpp"
#include "documents/spreadsheet/cell_values.hpp"
#include "documents/spreadsheet/workbook_error.hpp"

namespace od::documents {

void parse_xml_part(const ZipPackage& package, std::string_view name, std::size_t cap, XmlHandler& handler,
                    Namespaces namespaces) {
  XmlParser parser(handler, namespaces);
  package.stream(name, cap, [&](const char* data, std::size_t n) { parser.feed(data, n, false); });
  parser.feed("", 0, true);
}

namespace {

class RelationshipsHandler : public XmlHandler {
 public:
  RelationshipsHandler(std::string_view source, std::vector<Relationship>& out)
      : source_(source), out_(out) {}
  void start(std::string_view name, const char** attributes) override {
    if (name != "Relationship") return;
    const char* id = attribute(attributes, "Id");
    const char* type = attribute(attributes, "Type");
    const char* target = attribute(attributes, "Target");
    const char* mode = attribute(attributes, "TargetMode");
    if (id == nullptr || target == nullptr) return;
    if (mode != nullptr && std::strcmp(mode, "External") == 0) return;
    out_.push_back({id, type != nullptr ? type : "", resolve_target(source_, target)});
  }
  void end(std::string_view) override {}

 private:
  std::string_view source_;
  std::vector<Relationship>& out_;
};

}  // namespace

std::vector<Relationship> read_relationships(const ZipPackage& package, std::string_view part) {
  const auto slash = part.rfind('/');
  const std::string folder(slash == std::string_view::npos ? "" : part.substr(0, slash + 1));
  const std::string file(slash == std::string_view::npos ? part : part.substr(slash + 1));
  const std::string rels = folder + "_rels/" + file + ".rels";
  std::vector<Relationship> out;
  if (!package.find(rels)) return out;
  RelationshipsHandler handler(part, out);
  parse_xml_part(package, rels, kSmallPartCap, handler);
  return out;
}

std::string resolve_target(std::string_view source_part, std::string_view target) {
  std::vector<std::string> segments;
  if (!target.empty() && target.front() == '/') {
    target.remove_prefix(1);
  } else {
    // Start from the folder of the source part.
    std::size_t start = 0;
    for (std::size_t i = 0; i < source_part.size(); ++i) {
      if (source_part[i] == '/') {
        segments.emplace_back(source_part.substr(start, i - start));
        start = i + 1;
      }
    }
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i <= target.size(); ++i) {
    if (i == target.size() || target[i] == '/' || target[i] == '\\') {
      const std::string_view seg = target.substr(start, i - start);
      if (seg == "..") {
        if (!segments.empty()) segments.pop_back();
      } else if (!seg.empty() && seg != ".") {
        segments.emplace_back(seg);
      }
      start = i + 1;
    }
  }
  std::string out;
  for (const auto& seg : segments) {
    if (!out.empty()) out.push_back('/');
    out += seg;
  }
  return out;
}

const Relationship* find_relationship(const std::vector<Relationship>& list, std::string_view kind) {
  for (const auto& rel : list) {
    const std::string_view type = rel.type;
    if (type.size() > kind.size() && type.substr(type.size() - kind.size()) == kind &&
        type[type.size() - kind.size() - 1] == '/')
      return &rel;
  }
  return nullptr;
}

std::string main_document(const ZipPackage& package, std::string_view fallback) {
  const auto rels = read_relationships(package, "");
  if (const auto* rel = find_relationship(rels, "officeDocument")) {
    if (auto stored = package.find(rel->target)) return *stored;
  }
  if (auto stored = package.find(fallback)) return *stored;
  fail_unreadable("het werkboekonderdeel ontbreekt");
}

std::string decode_ooxml_escapes(std::string text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
      int v = 0;
      bool ok = true;
      for (std::size_t k = 2; k < 6; ++k) {
        const int h = hex_digit_value(text[i + k]);
        ok = ok && h >= 0;
        v = v * 16 + (h < 0 ? 0 : h);
      }
      if (ok) {
        append_utf8(out, static_cast<std::uint32_t>(v >= 0xD800 && v <= 0xDFFF ? 0xFFFD : v));
        i += 6;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace od::documents

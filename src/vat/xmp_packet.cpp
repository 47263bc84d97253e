/*
 * Builds and reads the XMP packet around the property od:btw by searching its text, without an XML
 * parser. Building on an existing packet first takes the old property out of each Description that
 * declares our namespace, then inserts one fresh Description, so repeated stores do not pile up.
 * Where the text does not have the expected shape, building gives nothing instead of a half-edited
 * packet. Reading takes the first value it finds and undoes the XML escapes.
 */
#include "vat/xmp_packet.hpp"

#include <cstdint>
#include <vector>

#include "common/hex.hpp"
#include "common/unicode.hpp"
#include "common/xml_escape.hpp"

namespace od::vat {

namespace {

constexpr std::string_view kDescriptionOpen = "<rdf:Description";
constexpr std::string_view kDescriptionClose = "</rdf:Description>";

std::string declaration() { return "xmlns:od=\"" + std::string(kOdNamespace) + "\""; }

std::string description_element(std::string_view text) {
  return "<rdf:Description rdf:about=\"\" " + declaration() + " od:btw=\"" + xml_escape(text) + "\"/>";
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Takes the text between "&" and ";": both "#x41" and "#65" give 65. Missing or foreign digits,
// surrogates and values above 0x10FFFF give nothing, and the caller then leaves the reference as
// literal text.
std::optional<std::uint32_t> character_reference(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  bool hex = name[1] == 'x';
  std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    const int d = hex ? hex_digit_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    // Checked after each digit, so the value is at most 0x10FFFF before the next multiplication
    // and a long row of digits cannot overflow 32 bits.
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return value;
}

// One attribute of a start tag, as extents into the tag text.
struct Attribute {
  std::size_t start;  // first byte of the name
  std::size_t end;    // after the closing quote
  std::string_view name;
};

// The attributes of "<name a="1" b='2'" up to its ">" or "/>"; nothing when malformed.
std::optional<std::vector<Attribute>> attributes_of(std::string_view tag) {
  std::vector<Attribute> attrs;
  std::size_t p = tag.find_first_of(" \t\r\n");
  if (p == std::string_view::npos) return attrs;
  for (;;) {
    while (p < tag.size() && is_xml_space(tag[p])) ++p;
    if (p >= tag.size() || tag[p] == '>' || tag[p] == '/') return attrs;
    std::size_t name_start = p;
    while (p < tag.size() && tag[p] != '=' && !is_xml_space(tag[p]) && tag[p] != '>') ++p;
    std::string_view name = tag.substr(name_start, p - name_start);
    while (p < tag.size() && is_xml_space(tag[p])) ++p;
    if (p >= tag.size() || tag[p] != '=') return std::nullopt;
    ++p;
    while (p < tag.size() && is_xml_space(tag[p])) ++p;
    if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return std::nullopt;
    // Only the same kind of quote closes the value, so an apostrophe inside a double-quoted value
    // belongs to it, as does a "/" or "=".
    auto close = tag.find(tag[p], p + 1);
    if (close == std::string_view::npos) return std::nullopt;
    p = close + 1;
    attrs.push_back({name_start, p, name});
  }
}

// Removes our property from a Description that other tools share. Answers the
// edited element, or nothing when it cannot be edited safely.
std::optional<std::string> strip_our_property(std::string_view element, std::size_t tag_end) {
  std::string_view tag = element.substr(0, tag_end + 1);
  auto attrs = attributes_of(tag);
  if (!attrs) return std::nullopt;
  std::string out(tag);
  // From last to first: the extents were measured in the unedited tag, and erasing a later
  // attribute leaves the positions of earlier ones valid.
  for (auto it = attrs->rbegin(); it != attrs->rend(); ++it) {
    if (it->name != "od:btw") continue;
    // The white space before the attribute goes with it, so <a x="1" od:btw="2"/> becomes <a
    // x="1"/>.
    std::size_t from = it->start;
    while (from > 0 && is_xml_space(out[from - 1])) --from;
    out.erase(from, it->end - from);
  }
  std::string body(element.substr(tag_end + 1));
  for (;;) {
    auto open = body.find("<od:btw>");
    if (open == std::string::npos) break;
    auto close = body.find("</od:btw>", open);
    if (close == std::string::npos) return std::nullopt;
    // 9 is the length of "</od:btw>", so the closing tag is removed along with the value.
    body.erase(open, close + 9 - open);
  }
  return out + body;
}

// Whether the element carries nothing but what we write ourselves.
bool only_ours(std::string_view element, std::size_t tag_end) {
  auto attrs = attributes_of(element.substr(0, tag_end + 1));
  if (!attrs) return false;
  for (const auto& a : *attrs) {
    if (a.name != "rdf:about" && a.name != "xmlns:od" && a.name != "od:btw") return false;
  }
  // A self-closing element has no body and no closing tag. It must be answered here, because the
  // length computed below subtracts the closing tag and would wrap around.
  if (element[tag_end - 1] == '/') return true;
  std::string_view body =
      element.substr(tag_end + 1, element.size() - tag_end - 1 - kDescriptionClose.size());
  auto all_space = [](std::string_view t) {
    for (char c : t) {
      if (!is_xml_space(c)) return false;
    }
    return true;
  };
  auto open = body.find("<od:btw>");
  if (open != std::string_view::npos) {
    auto close = body.find("</od:btw>", open);
    if (close == std::string_view::npos || !all_space(body.substr(0, open))) return false;
    // One od:btw element is accepted as ours; anything but white space before or after it, a
    // second one included, makes the Description shared.
    body = body.substr(close + 9);
  }
  return all_space(body);
}

}  // namespace

// Works in a single pass and never looks again at what it produced, so "&amp;lt;" becomes "&lt;"
// and not "<". An unknown or unfinished reference keeps its "&", and the text after it is copied
// as usual.
std::string xml_unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    auto semi = text.find(';', i + 1);
    if (semi != std::string_view::npos) {
      std::string_view name = text.substr(i + 1, semi - i - 1);
      const char* named = name == "lt"     ? "<"
                          : name == "gt"   ? ">"
                          : name == "quot" ? "\""
                          : name == "apos" ? "'"
                          : name == "amp"  ? "&"
                                           : nullptr;
      if (named) {
        out += named;
        i = semi;
        continue;
      }
      if (auto cp = character_reference(name)) {
        append_utf8(out, *cp);
        i = semi;
        continue;
      }
    }
    out += '&';
  }
  return out;
}

std::optional<std::string> build_xmp_packet(std::optional<std::string_view> existing, std::string_view text) {
  std::string element = description_element(text);
  if (!existing) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
           element + "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
  }
  std::string packet(*existing);
  const std::string decl = declaration();
  // Every Description that declares our namespace: ours is removed whole,
  // one that other tools share keeps everything except our property.
  std::size_t from = 0;
  for (;;) {
    // The declaration is matched as exact text, so a Description that binds the namespace with
    // another prefix or quote is not seen as ours.
    auto m = packet.find(decl, from);
    if (m == std::string::npos) break;
    auto start = packet.rfind(kDescriptionOpen, m);
    if (start == std::string::npos) return std::nullopt;
    auto gt = packet.find('>', start);
    // The nearest Description before the declaration has already closed its start tag, so the
    // declaration belongs to some other element and the packet is left alone.
    if (gt == std::string::npos || gt < m) return std::nullopt;
    std::size_t end;
    if (packet[gt - 1] == '/') {
      end = gt + 1;
    } else {
      auto close = packet.find(kDescriptionClose, gt);
      if (close == std::string::npos) return std::nullopt;
      end = close + kDescriptionClose.size();
    }
    std::string_view old(packet.data() + start, end - start);
    std::size_t tag_end = gt - start;
    if (only_ours(old, tag_end)) {
      packet.erase(start, end - start);
      // The erase moved the following text to this position, so the search goes on from here
      // without skipping a neighbour.
      from = start;
    } else {
      auto kept = strip_our_property(old, tag_end);
      if (!kept) return std::nullopt;
      packet.replace(start, end - start, *kept);
      // The kept element still holds the namespace declaration, as only od:btw was taken out. The
      // search must go on behind it, or it would find the same element for ever.
      from = start + kept->size();
    }
  }
  auto rdf_end = packet.find("</rdf:RDF>");
  if (rdf_end == std::string::npos) return std::nullopt;
  // The new element becomes the last child of the first rdf:RDF that has a closing tag, after all
  // old values are gone.
  packet.insert(rdf_end, element);
  return packet;
}

// Tries the attribute form, which is the one written here, before the element form. The value ends
// at the first double quote, so quotes inside it have to be escaped.
std::optional<std::string> extract_btw_value(std::string_view xmp) {
  constexpr std::string_view attribute = "od:btw=\"";
  auto a = xmp.find(attribute);
  if (a != std::string_view::npos) {
    std::size_t start = a + attribute.size();
    auto close = xmp.find('"', start);
    if (close == std::string_view::npos) return std::nullopt;
    return xml_unescape(xmp.substr(start, close - start));
  }
  auto open = xmp.find("<od:btw>");
  if (open == std::string_view::npos) return std::nullopt;
  auto close = xmp.find("</od:btw>", open + 8);
  if (close == std::string_view::npos) return std::nullopt;
  return xml_unescape(xmp.substr(open + 8, close - open - 8));
}

}  // namespace od::vat

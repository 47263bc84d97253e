#include "explorer/xml_kind.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "common/user_file.hpp"

namespace od::explorer {
namespace {

bool has_xml_extension(std::string_view name) {
  if (name.size() < 5) return false;
  std::string_view ext = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return ext[0] == '.' && lower(ext[1]) == 'x' && lower(ext[2]) == 'm' && lower(ext[3]) == 'l';
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void skip_space(std::string_view& s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
}

// Drops everything up to and including `end`; false when the head stops first.
bool skip_past(std::string_view& s, std::string_view end) {
  const auto at = s.find(end);
  if (at == std::string_view::npos) return false;
  s.remove_prefix(at + end.size());
  return true;
}

// A name runs to white space, "=", "/" or ">"; empty when none starts here.
std::string_view take_name(std::string_view& s) {
  std::size_t n = 0;
  while (n < s.size() && !is_space(s[n]) && s[n] != '=' && s[n] != '/' && s[n] != '>' && s[n] != '<') ++n;
  const std::string_view name = s.substr(0, n);
  s.remove_prefix(n);
  return name;
}

struct RootElement {
  std::string_view local;
  std::string_view ns;
};

// The root element's local name and the namespace its prefix (or the default) is bound to in its own
// start tag; none when the prolog or the tag is not whole and plain within the head.
std::optional<RootElement> root_element(std::string_view s) {
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  for (;;) {
    skip_space(s);
    if (s.starts_with("<?")) {
      if (!skip_past(s, "?>")) return std::nullopt;
    } else if (s.starts_with("<!--")) {
      if (!skip_past(s, "-->")) return std::nullopt;
    } else {
      break;
    }
  }
  if (!s.starts_with('<')) return std::nullopt;  // a document type, text, or nothing
  s.remove_prefix(1);
  const std::string_view qname = take_name(s);
  if (qname.empty()) return std::nullopt;
  const auto colon = qname.find(':');
  const std::string_view prefix =
      colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
  RootElement root{colon == std::string_view::npos ? qname : qname.substr(colon + 1), {}};
  bool bound = false;
  for (;;) {
    const bool spaced = !s.empty() && is_space(s.front());
    skip_space(s);
    if (s.starts_with(">") || s.starts_with("/>")) break;
    if (!spaced) return std::nullopt;
    const std::string_view attribute = take_name(s);
    skip_space(s);
    if (attribute.empty() || !s.starts_with('=')) return std::nullopt;
    s.remove_prefix(1);
    skip_space(s);
    if (s.empty() || (s.front() != '"' && s.front() != '\'')) return std::nullopt;
    const char quote = s.front();
    s.remove_prefix(1);
    const auto end = s.find(quote);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view value = s.substr(0, end);
    s.remove_prefix(end + 1);
    const bool declares = prefix.empty() ? attribute == "xmlns"
                                         : attribute.starts_with("xmlns:") && attribute.substr(6) == prefix;
    if (declares) {
      if (bound) return std::nullopt;  // declared twice: not well formed
      root.ns = value;
      bound = true;
    }
  }
  return root;
}

}  // namespace

bool looks_like_camt053(std::string_view head) {
  return head.find("urn:iso:std:iso:20022:tech:xsd:camt.053.") != std::string_view::npos ||
         head.find("<BkToCstmrStmt>") != std::string_view::npos ||
         head.find(":BkToCstmrStmt>") != std::string_view::npos;
}

namespace {

constexpr std::string_view kSbdhNs = "http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader";

// What follows the business document header's end tag, or nothing when the head stops first. The
// header holds no element of its own name, so its first end tag is its end.
std::optional<std::string_view> after_sbdh_header(std::string_view s) {
  constexpr std::string_view name = "StandardBusinessDocumentHeader>";
  for (std::size_t at = s.find(name); at != std::string_view::npos; at = s.find(name, at + 1)) {
    const auto open = s.rfind('<', at);
    if (open == std::string_view::npos || !s.substr(open).starts_with("</")) continue;
    const std::string_view prefix = s.substr(open + 2, at - open - 2);
    if (prefix.empty() ||
        (prefix.back() == ':' && prefix.find_first_of(" \t\r\n<>/") == std::string_view::npos))
      return s.substr(at + name.size());
  }
  return std::nullopt;
}

XmlKind ubl_kind(const RootElement& root) {
  if (root.local == "Invoice" && root.ns == kUblInvoiceNs) return XmlKind::ubl_invoice;
  if (root.local == "CreditNote" && root.ns == kUblCreditNoteNs) return XmlKind::ubl_credit_note;
  return XmlKind::other;
}

constexpr std::string_view kSefEnvelopeNs = "urn:eFaktura:MinFinrs:envelop:schema";

bool is_sef_envelope(const RootElement& root) {
  return root.local == "DocumentEnvelope" && root.ns == kSefEnvelopeNs;
}

// The kind of the SEF body's document, or nothing when its start tag is not in `tail`.
std::optional<XmlKind> sef_body_kind(std::string_view tail) {
  // Base64 holds no "<", and text in the invoice writes it as "&lt;": a "<" before the name starts a tag.
  constexpr std::string_view name = "DocumentBody";
  for (std::size_t at = tail.find(name); at != std::string_view::npos; at = tail.find(name, at + 1)) {
    const auto open = tail.rfind('<', at);
    if (open == std::string_view::npos) continue;
    const std::string_view prefix = tail.substr(open + 1, at - open - 1);
    if (!prefix.empty() &&
        (prefix.back() != ':' || prefix.find_first_of(" \t\r\n<>/=\"'") != std::string_view::npos))
      continue;
    std::string_view rest = tail.substr(at + name.size());
    if (rest.empty() || (rest.front() != '>' && !is_space(rest.front()))) continue;
    if (!skip_past(rest, ">")) return XmlKind::other;
    const auto inner = root_element(rest);
    return inner ? ubl_kind(*inner) : XmlKind::other;
  }
  return std::nullopt;
}

}  // namespace

XmlKind xml_kind_of_sef_tail(std::string_view tail) { return sef_body_kind(tail).value_or(XmlKind::other); }

XmlKind xml_kind_of_head(std::string_view head) {
  if (const auto root = root_element(head)) {
    if (const XmlKind kind = ubl_kind(*root); kind != XmlKind::other) return kind;
    // A Peppol access point keeps the document after its business document header; the document's start
    // tag declares its own namespace.
    if (root->local == "StandardBusinessDocument" && root->ns == kSbdhNs) {
      const auto rest = after_sbdh_header(head);
      const auto inner = rest ? root_element(*rest) : std::nullopt;
      return inner ? ubl_kind(*inner) : XmlKind::other;
    }
    // A SEF envelope whose PDF is short enough to leave its body in the head.
    if (is_sef_envelope(*root)) return xml_kind_of_sef_tail(head);
  }
  return looks_like_camt053(head) ? XmlKind::camt053 : XmlKind::other;
}

XmlKind xml_file_kind(std::string_view folder, std::string_view name) {
  if (!has_xml_extension(name)) return XmlKind::other;
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  // A pipe or device named .xml must not hold up a listing.
  UserFile file;
  char head[kXmlHeadBytes];
  std::size_t n = 0;
  if (file.open(path) || file.read_start(head, sizeof head, n)) return XmlKind::other;
  const std::string_view start(head, n);
  const XmlKind kind = xml_kind_of_head(start);
  const auto root = root_element(start);
  if (kind != XmlKind::other || !root || !is_sef_envelope(*root) || file.size() <= n) return kind;
  // SEF puts the invoice after its PDF, so it is looked for from the end.
  std::string tail;
  for (const std::uint64_t window : kSefTailWindows) {
    const std::uint64_t from = file.size() > window ? file.size() - window : 0;
    tail.resize(static_cast<std::size_t>(file.size() - from));
    std::size_t got = 0;
    if (file.read_at(from, tail.data(), tail.size(), got)) return XmlKind::other;
    tail.resize(got);
    if (const auto inner = sef_body_kind(tail); inner || from == 0) return inner.value_or(XmlKind::other);
  }
  return XmlKind::other;
}

const char* listing_kind(XmlKind kind) {
  switch (kind) {
    case XmlKind::camt053:
      return "bank";
    case XmlKind::ubl_invoice:
      return "ubl-invoice";
    case XmlKind::ubl_credit_note:
      return "ubl-credit-note";
    case XmlKind::other:
      break;
  }
  return nullptr;
}

}  // namespace od::explorer

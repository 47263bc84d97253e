// Bank statements in CAMT.053 and e-invoices in UBL mostly come as .xml files, which the name alone reads
// as text. For those names only, the first bytes decide what the file is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace od::explorer {

// How much of an .xml file is looked at: the declaration, a comment or two and the root element.
inline constexpr std::size_t kXmlHeadBytes = 4096;

// Serbia's SEF puts the invoice after a PDF in its envelope; the body is looked for in the file's end,
// in windows of these sizes in turn (the first holds most invoices whole). A body further from the end
// leaves the file other.
inline constexpr std::uint64_t kSefTailWindows[] = {16u << 10, 128u << 10, 1u << 20};

// The UBL 2 namespaces of an invoice and a credit note (OASIS's URNs).
inline constexpr std::string_view kUblInvoiceNs =
    "urn:oasis:names:specifi"
    "cation:ubl:schema:xsd:Invoice-2";
inline constexpr std::string_view kUblCreditNoteNs =
    "urn:oasis:names:specifi"
    "cation:ubl:schema:xsd:CreditNote-2";

enum class XmlKind { other, camt053, ubl_invoice, ubl_credit_note };

// Whether these first bytes are those of a CAMT.053 statement: the camt.053 namespace, or the
// statement element itself for files written without one.
bool looks_like_camt053(std::string_view head);

// What these first bytes are. A UBL invoice or credit note is known by its root element alone: the local
// name Invoice or CreditNote in the matching UBL 2 namespace, with the whole start tag inside the head, or
// by the first element after a Peppol business document header that is the root. A root that is cut off,
// preceded by a document type or bound to another namespace is not taken for one.
XmlKind xml_kind_of_head(std::string_view head);

// The document in the body of a SEF envelope (DocumentBody) whose start tag is in `tail`: an invoice or
// credit note when the body's first element is one that declares its UBL namespace in its own start tag.
XmlKind xml_kind_of_sef_tail(std::string_view tail);

// What the regular file `name` in the native `folder` is, when it is named .xml (any case). Other names
// are not read; an .xml file is read once, at most kXmlHeadBytes, and a SEF envelope's end besides, at
// most the last of kSefTailWindows more. Anything that cannot be read is other.
XmlKind xml_file_kind(std::string_view folder, std::string_view name);

// The listing's `kind` key for a kind told from the content ("bank", "ubl-invoice", "ubl-credit-note"),
// or null for other, whose kind the interface reads from the name.
const char* listing_kind(XmlKind kind);

}  // namespace od::explorer

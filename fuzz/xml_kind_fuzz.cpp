// The head of any .xml file a listing meets: telling its kind must never read past the head, and an
// e-invoice is only ever one when its root names the UBL namespace inside the head.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "explorer/xml_kind.hpp"

using namespace od::explorer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size);
  const XmlKind kind = xml_kind_of_head(head);
  if (kind == XmlKind::ubl_invoice && head.find(kUblInvoiceNs) == std::string_view::npos) std::abort();
  if (kind == XmlKind::ubl_credit_note && head.find(kUblCreditNoteNs) == std::string_view::npos) std::abort();
  // The same for the end of a SEF envelope.
  const XmlKind body = xml_kind_of_sef_tail(head);
  if (body == XmlKind::ubl_invoice && head.find(kUblInvoiceNs) == std::string_view::npos) std::abort();
  if (body == XmlKind::ubl_credit_note && head.find(kUblCreditNoteNs) == std::string_view::npos) std::abort();
  return 0;
}

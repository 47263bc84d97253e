// Bank statements in CAMT.053 mostly come as .xml files, which the name alone reads as text. For those
// names only, the first bytes decide: the statement's root element names the camt.053 namespace.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace od::explorer {

// How much of an .xml file is looked at: the declaration, a comment or two and the root element.
inline constexpr std::size_t kBankXmlHeadBytes = 4096;

// Whether these first bytes are those of a CAMT.053 statement: the camt.053 namespace, or the
// statement element itself for files written without one.
bool looks_like_camt053(std::string_view head);

// Whether the regular file `name` in the native `folder` is named .xml (any case) and starts as a
// CAMT.053 statement. Other names are not read; an .xml file is read once, at most kBankXmlHeadBytes.
// Anything that cannot be read is not one.
bool is_camt053_xml(std::string_view folder, std::string_view name);

}  // namespace od::explorer

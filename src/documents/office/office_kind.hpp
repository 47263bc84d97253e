// Which office program renders a document, by its extension.
#pragma once
#include <string>
#include <string_view>

namespace od::documents {

enum class OfficeKind { Word, Excel, Other };

// "Word" / "Excel": used in the messages.
std::string_view office_display_name(OfficeKind kind);
// "word" / "excel": what the Office script receives.
std::string_view office_script_name(OfficeKind kind);

OfficeKind office_kind(std::string_view path);

// The last component of a path ("a/b.docx" -> "b.docx").
std::string_view file_name_of(std::string_view path);

}  // namespace od::documents

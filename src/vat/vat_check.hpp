#pragma once
// The VAT check stored with a document: the stored form of the record, the
// choice of store by content, and the blocking bodies of write_vat_check and
// read_vat_check.
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace od::vat {

inline constexpr std::size_t kMaxStoredCheck = 16384;

enum class StoreFormat { jpeg, png, pdf, stream };

// Every character from U+0080 on as \u escapes of its UTF-16 units (lower-case hex).
std::string escape_non_ascii(std::string_view text);

// The stored form of a submitted JSON text: compact, keys in byte order at
// every level, pure ASCII, at most max_stored_check bytes.
Result<std::string> stored_vat_check_form(std::string_view json);

StoreFormat choose_store(std::string_view bytes);

// Stores the text in the document (or beside it) and answers "pdf", "xmp" or "ntfs".
Result<std::string> store_vat_check(const std::string& path, const std::string& text);

// The stored text, or nothing when the file carries none.
Result<std::optional<std::string>> read_vat_check_task(const std::string& path);

// write_vat_check as a whole: stored form, then store.
Result<std::string> write_vat_check(const std::string& path, std::string_view json);

}  // namespace od::vat

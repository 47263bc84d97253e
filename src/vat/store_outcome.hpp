#pragma once
// What a format store (PDF, JPEG, PNG) reports back to the VAT check store.
#include <cstdint>
#include <ctime>
#include <system_error>

namespace od::vat {

enum class PlaceStatus {
  stored,        // the check is inside the document
  cannot_place,  // the structure does not allow it; the caller uses the stream
  write_error,   // writing the document failed; the document is as it was
};

struct PlaceResult {
  PlaceStatus status;
  std::error_code error;  // set for write_error
};

inline PlaceResult placed() { return {PlaceStatus::stored, {}}; }
inline PlaceResult cannot_place() { return {PlaceStatus::cannot_place, {}}; }
inline PlaceResult write_failed(std::error_code error) { return {PlaceStatus::write_error, error}; }

// Size and modification time of the bytes that were read, to detect an outside
// change before writing.
struct FileStamp {
  std::uint64_t size = 0;
  timespec mtime{};
};

}  // namespace od::vat

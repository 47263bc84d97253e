#pragma once
// Failures inside the readers. They never leave read_workbook, which turns them into user texts.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace od::documents {

class WorkbookError : public std::runtime_error {
 public:
  WorkbookError(std::string detail, bool encrypted)
      : std::runtime_error(std::move(detail)), encrypted_(encrypted) {}
  bool encrypted() const { return encrypted_; }

 private:
  bool encrypted_;
};

// A reading that would hold more than a preview may take; it fails the whole workbook instead of leaving
// a sheet out unnoticed.
class ReadingTooLarge : public WorkbookError {
 public:
  ReadingTooLarge() : WorkbookError("te groot voor een voorbeeld (te veel cellen of tekst)", false) {}
};

// What one reading may hold: the text of the cells a sheet keeps, and all sheets' previews together.
inline constexpr std::size_t kMaxSheetText = std::size_t{64} << 20;
inline constexpr std::size_t kMaxReadingMemory = std::size_t{512} << 20;

[[noreturn]] inline void fail_unreadable(std::string detail) {
  throw WorkbookError(std::move(detail), false);
}
[[noreturn]] inline void fail_encrypted(std::string detail) { throw WorkbookError(std::move(detail), true); }

}  // namespace od::documents

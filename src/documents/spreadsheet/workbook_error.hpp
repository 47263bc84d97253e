#pragma once
// Failures inside the readers. They never leave read_workbook, which turns them into user texts.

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

[[noreturn]] inline void fail_unreadable(std::string detail) {
  throw WorkbookError(std::move(detail), false);
}
[[noreturn]] inline void fail_encrypted(std::string detail) { throw WorkbookError(std::move(detail), true); }

}  // namespace od::documents

// The Dutch sentences for file-system errors that the user sees, chosen by error kind:
// "Map niet gevonden: {}", "Geen toegang tot {}", "Dit is geen map: {}", else "{path}: {system text}".
// The system text is the C library's message plus " (os error N)". The Windows error-number table is
// kept as a pure function for a later port.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace od {

enum class IoErrorKind { NotFound, PermissionDenied, NotADirectory, Other };

IoErrorKind kind_from_errno(int err);
IoErrorKind kind_from_windows_code(std::uint32_t code);

// "No such file or directory (os error 2)": the message in the process's message locale, then the number.
std::string system_error_text(int err);
// The same for an error code: system_error_text of a system error, else the code's own message.
std::string error_code_text(const std::error_code& error);

// path_text is used exactly as given.
std::string describe_io_error(std::string_view path_text, int err);
// A system error as describe_io_error(int); not_a_regular_file() as "Dit is geen gewoon bestand: {path}".
std::string describe_io_error(std::string_view path_text, const std::error_code& error);
// An error of the program's own with a kind; own_text fills "{}: {}" for the kind Other.
std::string describe_io_error(std::string_view path_text, IoErrorKind kind, std::string_view own_text);

// describe_io_error of a native path made valid UTF-8 (no prefix is removed, unlike display_path).
std::string io_error_message_for(std::string_view native_path, int err);

}  // namespace od

// Names typed by the user for a file or folder, and the Dutch sentences for failed file-system calls.
#pragma once
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace od::explorer {

// The trimmed name, or the first rule it breaks: empty, "." or "..", a forbidden or control character,
// a final dot, a reserved Windows device name, more than 255 characters. Windows rules apply everywhere,
// because these files travel to Windows colleagues.
Result<std::string> validate_name(std::string_view name);

// "Niet gevonden: P", "P is in gebruik door een ander programma", "Geen toegang tot P", else
// "P: <system text> (os error N)"; P is the display form of path.
std::string describe_os_error(int err, std::string_view path);

}  // namespace od::explorer

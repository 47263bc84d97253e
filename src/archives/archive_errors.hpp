// The failure texts of the archive core and the two password tokens the interface turns into a prompt.
// A password never appears in any text.
#pragma once
#include <string>
#include <string_view>

namespace od::archives {

inline constexpr std::string_view kPasswordNeeded = "wachtwoord:nodig";
inline constexpr std::string_view kPasswordWrong = "wachtwoord:onjuist";

inline constexpr std::string_view kNotExtractableText =
    "Dit is geen archief dat de app kan uitpakken (ZIP, 7-Zip, RAR, TAR of GZ)";
inline constexpr std::string_view kNotReadableText =
    "Dit is geen archief dat de app kan lezen (ZIP, 7-Zip, RAR, TAR of GZ)";
inline constexpr std::string_view kSelectionGoneText = "Wat je koos, staat niet (meer) in het archief.";
// The text of a CRC-32 mismatch while copying a ZIP entry; wrong_password_text looks for "checksum" in it.
inline constexpr std::string_view kZipCrcText = "Invalid checksum";

// Categories of the ZIP reader's errors (the adapter maps libzip codes onto them).
enum class ZipError { Io, Damaged, PasswordRequired, Unsupported, NoEntry, WrongPassword, Crc, Other };
std::string zip_error_text(ZipError error, std::string_view detail);
// A libzip error code and its description, through the table above.
std::string zip_error_text_for_code(int libzip_code, std::string_view detail);

enum class SevenZipError { PasswordRequired, WrongPassword, Other };
std::string seven_zip_error_text(SevenZipError error, std::string_view detail);

enum class RarStep { Open, ReadHeader, ProcessFile };
std::string rar_error_text(int code, RarStep step, bool password_given);
// Deletes the half-written output file, then answers the code's text.
std::string rar_file_error(const std::string& output_path, int code, bool password_given);

// With a password given, a failure that mentions "checksum" (case-sensitive) means the password was wrong.
std::string wrong_password_text(bool password_given, std::string text);

std::string tar_error_text(std::string_view detail);
std::string gzip_error_text(std::string_view detail);

}  // namespace od::archives

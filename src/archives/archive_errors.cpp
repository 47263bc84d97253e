#include "archives/archive_errors.hpp"

#include <unistd.h>
#include <zip.h>

namespace od::archives {

std::string zip_error_text(ZipError error, std::string_view detail) {
  switch (error) {
    case ZipError::Io:
    case ZipError::NoEntry:
      return "Het ZIP-bestand is niet te lezen: " + std::string(detail);
    case ZipError::Damaged:
      return "Het ZIP-bestand is beschadigd";
    case ZipError::PasswordRequired:
      return std::string(kPasswordNeeded);
    case ZipError::Unsupported:
      return "Dit ZIP-bestand gebruikt iets dat niet ondersteund wordt: " + std::string(detail);
    case ZipError::WrongPassword:
      return std::string(kPasswordWrong);
    case ZipError::Crc:
      return std::string(kZipCrcText);
    case ZipError::Other:
      break;
  }
  return "Het ZIP-bestand is niet te lezen: " + std::string(detail);
}

std::string zip_error_text_for_code(int code, std::string_view detail) {
  switch (code) {
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_OPEN:
    case ZIP_ER_EOF:
      return zip_error_text(ZipError::Io, detail);
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
      return zip_error_text(ZipError::Damaged, detail);
    case ZIP_ER_NOPASSWD:
      return zip_error_text(ZipError::PasswordRequired, detail);
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
      return zip_error_text(ZipError::Unsupported, detail);
    case ZIP_ER_NOENT:
      return zip_error_text(ZipError::NoEntry, detail);
    case ZIP_ER_WRONGPASSWD:
      return zip_error_text(ZipError::WrongPassword, detail);
    case ZIP_ER_CRC:
      return zip_error_text(ZipError::Crc, detail);
    default:
      return zip_error_text(ZipError::Other, detail);
  }
}

std::string seven_zip_error_text(SevenZipError error, std::string_view detail) {
  switch (error) {
    case SevenZipError::PasswordRequired:
      return std::string(kPasswordNeeded);
    case SevenZipError::WrongPassword:
      return std::string(kPasswordWrong);
    case SevenZipError::Other:
      break;
  }
  return "Het 7-Zip-archief is niet te lezen: " + std::string(detail);
}

namespace {
const char* rar_description(int code) {
  switch (code) {
    case 10:
      return "Archive end";
    case 11:
      return "Not enough memory";
    case 16:
      return "Could not create file";
    case 17:
      return "Could not close file";
    case 18:
      return "Read error";
    case 19:
      return "Write error";
    case 20:
      return "Archive comment was truncated to fit to buffer";
    case 23:
      return "Cannot open file source for reference record";
    default:
      return "Unknown error";
  }
}
}  // namespace

std::string rar_error_text(int code, RarStep step, bool password_given) {
  switch (code) {
    case 12:
      if (step == RarStep::ProcessFile && password_given) return std::string(kPasswordWrong);
      return "Het RAR-archief is beschadigd";
    case 13:
      return "Het RAR-archief is beschadigd";
    case 14:
      return "Dit RAR-formaat wordt niet ondersteund";
    case 15:
      return "Het RAR-archief (of een deel ervan) is niet te openen";
    case 22:
      return std::string(kPasswordNeeded);
    case 24:
      return std::string(kPasswordWrong);
    default:
      return std::string("Het RAR-archief is niet te lezen: ") + rar_description(code);
  }
}

std::string rar_file_error(const std::string& output_path, int code, bool password_given) {
  ::unlink(output_path.c_str());
  return rar_error_text(code, RarStep::ProcessFile, password_given);
}

std::string wrong_password_text(bool password_given, std::string text) {
  if (password_given && text.find("checksum") != std::string::npos) return std::string(kPasswordWrong);
  return text;
}

std::string tar_error_text(std::string_view detail) {
  return "Het TAR-archief is niet te lezen: " + std::string(detail);
}
std::string gzip_error_text(std::string_view detail) {
  return "Het GZIP-bestand is niet te lezen: " + std::string(detail);
}

}  // namespace od::archives

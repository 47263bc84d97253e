/*
 * Pins the texts that ZIP, RAR and 7-Zip error codes turn into. Password problems give the short
 * markers "wachtwoord:nodig" and "wachtwoord:onjuist" in place of a sentence, and these must be
 * the same for the three formats. The tests are tables or direct calls on the mapping functions,
 * so no archive is opened.
 */
#include "archives/archive_errors.hpp"

#include <gtest/gtest.h>
#include <zip.h>

namespace od::archives {
namespace {

// The detail "d" shows which texts carry the library's own message: damage, password and checksum
// errors drop it, the other rows end with it.
TEST(ArchiveErrors, ZipCodesMapToTheirTexts) {
  struct Case {
    int code;
    const char* want;
  } cases[] = {
      {ZIP_ER_NOZIP, "Het ZIP-bestand is beschadigd"},
      {ZIP_ER_INCONS, "Het ZIP-bestand is beschadigd"},
      {ZIP_ER_NOPASSWD, "wachtwoord:nodig"},
      {ZIP_ER_WRONGPASSWD, "wachtwoord:onjuist"},
      {ZIP_ER_COMPNOTSUPP, "Dit ZIP-bestand gebruikt iets dat niet ondersteund wordt: d"},
      {ZIP_ER_ENCRNOTSUPP, "Dit ZIP-bestand gebruikt iets dat niet ondersteund wordt: d"},
      {ZIP_ER_READ, "Het ZIP-bestand is niet te lezen: d"},
      {ZIP_ER_NOENT, "Het ZIP-bestand is niet te lezen: d"},
      {ZIP_ER_CRC, "Invalid checksum"},
      {ZIP_ER_MEMORY, "Het ZIP-bestand is niet te lezen: d"},
  };
  for (const auto& c : cases) EXPECT_EQ(zip_error_text_for_code(c.code, "d"), c.want) << c.code;
}

// Code 12 shows why step and password are passed in: it means a wrong password in the row that
// processes a file with a password given, and damage in the other three. Code 99 covers a number
// without a known text.
TEST(ArchiveErrors, RarCodesDependOnStepAndPassword) {
  struct Case {
    int code;
    RarStep step;
    bool password;
    const char* want;
  } cases[] = {
      {12, RarStep::ReadHeader, false, "Het RAR-archief is beschadigd"},
      {12, RarStep::ReadHeader, true, "Het RAR-archief is beschadigd"},
      {12, RarStep::ProcessFile, false, "Het RAR-archief is beschadigd"},
      {12, RarStep::ProcessFile, true, "wachtwoord:onjuist"},
      {13, RarStep::Open, false, "Het RAR-archief is beschadigd"},
      {14, RarStep::Open, false, "Dit RAR-formaat wordt niet ondersteund"},
      {15, RarStep::Open, false, "Het RAR-archief (of een deel ervan) is niet te openen"},
      {18, RarStep::ProcessFile, true, "Het RAR-archief is niet te lezen: Read error"},
      {22, RarStep::Open, false, "wachtwoord:nodig"},
      {24, RarStep::Open, true, "wachtwoord:onjuist"},
      {10, RarStep::ReadHeader, false, "Het RAR-archief is niet te lezen: Archive end"},
      {23, RarStep::ProcessFile, false,
       "Het RAR-archief is niet te lezen: Cannot open file source for reference record"},
      {99, RarStep::Open, false, "Het RAR-archief is niet te lezen: Unknown error"},
  };
  for (const auto& c : cases) EXPECT_EQ(rar_error_text(c.code, c.step, c.password), c.want) << c.code;
}

TEST(ArchiveErrors, SevenZipAndWrongPassword) {
  EXPECT_EQ(seven_zip_error_text(SevenZipError::PasswordRequired, "x"), "wachtwoord:nodig");
  EXPECT_EQ(seven_zip_error_text(SevenZipError::WrongPassword, "x"), "wachtwoord:onjuist");
  EXPECT_EQ(seven_zip_error_text(SevenZipError::Other, "x"), "Het 7-Zip-archief is niet te lezen: x");
  // ZIP CRC with and without a password; the test for "checksum" is case-sensitive.
  EXPECT_EQ(wrong_password_text(true, zip_error_text_for_code(ZIP_ER_CRC, "CRC error")),
            "wachtwoord:onjuist");
  // Without a password the checksum text passes through unchanged. The detail "CRC error" is
  // dropped by the mapping, so it is the fixed text that contains "checksum" and triggers the case
  // above.
  EXPECT_EQ(wrong_password_text(false, zip_error_text_for_code(ZIP_ER_CRC, "CRC error")), "Invalid checksum");
  EXPECT_EQ(wrong_password_text(true, "Bad Checksum"), "Bad Checksum");
}

}  // namespace
}  // namespace od::archives

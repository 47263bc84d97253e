/*
 * Checks the rules for file names and the sentences for system errors. validate_name gives either
 * the trimmed name or one Dutch error, and the table fixes which rule speaks first when a name
 * breaks several. describe_os_error picks its sentence by errno and puts the path in it.
 */
#include "explorer/file_ops/names.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace od::explorer {
namespace {

TEST(ValidateName, AppliesTheRulesInOrder) {
  const std::string list = " niet bevatten (niet toegestaan: \\ / : * ? \" < > |)";
  struct Case {
    std::string name;
    std::string expected;  // the trimmed name, or the error text
    bool ok;
  };
  const std::string e_acute = "\xC3\xA9";
  std::string e255, a256(256, 'a');
  // Each é is two bytes, so this name has 255 characters in 510 bytes. It is accepted, which shows
  // that the limit counts characters, not bytes.
  for (int i = 0; i < 255; ++i) e255 += e_acute;
  // The first bad character decides the message: a tab before a colon reports the control
  // character, a colon before a tab the colon. Reserved names ignore case and whatever follows the
  // first dot, so nul.tar.gz is refused, while com0 and com10 pass.
  const Case cases[] = {
      {"  rapport.pdf  ", "rapport.pdf", true},
      {"\xE2\x80\x83rapport\xC2\xA0", "rapport", true},  // Unicode white space at both ends
      {"   ", "Geef een naam op", false},
      {"", "Geef een naam op", false},
      {".", "\".\" kan geen naam zijn", false},
      {"..", "\"..\" kan geen naam zijn", false},
      {"a:b", "Een naam mag het teken :" + list, false},
      {"a\"b", "Een naam mag het teken \"" + list, false},
      {"x\ty", "Een naam mag een stuurteken" + list, false},
      {"a\t:b", "Een naam mag een stuurteken" + list, false},
      {"a:\tb", "Een naam mag het teken :" + list, false},
      {"rapport.", "Een naam mag niet op een punt eindigen", false},
      {"con", "\"con\" is een gereserveerde naam in Windows", false},
      {"Con.txt", "\"Con.txt\" is een gereserveerde naam in Windows", false},
      {"nul.tar.gz", "\"nul.tar.gz\" is een gereserveerde naam in Windows", false},
      {"lpt9", "\"lpt9\" is een gereserveerde naam in Windows", false},
      {"console", "console", true},
      {"com0", "com0", true},
      {"com10", "com10", true},
      {e255, e255, true},
      {a256, "De naam is te lang (maximaal 255 tekens)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = validate_name(c.name);
    ASSERT_EQ(r.ok(), c.ok) << (r ? *r : r.error());
    EXPECT_EQ(r ? *r : r.error(), c.expected);
  }
}

TEST(DescribeOsError, ChoosesTheSentenceByError) {
  EXPECT_EQ(describe_os_error(ENOENT, "/a/b.pdf"), "Niet gevonden: /a/b.pdf");
  EXPECT_EQ(describe_os_error(EBUSY, "/a"), "/a is in gebruik door een ander programma");
  EXPECT_EQ(describe_os_error(ETXTBSY, "/a"), "/a is in gebruik door een ander programma");
  EXPECT_EQ(describe_os_error(EACCES, "/a"), "Geen toegang tot /a");
  EXPECT_EQ(describe_os_error(EPERM, "/a"), "Geen toegang tot /a");
  // Other errors carry the system's own wording, so only the path in front and the number at the
  // end are checked.
  EXPECT_EQ(describe_os_error(ENOSPC, "/a").rfind("/a: ", 0), 0u);
  EXPECT_NE(describe_os_error(ENOSPC, "/a").find("(os error 28)"), std::string::npos);
}

}  // namespace
}  // namespace od::explorer

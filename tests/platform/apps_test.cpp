#include "platform/apps.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace od::platform {
namespace {

TEST(LaunchFailureText, EveryDesktopFailureReadsInDutch) {
  struct Case {
    GQuark domain;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, kNoProgramText},
      {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Niet gevonden: /a/b.pdf"},
      {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Geen toegang tot /a/b.pdf"},
      {G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT, "Het programma voor dit bestand kon niet worden gestart"},
      {G_IO_ERROR, G_IO_ERROR_FAILED, "Het bestand kon niet worden geopend"},
  };
  for (const auto& c : cases) {
    GError* error =
        g_error_new_literal(c.domain, c.code, "No application is registered as handling this file");
    EXPECT_EQ(launch_failure_text(error, "/a/b.pdf"), c.text) << c.code;
    g_error_free(error);
  }
}

}  // namespace
}  // namespace od::platform

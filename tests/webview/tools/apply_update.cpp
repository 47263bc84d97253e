// Installs an update package over an install folder exactly as the update service does after the
// signature check: apply_update PACKAGE INSTALL_DIR.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "webview/update/install.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: apply_update PACKAGE INSTALL_DIR\n");
    return 2;
  }
  int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  auto r = od::webview::update::install_package(fd, {argv[2], "orvalde"});
  ::close(fd);
  if (!r) {
    std::fprintf(stderr, "%s\n", r.error().c_str());
    return 1;
  }
  return 0;
}

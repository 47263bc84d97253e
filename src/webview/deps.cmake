pkg_check_modules(OD_GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(OD_BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(OD_WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
target_link_libraries(od_webview PUBLIC PkgConfig::OD_GLIB PkgConfig::OD_BROTLIDEC PkgConfig::OD_WEBKIT)
# The update service: libsodium for the minisign signature, libarchive to unpack the package; libnotify
# for the desktop notifications.
pkg_check_modules(OD_UPDATE_DEPS REQUIRED IMPORTED_TARGET libsodium libarchive libnotify)
target_link_libraries(od_webview PUBLIC PkgConfig::OD_UPDATE_DEPS)

pkg_check_modules(OD_GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(OD_BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
target_link_libraries(od_webview PUBLIC PkgConfig::OD_GLIB PkgConfig::OD_BROTLIDEC)

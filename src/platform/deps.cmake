pkg_check_modules(OD_PLATFORM_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 gio-2.0 gio-unix-2.0)
target_link_libraries(od_platform PUBLIC PkgConfig::OD_PLATFORM_GTK)
# libcurl for web addresses and the HTTP client.
pkg_check_modules(OD_PLATFORM_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(od_platform PUBLIC PkgConfig::OD_PLATFORM_CURL)

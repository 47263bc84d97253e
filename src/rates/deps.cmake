# libcurl for the downloads, libzip for the full-history archive.
pkg_check_modules(OD_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(OD_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(od_rates PUBLIC PkgConfig::OD_CURL PkgConfig::OD_LIBZIP)

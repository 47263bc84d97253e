# libzip for the full-history archive.
pkg_check_modules(OD_LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(od_rates PUBLIC PkgConfig::OD_LIBZIP)

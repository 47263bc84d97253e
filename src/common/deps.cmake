# ICU for the Unicode case mappings and lossy UTF-8 of common/unicode.
pkg_check_modules(OD_ICU REQUIRED IMPORTED_TARGET icu-uc)
target_link_libraries(od_common PUBLIC PkgConfig::OD_ICU)

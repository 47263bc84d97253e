# The tests build their workbooks with libzip.
pkg_check_modules(OD_SHEET_TEST_ZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(documents_tests PRIVATE PkgConfig::OD_SHEET_TEST_ZIP)

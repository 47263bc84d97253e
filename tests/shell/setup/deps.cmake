# The loopback stand-in for the ECB service used by the start-up tests.
pkg_check_modules(OD_HTTPLIB_SHELL_T REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(OD_OPENSSL_SHELL_T REQUIRED IMPORTED_TARGET openssl)
target_link_libraries(shell_tests PRIVATE PkgConfig::OD_HTTPLIB_SHELL_T PkgConfig::OD_OPENSSL_SHELL_T)

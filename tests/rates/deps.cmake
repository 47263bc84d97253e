# The loopback stand-in for the ECB service (HTTP and HTTPS).
pkg_check_modules(OD_HTTPLIB_T REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(OD_OPENSSL_T REQUIRED IMPORTED_TARGET openssl)
target_link_libraries(rates_tests PRIVATE PkgConfig::OD_HTTPLIB_T PkgConfig::OD_OPENSSL_T)

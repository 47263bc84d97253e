find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(LIBLZMA REQUIRED IMPORTED_TARGET liblzma)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
target_link_libraries(od_archives PUBLIC PkgConfig::LIBZIP PkgConfig::LIBARCHIVE PkgConfig::LIBLZMA
                      PkgConfig::LIBCRYPTO ZLIB::ZLIB BZip2::BZip2)

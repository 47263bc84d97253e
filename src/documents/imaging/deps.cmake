pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips)
target_link_libraries(od_documents PUBLIC PkgConfig::VIPS)

find_package(ZLIB REQUIRED)
target_link_libraries(od_vat PUBLIC ZLIB::ZLIB)

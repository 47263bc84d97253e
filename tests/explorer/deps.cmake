# The e-invoice fixtures are kept gzipped beside the interface's reader.
find_package(ZLIB REQUIRED)
target_link_libraries(explorer_tests PRIVATE ZLIB::ZLIB)

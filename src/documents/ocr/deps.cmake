pkg_check_modules(OD_TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
target_link_libraries(od_documents PUBLIC PkgConfig::OD_TESSERACT)
# The OpenMP runtime that libtesseract uses, to keep each reading on its own thread.
target_link_libraries(od_documents PUBLIC gomp)

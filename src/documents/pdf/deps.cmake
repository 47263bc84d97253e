# The preview's first page is drawn by poppler through cairo (libvips already loads the same library).
pkg_check_modules(OD_POPPLER REQUIRED IMPORTED_TARGET poppler-glib cairo)
target_link_libraries(od_documents PRIVATE PkgConfig::OD_POPPLER)

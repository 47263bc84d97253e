# Workbook reading: ZIP packages through libzip, XML streamed through expat.
pkg_check_modules(OD_SHEET_ZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(OD_SHEET_EXPAT REQUIRED IMPORTED_TARGET expat)
target_link_libraries(od_documents PUBLIC PkgConfig::OD_SHEET_ZIP PkgConfig::OD_SHEET_EXPAT)

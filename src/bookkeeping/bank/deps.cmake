# Bank statements: CAMT.053 is read with pugixml.
if(NOT TARGET PkgConfig::PUGIXML)
  pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
endif()
target_link_libraries(od_bookkeeping PUBLIC PkgConfig::PUGIXML)

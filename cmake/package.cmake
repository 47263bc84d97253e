# The install package beside the program: the program, the install script and what it puts on the
# desktop (menu entry, the icon set drawn from the one source icon, the file types). scripts/release.sh
# packs this folder; `make install` runs its script.
find_program(OD_RSVG_CONVERT rsvg-convert REQUIRED)
set(OD_PACKAGE_DIR "${CMAKE_BINARY_DIR}/package")
set(OD_ICON_SOURCE "${CMAKE_SOURCE_DIR}/packaging/orvalde.svg")
set(OD_ICON_FILES)
foreach(size 32 128 256)
  set(dir "${OD_PACKAGE_DIR}/share/icons/hicolor/${size}x${size}/apps")
  add_custom_command(OUTPUT "${dir}/${OD_APP_ID}.png"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND "${OD_RSVG_CONVERT}" -w ${size} -h ${size} "${OD_ICON_SOURCE}" -o "${dir}/${OD_APP_ID}.png"
    DEPENDS "${OD_ICON_SOURCE}"
    VERBATIM)
  list(APPEND OD_ICON_FILES "${dir}/${OD_APP_ID}.png")
endforeach()
add_custom_target(od_package_icons ALL DEPENDS ${OD_ICON_FILES})

configure_file("${OD_ICON_SOURCE}" "${OD_PACKAGE_DIR}/share/icons/hicolor/scalable/apps/${OD_APP_ID}.svg" COPYONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/mime-types.xml" "${OD_PACKAGE_DIR}/share/mime/packages/${OD_APP_ID}.xml"
               COPYONLY)
# The install script fills in the program's path.
set(EXEC "@EXEC@")
set(TRYEXEC "@TRYEXEC@")
configure_file("${CMAKE_SOURCE_DIR}/packaging/desktop-entry.in"
               "${OD_PACKAGE_DIR}/share/applications/${OD_APP_ID}.desktop" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/scripts/install.sh" "${OD_PACKAGE_DIR}/install.sh" COPYONLY)

# A hard link where the file system allows one: the program is large.
add_custom_command(TARGET orvalde POST_BUILD
  COMMAND sh -c "rm -f \"$1\" && (ln \"$0\" \"$1\" 2>/dev/null || cp \"$0\" \"$1\")"
          "$<TARGET_FILE:orvalde>" "${OD_PACKAGE_DIR}/orvalde"
  VERBATIM)

pkg_check_modules(OD_BROTLIENC_T REQUIRED IMPORTED_TARGET libbrotlienc)
target_link_libraries(webview_tests PRIVATE PkgConfig::OD_BROTLIENC_T)

# The desktop smoke test: the real program in a real window under Xvfb.
pkg_check_modules(OD_X11_T REQUIRED IMPORTED_TARGET x11)
add_executable(x11_close "${CMAKE_SOURCE_DIR}/tests/webview/tools/x11_close.cpp")
target_link_libraries(x11_close PRIVATE PkgConfig::OD_X11_T)
set_target_properties(x11_close PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
pkg_check_modules(OD_GTK_T REQUIRED IMPORTED_TARGET gtk+-3.0)
add_executable(drag_source "${CMAKE_SOURCE_DIR}/tests/webview/tools/drag_source.cpp")
target_link_libraries(drag_source PRIVATE PkgConfig::OD_GTK_T)
set_target_properties(drag_source PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
add_test(NAME DesktopSmoke.WindowSecondStartAndExit
         COMMAND "${CMAKE_SOURCE_DIR}/tests/webview/desktop_smoke.sh" $<TARGET_FILE:orvalde> $<TARGET_FILE:x11_close>
                 $<TARGET_FILE:drag_source>)
set_tests_properties(DesktopSmoke.WindowSecondStartAndExit PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
add_executable(drop_target "${CMAKE_SOURCE_DIR}/tests/webview/tools/drop_target.cpp")
target_link_libraries(drop_target PRIVATE PkgConfig::OD_GTK_T)
set_target_properties(drop_target PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
add_test(NAME DesktopSmoke.DragOutReachesAnotherProgram
         COMMAND "${CMAKE_SOURCE_DIR}/tests/webview/drag_out_smoke.sh" $<TARGET_FILE:orvalde> $<TARGET_FILE:drop_target>)
set_tests_properties(DesktopSmoke.DragOutReachesAnotherProgram PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
# The loopback update server (HTTP and HTTPS) of the update service's tests.
pkg_check_modules(OD_UPDATE_SERVER_T REQUIRED IMPORTED_TARGET cpp-httplib openssl)
target_link_libraries(webview_tests PRIVATE PkgConfig::OD_UPDATE_SERVER_T)
# Installed like a desktop program: the install script in a throw-away home, started from its menu entry,
# updated in place, removed again.
add_executable(apply_update "${CMAKE_SOURCE_DIR}/tests/webview/tools/apply_update.cpp")
target_link_libraries(apply_update PRIVATE od_webview)
set_target_properties(apply_update PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
add_test(NAME DesktopSmoke.InstalledStartedUpdatedAndRemoved
         COMMAND "${CMAKE_SOURCE_DIR}/tests/webview/install_smoke.sh" "${OD_PACKAGE_DIR}" $<TARGET_FILE:x11_close>
                 $<TARGET_FILE:apply_update>)
set_tests_properties(DesktopSmoke.InstalledStartedUpdatedAndRemoved PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# Each subsystem folder is one static library; its tests one GoogleTest executable.
# A subsystem adds its own dependencies in any deps.cmake below its folders.
set(OD_SUBSYSTEMS common platform webview explorer documents archives bookkeeping vat rates shell)

# Ninja starts the steps that are ready in the order they are written: defined before the libraries,
# the generator and the program's own source compile beside them instead of at the end of the build.

# Build-time generator for the embedded interface; always built for the host, without sanitizers.
add_executable(embed_assets "${CMAKE_SOURCE_DIR}/tools/embed_assets.cpp")
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLIENC Threads::Threads)
target_compile_options(embed_assets PRIVATE -fno-sanitize=all)
target_link_options(embed_assets PRIVATE -fno-sanitize=all)
set_target_properties(embed_assets PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")

# Embedded interface: generated every build, rewritten only when the bytes change.
set(OD_ASSETS_CPP "${CMAKE_BINARY_DIR}/generated/assets_data.cpp")
add_custom_target(od_assets_gen
  COMMAND embed_assets "${OD_UI_DIST}" "${OD_ASSETS_CPP}"
  BYPRODUCTS "${OD_ASSETS_CPP}"
  COMMENT "Embedding the interface")
add_library(od_assets STATIC "${OD_ASSETS_CPP}")
add_dependencies(od_assets od_assets_gen)
target_include_directories(od_assets PUBLIC "${CMAKE_SOURCE_DIR}/src")

add_executable(orvalde "${CMAKE_SOURCE_DIR}/src/main.cpp")
target_link_libraries(orvalde PRIVATE od_shell od_webview od_assets)
set_target_properties(orvalde PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

foreach(sub IN LISTS OD_SUBSYSTEMS)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${sub}/*.cpp")
  add_library(od_${sub} STATIC ${srcs} "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  target_include_directories(od_${sub} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(od_${sub} PUBLIC nlohmann_json::nlohmann_json Threads::Threads)
  if(NOT sub STREQUAL "common")
    target_link_libraries(od_${sub} PUBLIC od_common)
  endif()
  if(NOT sub STREQUAL "common" AND NOT sub STREQUAL "platform")
    target_link_libraries(od_${sub} PUBLIC od_platform)
  endif()
  file(GLOB_RECURSE deps CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${sub}/deps.cmake")
  foreach(d IN LISTS deps)
    include(${d})
  endforeach()
endforeach()
configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.hpp.in" "${CMAKE_BINARY_DIR}/generated/shell/build_settings.hpp")
target_include_directories(od_shell PUBLIC "${CMAKE_BINARY_DIR}/generated")

# The JSON library's header, precompiled once and reused by every library: reading it took about a
# second in each of the ~75 files that include it, in both builds. Off under ccache, which caches nothing
# that reads a precompiled header unless told to; a file that forgets an include then still fails there.
# The test programs gain nothing from it: few of their files include the library.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(od_pch_default OFF)
else()
  set(od_pch_default ON)
endif()
option(OD_PCH "Precompile the JSON library's header" ${od_pch_default})
if(OD_PCH)
  # GTK's and most libraries' flags carry -pthread, which defines _REENTRANT, and GCC does not use a header
  # precompiled without it: every file gets it.
  target_compile_options(od_common PUBLIC -pthread)
  target_precompile_headers(od_common PRIVATE "${CMAKE_SOURCE_DIR}/src/common/json.hpp")
  foreach(sub IN LISTS OD_SUBSYSTEMS)
    if(NOT sub STREQUAL "common")
      target_precompile_headers(od_${sub} REUSE_FROM od_common)
    endif()
  endforeach()
  target_precompile_headers(orvalde REUSE_FROM od_common)
endif()

# The shell wires every subsystem to the web-view layer.
foreach(sub IN LISTS OD_SUBSYSTEMS)
  if(NOT sub MATCHES "^(common|platform|shell)$")
    target_link_libraries(od_shell PUBLIC od_${sub})
  endif()
endforeach()
# Only an order: the embedding step is written after every compile, so it would wait for all of them
# and then run with main.cpp and the link one after another on one core. Before the shell's files it
# runs while the rest still compiles.
add_dependencies(od_shell od_assets_gen)

include(cmake/package.cmake)

if(OD_FUZZ)
  file(GLOB fuzzers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp")
  foreach(f IN LISTS fuzzers)
    get_filename_component(name ${f} NAME_WE)
    add_executable(${name} ${f})
    target_link_libraries(${name} PRIVATE od_shell -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  endforeach()
  return()
endif()

option(OD_TESTS "Build the test programs" ON)
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
foreach(sub IN LISTS OD_SUBSYSTEMS)
  if(NOT OD_TESTS)
    break()
  endif()
  file(GLOB_RECURSE tsrcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${sub}/*_test.cpp")
  if(tsrcs)
    add_executable(${sub}_tests ${tsrcs})
    target_link_libraries(${sub}_tests PRIVATE od_${sub} GTest::gtest_main GTest::gmock)
    target_include_directories(${sub}_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    set_target_properties(${sub}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    target_compile_definitions(${sub}_tests PRIVATE OD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    file(GLOB_RECURSE tdeps CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${sub}/deps.cmake")
    foreach(d IN LISTS tdeps)
      include(${d})
    endforeach()
    # The limit only catches a hang: tests that start LibreOffice or Tesseract under the sanitizer
    # take minutes on a busy machine with few cores.
    # NO_PRETTY_VALUES: parameterised tests keep the names they are given, without the value printed after them.
    gtest_discover_tests(${sub}_tests DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES PROPERTIES TIMEOUT 900
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  endif()
endforeach()

if(OD_TESTS)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_SOURCE_DIR}/cmake/test_costs.cmake")
endif()

if(NOT OD_SANITIZE)
  find_package(benchmark REQUIRED)
  file(GLOB benches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/*_bench.cpp")
  # Outside the default build: `make build` builds them, `make test` needs only the program.
  add_custom_target(benches)
  foreach(b IN LISTS benches)
    get_filename_component(name ${b} NAME_WE)
    add_executable(${name} EXCLUDE_FROM_ALL ${b})
    add_dependencies(benches ${name})
    target_link_libraries(${name} PRIVATE od_shell od_webview od_assets benchmark::benchmark)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  endforeach()
endif()

# Helpers for the project's libraries, tests and benchmarks.

# pemmy_library(NAME <target> [DEPS <targets...>] [EXCLUDE <regex>])
# One static library from every .cpp/.c below the calling folder, linked with its dependencies.
# Code includes a header by its path from the repository root ("framework/core/XKBase.h",
# "game/shell/Common.h"), a platform library's from platform/ ("engine/base/Math.h"). Each library
# exports an include folder of its own that holds only its folder under that path (a link in the
# build tree), so a target reaches the headers of the libraries it links and of no others.
function(pemmy_library)
  cmake_parse_arguments(PL "" "NAME;EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  if(PL_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${PL_EXCLUDE}")
  endif()
  add_library(${PL_NAME} STATIC ${srcs})
  pemmy_include_folder(${PL_NAME})
  if(PL_DEPS)
    target_link_libraries(${PL_NAME} PUBLIC ${PL_DEPS})
  endif()
endfunction()

# pemmy_include_folder(<target>): the target's include folder, holding the calling folder alone.
function(pemmy_include_folder target)
  file(RELATIVE_PATH path "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX REPLACE "^platform/" "" path "${path}")
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  get_filename_component(parent "${root}/${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(REMOVE "${root}/${path}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${path}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# pemmy_test(LABEL <label> [DEPS <targets...>] [TIMEOUT <seconds>])
# One GoogleTest executable from every .cpp in the calling folder, each test a CTest test with the
# label and the timeout (300 s unless given).
function(pemmy_test)
  cmake_parse_arguments(PT "" "LABEL;TIMEOUT" "DEPS" ${ARGN})
  if(NOT PT_TIMEOUT)
    set(PT_TIMEOUT 300)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  set(exe test_${PT_LABEL})
  string(REPLACE "-" "_" exe "${exe}")
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE test_support ${PT_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE PEMMY_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                            PEMMY_DEMO_ASSETS="${PEMMY_DEMO_ASSETS}")
  if(TARGET demo_assets)
    add_dependencies(${exe} demo_assets)
  endif()
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 120
    # A run of a host without --data would use the user's data folder: keep it in the build tree.
    PROPERTIES LABELS ${PT_LABEL} TIMEOUT ${PT_TIMEOUT} ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data-home")
endfunction()

# pemmy_benchmark(NAME <name> SOURCES <files...> DEPS <targets...>)
function(pemmy_benchmark)
  cmake_parse_arguments(PB "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${PB_NAME} ${PB_SOURCES})
  target_link_libraries(bench_${PB_NAME} PRIVATE ${PB_DEPS} benchmark::benchmark)
  target_compile_definitions(bench_${PB_NAME} PRIVATE PEMMY_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                      PEMMY_DEMO_ASSETS="${PEMMY_DEMO_ASSETS}")
endfunction()

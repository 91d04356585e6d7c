# Fails unless building EXE (a path in BUILD_DIR) builds the demo pack first: the executables
# default to the pack folder, so a fresh clone's first `scripts/play` must find it made.
file(RELATIVE_PATH exe_rel "${BUILD_DIR}" "${EXE}")
execute_process(COMMAND "${NINJA}" -C "${BUILD_DIR}" -t inputs "${exe_rel}"
  OUTPUT_VARIABLE inputs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ninja -t inputs ${exe_rel} failed (${rc})")
endif()
string(REPLACE "\n" ";" inputs "${inputs}")
list(FIND inputs "assets/demo/demo_assets" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${exe_rel} does not depend on the demo pack (demo_assets)")
endif()

# Two programs scanning one project through one cache at the same moment (a second instance of
# the application): both must give the model a cold scan gives, and so must the warm scan after
# them, so neither left a damaged record behind. HOME and XDG_DATA_HOME point into WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/shared ${WORK}/alone)
set(ENV{HOME} ${WORK}/home)

execute_process(COMMAND ${BENCH} gen ${WORK}/project --files 1500 OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gen failed")
endif()

set(ENV{XDG_DATA_HOME} ${WORK}/shared)
execute_process(COMMAND sh -c "\"$0\" scan \"$1\" --export \"$2\" >/dev/null & first=$!
\"$0\" scan \"$1\" --export \"$3\" >/dev/null; second=$?
wait $first && exit $second" ${BENCH} ${WORK}/project ${WORK}/first.json ${WORK}/second.json
  RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "concurrent scans failed (${status}): ${errors}")
endif()
execute_process(COMMAND ${BENCH} scan ${WORK}/project --export ${WORK}/warm.json RESULT_VARIABLE status OUTPUT_QUIET)
set(ENV{XDG_DATA_HOME} ${WORK}/alone)
execute_process(COMMAND ${BENCH} scan ${WORK}/project --export ${WORK}/cold.json RESULT_VARIABLE status2 OUTPUT_QUIET)
if(NOT status EQUAL 0 OR NOT status2 EQUAL 0)
  message(FATAL_ERROR "a scan after the concurrent ones failed")
endif()

# The models without their scan times and run-seeded ids.
function(model_of file result)
  file(READ ${file} text)
  string(REGEX REPLACE "\"(lastScan|projectId)\": [^,\n]*" "" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
model_of(${WORK}/cold.json cold)
foreach(name first second warm)
  model_of(${WORK}/${name}.json model)
  if(NOT model STREQUAL cold)
    message(FATAL_ERROR "the ${name} scan's model differs from a cold scan's")
  endif()
endforeach()
message(STATUS "concurrent scans through one cache gave the cold model")

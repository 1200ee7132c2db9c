# Runs gen, scan, compare and (with EXPORT on) export end to end; checks that each exits with 0
# and prints its lines. HOME and XDG_DATA_HOME point into WORK, so the real cache is never touched.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home ${WORK}/data)
set(ENV{HOME} ${WORK}/home)
set(ENV{XDG_DATA_HOME} ${WORK}/data)

# Runs the program with ARGN, checks its status and lines, and leaves its output in bench_output.
function(run_bench expected_lines)
  execute_process(COMMAND ${BENCH} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lanternmoth-bench ${ARGN} exited with ${status}:\n${output}${errors}")
  endif()
  foreach(line IN LISTS expected_lines)
    if(NOT output MATCHES "(^|\n)${line}")
      message(FATAL_ERROR "lanternmoth-bench ${ARGN} printed no line matching \"${line}\":\n${output}")
    endif()
  endforeach()
  message(STATUS "lanternmoth-bench ${ARGN}:\n${output}")
  set(bench_output "${output}" PARENT_SCOPE)
endfunction()

# The lines that describe the model, without the timings.
function(model_lines output result)
  string(REGEX MATCH "files: [^\n]*\nsymbols: [^\n]*\ncall edges: [^\n]*\ndiagnostics: [^\n]*" lines "${output}")
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()

# Runs the program with ARGN and checks that it fails with the given status.
function(expect_failure expected_status)
  execute_process(COMMAND ${BENCH} ${ARGN} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "lanternmoth-bench ${ARGN} exited with ${status}, expected ${expected_status}")
  endif()
endfunction()

set(number "[0-9]+(\\.[0-9]+)?")
run_bench("files: 120\n" gen ${WORK}/project --files 120)

# The same arguments write the same bytes.
run_bench("files: 120\n" gen ${WORK}/again --files 120)
file(GLOB_RECURSE generated RELATIVE ${WORK}/project ${WORK}/project/*)
file(GLOB_RECURSE regenerated RELATIVE ${WORK}/again ${WORK}/again/*)
if(NOT generated STREQUAL regenerated)
  message(FATAL_ERROR "two runs of gen wrote different files")
endif()
foreach(file IN LISTS generated)
  file(SHA256 ${WORK}/project/${file} first)
  file(SHA256 ${WORK}/again/${file} second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "two runs of gen wrote different bytes to ${file}")
  endif()
endforeach()

# A folder that already holds files is never written into; a bad command line is a usage error.
expect_failure(1 gen ${WORK}/project --files 10)
expect_failure(2 gen ${WORK}/other)
expect_failure(2 scan ${WORK}/project --parallel 0)
expect_failure(2 compare ${WORK}/project --batch 5)
expect_failure(1 scan ${WORK}/missing)
set(scan_lines "files: 120\n" "symbols: [1-9][0-9]*\n" "call edges: [1-9][0-9]*\n" "diagnostics: [1-9][0-9]*\n"
    "seconds: ${number}\n" "peak RSS MiB: ${number}\n")
run_bench("${scan_lines}" scan ${WORK}/project --parallel 2 --batch 16 --export ${WORK}/model.json)
model_lines("${bench_output}" cold_model)
if(cold_model STREQUAL "")
  message(FATAL_ERROR "scan printed no model lines")
endif()
# The second scan reuses the cache and must find the same model.
run_bench("${scan_lines}" scan ${WORK}/project)
model_lines("${bench_output}" warm_model)
if(NOT cold_model STREQUAL warm_model)
  message(FATAL_ERROR "the warm scan found another model:\n${cold_model}\nthen\n${warm_model}")
endif()
if(NOT EXISTS ${WORK}/model.json)
  message(FATAL_ERROR "scan --export wrote no file")
endif()
file(READ ${WORK}/model.json exported LIMIT 64)
if(NOT exported MATCHES "^{\n")
  message(FATAL_ERROR "the export is not pretty project-model JSON: ${exported}")
endif()
set(compare_lines "files: 120\n" "read\\+hash floor seconds: ${number}\n" "parse floor seconds: ${number}\n"
    "query floor seconds: ${number}\n" "one-pass query floor seconds: ${number}\n" "cold scan seconds: ${number}\n"
    "warm scan seconds: ${number}\n" "cold / query floor: ${number}\n" "cold / one-pass query floor: ${number}\n"
    "warm / read floor: ${number}\n" "peak RSS MiB: ${number}\n")
run_bench("${compare_lines}" compare ${WORK}/project --parallel 2)

if(EXPORT)
  set(export_lines "symbols: [1-9][0-9]*\n" "scan seconds: ${number}\n" "layout seconds: ${number}\n"
      "makeData seconds: ${number}\n" "write seconds: ${number}\n" "bytes: [1-9][0-9]*\n")
  # The first bytes of each format, in hex.
  set(json_start "7b0a")
  set(dot_start "6469677261706820")
  set(svg_start "3c3f786d6c20")
  set(png_start "89504e470d0a1a0a")
  foreach(format json dot svg png)
    run_bench("${export_lines}" export ${WORK}/project --format ${format} --out ${WORK}/graph.${format})
    file(READ ${WORK}/graph.${format} start HEX LIMIT 9)
    string(FIND "${start}" "${${format}_start}" at)
    if(NOT at EQUAL 0)
      message(FATAL_ERROR "export --format ${format} wrote a file that begins with ${start}")
    endif()
  endforeach()
  expect_failure(2 export ${WORK}/project --format SVG --out ${WORK}/upper.svg)
  expect_failure(2 export ${WORK}/project --out ${WORK}/none.svg)
  expect_failure(2 export ${WORK}/project --format svg)
  # A folder that cannot be written into fails without leaving the file behind.
  expect_failure(1 export ${WORK}/project --format svg --out ${WORK}/missing/graph.svg)
endif()
file(REMOVE_RECURSE ${WORK})

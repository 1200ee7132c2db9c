# Read by CTest once the core tests are discovered: labels "tsan" every test of the suites that
# run the scan's worker threads, the semaphore and concurrent cache writes; tools/test-full runs
# them under ThreadSanitizer with `ctest -L tsan`. Tests that fork a scanning child stay out:
# ThreadSanitizer does not support threads after a fork. A suite named here that discovery does
# not find stops every CTest run with an error, so a renamed suite cannot drop out unnoticed.
set(thread_sanitizer_suites
  ScannerTest
  ScanEndToEnd
  AsyncSemaphoreTest
  SerialJobsTest
  ProjectCacheTest
  WarmScanLedger
  TreeChanges/WarmScanTest
  Shapes/LargeShapeTest)

# Nothing is discovered before the test program is built; its placeholder test fails then.
if(NOT lanternmoth_core_tests_TESTS)
  return()
endif()

foreach(suite IN LISTS thread_sanitizer_suites)
  set(found FALSE)
  foreach(test IN LISTS lanternmoth_core_tests_TESTS)
    string(FIND "${test}" "${suite}." at)
    if(at EQUAL 0)
      set_tests_properties("${test}" PROPERTIES LABELS tsan)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "No test of the suite ${suite} was discovered: name its new suite in ${CMAKE_CURRENT_LIST_FILE}.")
  endif()
endforeach()

# One place for the warning flags of every target of ours.
function(perfo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
  if(PERFO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A test executable of ours: links GoogleTest and the test support library
# and registers its cases with CTest.
function(perfo_test name)
  add_executable(${name} ${ARGN})
  perfo_warnings(${name})
  target_link_libraries(${name} PRIVATE perfo_test_support GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

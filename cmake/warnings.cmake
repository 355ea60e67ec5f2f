# One place for the warning flags of every target of ours.
function(perfo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
  # Clang's -Wconversion also covers sign changes, which g++'s does not in
  # C++; both compilers check the same narrowings.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-sign-conversion)
  endif()
  if(PERFO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A test executable of ours: links GoogleTest and the test support library
# and registers its cases with CTest.
# perfo_test(NAME SOURCES... [TIMEOUT SECONDS]): each case may take 300
# seconds unless TIMEOUT says otherwise. The limits only stop a hung test;
# they are far above what a loaded machine needs (listing the cases at build
# time too), since no test may depend on the machine's speed.
function(perfo_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "")
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  perfo_warnings(${name})
  target_link_libraries(${name} PRIVATE perfo_test_support GTest::gtest_main GTest::gmock)
  # The sanitizer build's leak checker leaves fontconfig's process-long
  # caches alone.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300 PROPERTIES TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/leak_suppressions.txt")
endfunction()

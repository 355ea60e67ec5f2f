# The bodies of the fuzz targets, shared by the libFuzzer executables (fuzz
# preset) and the regression test of the normal build.
if(NOT TARGET perfo_fuzz_bodies)
  set(_fuzz_dir ${CMAKE_CURRENT_LIST_DIR})
  add_library(perfo_fuzz_bodies STATIC
    ${_fuzz_dir}/broken.cpp
    ${_fuzz_dir}/item_readers.cpp
    ${_fuzz_dir}/data_file.cpp
    ${_fuzz_dir}/geometry_reader.cpp
    ${_fuzz_dir}/pattern_sort.cpp
    ${_fuzz_dir}/outputs.cpp
    ${_fuzz_dir}/work_files.cpp
    ${_fuzz_dir}/shop_tables.cpp
  )
  target_include_directories(perfo_fuzz_bodies PUBLIC ${_fuzz_dir})
  target_link_libraries(perfo_fuzz_bodies PUBLIC perfo_output perfo_layout perfo_design perfo_sys)
endif()

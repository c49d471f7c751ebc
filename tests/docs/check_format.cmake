# Every C++ file of ours as clang-format formats it (.clang-format at the top): a file that has
# drifted fails, named with what differs.
# Run as: cmake -DCLANG_FORMAT=... -DSOURCE_DIR=... -P check_format.cmake
set(files)
foreach(folder app batch bench cli record shell table tests tools ui)
    file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
    list(APPEND files ${found})
endforeach()
list(LENGTH files count)
if(count EQUAL 0)
    message(FATAL_ERROR "no C++ files found under ${SOURCE_DIR}")
endif()
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files}
    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result ERROR_VARIABLE problems)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "clang-format would change these files (run clang-format -i on them):\n"
                        "${problems}")
endif()
message(STATUS "${count} files formatted as .clang-format asks")

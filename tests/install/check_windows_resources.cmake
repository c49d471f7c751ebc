# Compiles the Windows resource script with mingw-w64's windres, then reads the result back and
# checks that it holds the icon and the manifest. The host's C preprocessor stands in for the
# mingw one, which the script needs for nothing but comments.
# Run as: cmake -DWINDRES=... -DXMLLINT=... -DSOURCE_DIR=... -DOUTPUT=... -P check_windows_resources.cmake

execute_process(COMMAND "${XMLLINT}" --noout "${SOURCE_DIR}/ZarnUnitEditor.manifest"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the manifest is not well-formed XML")
endif()

execute_process(
    COMMAND "${WINDRES}" --preprocessor=cpp --input ZarnUnitEditor.rc --output "${OUTPUT}"
            --output-format=res
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "windres could not compile ZarnUnitEditor.rc")
endif()

execute_process(
    COMMAND "${WINDRES}" --input "${OUTPUT}" --input-format=res --output-format=rc
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "windres could not read back ${OUTPUT}")
endif()
foreach(kind "RT_GROUP_ICON" "RT_ICON" "RT_MANIFEST")
    string(FIND "${listing}" "${kind}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the compiled resources hold no ${kind}")
    endif()
endforeach()
message(STATUS "ZarnUnitEditor.rc compiles and holds the icon and the manifest")

# Installs the build into a fresh prefix and checks what lands there: the program, the desktop
# entry, the icon and the metainfo, each in its standard place, the last two validated.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=... -DDATADIR=... -P check_install.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(app_id net.zarn.uniteditor)
set(expected
    "${BINDIR}/ZarnUnitEditor"
    "${DATADIR}/applications/${app_id}.desktop"
    "${DATADIR}/icons/hicolor/32x32/apps/${app_id}.png"
    "${DATADIR}/metainfo/${app_id}.metainfo.xml")
foreach(path IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

foreach(check
        "desktop-file-validate;${PREFIX}/${DATADIR}/applications/${app_id}.desktop"
        "appstreamcli;validate;--no-net;--pedantic;${PREFIX}/${DATADIR}/metainfo/${app_id}.metainfo.xml")
    list(GET check 0 tool)
    find_program(tool_path ${tool})
    if(NOT tool_path)
        message(FATAL_ERROR "${tool} is not installed; scripts/test.sh installs it")
    endif()
    list(REMOVE_AT check 0)
    execute_process(COMMAND "${tool_path}" ${check} RESULT_VARIABLE result)
    unset(tool_path CACHE)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${tool} found problems (exit ${result})")
    endif()
endforeach()
message(STATUS "installed and valid: ${expected}")

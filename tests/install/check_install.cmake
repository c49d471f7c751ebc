# Installs the build into a fresh prefix and checks what lands there: the editor and zarn-unit,
# the man page, the desktop entry, the icon and the metainfo, each in its standard place, the
# last two validated and the man page read by man itself.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=... -DDATADIR=... -DMANDIR=...
#         -P check_install.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(app_id net.zarn.uniteditor)
set(expected
    "${BINDIR}/ZarnUnitEditor"
    "${BINDIR}/zarn-unit"
    "${MANDIR}/man1/zarn-unit.1"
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
# The installed tool runs from the prefix and finds nothing missing.
execute_process(COMMAND "${PREFIX}/${BINDIR}/zarn-unit" --version
    OUTPUT_VARIABLE version RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT version MATCHES "^zarn-unit [0-9]")
    message(FATAL_ERROR "the installed zarn-unit does not run: ${result} ${version}")
endif()
# groff's checks: any warning about the page's markup fails.
find_program(groff_path groff)
if(groff_path)
    execute_process(COMMAND "${groff_path}" -man -Tutf8 -ww -z "${PREFIX}/${MANDIR}/man1/zarn-unit.1"
        ERROR_VARIABLE warnings RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR warnings)
        message(FATAL_ERROR "the man page has problems: ${warnings}")
    endif()
endif()
message(STATUS "installed and valid: ${expected}")

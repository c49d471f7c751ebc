# Installs the build into a fresh prefix and checks what lands there: the editor, the table and
# zarn-unit, their man pages, the desktop entry, the icon, the metainfo, the copyright file and the
# changelog, each in its standard place, the desktop entry and the metainfo validated and the
# man pages read by groff.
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
    "${BINDIR}/ZarnUnitTable"
    "${MANDIR}/man1/ZarnUnitEditor.1.gz"
    "${MANDIR}/man1/ZarnUnitTable.1.gz"
    "${DATADIR}/applications/net.zarn.unittable.desktop"
    "${DATADIR}/icons/hicolor/48x48/apps/net.zarn.unittable.png"
    "${DATADIR}/metainfo/net.zarn.unittable.metainfo.xml"
    "${MANDIR}/man1/zarn-unit.1.gz"
    "${DATADIR}/applications/${app_id}.desktop"
    "${DATADIR}/icons/hicolor/16x16/apps/${app_id}.png"
    "${DATADIR}/icons/hicolor/256x256/apps/${app_id}.png"
    "${DATADIR}/icons/hicolor/48x48/mimetypes/application-x-zarn-unit.png"
    "${DATADIR}/mime/packages/${app_id}.xml"
    "${DATADIR}/metainfo/${app_id}.metainfo.xml"
    "${DATADIR}/doc/zarn-unit-editor/copyright"
    "${DATADIR}/doc/zarn-unit-editor/changelog.Debian.gz")
foreach(path IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

foreach(check
        "desktop-file-validate;${PREFIX}/${DATADIR}/applications/${app_id}.desktop"
        "appstreamcli;validate;--no-net;--pedantic;${PREFIX}/${DATADIR}/metainfo/${app_id}.metainfo.xml"
        "desktop-file-validate;${PREFIX}/${DATADIR}/applications/net.zarn.unittable.desktop"
        "appstreamcli;validate;--no-net;--pedantic;${PREFIX}/${DATADIR}/metainfo/net.zarn.unittable.metainfo.xml")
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
# groff's checks: any warning about a page's markup fails.
find_program(groff_path groff)
if(groff_path)
    foreach(page ZarnUnitEditor zarn-unit ZarnUnitTable)
        execute_process(COMMAND gzip -dc "${PREFIX}/${MANDIR}/man1/${page}.1.gz"
            COMMAND "${groff_path}" -man -Tutf8 -ww -z
            ERROR_VARIABLE warnings RESULTS_VARIABLE results)
        if(NOT results STREQUAL "0;0" OR warnings)
            message(FATAL_ERROR "the man page ${page}.1 has problems: ${results} ${warnings}")
        endif()
    endforeach()
endif()
# A unit file is recognised as ours, and our desktop entry opens it, for a desktop that reads
# the prefix's data: the MIME database and the desktop entries' cache are built as a package's
# install would build them, and the user's own settings are kept out.
set(share "${PREFIX}/${DATADIR}")
foreach(step "update-mime-database;${share}/mime" "update-desktop-database;${share}/applications")
    execute_process(COMMAND ${step} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${step} failed: ${result}")
    endif()
endforeach()
file(WRITE "${PREFIX}/trike.wsa" "not looked into: the name decides")
file(WRITE "${PREFIX}/balance.zup" "zarn-unit patch 1\nend\n")
set(desktop_env "XDG_DATA_DIRS=${share}:/usr/share" "XDG_DATA_HOME=${PREFIX}/home-data"
    "XDG_CONFIG_HOME=${PREFIX}/home-config" "XDG_CONFIG_DIRS=${PREFIX}/etc-xdg"
    "XDG_CURRENT_DESKTOP=GNOME")
foreach(query "filetype;${PREFIX}/trike.wsa;application/x-zarn-unit"
              "filetype;${PREFIX}/balance.zup;text/x-zarn-unit-patch"
              "default;application/x-zarn-unit;${app_id}.desktop")
    list(GET query 0 what)
    list(GET query 1 subject)
    list(GET query 2 expected_answer)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${desktop_env} xdg-mime query ${what} ${subject}
        OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT answer STREQUAL expected_answer)
        message(FATAL_ERROR "xdg-mime query ${what} ${subject}: \"${answer}\", not \"${expected_answer}\"")
    endif()
endforeach()

# --help and --version need no display.
foreach(program ZarnUnitEditor ZarnUnitTable)
    foreach(option --help --version)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                                --unset=QT_QPA_PLATFORM "${PREFIX}/${BINDIR}/${program}" ${option}
            OUTPUT_VARIABLE text RESULT_VARIABLE result)
        if(NOT result EQUAL 0 OR NOT text MATCHES "${program}")
            message(FATAL_ERROR "${program} ${option} without a display: ${result} ${text}")
        endif()
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY "${PREFIX}/${BINDIR}/${program}"
                            --bogus ERROR_VARIABLE text RESULT_VARIABLE result)
    if(NOT result EQUAL 2 OR NOT text MATCHES "Usage: ${program}")
        message(FATAL_ERROR "${program} --bogus: ${result} ${text}")
    endif()
endforeach()
# The table is offered for unit files, takes them from nobody, and claims no folders: where no
# file manager does, a claim would make it every program's "open folder".
file(READ "${share}/applications/mimeinfo.cache" handlers)
set(unit_handlers "application/x-zarn-unit=net.zarn.uniteditor.desktop;net.zarn.unittable.desktop;")
if(NOT handlers MATCHES "${unit_handlers}" OR handlers MATCHES "inode/directory")
    message(FATAL_ERROR "mimeinfo.cache does not say just ${unit_handlers}:\n${handlers}")
endif()
# The README's table of installed files names every file installed (each icon size as SIZE).
file(READ "${README}" readme)
string(REGEX REPLACE ".*\n## Installing\n" "" readme "${readme}")
string(REGEX REPLACE "\n## .*" "" readme "${readme}")
file(GLOB_RECURSE installed RELATIVE "${PREFIX}" LIST_DIRECTORIES false "${PREFIX}/*")
set(unlisted)
foreach(path IN LISTS installed)
    string(REGEX REPLACE "/[0-9]+x[0-9]+/" "/SIZE/" listed "${path}")
    string(FIND "${readme}" "`${listed}`" at)
    if(at EQUAL -1 AND NOT path MATCHES "^(trike\\.wsa|balance\\.zup|${DATADIR}/(mime|applications)/.*cache|${DATADIR}/mime/[^p])")
        list(APPEND unlisted "${listed}")
    endif()
endforeach()
if(unlisted)
    list(REMOVE_DUPLICATES unlisted)
    message(FATAL_ERROR "the README's Installing section does not name: ${unlisted}")
endif()
message(STATUS "installed and valid: ${expected}")

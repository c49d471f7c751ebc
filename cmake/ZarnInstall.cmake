# How our files are installed where a Debian package wants them.

find_program(ZARN_GZIP gzip)

# What the package holds, built by the `shipped` target alone, so that packaging builds no test,
# benchmark or tool; packaging (CPack's install step) no longer builds `all` either.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
define_property(GLOBAL PROPERTY ZARN_SHIPPED_TARGETS BRIEF_DOCS "targets whose output installs")

# zarn_install_program(TARGET): installs the program TARGET into the programs' folder.
function(zarn_install_program target)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY ZARN_SHIPPED_TARGETS ${target})
endfunction()

# zarn_add_shipped_target(): the `shipped` target, once every folder has named what it installs.
function(zarn_add_shipped_target)
    get_property(targets GLOBAL PROPERTY ZARN_SHIPPED_TARGETS)
    add_custom_target(shipped)
    add_dependencies(shipped ${targets})
endfunction()

# zarn_install_gzipped(SOURCE DESTINATION [NAME]): installs SOURCE as NAME.gz (NAME defaults to
# SOURCE's file name), compressed as Debian asks of manual pages and changelogs: `gzip -9n`, so
# that neither a name nor a time goes in and the same text always gives the same bytes. Where no
# gzip is found (Windows), the file is installed as it is.
function(zarn_install_gzipped source destination)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    cmake_path(GET source FILENAME name)
    if(ARGC GREATER 2)
        set(name ${ARGV2})
    endif()
    if(NOT ZARN_GZIP)
        install(FILES ${source} DESTINATION ${destination} RENAME ${name})
        return()
    endif()
    set(plain ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name})
    add_custom_command(OUTPUT ${plain}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
        COMMAND ${ZARN_GZIP} -9nf ${plain}
        DEPENDS ${source}
        COMMENT "Compressing ${name}"
        VERBATIM)
    string(MAKE_C_IDENTIFIER "gzip_${name}" target)
    add_custom_target(${target} ALL DEPENDS ${plain}.gz)
    set_property(GLOBAL APPEND PROPERTY ZARN_SHIPPED_TARGETS ${target})
    install(FILES ${plain}.gz DESTINATION ${destination})
endfunction()

# How our files are installed where a Debian package wants them.

find_program(ZARN_GZIP gzip)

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
    install(FILES ${plain}.gz DESTINATION ${destination})
endfunction()

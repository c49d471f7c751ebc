# What every target of ours gets, in its compiler's spelling.

# Warnings for one target; with ZARN_WARNINGS_AS_ERRORS, any warning fails the build.
function(zarn_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /permissive-
            $<$<BOOL:${ZARN_WARNINGS_AS_ERRORS}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
            $<$<BOOL:${ZARN_WARNINGS_AS_ERRORS}>:-Werror>)
    endif()
endfunction()

# A target that ships: warnings, and no silent conversion between QString and char strings, so
# that every text says how it is encoded. With GCC or Clang on Linux also the hardening Debian
# builds its packages with: checked buffer calls in optimised builds, a guarded stack, and
# relocations read-only once resolved at start. A sanitized build checks more than these do.
function(zarn_product target)
    zarn_warnings(${target})
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT MSVC AND NOT ZARN_SANITIZE)
        target_compile_options(${target} PRIVATE -fstack-protector-strong
            $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
        target_link_options(${target} PRIVATE LINKER:-z,relro,-z,now)
    endif()
    # A library's files compile a few to a unit, so the Qt headers they share are read once a
    # unit and not once a file; ZARN_UNITY_BUILD=OFF compiles each file on its own.
    get_target_property(type ${target} TYPE)
    if(ZARN_UNITY_BUILD AND type STREQUAL "STATIC_LIBRARY")
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
endfunction()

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
# that every text says how it is encoded.
function(zarn_product target)
    zarn_warnings(${target})
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()

# Compiler launcher, linker and sanitizer settings that apply to every target, JUCE included.

# ccache caches the sources that use precompiled headers only with these sloppinesses (the
# headers are made in the same build, just before).
find_program(BRAMBLE_CCACHE ccache)
if(BRAMBLE_CCACHE)
    set(bramble_ccache env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime "${BRAMBLE_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${bramble_ccache})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${bramble_ccache})
endif()

find_program(BRAMBLE_LLD ld.lld)
if(BRAMBLE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# The sanitizers' runtimes are linked with --no-as-needed, which would keep every library named
# after them too: --as-needed again links only those the program uses, as the other builds do.
if(BRAMBLE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fsanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined LINKER:--as-needed)
elseif(BRAMBLE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread LINKER:--as-needed)
elseif(NOT BRAMBLE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "BRAMBLE_SANITIZE must be empty, 'address' or 'thread', not '${BRAMBLE_SANITIZE}'")
endif()

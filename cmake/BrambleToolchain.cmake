# Compiler launcher, linker and sanitizer settings that apply to every target, JUCE included.

find_program(BRAMBLE_CCACHE ccache)
if(BRAMBLE_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${BRAMBLE_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${BRAMBLE_CCACHE}")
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

# Helpers for our own targets: warnings, include root and the static library per folder.

add_library(bramble_warnings INTERFACE)
target_link_libraries(bramble_warnings INTERFACE juce::juce_recommended_warning_flags)
target_compile_options(bramble_warnings INTERFACE -Wimplicit-fallthrough $<$<BOOL:${BRAMBLE_WERROR}>:-Werror>)

# bramble_add_library(<name> [SOURCES <files...>] DEPENDS <targets...>)
# The static library of one source folder: its .cpp files, or SOURCES when given. Headers are
# included by folder: #include "core/DevLog.h". The tests and benchmarks link every such library.
function(bramble_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})

    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    endif()

    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC bramble_juce ${ARG_DEPENDS} PRIVATE bramble_warnings)
    set_property(GLOBAL APPEND PROPERTY BRAMBLE_LIBRARIES ${name})
endfunction()

# Helpers for our own targets: warnings, include root and the static library per folder.

add_library(bramble_warnings INTERFACE)
target_link_libraries(bramble_warnings INTERFACE juce::juce_recommended_warning_flags)
target_compile_options(bramble_warnings INTERFACE -Wimplicit-fallthrough $<$<BOOL:${BRAMBLE_WERROR}>:-Werror>)

# The framework's GUI headers, precompiled once per build and reused by the targets that draw
# (their flags are the same). The modules' own sources cannot use them: each defines macros before
# its header. The layers that never draw get none: their sources read a small part of the
# framework, and loading the whole precompiled set costs them more than it saves (measured). So a
# GUI class used there still fails to compile.
option(BRAMBLE_PRECOMPILED_HEADERS "Precompile the framework's GUI headers for the targets that draw" ON)

set(BRAMBLE_PCH_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_devices/juce_audio_devices.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_graphics/juce_graphics.h>
    <juce_gui_basics/juce_gui_basics.h>)

if(BRAMBLE_PRECOMPILED_HEADERS)
    set(source "${CMAKE_CURRENT_BINARY_DIR}/bramble_pch.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// The source the precompiled headers are made for.\n")
    add_library(bramble_pch OBJECT "${source}")
    target_include_directories(bramble_pch PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(bramble_pch PRIVATE bramble_juce bramble_warnings)
    target_precompile_headers(bramble_pch PRIVATE ${BRAMBLE_PCH_HEADERS})
endif()

# bramble_use_precompiled_headers(<target>)
# Compiles the target's C++ sources with the framework's GUI headers precompiled.
function(bramble_use_precompiled_headers target)
    if(BRAMBLE_PRECOMPILED_HEADERS)
        set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM bramble_pch)
    endif()
endfunction()

# bramble_add_library(<name> [GUI] [SOURCES <files...>] DEPENDS <targets...>)
# The static library of one source folder: its .cpp files, or SOURCES when given. Headers are
# included by folder: #include "core/DevLog.h". The tests and benchmarks link every such library.
# GUI: the folder draws, and its sources get the framework's GUI headers precompiled.
function(bramble_add_library name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPENDS" ${ARGN})

    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    endif()

    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC bramble_juce ${ARG_DEPENDS} PRIVATE bramble_warnings)

    if(ARG_GUI)
        bramble_use_precompiled_headers(${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY BRAMBLE_LIBRARIES ${name})
endfunction()


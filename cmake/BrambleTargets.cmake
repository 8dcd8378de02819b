# Helpers for our own targets: warnings, include root and the static library per folder.

add_library(bramble_warnings INTERFACE)
target_link_libraries(bramble_warnings INTERFACE juce::juce_recommended_warning_flags)
target_compile_options(bramble_warnings INTERFACE -Wimplicit-fallthrough $<$<BOOL:${BRAMBLE_WERROR}>:-Werror>)

# The framework's headers, precompiled once per build and reused by our targets (their flags are
# the same). The modules' own sources cannot use them: each defines macros before its header.
# The layers that never draw get the modules without a GUI only, so that a GUI class used there
# without its include still fails to compile.
option(BRAMBLE_PRECOMPILED_HEADERS "Precompile the framework's headers for our targets" ON)

set(BRAMBLE_PCH_AUDIO_HEADERS
    <juce_core/juce_core.h>
    <juce_events/juce_events.h>
    <juce_data_structures/juce_data_structures.h>
    <juce_audio_basics/juce_audio_basics.h>
    <juce_audio_devices/juce_audio_devices.h>
    <juce_audio_formats/juce_audio_formats.h>)
set(BRAMBLE_PCH_GUI_HEADERS ${BRAMBLE_PCH_AUDIO_HEADERS} <juce_graphics/juce_graphics.h> <juce_gui_basics/juce_gui_basics.h>)

if(BRAMBLE_PRECOMPILED_HEADERS)
    foreach(kind AUDIO GUI)
        string(TOLOWER ${kind} name)
        set(source "${CMAKE_CURRENT_BINARY_DIR}/bramble_pch_${name}.cpp")
        file(CONFIGURE OUTPUT "${source}" CONTENT "// The source the precompiled headers are made for.\n")
        add_library(bramble_pch_${name} OBJECT "${source}")
        target_include_directories(bramble_pch_${name} PRIVATE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(bramble_pch_${name} PRIVATE bramble_juce bramble_warnings)
        target_precompile_headers(bramble_pch_${name} PRIVATE ${BRAMBLE_PCH_${kind}_HEADERS})
    endforeach()
endif()

# bramble_use_precompiled_headers(<target> AUDIO|GUI)
# Compiles the target's C++ sources with the framework's headers precompiled: those without a GUI
# (AUDIO) or all it uses (GUI).
function(bramble_use_precompiled_headers target kind)
    if(BRAMBLE_PRECOMPILED_HEADERS)
        string(TOLOWER ${kind} name)
        set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM bramble_pch_${name})
    endif()
endfunction()

# bramble_add_library(<name> [GUI] [SOURCES <files...>] DEPENDS <targets...>)
# The static library of one source folder: its .cpp files, or SOURCES when given. Headers are
# included by folder: #include "core/DevLog.h". The tests and benchmarks link every such library.
# GUI: the folder draws, and its sources get the GUI modules' headers precompiled too.
function(bramble_add_library name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;DEPENDS" ${ARGN})

    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    endif()

    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC bramble_juce ${ARG_DEPENDS} PRIVATE bramble_warnings)

    if(ARG_GUI)
        bramble_use_precompiled_headers(${name} GUI)
    else()
        bramble_use_precompiled_headers(${name} AUDIO)
    endif()
    set_property(GLOBAL APPEND PROPERTY BRAMBLE_LIBRARIES ${name})
endfunction()


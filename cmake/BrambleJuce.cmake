# The JUCE modules, compiled once into one static library that every target of ours links.
#
# The module targets are linked PRIVATE so that their sources compile here only; their include
# folders and definitions are re-exported so that consumers see the same configuration.

find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian's JUCE is unbundled: the codecs and platform libraries come from the system.
pkg_check_modules(BRAMBLE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbisfile vorbisenc vorbis ogg libcurl libpng libjpeg zlib alsa freetype2 fontconfig gl egl)

add_library(bramble_juce STATIC)

target_link_libraries(bramble_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_opengl
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::BRAMBLE_SYSTEM_LIBS
        # Debian attaches these only to juce_add_* targets; plain executables need them too.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        ${CMAKE_DL_LIBS}
        pthread)

target_compile_definitions(bramble_juce
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_USE_CURL=1
        JUCE_WEB_BROWSER=0
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_LOG_ASSERTIONS=1
        # Shader build failures are logged by the program itself, not asserted.
        JUCE_DONT_ASSERT_ON_GLSL_COMPILE_ERROR=1
        JUCE_APPLICATION_NAME_STRING="Brambletune"
        JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

target_compile_definitions(bramble_juce INTERFACE $<TARGET_PROPERTY:bramble_juce,COMPILE_DEFINITIONS>)
target_include_directories(bramble_juce SYSTEM INTERFACE $<TARGET_PROPERTY:bramble_juce,INCLUDE_DIRECTORIES>)

# Every engine that is prepared decodes and resamples the drum recordings, over five hundred of
# them: unoptimised, that takes a Debug test seconds before it starts. These sources are
# compiled optimised in Debug too; their assertions and the sanitizers' checks stay.
set_source_files_properties(
    "${JUCE_MODULES_DIR}/juce_audio_basics/juce_audio_basics.cpp"
    "${JUCE_MODULES_DIR}/juce_audio_formats/juce_audio_formats.cpp"
    PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Debug>:-O2>" SKIP_PRECOMPILE_HEADERS ON)

# The JACK client, and so its ports in a patchbay ("Brambletune:in_1"), takes the program's name.
set_source_files_properties(
    "${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
    PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=JUCE_APPLICATION_NAME_STRING")

#pragma once

#include <juce_opengl/juce_opengl.h>

//==============================================================================
/**
    The framework's debug build asserts on every error the driver reports through its debug
    output (OpenGL 4.3 and later), compiler errors included. Code that logs a failed shader
    build itself pauses the driver's reports while it builds. OpenGL thread, context current.
*/
struct ScopedDriverReportsPaused
{
    ScopedDriverReportsPaused()
    {
#if JUCE_DEBUG
        using namespace juce::gl;
        const auto version = juce::String::fromUTF8 ((const char*) glGetString (GL_VERSION));
        const auto major = version.getIntValue();
        const auto minor = version.fromFirstOccurrenceOf (".", false, false).getIntValue();
        paused = (major > 4 || (major == 4 && minor >= 3)) && glIsEnabled (GL_DEBUG_OUTPUT) == GL_TRUE;

        if (paused)
            glDisable (GL_DEBUG_OUTPUT);
#endif
    }

    ~ScopedDriverReportsPaused()
    {
        if (paused)
            juce::gl::glEnable (juce::gl::GL_DEBUG_OUTPUT);
    }

    ScopedDriverReportsPaused (const ScopedDriverReportsPaused&) = delete;
    ScopedDriverReportsPaused& operator= (const ScopedDriverReportsPaused&) = delete;

    bool paused = false;
};

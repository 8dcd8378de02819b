/*
 * Tests for an X display by opening a connection and closing it again, through Xlib loaded at run
 * time. An empty variable, an absent library and a refused connection end in the same message,
 * which quotes the variable's value.
 */
#include "app/DisplayCheck.h"

#include <dlfcn.h>

namespace bramble
{

namespace
{
using OpenDisplay = void* (*) (const char*);
using CloseDisplay = int (*) (void*);
} // namespace

juce::String DisplayCheck::describeProblem (const juce::String& displayVariable)
{
    return "Brambletune needs an X display (DISPLAY=" + displayVariable + ")";
}

juce::String DisplayCheck::findProblem()
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (display.isEmpty())
        return describeProblem (display);

    // The framework loads Xlib at run time too; the library stays loaded for it.
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return describeProblem (display);

    // Either lookup may give null. Without XOpenDisplay no connection is tried, and the display
    // counts as one that cannot be opened.
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));
    auto* connection = openDisplay != nullptr ? openDisplay (display.toRawUTF8()) : nullptr;

    if (connection != nullptr && closeDisplay != nullptr)
        closeDisplay (connection);

    return connection != nullptr ? juce::String() : describeProblem (display);
}

} // namespace bramble

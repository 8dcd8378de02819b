/*
 * Recognises a screenshot run from the command line and carries it out by giving ScreenshotRun two
 * callbacks: one builds a main component for a scene, the other collects the shader circles from
 * it. The settings are made read-only before any component exists.
 */
#include "app/ScreenshotInvocation.h"

#include "app/MainComponent.h"
#include "core/AppSettings.h"
#include "screenshot/ScreenshotRun.h"

namespace bramble::screenshot
{

bool isScreenshotInvocation (const juce::String& commandLine)
{
    juce::StringArray tokens;
    tokens.addTokens (commandLine, " ", "\"");

    return tokens.contains ("--screenshot");
}

int run (const juce::StringArray& arguments)
{
    // A screenshot run is not a person using the program: nothing it changes is stored.
    AppSettings::makeReadOnly();

    ScreenshotRun screenshots (
        [] (const SceneConfig& scene) {
            auto main = std::make_unique<MainComponent> (true);
            main->buildScreenshotScene (scene);
            return std::unique_ptr<juce::Component> (std::move (main));
        },
        [] (juce::Component& component) {
            // The cast holds because the factory above makes nothing but MainComponent.
            return static_cast<MainComponent&> (component).collectShaderCircles();
        });

    return screenshots.run (arguments);
}

} // namespace bramble::screenshot

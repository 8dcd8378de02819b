// The widget gallery.
//
//   bramble-gallery [--scale S] [--page N|NAME] [--open WHAT]
//
// --scale sets the user-interface scale (2 for HiDPI), --page opens page N (from 0) or the page
// of that tab name (quoted), --open opens a popup or window of that page by name (on the first
// page: menu, warning, question, info, plain or callout). The
// program prints a few lines on standard output for the window tests: where the hold button
// is on the screen, and each time it fires.

#include "GalleryWindow.h"

#include "ui/BrambleLookAndFeel.h"

#include <cmath>
#include <iostream>

namespace
{
constexpr float kMinScale = 0.5f;
constexpr float kMaxScale = 4.0f;
} // namespace

class GalleryApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Brambletune gallery"; }
    const juce::String getApplicationVersion() override { return JUCE_APPLICATION_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        auto args = juce::StringArray::fromTokens (commandLine, true);
        args.removeEmptyStrings();

        float scale = 1.0f;
        juce::String page = "0";
        juce::String open;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto hasValue = i + 1 < args.size();

            if (args[i] == "--scale" && hasValue)
                scale = args[++i].getFloatValue();
            else if (args[i] == "--page" && hasValue)
                page = args[++i].unquoted();
            else if (args[i] == "--open" && hasValue)
                open = args[++i];
            else
            {
                std::cerr << "usage: bramble-gallery [--scale S] [--page N|NAME] [--open WHAT]"
                          << std::endl;
                setApplicationReturnValue (2);
                quit();
                return;
            }
        }

        if (! std::isfinite (scale) || scale < kMinScale || scale > kMaxScale)
        {
            std::cerr << "--scale must lie between " << kMinScale << " and " << kMaxScale << std::endl;
            setApplicationReturnValue (2);
            quit();
            return;
        }

        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        window = std::make_unique<GalleryWindow> (getApplicationName(), page, open);
    }

    void shutdown() override
    {
        window.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    void systemRequestedQuit() override { quit(); }

private:
    BrambleLookAndFeel lookAndFeel;
    std::unique_ptr<GalleryWindow> window;
};

START_JUCE_APPLICATION (GalleryApplication)

#pragma once

#include "app/MainWindowLimits.h"
#include "app/QuitSignalWatcher.h"
#include "ui/BrambleLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

//==============================================================================
/**
    The program: the default look, the tooltip window and the one main window, or the
    screenshot run. Every request to quit (the close button, the system's, SIGINT and SIGTERM)
    goes through the main component's save prompt.

    Message thread.
*/
class BrambletuneApplication : public juce::JUCEApplication
{
public:
    BrambletuneApplication();

    const juce::String getApplicationName() override { return "Brambletune"; }
    const juce::String getApplicationVersion() override { return JUCE_APPLICATION_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;
    void suspended() override {}
    void resumed() override {}

    //==============================================================================
    /** Shows the splash, builds the main component behind it, then hands over. */
    class MainWindow : public juce::DocumentWindow,
                       private juce::Timer
    {
    public:
        static constexpr int kSplashMs = 250;

        explicit MainWindow (const juce::String& title);
        ~MainWindow() override;

        void closeButtonPressed() override;
        void focusGained (FocusChangeType cause) override;
        void moved() override;
        void resized() override;

        /** The main component being built, or the one shown, or null. */
        MainComponent* getActiveMainComponent() const;

        /** Builds no main component behind the splash: the program is quitting. */
        void cancelMainComponent();

    private:
        void timerCallback() override;
        void initialiseMainComponentBehindSplash();
        void showMainComponent();

        std::unique_ptr<MainComponent> pendingMainComponent;
        bramble::MainWindowConstrainer constrainer;

        JUCE_DECLARE_WEAK_REFERENCEABLE (MainWindow)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    BrambleLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    std::unique_ptr<MainWindow> mainWindow;
    bramble::QuitSignalWatcher quitSignals;
};

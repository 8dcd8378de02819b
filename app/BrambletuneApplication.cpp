#include "app/BrambletuneApplication.h"

#include "app/MainComponent.h"
#include "app/MainWindowLimits.h"
#include "app/ScreenshotInvocation.h"
#include "core/DevLog.h"
#include "ui/SplashComponent.h"

BrambletuneApplication::BrambletuneApplication()
    : quitSignals ([this] (const juce::String& name) {
          DevLog::write ("Quit requested by signal " + name);
          systemRequestedQuit();
      })
{
}

void BrambletuneApplication::initialise (const juce::String& commandLine)
{
    DevLog::write ("Application initialise");
    DevLog::write ("Log file: " + DevLog::getLogFile().getFullPathName());
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    quitSignals.install();

    if (bramble::screenshot::isScreenshotInvocation (commandLine))
    {
        // The argument vector as the shell split it: a quoted folder keeps no quote marks.
        juce::MessageManager::callAsync ([arguments = getCommandLineParameterArray()] {
            const auto result = bramble::screenshot::run (arguments);

            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->setApplicationReturnValue (result);

            quit();
        });
        return;
    }

    mainWindow = std::make_unique<MainWindow> (getApplicationName() + " " + getApplicationVersion());
}

void BrambletuneApplication::shutdown()
{
    DevLog::write ("Application shutdown");
    mainWindow = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void BrambletuneApplication::systemRequestedQuit()
{
    auto* content = mainWindow != nullptr ? dynamic_cast<MainComponent*> (mainWindow->getContentComponent()) : nullptr;

    if (content == nullptr)
    {
        // The splash's timer may already be due: the quit comes before the build.
        if (mainWindow != nullptr)
            mainWindow->cancelMainComponent();

        quit();
        return;
    }

    // A request while the prompt is up is answered by that prompt.
    if (content->isQuitPromptShowing())
        return;

    content->promptSaveBeforeQuit ([] { quit(); });
}

//==============================================================================
BrambletuneApplication::MainWindow::MainWindow (const juce::String& title)
    : juce::DocumentWindow (title,
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons,
                            false)
{
    DevLog::write ("Main window creating");

    // Placed on the desktop once it has the native title bar: the other way round the framework
    // makes the native window twice.
    setUsingNativeTitleBar (true);
    addToDesktop();
    setContentOwned (new SplashComponent(), true);
    centreWithSize (getWidth(), getHeight());
    setResizable (true, true);
    bramble::limitToMainWindowMinimum (*this, constrainer);
    setVisible (true);
    DevLog::write ("Main window visible");
    startTimer (kSplashMs);
}

BrambletuneApplication::MainWindow::~MainWindow()
{
    pendingMainComponent = nullptr;
    stopTimer();
}

void BrambletuneApplication::MainWindow::closeButtonPressed()
{
    DevLog::write ("Close requested");

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void BrambletuneApplication::MainWindow::focusGained (FocusChangeType)
{
    // The framework gives the window itself the focus when the window system reports it active
    // again, after a popup has closed say, and the window passes no key on: the content takes it
    // back before the next key arrives.
    if (auto* content = getContentComponent(); content != nullptr && content->isShowing() && content->getWantsKeyboardFocus())
        content->grabKeyboardFocus();
}

void BrambletuneApplication::MainWindow::moved()
{
    juce::DocumentWindow::moved();
    bramble::followNativeFrame (*this, constrainer);
}

void BrambletuneApplication::MainWindow::resized()
{
    juce::DocumentWindow::resized();
    bramble::followNativeFrame (*this, constrainer);
}

void BrambletuneApplication::MainWindow::cancelMainComponent()
{
    stopTimer();
}

MainComponent* BrambletuneApplication::MainWindow::getActiveMainComponent() const
{
    if (pendingMainComponent != nullptr)
        return pendingMainComponent.get();

    return dynamic_cast<MainComponent*> (getContentComponent());
}

void BrambletuneApplication::MainWindow::timerCallback()
{
    stopTimer();
    initialiseMainComponentBehindSplash();
}

void BrambletuneApplication::MainWindow::initialiseMainComponentBehindSplash()
{
    DevLog::write ("Creating main component behind splash");
    pendingMainComponent = std::make_unique<MainComponent> (false);

    pendingMainComponent->startAudioInitialisation (
        [safe = juce::WeakReference<MainWindow> (this)] {
            if (auto* window = safe.get())
                window->showMainComponent();
        });
}

void BrambletuneApplication::MainWindow::showMainComponent()
{
    DevLog::write ("Audio initialised; replacing splash with main component");

    if (pendingMainComponent == nullptr)
        return;

    auto* component = pendingMainComponent.release();
    setContentOwned (component, true);

    // Grown to the main component's size from the splash's top-left corner: a window manager may
    // place it again, and without one it is centred here.
    WindowCentring::centreOnItsScreen (*this);

    // The framework repaints a resized window before its native window takes the new size, and
    // the native side clips that repaint to the old, smaller one: the grown part stays unpainted.
    repaint();

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (component)] {
        if (safe != nullptr)
            safe->maybeAskAnalyticsConsent();
    });
}

#include "app/MainComponent.h"

#include "core/DevLog.h"

namespace
{
void logNotBuilt (const juce::String& name)
{
    DevLog::write (name + ": not built yet");
}
} // namespace

//==============================================================================
// The project flows, until they are built: the saves never run their continuation.
void MainComponent::saveCurrentThen (std::function<void()>)
{
    logNotBuilt ("saveCurrentThen");
}

void MainComponent::overwriteCurrentProject (std::function<void()>)
{
    logNotBuilt ("overwriteCurrentProject");
}

void MainComponent::saveProjectAsNew (std::function<void()>)
{
    logNotBuilt ("saveProjectAsNew");
}

void MainComponent::saveProjectToDirectory (const juce::File&, std::function<void()>, bool, std::function<void (const juce::String&)> onFailure)
{
    logNotBuilt ("saveProjectToDirectory");

    if (onFailure != nullptr)
        onFailure ("saving is not built yet");
}

void MainComponent::enterFreshScratch()
{
    logNotBuilt ("enterFreshScratch");
}

void MainComponent::importProjectFromZip (bool)
{
    logNotBuilt ("importProjectFromZip");
}

void MainComponent::renameCurrentProject()
{
    logNotBuilt ("renameCurrentProject");
}

void MainComponent::exportCurrentProject()
{
    logNotBuilt ("exportCurrentProject");
}

void MainComponent::openCurrentLoopFolder()
{
    logNotBuilt ("openCurrentLoopFolder");
}

void MainComponent::clearRecovery()
{
    logNotBuilt ("clearRecovery");
}

//==============================================================================
void MainComponent::attemptAutoLoadLastProject()
{
    logNotBuilt ("attemptAutoLoadLastProject");
}

void MainComponent::periodicAutosaveTick()
{
    logNotBuilt ("periodicAutosaveTick");
}

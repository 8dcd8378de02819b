#include "app/MainComponent.h"

#include "core/DevLog.h"
#include "projects/ProjectSave.h"

namespace
{
constexpr const char* kProjectFileName = "project.xml";

void logNotBuilt (const juce::String& name)
{
    DevLog::write (name + ": not built yet");
}
} // namespace

//==============================================================================
juce::Array<juce::File> MainComponent::listSavedLoops (const juce::File& library)
{
    // One level only: a link that loops back is listed once and never walked.
    auto folders = library.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::yes);
    juce::Array<juce::File> loops;

    for (const auto& folder : folders)
        if (folder.getChildFile (kProjectFileName).existsAsFile())
            loops.add (folder);

    loops.sort();

    // Newest of the date-named folders first.
    std::reverse (loops.begin(), loops.end());
    return loops;
}

juce::PopupMenu MainComponent::buildSavedLoopList()
{
    const auto loops = listSavedLoops (bramble::ProjectPersistence::getProjectsRootDirectory());
    const juce::Component::SafePointer<MainComponent> safe (this);
    juce::PopupMenu list;

    for (const auto& folder : loops)
        list.addItem (juce::PopupMenu::Item (folder.getFileName()).setAction ([safe, projectXml = folder.getChildFile (kProjectFileName)] {
            if (safe != nullptr)
                safe->saveCurrentThen ([safe, projectXml] {
                    if (safe != nullptr)
                        safe->loadProjectFromFile (projectXml, true);
                });
        }));

    if (loops.isEmpty())
        list.addItem (juce::PopupMenu::Item ("No saved loops found").setEnabled (false));

    return list;
}

juce::PopupMenu MainComponent::buildLoopMenu()
{
    const juce::Component::SafePointer<MainComponent> safe (this);
    const auto savedLoops = buildSavedLoopList();
    const auto named = ! inScratchContext() && currentProjectFile != juce::File();
    juce::PopupMenu menu;

    // Runs action on the component while it exists.
    const auto onThis = [safe] (std::function<void (MainComponent&)> action) {
        return [safe, action] {
            if (safe != nullptr)
                action (*safe);
        };
    };

    menu.addItem (juce::PopupMenu::Item ("New").setAction (onThis ([] (MainComponent& c) {
        c.saveCurrentThen ([safe = juce::Component::SafePointer<MainComponent> (&c)] {
            if (safe != nullptr)
                safe->enterFreshScratch();
        });
    })));
    menu.addItem (juce::PopupMenu::Item ("Open loop...").setAction (onThis ([savedLoops] (MainComponent& c) { c.showLoopTileMenu (savedLoops); })));
    menu.addItem (juce::PopupMenu::Item ("Import from zip...").setAction (onThis ([] (MainComponent& c) {
        c.saveCurrentThen ([safe = juce::Component::SafePointer<MainComponent> (&c)] {
            if (safe != nullptr)
                safe->importProjectFromZip (true);
        });
    })));
    menu.addSeparator();
    menu.addItem (juce::PopupMenu::Item ("Save").setAction (onThis ([] (MainComponent& c) {
        if (c.inScratchContext())
            c.saveProjectAsNew ({});
        else
            c.overwriteCurrentProject ({});
    })));
    menu.addItem (juce::PopupMenu::Item ("Save as...").setAction (onThis ([] (MainComponent& c) { c.saveProjectAsNew ({}); })));
    menu.addItem (juce::PopupMenu::Item ("Rename...").setEnabled (named).setAction (onThis ([] (MainComponent& c) { c.renameCurrentProject(); })));
    menu.addItem (juce::PopupMenu::Item ("Share...").setEnabled (sessionHasLoops()).setAction (onThis ([] (MainComponent& c) {
        c.exportCurrentProject();
    })));
    menu.addSeparator();
    menu.addItem (juce::PopupMenu::Item ("Show in folder").setAction (onThis ([] (MainComponent& c) { c.openCurrentLoopFolder(); })));

    return menu;
}

void MainComponent::showStandaloneLoopMenu()
{
    showLoopTileMenu (buildLoopMenu());
}

void MainComponent::showLoopTileMenu (juce::PopupMenu menu)
{
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&loopMenuButton));
}

//==============================================================================
juce::File MainComponent::scratchDirectory() const
{
    return bramble::ProjectPersistence::getProjectsRootDirectory().getSiblingFile ("scratch");
}

bool MainComponent::inScratchContext() const
{
    return currentProjectFile != juce::File() && currentProjectFile.getParentDirectory() == scratchDirectory();
}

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

void MainComponent::loadProjectFromFile (const juce::File&, bool)
{
    logNotBuilt ("loadProjectFromFile");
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

/*
 * Builds the loop menu and the list of saved loops it can open, and shows them at the loop menu
 * button. buildLoopMenu scans the projects folder as it runs, so the list and the greyed-out items
 * reflect that moment, while the actions work on the session as it is when clicked. New, opening a
 * loop and importing go through saveCurrentThen first and do their own work in its continuation.
 * The actions hold the component through a SafePointer, because a menu or a continuation can
 * outlive it.
 */
#include "app/MainComponent.h"

#include "core/DevLog.h"
#include "projects/ProjectSave.h"

#include <filesystem>

namespace
{
constexpr const char* kProjectFileName = "project.xml";

/** The text of a file name's bytes; bytes that do not form UTF-8 show as U+FFFD. */
juce::String textOf (const std::string& bytes)
{
    // The bytes are checked as a whole first, because fromUTF8 expects valid UTF-8.
    if (juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());

    juce::String text;

    // Once the check has failed, each byte from 0x80 up becomes its own mark and ASCII is kept:
    // the bytes 61 ff 62 give a, U+FFFD, b. A valid two-byte character in such a name therefore
    // shows as two marks.
    for (const auto byte : bytes)
        text += (unsigned char) byte < 0x80 ? (juce::juce_wchar) byte : (juce::juce_wchar) 0xfffd;

    return text;
}
} // namespace

//==============================================================================
std::vector<MainComponent::SavedLoop> MainComponent::listSavedLoops (const juce::File& library)
{
    namespace fs = std::filesystem;

    // Read below the framework so that a name that is not UTF-8 is still found; one level only,
    // so a link that loops back is listed once and never walked.
    std::vector<std::string> folders;
    std::error_code error;
    const fs::path root (library.getFullPathName().toStdString());

    // The error_code forms report trouble instead of throwing. A root that cannot be opened leaves
    // the iterator at end, so the result is empty; an error while advancing ends the scan, and the
    // folders gathered so far are still returned.
    for (fs::directory_iterator it (root, fs::directory_options::skip_permission_denied, error), end; ! error && it != end;
         it.increment (error))
    {
        // Kept apart from error, so an entry that cannot be examined is passed over without ending
        // the scan.
        std::error_code entryError;

        // Both tests follow symbolic links, so a linked folder counts as well. A folder without
        // the project file is not listed.
        if (it->is_directory (entryError) && fs::is_regular_file (it->path() / kProjectFileName, entryError))
            folders.push_back (it->path().native());
    }

    // Descending by the bytes of the path: the newest of the date-named folders first.
    std::sort (folders.begin(), folders.end(), std::greater<>());

    std::vector<SavedLoop> loops;
    loops.reserve (folders.size());

    for (const auto& folder : folders)
    {
        const auto name = fs::path (folder).filename().native();
        loops.push_back ({ textOf (name), juce::File (textOf (folder)).getChildFile (kProjectFileName) });
    }

    return loops;
}

juce::PopupMenu MainComponent::buildSavedLoopList()
{
    const auto loops = listSavedLoops (bramble::ProjectPersistence::getProjectsRootDirectory());
    const juce::Component::SafePointer<MainComponent> safe (this);
    juce::PopupMenu list;

    for (const auto& loop : loops)
        list.addItem (juce::PopupMenu::Item (loop.name).setAction ([safe, projectXml = loop.projectXml] {
            // The component is tested at the click and again in the continuation, which may run
            // after the component is gone. projectXml is copied along, as loops ends with this
            // method.
            if (safe != nullptr)
                safe->projectSession.saveCurrentThen ([safe, projectXml] {
                    if (safe != nullptr)
                        safe->projectSession.loadProjectFromFile (projectXml, true);
                });
        }));

    // A PopupMenu without items would open nothing, so an empty library gets one line that cannot
    // be chosen.
    if (loops.empty())
        list.addItem (juce::PopupMenu::Item ("No saved loops found").setEnabled (false));

    return list;
}

juce::PopupMenu MainComponent::buildLoopMenu()
{
    const juce::Component::SafePointer<MainComponent> safe (this);
    const auto savedLoops = buildSavedLoopList();
    // Renaming needs a project of its own: a scratch session, or one without a project file, greys
    // the item out. This is settled here and not asked again at the click.
    const auto named = ! projectSession.inScratchContext() && projectSession.getCurrentProjectFile() != juce::File();
    juce::PopupMenu menu;

    // Runs action on the component while it exists.
    const auto onThis = [safe] (std::function<void (MainComponent&)> action) {
        // Copies both the pointer and the action, since the item is clicked long after onThis and
        // its parameter are gone.
        return [safe, action] {
            if (safe != nullptr)
                action (*safe);
        };
    };

    menu.addItem (juce::PopupMenu::Item ("New").setAction (onThis ([] (MainComponent& c) {
        // The reference c is good only during this call, so the continuation takes a SafePointer
        // of its own.
        c.projectSession.saveCurrentThen ([safe = juce::Component::SafePointer<MainComponent> (&c)] {
            if (safe != nullptr)
                safe->projectSession.enterFreshScratch();
        });
    })));
    // The finished list travels inside the action and opens as a second menu at the same button,
    // not as a submenu. It is not scanned again at the click.
    menu.addItem (juce::PopupMenu::Item ("Open loop...").setAction (onThis ([savedLoops] (MainComponent& c) { c.showLoopTileMenu (savedLoops); })));
    menu.addItem (juce::PopupMenu::Item ("Import from zip...").setAction (onThis ([] (MainComponent& c) {
        c.projectSession.saveCurrentThen ([safe = juce::Component::SafePointer<MainComponent> (&c)] {
            if (safe != nullptr)
                safe->projectSession.importProjectFromZip (true);
        });
    })));
    menu.addSeparator();
    // The context is asked at the click: a scratch session is saved as a new project, any other
    // overwrites its current one.
    menu.addItem (juce::PopupMenu::Item ("Save").setAction (onThis ([] (MainComponent& c) {
        if (c.projectSession.inScratchContext())
            c.projectSession.saveProjectAsNew ({});
        else
            c.projectSession.overwriteCurrentProject ({});
    })));
    menu.addItem (juce::PopupMenu::Item ("Save as...").setAction (onThis ([] (MainComponent& c) { c.projectSession.saveProjectAsNew ({}); })));
    menu.addItem (juce::PopupMenu::Item ("Rename...").setEnabled (named).setAction (onThis ([] (MainComponent& c) { c.projectSession.renameCurrentProject(); })));
    menu.addItem (juce::PopupMenu::Item ("Share...").setEnabled (sessionHasLoops()).setAction (onThis ([] (MainComponent& c) {
        c.projectSession.exportCurrentProject();
    })));
    menu.addSeparator();
    menu.addItem (juce::PopupMenu::Item ("Show in folder").setAction (onThis ([] (MainComponent& c) { c.projectSession.openCurrentLoopFolder(); })));

    return menu;
}

void MainComponent::showStandaloneLoopMenu()
{
    showLoopTileMenu (buildLoopMenu());
}

void MainComponent::showLoopTileMenu (juce::PopupMenu menu)
{
    // Returns at once. The chosen item runs its own action later, so no result callback is passed.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&loopMenuButton));
}

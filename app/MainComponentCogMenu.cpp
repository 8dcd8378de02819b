/*
 * Builds the cog button's popup menu and carries out the chosen item. buildCogMenu returns the
 * menu together with its result handler, and showCogMenu opens the one and passes on the other, so
 * the choice arrives after both functions have returned.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"

namespace
{
// Ids start at 1 because a JUCE popup menu reports 0 when it is dismissed without a choice.
enum CogItem
{
    kControlsItem = 1,
    kLearnItem,
    kNewsItem,
    kSettingsItem
};
} // namespace

//==============================================================================
MainComponent::CogMenu MainComponent::buildCogMenu()
{
    const auto seen = juce::StringArray::fromLines (AppSettings::get().getValue ("seenAnnouncements"));
    // Three unseen announcements read "News (3 new)...", none reads "News...".
    const auto unseen = bramble::countUnseenAnnouncements (announcements, seen);

    CogMenu cog;
    cog.menu.addItem (kControlsItem, "Controls (keyboard + MIDI)...");
    cog.menu.addItem (kLearnItem, "Learn mode (tap a control to bind)", true, learnModeActive);
    cog.menu.addSeparator();
    cog.menu.addItem (kNewsItem, unseen < 1 ? juce::String ("News...") : "News (" + juce::String (unseen) + " new)...");
    cog.menu.addItem (kSettingsItem, "Settings...");

    // The component may be deleted while the menu is open, so the handler holds a SafePointer that
    // turns null instead of a bare this.
    cog.handleResult = [safe = juce::Component::SafePointer<MainComponent> (this)] (int result) {
        if (safe == nullptr)
            return;

        switch (result)
        {
            case kControlsItem:
                safe->showMidiMappingsWindow();
                break;
            case kLearnItem:
                safe->setLearnModeActive (! safe->learnModeActive);
                break;
            case kNewsItem:
                safe->showNewsWindow();
                break;
            case kSettingsItem:
                safe->showSettingsWindow();
                break;
            default:
                break;
        }
    };

    return cog;
}

void MainComponent::showCogMenu()
{
    auto cog = buildCogMenu();
    cog.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&cogButton), std::move (cog.handleResult));
}

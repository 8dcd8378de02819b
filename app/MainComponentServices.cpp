/*
 * Joins the component to its online services: usage statistics, news and feedback. The consent
 * answer goes to analytics, which must be enabled before an event is logged. Fetched news is
 * stored in announcements, compared with the IDs kept in AppSettings, and shown as a count on the
 * cog button and in the settings panel if that is open. Feedback is sent as a payload, and its
 * progress returns to the form through a state callback. Replies can arrive after a window has
 * closed, so they check SafePointers first.
 */
#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "services/UsagePayloads.h"
#include "services/WebService.h"
#include "settings/SettingsPanel.h"

namespace
{
// One setting holds the IDs of the news already seen, one per line; it is written and read back in
// that form.
constexpr const char* kSeenAnnouncementsKey = "seenAnnouncements";
const juce::String kFeedbackAppVersion { "0.488" };

// The consent question's answers; 0 is the framework's dismissal, which counts as no.
enum ConsentAnswer
{
    kConsentNo = 1,
    kConsentYes = 2
};

const char* const kConsentTitle = "Help improve Brambletune?";
const char* const kConsentMessage = "Send anonymous usage stats: which features get used, plus your platform and app version. No account, no audio, "
                                    "nothing that identifies you, and it works offline either way.\n\n"
                                    "It stays off unless you say yes, and you can change your mind any time in Settings.";
} // namespace

//==============================================================================
void MainComponent::maybeAskAnalyticsConsent()
{
    // Asks only while no choice is stored and no consent prompt is open, so repeated calls do not
    // stack windows.
    if (analytics.isConsentChosen() || consentPrompt != nullptr)
        return;

    // Refusal is also the prompt's safe result. The callback compares with kConsentYes alone, so
    // every other answer, 0 included, switches the statistics off.
    auto prompt = std::make_unique<PromptWindow> (kConsentTitle,
                                                  kConsentMessage,
                                                  juce::MessageBoxIconType::InfoIcon,
                                                  std::vector<PromptWindow::Choice> { { "No thanks", kConsentNo }, { "Sure, send stats", kConsentYes } },
                                                  kConsentNo);

    consentPrompt = PromptWindow::show (
        std::move (prompt),
        [safe = juce::Component::SafePointer<MainComponent> (this)] (int answer) {
            // Gone before the answer: nothing is stored, so the question comes back next time.
            if (safe != nullptr)
                safe->applyAnalyticsConsent (answer == kConsentYes);
        },
        this);
}

void MainComponent::applyAnalyticsConsent (bool yes)
{
    // Enabling comes first, so that the event below is logged with the consent already in force.
    // The toggle is set silently because the choice has already been applied here.
    analytics.setEnabled (yes);
    analyticsToggle.setToggleState (yes, juce::dontSendNotification);

    // The start the user has just agreed to counts too.
    if (yes)
        analytics.logEvent ("app_open");
}

//==============================================================================
void MainComponent::fetchAnnouncements()
{
    // Noted before the request, since a failure message works out the next attempt from the start
    // of the fetch and not from the moment it failed.
    newsFetchStarted = juce::Time::getCurrentTime();
    const juce::Component::SafePointer<MainComponent> safe (this);

    announcementsClient.fetch (
        [safe] (std::vector<bramble::Announcement> items) {
            if (safe == nullptr)
                return;

            // The list is stored before the badge is counted and before the panel gets it, as both
            // read the member. A success also clears the note of an earlier failure.
            safe->announcements = std::move (items);
            safe->newsFetchNote.clear();
            safe->refreshAnnouncementsBadge();

            // Looked up when the reply comes, because the panel may have been opened or closed
            // during the fetch.
            if (auto* panel = safe->findOpenSettingsPanel())
            {
                panel->announcementsPanel.setFetchNote ({});
                panel->setAnnouncements (safe->announcements);
            }
        },
        [safe] {
            if (safe == nullptr)
                return;

            // Only the note changes on failure; news fetched earlier stays in place and can still
            // be read.
            safe->newsFetchNote = "The news could not be fetched from the server.";

            // The refresh timer fetches again one interval after this fetch started.
            if (safe->newsTimer.isTimerRunning())
            {
                // A fetch started at 10:00 with a 30 minute interval that fails at 10:01 announces
                // 10:30. Without a running timer no further attempt is promised.
                const auto next = safe->newsFetchStarted + juce::RelativeTime::milliseconds (safe->newsTimer.getTimerInterval());
                safe->newsFetchNote << " It will try again at " << next.formatted ("%H:%M") << ".";
            }

            safe->appendLog ("News: " + safe->newsFetchNote);

            // An open panel shows the note at once; otherwise it remains in newsFetchNote.
            if (auto* panel = safe->findOpenSettingsPanel())
                panel->announcementsPanel.setFetchNote (safe->newsFetchNote);
        });
}

int MainComponent::countUnseenAnnouncements() const
{
    const auto seen = juce::StringArray::fromLines (AppSettings::get().getValue (kSeenAnnouncementsKey));
    // The badge and the menu text both use this count, so they agree; it is kept from going below
    // 0.
    return juce::jmax (0, bramble::countUnseenAnnouncements (announcements, seen));
}

juce::String MainComponent::getNewsMenuItemText() const
{
    const auto unseen = countUnseenAnnouncements();
    // No unseen items give "News...", three give "News (3 new)...".
    return unseen == 0 ? juce::String ("News...") : "News (" + juce::String (unseen) + " new)...";
}

void MainComponent::refreshAnnouncementsBadge()
{
    const auto unseen = countUnseenAnnouncements();

    // An unchanged count returns early and saves a repaint of the button.
    if (unseen == cogButton.badgeCount)
        return;

    cogButton.badgeCount = unseen;
    cogButton.repaint();
}

void MainComponent::markAnnouncementsSeen()
{
    // With no news loaded, for instance before the first fetch, the stored IDs are left alone.
    // Writing an empty list would make news already read count as new again.
    if (announcements.empty())
        return;

    // Replaces the whole stored value, then recounts, so the badge follows at once.
    AppSettings::get().setValue (kSeenAnnouncementsKey, bramble::seenAnnouncementIds (announcements).joinIntoString ("\n"));
    refreshAnnouncementsBadge();
}

void MainComponent::showNewsWindow()
{
    // The window is opened first, so that the lookup below can find its panel.
    showSettingsWindow();

    if (auto* panel = findOpenSettingsPanel())
        panel->showNewsTab();

    // Runs after the tab is requested, and even if no panel was found.
    markAnnouncementsSeen();
}

//==============================================================================
void MainComponent::wireFeedbackSender (SettingsPanel& panel)
{
    // The lambda is stored in the panel it refers to, so that reference lasts as long as the
    // lambda. The state callback may be called later, but sendFeedback guards it through the form
    // argument, which is this same panel.
    panel.onSendFeedback = [this, &panel] (const juce::String& message, const juce::String& email, bool consent) {
        sendFeedback (message, email, consent, panel, [&panel] (FeedbackPanel::State state, const juce::String& text) { panel.setFeedbackState (state, text); });
    };
}

void MainComponent::sendFeedback (const juce::String& message,
                                  const juce::String& email,
                                  bool consent,
                                  juce::Component& form,
                                  std::function<void (FeedbackPanel::State, const juce::String&)> setState)
{
    juce::Component::SafePointer<juce::Component> safeForm (&form);

    // Reported before the request goes out, so that even an immediate reply comes after "sending"
    // and is not overwritten by it.
    if (setState != nullptr)
        setState (FeedbackPanel::State::sending, {});

    const auto payload = bramble::buildFeedbackPayload (message, kFeedbackAppVersion, bramble::WebService::kPlatform, email, consent);

    // The window may close before the answer: then nothing happens.
    feedbackClient.send (payload, [safeForm, setState = std::move (setState)] (bool ok, juce::String text) {
        // The form is checked before setState, which may refer to it. The main component itself is
        // not used here, so it needs no check.
        if (safeForm != nullptr && setState != nullptr)
            setState (ok ? FeedbackPanel::State::sent : FeedbackPanel::State::failed, text);
    });
}

#include "app/MainComponent.h"

#include "core/AppSettings.h"
#include "core/DevLog.h"
#include "settings/HiddenPortList.h"
#include "settings/PortVisibilityPanel.h"
#include "settings/PortVisibilityPanelSections.h"
#include "ui/InputLevelMenuItem.h"

#include <optional>
#include <unordered_set>

namespace
{
constexpr int kNoInputItemId = 100000;
constexpr int kVoiceInputItemId = 99999;
constexpr int kDrumMachineItemId = 99998;
constexpr int kFirstPairItemId = 2;
constexpr int kFirstChannelItemId = 100;
constexpr int kMaxMidiChannel = 16;

const char* const kHiddenAudioInputsKey = "hiddenAudioInputs";
const char* const kHiddenMidiInputsKey = "hiddenMidiInputs";
const char* const kHiddenMidiOutputsKey = "hiddenMidiOutputs";
const char* const kBusySuffix = " (in use by another app)";

/** A stored int as the user may have left it: optional white space, an optional minus and
    digits only, within the range of int. Anything else (text, a fraction, an overflow) is none.
*/
std::optional<int> readStoredInt (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    const bool negative = *p == '-';

    if (negative)
        ++p;

    if (p.isEmpty())
        return std::nullopt;

    juce::int64 value = 0;

    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < '0' || c > '9')
            return std::nullopt;

        value = value * 10 + (c - '0');

        if (value > (juce::int64) std::numeric_limits<int>::max() + 1)
            return std::nullopt;
    }

    if (negative)
        value = -value;

    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;

    return (int) value;
}

/** A stored MIDI channel: 0 (any, or as recorded) to 16; anything else is 0. */
int readStoredChannel (const juce::String& text)
{
    const auto channel = readStoredInt (text).value_or (0);
    return channel >= 0 && channel <= kMaxMidiChannel ? channel : 0;
}

juce::String pairText (int firstChannel)
{
    return "Stereo " + juce::String ((juce::int64) firstChannel + 1) + "/" + juce::String ((juce::int64) firstChannel + 2);
}

/** Pairs start at even channels while both exist and their item id stays below the channels'. */
bool isListedPair (int firstChannel, int numInputs) noexcept
{
    return firstChannel >= 0 && firstChannel % 2 == 0 && firstChannel + 1 < numInputs
           && firstChannel + kFirstPairItemId <= bramble::kLastStereoPairItemId;
}

/** What the source boxes can select on a device with numInputs inputs: a valid source, and
    for a pair one that has an item.
*/
bool isAvailableSource (int source, int numInputs) noexcept
{
    if (! LoopEngine::isValidSource (source, numInputs))
        return false;

    if (LoopEngine::isStereoPairSource (source))
        return isListedPair (LoopEngine::stereoPairFirstChannel (source), numInputs);

    return true;
}

/** The present input device's ports as the source boxes list them. */
struct InputPorts
{
    struct Port
    {
        int itemId = 0;
        juce::String text;
        bool hidden = false;
        int firstChannel = 0, channelCount = 1;
    };

    std::vector<Port> pairs, channels;
};
} // namespace

//==============================================================================
int MainComponent::sourceValueToItemId (int sourceValue) noexcept
{
    switch (sourceValue)
    {
        case LoopEngine::kSourceNone: return kNoInputItemId;
        case LoopEngine::kSourceVoiceInput: return kVoiceInputItemId;
        case LoopEngine::kSourceDrumMachine: return kDrumMachineItemId;
        case LoopEngine::kSourceHarmonies: return 0;
        case -1: return 1;
        default: break;
    }

    if (LoopEngine::isStereoPairSource (sourceValue))
    {
        // -sourceValue, without negating INT_MIN; pairs past the last pair id have no item.
        const auto id = -(juce::int64) sourceValue;
        return id <= bramble::kLastStereoPairItemId ? (int) id : 0;
    }

    // Channels whose id would not fit have no item either.
    return sourceValue <= std::numeric_limits<int>::max() - kFirstChannelItemId ? sourceValue + kFirstChannelItemId : 0;
}

int MainComponent::itemIdToSourceValue (int itemId) noexcept
{
    switch (itemId)
    {
        case kNoInputItemId: return LoopEngine::kSourceNone;
        case kVoiceInputItemId: return LoopEngine::kSourceVoiceInput;
        case kDrumMachineItemId: return LoopEngine::kSourceDrumMachine;
        default: break;
    }

    if (itemId >= kFirstChannelItemId)
        return itemId - kFirstChannelItemId;

    if (itemId < kFirstPairItemId)
        return -1;

    return -itemId;
}

juce::String MainComponent::sourceName (int sourceValue) const
{
    switch (sourceValue)
    {
        case LoopEngine::kSourceNone: return "No audio input";
        case LoopEngine::kSourceHarmonies: return "Harmonies";
        case LoopEngine::kSourceVoiceInput: return "Harmonizer";
        case LoopEngine::kSourceDrumMachine: return "Drum Machine";
        case -1: return "Stereo 1/2";
        default: break;
    }

    const auto names = getCurrentInputChannelNames();

    if (LoopEngine::isStereoPairSource (sourceValue))
    {
        const auto first = LoopEngine::stereoPairFirstChannel (sourceValue);
        return (juce::int64) first + 1 < names.size() ? pairText (first) : juce::String ("Stereo");
    }

    return sourceValue < names.size() ? names[sourceValue] : "Input " + juce::String ((juce::int64) sourceValue + 1);
}

juce::String MainComponent::getTrackSourceKey (int index)
{
    return "track" + juce::String ((juce::int64) index + 1) + "Source";
}

juce::String MainComponent::getTrackMidiInKey (int index)
{
    return "trackMidiIn_" + juce::String (index);
}

juce::String MainComponent::getTrackMidiOutKey (int index)
{
    return "trackMidiOut_" + juce::String (index);
}

juce::String MainComponent::getTrackMidiInChannelKey (int index)
{
    return "trackMidiInChannel_" + juce::String (index);
}

juce::String MainComponent::getTrackMidiOutChannelKey (int index)
{
    return "trackMidiOutChannel_" + juce::String (index);
}

juce::String MainComponent::formatMidiChannel (int channel)
{
    return channel == 0 ? juce::String ("any") : juce::String (channel);
}

juce::String MainComponent::formatMidiRouting (const juce::String& identifier, int channel)
{
    return identifier.isNotEmpty() ? identifier + " ch " + formatMidiChannel (channel) : juce::String ("(none)");
}

juce::StringArray MainComponent::hiddenPorts (const char* settingsKey)
{
    return bramble::parseHiddenPortList (AppSettings::get().getValue (settingsKey));
}

juce::String MainComponent::audioInputPortKey (const juce::String& label) const
{
    return bramble::audioInputPortKey (backend.getCurrentInputDeviceName(), label);
}

juce::StringArray MainComponent::getCurrentInputChannelNames() const
{
    return backend.getActiveInputChannelNames();
}

//==============================================================================
void MainComponent::populateTrackSourceBoxes (bool restoreFromSettings)
{
    if (backend.hostOwnsPersistence())
        restoreFromSettings = false;

    populatingSources = true;

    const auto names = getCurrentInputChannelNames();
    const auto n = names.size();
    const auto hiddenList = hiddenPorts (kHiddenAudioInputsKey);
    const std::unordered_set<juce::String> hidden (hiddenList.begin(), hiddenList.end());
    const auto inputDevice = backend.getCurrentInputDeviceName();
    const auto isHidden = [&] (const juce::String& label) { return hidden.count (bramble::audioInputPortKey (inputDevice, label)) != 0; };

    InputPorts ports;

    for (int c = 0; isListedPair (c, n); c += 2)
        ports.pairs.push_back ({ c + kFirstPairItemId, pairText (c), isHidden (pairText (c)), c, 2 });

    for (int j = 0; j < n; ++j)
    {
        // The port key keeps the name as the device gives it; a menu item needs some text.
        const auto text = names[j].isNotEmpty() ? names[j] : "Input " + juce::String (j + 1);
        ports.channels.push_back ({ j + kFirstChannelItemId, text, isHidden (names[j]), j, 1 });
    }

    // The default: the first two inputs (the only one on a one-input device), or, once the
    // user hid anything, the first visible pair, else the first visible channel.
    auto defaultSource = n == 1 ? 0 : -1;

    if (! hidden.empty())
    {
        const auto firstVisible = [] (const std::vector<InputPorts::Port>& list) {
            const auto found = std::find_if (list.begin(), list.end(), [] (const auto& p) { return ! p.hidden; });
            return found != list.end() ? &*found : nullptr;
        };

        if (const auto* pair = firstVisible (ports.pairs))
            defaultSource = LoopEngine::stereoPairSourceValue (pair->firstChannel);
        else if (const auto* channel = firstVisible (ports.channels))
            defaultSource = channel->firstChannel;
    }

    auto& settings = AppSettings::get();
    const auto count = juce::jmin ((int) trackControls.size(), engine.getNumTracks());

    for (int i = 0; i < count; ++i)
    {
        auto& tile = *trackControls[(size_t) i];
        auto* track = engine.getTrack (i);
        auto& box = tile.getSourceBox();
        box.clear (juce::dontSendNotification);

        auto asked = track->inputSource.load();

        if (restoreFromSettings && engine.getHarmoniesLeaderIndex (i) < 0)
        {
            const auto key = getTrackSourceKey (i);
            asked = settings.containsKey (key) ? readStoredInt (settings.getValue (key)).value_or (defaultSource) : defaultSource;
        }

        auto wanted = asked;

        if (const auto entry = wantedTrackSources.find (i); entry != wantedTrackSources.end())
        {
            const auto remembered = entry->second;
            wantedTrackSources.erase (entry);

            if (remembered.applied == asked)
            {
                wanted = remembered.wanted;

                if (isAvailableSource (wanted, n))
                    asked = wanted;
            }
        }

        const auto fellBack = ! isAvailableSource (asked, n);

        if (fellBack)
            asked = defaultSource;

        if (asked == -1 && n >= 2)
            asked = LoopEngine::stereoPairSourceValue (0);

        const auto selectedId = sourceValueToItemId (asked);

        for (const auto* list : { &ports.pairs, &ports.channels })
            for (const auto& port : *list)
                if (! port.hidden || port.itemId == selectedId)
                    box.addItem (port.text, port.itemId);

        box.addSeparator();

        if (backend.hasDeviceControls())
            box.addItem ("Harmonizer", kVoiceInputItemId);

        box.addItem ("Drum Machine", kDrumMachineItemId);
        box.addItem ("No audio input", kNoInputItemId);

        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        {
            auto& item = it.getItem();

            if (item.itemID <= 0 || item.itemID >= kDrumMachineItemId)
                continue;

            const auto isPair = item.itemID < kFirstChannelItemId;
            const auto first = isPair ? item.itemID - kFirstPairItemId : item.itemID - kFirstChannelItemId;
            const auto id = item.itemID;
            auto isTicked = [safeBox = juce::Component::SafePointer<juce::ComboBox> (&box), id] {
                return safeBox != nullptr && safeBox->getSelectedId() == id;
            };
            item.customComponent = new InputLevelMenuItem (item.text, std::move (isTicked), inputStrip, first, isPair ? 2 : 1);
        }

        if (fellBack)
            wantedTrackSources[i] = { wanted, asked };

        track->inputSource.exchange (asked);

        if (selectedId != 0 && box.indexOfItemId (selectedId) >= 0)
            box.setSelectedId (selectedId, juce::dontSendNotification);

        tile.setNoInputWarning (asked == LoopEngine::kSourceNone);
    }

    populatingSources = false;
    appendLog ("Track source selectors populated: " + formatList (names));

    // A channel shows in the strip while its shown pair covers it, else unless it is hidden.
    std::vector<bool> mask ((size_t) n);

    for (int j = 0; j < n; ++j)
    {
        const auto pairFirst = j & ~1;
        const auto inShownPair = isListedPair (pairFirst, n) && ! ports.pairs[(size_t) pairFirst / 2].hidden;
        mask[(size_t) j] = ! inShownPair && ports.channels[(size_t) j].hidden;
    }

    if (inputStrip.setHiddenInputs (std::move (mask)))
        resized();

    reconcileHarmoniesTracks();
}

void MainComponent::applyTrackSourceSelection (int index)
{
    if (index < 0 || index >= engine.getNumTracks() || index >= (int) trackControls.size())
        return;

    auto& tile = *trackControls[(size_t) index];
    const auto value = itemIdToSourceValue (tile.getSourceBox().getSelectedId());

    engine.getTrack (index)->inputSource.exchange (value);
    tile.setNoInputWarning (value == LoopEngine::kSourceNone);

    juce::MessageManager::callAsync ([weak = juce::WeakReference<MainComponent> (this)] {
        if (auto* self = weak.get())
            self->reconcileHarmoniesTracks();
    });

    if (! backend.hostOwnsPersistence())
        AppSettings::get().setValue (getTrackSourceKey (index), value);

    appendLog ("Loop " + juce::String (index + 1) + " source: " + sourceName (value));
}

//==============================================================================
std::function<bool (const juce::String&, int)> MainComponent::makeMidiActivityQuery() const
{
    return [&e = engine] (const juce::String& identifier, int channel) {
        const auto stamp = e.getMidiDeviceActivityMs (identifier, juce::jlimit (0, kMaxMidiChannel, channel));
        return LoopEngine::isRecentActivity (stamp, e.millisecondCounter());
    };
}

void MainComponent::populateTrackMidiBoxes (bool restoreFromSettings)
{
    const auto inputs = midiDeviceList.getInputs();
    const auto outputs = midiDeviceList.getOutputs();
    const auto busy = backend.getBusyMidiInputIdentifiers();
    const auto hiddenInputs = hiddenPorts (kHiddenMidiInputsKey);
    const auto hiddenOutputs = hiddenPorts (kHiddenMidiOutputsKey);

    juce::StringArray inNames, inIds, outNames, outIds;

    for (const auto& device : inputs)
    {
        inNames.add (busy.contains (device.identifier) ? device.name + kBusySuffix : device.name);
        inIds.add (device.identifier);
    }

    for (const auto& device : outputs)
    {
        outNames.add (device.name);
        outIds.add (device.identifier);
    }

    auto& settings = AppSettings::get();
    const auto activityQuery = makeMidiActivityQuery();
    const auto count = juce::jmin ((int) trackControls.size(), engine.getNumTracks());

    for (int i = 0; i < count; ++i)
    {
        auto& tile = *trackControls[(size_t) i];
        auto* track = engine.getTrack (i);
        juce::String inId, outId;
        int inChannel = 0, outChannel = 0;

        if (restoreFromSettings)
        {
            const auto inKey = getTrackMidiInKey (i);
            inId = settings.getValue (inKey);

            if (! backend.usesHostMidi() && ! settings.containsKey (inKey))
            {
                inId = {};

                for (const auto& id : inIds)
                {
                    if (! hiddenInputs.contains (id))
                    {
                        inId = id;
                        break;
                    }
                }

                settings.setValue (inKey, inId);
            }

            outId = settings.getValue (getTrackMidiOutKey (i));
            inChannel = readStoredChannel (settings.getValue (getTrackMidiInChannelKey (i)));
            outChannel = readStoredChannel (settings.getValue (getTrackMidiOutChannelKey (i)));

            track->setMidiInDeviceId (inId);
            track->setMidiOutDeviceId (outId);
            track->midiInChannel.exchange (inChannel);
            track->midiOutChannel.exchange (outChannel);
        }
        else
        {
            inId = track->getMidiInDeviceId();
            outId = track->getMidiOutDeviceId();
            inChannel = track->midiInChannel.load();
            outChannel = track->midiOutChannel.load();
        }

        auto trackInNames = inNames, trackInIds = inIds, trackOutNames = outNames, trackOutIds = outIds;
        bramble::removeHiddenDevices (trackInNames, trackInIds, hiddenInputs, inId);
        bramble::removeHiddenDevices (trackOutNames, trackOutIds, hiddenOutputs, outId);

        tile.isMidiInputActive = activityQuery;
        tile.setMidiInDevices (trackInNames, trackInIds);
        tile.setMidiOutDevices (trackOutNames, trackOutIds);
        tile.setSelectedMidiInDevice (inId, inChannel);
        tile.setSelectedMidiOutDevice (outId, outChannel);

        engine.ensureMidiOutput (outId);
    }

    appendLog ("MIDI selectors populated: in=" + juce::String (inputs.size()) + ", out=" + juce::String (outputs.size()));
}

void MainComponent::applyTrackMidiInSelection (int index, const juce::String& identifier, int channel)
{
    if (index < 0 || index >= engine.getNumTracks())
        return;

    auto* track = engine.getTrack (index);
    track->setMidiInDeviceId (identifier);
    track->midiInChannel.exchange (channel);

    auto& settings = AppSettings::get();
    settings.setValue (getTrackMidiInKey (index), identifier);
    settings.setValue (getTrackMidiInChannelKey (index), channel);

    appendLog ("Loop " + juce::String (index + 1) + " MIDI in: " + formatMidiRouting (identifier, channel));
}

void MainComponent::applyTrackMidiOutSelection (int index, const juce::String& identifier, int channel)
{
    if (index < 0 || index >= engine.getNumTracks())
        return;

    auto* track = engine.getTrack (index);
    track->setMidiOutDeviceId (identifier);
    track->midiOutChannel.exchange (channel);
    engine.ensureMidiOutput (identifier);

    auto& settings = AppSettings::get();
    settings.setValue (getTrackMidiOutKey (index), identifier);
    settings.setValue (getTrackMidiOutChannelKey (index), channel);

    appendLog ("Loop " + juce::String (index + 1) + " MIDI out: " + formatMidiRouting (identifier, channel));
}

//==============================================================================
void MainComponent::wirePortsTab (PortVisibilityPanel& panel)
{
    bramble::PresentPorts present;
    present.inputDeviceName = backend.getCurrentInputDeviceName();
    present.inputChannelNames = getCurrentInputChannelNames();
    present.hiddenAudioInputs = hiddenPorts (kHiddenAudioInputsKey);
    present.usesHostMidi = backend.usesHostMidi();

    if (! present.usesHostMidi)
    {
        for (const auto& device : midiDeviceList.getInputs())
        {
            present.midiInputNames.add (device.name);
            present.midiInputIdentifiers.add (device.identifier);
        }

        for (const auto& device : midiDeviceList.getOutputs())
        {
            present.midiOutputNames.add (device.name);
            present.midiOutputIdentifiers.add (device.identifier);
        }

        present.hiddenMidiInputs = hiddenPorts (kHiddenMidiInputsKey);
        present.hiddenMidiOutputs = hiddenPorts (kHiddenMidiOutputsKey);
    }

    panel.setSections (bramble::makePortSections (present));
    panel.onHiddenPortsChanged = [weak = juce::WeakReference<MainComponent> (this)] (const juce::String& settingsKey,
                                                                                     const juce::StringArray& sectionPortKeys,
                                                                                     const juce::StringArray& hiddenKeys) {
        if (auto* self = weak.get())
            self->applyHiddenPortsChange (settingsKey, sectionPortKeys, hiddenKeys);
    };
}

void MainComponent::applyHiddenPortsChange (const juce::String& settingsKey, const juce::StringArray& sectionPortKeys,
                                            const juce::StringArray& hiddenKeys)
{
    auto& settings = AppSettings::get();
    const auto stored = bramble::parseHiddenPortList (settings.getValue (settingsKey));
    settings.setValue (settingsKey, bramble::formatHiddenPortList (bramble::mergeHiddenPortList (stored, sectionPortKeys, hiddenKeys)));

    if (settingsKey == kHiddenAudioInputsKey)
        populateTrackSourceBoxes (false);
    else
        populateTrackMidiBoxes (false);
}

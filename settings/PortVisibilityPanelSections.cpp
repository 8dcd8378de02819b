/*
 * Builds the Ports page's data from the present ports and the stored hidden lists. Each section
 * carries the settings key that the panel later hands back with its changes, so the strings here
 * must match the ones the receiver stores under.
 */
#include "settings/PortVisibilityPanelSections.h"

#include "settings/HiddenPortList.h"

namespace bramble
{

namespace
{
PortVisibilityPanel::Section midiSection (const char* title, const char* settingsKey, const juce::StringArray& names,
                                          const juce::StringArray& identifiers, const juce::StringArray& hidden)
{
    PortVisibilityPanel::Section section { title, settingsKey, {} };
    // Names and identifiers are paired by index; an entry without a partner in the other list gets
    // no row.
    const auto count = juce::jmin (names.size(), identifiers.size());

    for (int i = 0; i < count; ++i)
        section.ports.push_back ({ names[i], identifiers[i], ! hidden.contains (identifiers[i]) });

    return section;
}
} // namespace

std::vector<PortVisibilityPanel::Section> makePortSections (const PresentPorts& present)
{
    std::vector<PortVisibilityPanel::Section> sections;

    PortVisibilityPanel::Section audio { "Audio inputs", "hiddenAudioInputs", {} };
    const auto n = present.inputChannelNames.size();
    const auto addAudioPort = [&] (const juce::String& label) {
        auto key = audioInputPortKey (present.inputDeviceName, label);
        // Looked up before the key is moved into the port, which leaves the local string
        // unspecified.
        const auto visible = ! present.hiddenAudioInputs.contains (key);
        audio.ports.push_back ({ label, std::move (key), visible });
    };

    // Five channels give 1/2 and 3/4, and channel 5 appears only by itself. The id limit makes
    // 97/98 (c = 96, id 98) the last possible pair.
    for (int c = 0; c + 1 < n && c + 2 <= kLastStereoPairItemId; c += 2)
        addAudioPort ("Stereo " + juce::String (c + 1) + "/" + juce::String (c + 2));

    for (const auto& name : present.inputChannelNames)
        addAudioPort (name);

    sections.push_back (std::move (audio));

    if (! present.usesHostMidi)
    {
        sections.push_back (midiSection ("MIDI inputs", "hiddenMidiInputs", present.midiInputNames,
                                         present.midiInputIdentifiers, present.hiddenMidiInputs));
        sections.push_back (midiSection ("MIDI outputs", "hiddenMidiOutputs", present.midiOutputNames,
                                         present.midiOutputIdentifiers, present.hiddenMidiOutputs));
    }

    return sections;
}

} // namespace bramble

/*
 * Keeps lists of hidden ports as text under string keys and lets a panel edit them. refill()
 * builds the present ports from canned devices and the stored lists and hands the panel its
 * sections. In the other direction, a change in the panel reaches the callback set in the
 * constructor, which merges it into the text under the same key and calls showStore(). The store
 * has to be filled before the first refill(), because that call reads it.
 */
#include "PortsPage.h"

#include "settings/HiddenPortList.h"
#include "settings/PortVisibilityPanelSections.h"

#include <iostream>

namespace
{
constexpr int kPanelWidth = 520;
const juce::Colour kSettingsBackground { 0xff181a20 };
} // namespace

PortsPage::PortsPage()
{
    // A key stored twice, a device that is not plugged in and a key of the other input device.
    store["hiddenAudioInputs"] = R"(["USB Duo | In 2", "USB Duo | In 2", "Studio 8 | Stereo 7/8"])";
    store["hiddenMidiInputs"] = R"(["midi-unplugged", "midi-pads"])";
    store["hiddenMidiOutputs"] = "not JSON";

    panel.onHiddenPortsChanged = [this] (const juce::String& key, const juce::StringArray& ports,
                                         const juce::StringArray& hidden) {
        // The stored list is read back first: the merge needs it to keep keys that are not among
        // the reported ports, such as those of the other device.
        const auto stored = bramble::parseHiddenPortList (store[key]);
        store[key] = bramble::formatHiddenPortList (bramble::mergeHiddenPortList (stored, ports, hidden));
        std::cout << "gallery: " << key << " = " << store[key] << std::endl;
        // Renews the text only; the panel's sections are not rebuilt here.
        showStore();
    };
    addAndMakeVisible (panel);

    deviceButton.onClick = [this] {
        secondDevice = ! secondDevice;
        refill();
    };
    addAndMakeVisible (deviceTitle);
    addAndMakeVisible (deviceButton);

    storeView.setMultiLine (true);
    storeView.setReadOnly (true);
    storeView.setCaretVisible (false);
    addAndMakeVisible (storeTitle);
    addAndMakeVisible (storeView);

    refill();
}

void PortsPage::refill()
{
    // Starts empty on each call, so no channel of the device shown before is carried over.
    bramble::PresentPorts present;

    if (secondDevice)
    {
        present.inputDeviceName = "Studio 8";

        for (int i = 1; i <= 8; ++i)
            present.inputChannelNames.add ("Line " + juce::String (i));
    }
    else
    {
        present.inputDeviceName = "USB Duo";
        present.inputChannelNames = { "In 1", "In 2" };
    }

    present.hiddenAudioInputs = bramble::parseHiddenPortList (store["hiddenAudioInputs"]);
    present.midiInputNames = { "Keystation", "Pad controller", "Clock box" };
    present.midiInputIdentifiers = { "midi-keys", "midi-pads", "midi-clock" };
    present.hiddenMidiInputs = bramble::parseHiddenPortList (store["hiddenMidiInputs"]);
    present.hiddenMidiOutputs = bramble::parseHiddenPortList (store["hiddenMidiOutputs"]);

    // No MIDI output is connected: the page shows no block for them.
    panel.setSections (bramble::makePortSections (present));
    deviceButton.setButtonText (present.inputDeviceName + " (click for the other device)");
    showStore();
}

bool PortsPage::open (const juce::String& what)
{
    // The empty check keeps blocks[0] below valid; in both cases nothing is printed.
    if (what != "buttons" || panel.blocks.isEmpty())
        return false;

    const auto centre = panel.blocks[0]->hideAllButton.getScreenBounds().getCentre();
    std::cout << "gallery: ports hide all at " << centre.x << " " << centre.y << std::endl;
    return true;
}

void PortsPage::showStore()
{
    juce::StringArray lines;

    // A std::map walks its keys in sorted order, so the lines keep their places whichever list
    // changes.
    for (const auto& [key, text] : store)
        lines.add (key + " = " + text);

    storeView.setText (lines.joinIntoString ("\n"), false);
}

void PortsPage::paint (juce::Graphics& g)
{
    g.setColour (kSettingsBackground);
    g.fillRect (panel.getBounds());
}

void PortsPage::resized()
{
    auto area = getLocalBounds().reduced (12);
    // The panel gets at most half the width: 800 pixels inside the margin give 400, and from 1040
    // on it stays at 520.
    panel.setBounds (area.removeFromLeft (juce::jmin (kPanelWidth, area.getWidth() / 2)));
    area.removeFromLeft (12);

    deviceTitle.setBounds (area.removeFromTop (28));
    deviceButton.setBounds (area.removeFromTop (32).withWidth (juce::jmin (360, area.getWidth())));
    area.removeFromTop (12);
    storeTitle.setBounds (area.removeFromTop (28));
    storeView.setBounds (area.removeFromTop (juce::jmin (160, area.getHeight())));
}

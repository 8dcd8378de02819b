#pragma once

#include "GalleryPage.h"
#include "SectionTitle.h"

#include "ui/InputActivityStrip.h"
#include "ui/TrackControlComponent.h"

#include <memory>
#include <vector>

//==============================================================================
/**
    The track tiles: one in each state the ring shows (FINISHING, QUEUED, muted and both ends of
    a harmonies link included), one walked through a recording cycle on the UI tick with a
    working ring drag, two fake MIDI ports whose activity blinks in the MIDI In menus, and a
    strip of eight moving inputs. For the window tests it prints where the walked tile's MIDI In
    box is and, while a MIDI In menu is open, where its rows' dots are. Message thread.
*/
class TrackTilesPage : public GalleryPage,
                       private juce::Timer
{
public:
    TrackTilesPage();
    ~TrackTilesPage() override;

    void resized() override;

    /** "midi": opens the walked tile's MIDI In menu. */
    bool open (const juce::String& what) override;

private:
    void timerCallback() override;

    TrackViewState cycleRecord (double ms) const;
    bool isPortActive (const juce::String& identifier, int channel) const;
    void fillMidiBoxes (TrackControlComponent& tile);
    void reportPositions();

    SectionTitle statesTitle { "Track tiles: every state" };
    SectionTitle cycleTitle { "A recording cycle (drag the ring for volume)" };
    SectionTitle stripTitle { "Eight inputs" };
    juce::Viewport statesView;
    juce::Component statesGrid;
    juce::OwnedArray<TrackControlComponent> stateTiles;
    juce::OwnedArray<juce::Label> stateCaptions;
    std::unique_ptr<TrackControlComponent> cycleTile;
    InputActivityStrip strip;

    double startMs = 0.0;
    double cycleOffsetMs = 0.0;
    float gain = 1.0f;
    bool muted = false;
    bool boxReported = false;
    bool menuReported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackTilesPage)
};

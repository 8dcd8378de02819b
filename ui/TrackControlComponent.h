#pragma once

#include "ui/BramblePanel.h"
#include "ui/DrawnText.h"
#include "ui/HoldButton.h"
#include "ui/IconButton.h"
#include "ui/RingInteractor.h"
#include "ui/TrackViewState.h"
#include "ui/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/**
    The tile of one loop track: a rounded panel with the state ring, two level meters, the
    track's buttons, the bars badge, the FX button and the source and MIDI boxes. It never
    reaches the engine: the UI loop hands it a TrackViewState on every tick and it repaints
    only what changed. Message thread only.
*/
class TrackControlComponent : public BramblePanel
{
public:
    enum class HarmonyRole : int
    {
        none = 0,
        leader = 1,
        follower = 2
    };

    TrackControlComponent (int trackIndex, std::function<void()> onRingTap, std::function<void()> onStop,
                           std::function<void()> onClear, std::function<void()> onSourceChanged,
                           std::function<void (float)> onGainChanged, std::function<void()> onMuteToggle,
                           std::function<void()> onUndo);
    ~TrackControlComponent() override;

    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void paintPanelContents (juce::Graphics&) override;
    juce::Rectangle<int> getChromeCutoutDisc() const override;
    juce::Colour getPanelTintColour() const override;

    //==============================================================================
    /** Applies one record; called by the UI loop on every tick, changed or not. */
    void update (const TrackViewState& view);

    static juce::String stateName (LoopStateMachine::State state);
    static juce::Colour colourForState (LoopStateMachine::State state);

    /** True while the track's source is "no audio input": the source box's text turns red. */
    void setNoInputWarning (bool warn);
    /** The tile's place in a harmonies link and the number (from 1) of the other track. */
    void setHarmonyRole (HarmonyRole role, int linkedTrackNumber);
    /** Lights the MIDI activity discs; each repaints only its own disc. */
    void setMidiActivity (bool in, bool out);
    /** Lights the FX button's text while one of the track's effects is audible. */
    void setFxActive (bool active);
    /** Shows or leaves out the ring's state, time and gain lines (left out while the track edit
        layer lies over the tile with its own label). */
    void setRingTextsShown (bool shown);
    /** Punches the ring disc out of the panel chrome so the background shows through. */
    void setShaderCutout (bool on);

    /** Starts the 1.2 s blue glow of a tile just added for a new track. */
    void playAddedGlow();
    /** One display-refresh step of the glow; public so that a test steps it on its clock. */
    void stepGlow();
    /** The clock the glow reads; the framework's by default. It must outlive the tile. */
    void setClock (bramble::UiClock& newClock) noexcept { clock = &newClock; }

    //==============================================================================
    /** Called with (device identifier, channel) when the user picks a MIDI In or Out item;
        "(none)" reports ("", 0). Channel 0 is every channel (MIDI Out: the recorded ones). */
    void setOnMidiInDeviceChanged (std::function<void (juce::String, int)> callback);
    void setOnMidiOutDeviceChanged (std::function<void (juce::String, int)> callback);
    /** The bars badge's click: the owner opens the track's bars popup. */
    void setOnBarsBadgeClicked (std::function<void()> callback);
    /** The FX button's click: the owner opens the track's effects popup. */
    void setOnFxClicked (std::function<void()> callback);

    /** The owner's answer to whether MIDI is arriving now on an input port (identifier) and
        channel (0: any channel). Asked by the MIDI In menu's rows while the menu is showing;
        assign it before filling the MIDI boxes. Empty: every row shows silent. */
    std::function<bool (const juce::String&, int)> isMidiInputActive;

    /** Refill a MIDI box with "(none)" and, per port, an all-channels item and channels 1 to 16.
        names and identifiers are parallel; ports beyond the shorter list are left out. */
    void setMidiInDevices (const juce::StringArray& names, const juce::StringArray& identifiers);
    void setMidiOutDevices (const juce::StringArray& names, const juce::StringArray& identifiers);
    /** Select the item of that port and channel without notifying; "(none)" when none matches. */
    void setSelectedMidiInDevice (const juce::String& identifier, int channel);
    void setSelectedMidiOutDevice (const juce::String& identifier, int channel);

    /** Echoes a fired track action ("stop", "clear", "muteToggle", "undo") on its button. */
    void flashButtonForAction (const juce::String& suffix);

    //==============================================================================
    // What the tile shows, for its owner's checks and tests.
    const juce::String& getNumberText() const noexcept { return numberText; }
    LoopStateMachine::State getState() const noexcept { return state; }
    juce::Colour getStateColour() const noexcept { return stateColour; }
    const juce::String& getStateText() const noexcept { return stateText; }
    const juce::String& getTimeText() const noexcept { return timeText; }
    float getProgress() const noexcept { return progress; }
    float getOutputLevel() const noexcept { return outputLevel; }
    float getInputLevel() const noexcept { return inputLevel; }
    float getGain() const noexcept { return gain; }
    bool isMuted() const noexcept { return muted; }
    bool isPending() const noexcept { return pending; }
    HarmonyRole getHarmonyRole() const noexcept { return harmonyRole; }
    float getGlowIntensity() const noexcept { return glowIntensity; }
    bool isGlowAttached() const noexcept { return glowAttachment != nullptr; }

    juce::Rectangle<int> getRingArea() const noexcept { return ringArea; }
    /** The ring's state, time and gain lines as they are drawn: each shrinks to a floor on a
        small ring, and one that still does not fit is left out. */
    std::vector<DrawnText> getRingTexts() const;
    /** What a ring change repaints: the ring's square, and past it the stroke's overhang of a
        very large ring (within the tile). */
    juce::Rectangle<int> getRingRepaintArea() const noexcept { return ringRepaintArea; }
    /** What the progress head's glow covers at progress, within the tile. Where it reaches past
        the ring's square, a change of progress repaints it too, at the old and the new head. */
    juce::Rectangle<int> getHeadGlowArea (float progress) const;
    /** What a move of the head from one progress to another repaints when the ring's texts stay:
        the swept arc with both heads and their glows, within the tile; empty for no move. */
    juce::Rectangle<int> getHeadSweepArea (float from, float to) const;
    /** What a new time line alone repaints (the state and gain lines staying): the line's box
        with a margin for antialiasing, within the ring's repaint area. */
    juce::Rectangle<int> getTimeLineRepaintArea() const noexcept { return timeLineRepaintArea; }
    juce::Rectangle<int> getOutputMeterArea() const noexcept { return outputMeterArea; }
    juce::Rectangle<int> getInputMeterArea() const noexcept { return inputMeterArea; }
    juce::Rectangle<int> getMidiInDotArea() const noexcept { return midiInDotArea; }
    juce::Rectangle<int> getMidiOutDotArea() const noexcept { return midiOutDotArea; }

    RingInteractor& getRingInteractor() noexcept { return ringInteractor; }
    IconButton& getMuteButton() noexcept { return muteButton; }
    IconButton& getStopButton() noexcept { return stopButton; }
    IconButton& getUndoButton() noexcept { return undoButton; }
    HoldButton& getClearButton() noexcept { return clearButton; }
    juce::TextButton& getBarsBadge() noexcept { return barsBadge; }
    juce::TextButton& getFxButton() noexcept { return fxButton; }
    juce::ComboBox& getSourceBox() noexcept { return sourceBox; }
    juce::ComboBox& getMidiInBox() noexcept { return midiInBox; }
    juce::ComboBox& getMidiOutBox() noexcept { return midiOutBox; }

    /** The cached meter images (shared by both meters) and the scale they were built at. */
    const juce::Image& getMeterLitImage() const noexcept { return meterLitImage; }
    float getMeterImageScale() const noexcept { return meterImageScale; }

    /** Segments of a meter strip h px tall, and the offset of the first one from its top. */
    static int meterSegmentCount (int height) noexcept;
    static int meterBlockTop (int height) noexcept;
    /** The segments a meter strip of that area lights for a linear peak (not finite: none). */
    static int litSegments (float level, juce::Rectangle<int> meterArea) noexcept;

    /** The text of the bars badge for a loop of loopBeats beats at beatsPerBar. */
    static juce::String barsBadgeText (double loopBeats, int beatsPerBar);
    /** m:ss of seconds (clamped to 0 .. 24 h; non-finite reads 0). */
    static juce::String formatTime (float seconds);
    /** The ring's middle line: the time text, or else the hint for a tap (none for a follower). */
    static juce::String timeLineText (const juce::String& time, LoopStateMachine::State state, bool pending,
                                      HarmonyRole role);
    /** The gain line under the time: "MUTED", "OFF", "+6 dB" or empty. */
    static juce::String gainText (float gain, bool muted);

private:
    std::function<void()> onRingTap;
    std::function<void (float)> onGainChanged;
    std::function<void (juce::String, int)> onMidiInDeviceChanged, onMidiOutDeviceChanged;

    RingInteractor ringInteractor;
    IconButton muteButton, stopButton, undoButton;
    HoldButton clearButton;
    juce::TextButton barsBadge, fxButton;
    juce::ComboBox sourceBox, midiInBox, midiOutBox;
    juce::StringArray midiInIds, midiOutIds;
    juce::Array<int> midiInChannels, midiOutChannels;
    juce::StringArray midiInNames, midiOutNames;

    juce::String numberText;
    int shownTrackIndex = -1;
    LoopStateMachine::State state = LoopStateMachine::State::Empty;
    juce::Colour stateColour { 0xff566070 };
    juce::String stateText { "EMPTY" };
    juce::String timeText;
    int timeTextSeconds = -1; // the whole seconds timeText shows; -1 for none or a countdown
    double badgeBeats = -1.0;
    int badgeBeatsPerBar = -1;
    float progress = 0.0f, outputLevel = 0.0f, inputLevel = 0.0f;
    float gain = 1.0f;
    float dragStartGain = 1.0f;
    bool muted = false, pending = false;
    bool shaderCutout = false;
    HarmonyRole harmonyRole = HarmonyRole::none;
    int linkedTrackNumber = 0;
    bool fxActive = false;
    bool midiInActive = false, midiOutActive = false;

    bool midiRowShown = true;
    bool ringTextsShown = true;
    juce::Rectangle<int> headerStrip;
    juce::Rectangle<int> ringArea, ringRepaintArea, timeLineRepaintArea, outputMeterArea, inputMeterArea, sourceIconArea,
        midiInDotArea, midiOutDotArea, harmonyCaptionArea;

    /** What the ring's texts are laid out from; they are measured again only when it changes. */
    struct RingTextInputs
    {
        juce::String stateText, timeText;
        LoopStateMachine::State state = LoopStateMachine::State::Empty;
        bool pending = false, muted = false, shown = true;
        HarmonyRole role = HarmonyRole::none;
        float gain = 1.0f;
        juce::Rectangle<int> ringArea;

        bool operator== (const RingTextInputs& other) const noexcept;
    };

    mutable RingTextInputs ringTextInputs;
    mutable std::vector<DrawnText> ringTexts;
    mutable bool ringTextsValid = false;

    std::vector<juce::Point<float>> ringVertices; // the ring circle's, from the top
    std::vector<float> ringVertexAngles;
    mutable juce::Path ringStretch;

    mutable juce::Image meterDimImage, meterLitImage;
    mutable float meterImageScale = 0.0f;

    float glowIntensity = 0.0f;
    double glowStartMs = 0.0;
    std::unique_ptr<juce::VBlankAttachment> glowAttachment;
    bramble::UiClock* clock = &bramble::UiClock::framework();

    std::unique_ptr<juce::Drawable> midiInIcon, midiOutIcon;

    void placeBarsBadge();
    void updateBoxVisibility();
    void applyIcon (IconButton& button, const char* resourceName, juce::Colour tint, bool iconChanged);
    void updateBadgeVisibility();
    void dragGain (int dy);

    void drawRing (juce::Graphics& g, juce::Rectangle<float> area) const;
    const std::vector<DrawnText>& currentRingTexts() const;
    std::vector<DrawnText> layOutRingTexts() const;
    void buildRingVertices();
    void strokeRingStretch (juce::Graphics& g, float toRadians, const juce::PathStrokeType& stroke,
                            juce::Rectangle<float> near) const;
    void drawLevelMeter (juce::Graphics& g, juce::Rectangle<float> area, float level) const;
    void rebuildMeterImagesIfNeeded (juce::Rectangle<int> area, float scale) const;
    void drawSourceIcon (juce::Graphics& g, juce::Rectangle<float> area) const;
    static void drawDrawableIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Drawable* drawable);

    JUCE_DECLARE_WEAK_REFERENCEABLE (TrackControlComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackControlComponent)
};

#include "ui/TrackControlComponent.h"

#include "engine/LoopEngine.h"
#include "resources/BrambleResources.h"
#include "ui/BrambleLookAndFeel.h"
#include "ui/MidiActivityMenuItem.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 kButtonTint = 0xffd7d8e2;
constexpr float kDimAlpha = 0.3f;
constexpr juce::uint32 kRedoTint = 0xffffa040;
constexpr juce::uint32 kUnmutedTint = 0xff737d91;
constexpr juce::uint32 kWarningText = 0xffff6b6b;
constexpr juce::uint32 kFxOnText = 0xffffb86b;
constexpr juce::uint32 kFxOffText = 0xff9aa4b8;
constexpr juce::uint32 kIconColour = 0xffc4cad6;

constexpr juce::uint32 kRingTrack = 0xff2a303c;
constexpr juce::uint32 kHeaderText = 0xffe2e7f0;
constexpr juce::uint32 kTimeText = 0xfff2f6f8;
constexpr juce::uint32 kGainText = 0xffa2acbb;
// The Empty state's words: its ring colour, lightened to read on the tile.
constexpr juce::uint32 kEmptyStateText = 0xff8e98aa;
constexpr juce::uint32 kCaptionText = 0xff9aa4b8;
constexpr juce::uint32 kLinkGlyph = 0xffffb86b;
constexpr juce::uint32 kActivityDisc = 0xff5ad19a;
constexpr juce::uint32 kGlowColour = 0xff4a8cff;

constexpr int kMaxBadgeDots = 16;
constexpr float kMaxTimeSeconds = 24.0f * 60.0f * 60.0f;
constexpr double kGlowMs = 1200.0;
constexpr float kRingTextFloor = 9.0f;
constexpr int kBottomStrip = 72;
constexpr int kSourceRow = 28;
constexpr int kCornerButton = 46;
constexpr int kMinCornerButton = 28;
constexpr int kCornerGap = 4;
constexpr float kCornerIconScale = 0.6f;
constexpr int kMinBadgeWidth = 60;
constexpr int kBadgeSideRoom = 50;
constexpr int kNumberRoom = 28;
constexpr int kMinBadgeHeight = 17;
constexpr float kTimeLineMinScale = 0.75f;

/** The ring's stroke width for a ring square of the given inner width (the square less 16 px). */
float ringStrokeWidth (float innerWidth)
{
    return innerWidth > 0.0f ? juce::jmax (0.06f * innerWidth, 5.0f) : 5.0f;
}

/** The ring drawn in a square: its centre, radius and stroke width. */
struct RingGeometry
{
    juce::Point<float> centre;
    float radius = 0.0f;
    float stroke = 0.0f;
};

RingGeometry ringGeometry (juce::Rectangle<float> area)
{
    const auto iw = area.getWidth() - 16.0f;
    const auto ih = area.getHeight() - 16.0f;
    const auto r = iw > 0.0f ? iw / 2.0f : 0.0f;
    return { { area.getX() + 8.0f + r, area.getY() + 8.0f + (ih > 0.0f ? ih / 2.0f : 0.0f) }, r, ringStrokeWidth (iw) };
}

juce::Point<float> ringHead (const RingGeometry& ring, float progress)
{
    const auto angle = juce::MathConstants<float>::twoPi * progress;
    return { ring.centre.x + ring.radius * std::sin (angle), ring.centre.y - ring.radius * std::cos (angle) };
}

float headGlowRadius (const RingGeometry& ring) { return 2.2f * ring.stroke; }

/** The pixels a head's glow at progress would cover, with one for antialiasing. */
juce::Rectangle<int> headGlowBox (const RingGeometry& ring, float progress)
{
    const auto side = 2.0f * headGlowRadius (ring);
    return juce::Rectangle<float> (side, side).withCentre (ringHead (ring, progress)).getSmallestIntegerContainer().expanded (1);
}

/** The pixels the progress head's glow covers at progress (none at 0), with one for antialiasing.
    The glow reaches past the ring's square where the head runs near its edge. */
juce::Rectangle<int> headGlowBounds (juce::Rectangle<int> ringArea, float progress)
{
    if (progress <= 0.0f || ringArea.isEmpty())
        return {};

    return headGlowBox (ringGeometry (ringArea.toFloat()), progress);
}

/** What changes when the progress head moves from one progress to another and nothing else does:
    the arc between the two heads, both heads and their glows. The arc's bounds are those of its
    end points, widened by the glow, and of every quarter point it passes, widened by the stroke. */
juce::Rectangle<int> headSweepBounds (juce::Rectangle<int> ringArea, float from, float to)
{
    if (ringArea.isEmpty() || from == to)
        return {};

    const auto ring = ringGeometry (ringArea.toFloat());
    const auto low = juce::jmin (from, to);
    const auto high = juce::jmax (from, to);
    // At the heads the glow reaches further than the stroke and the dot; between them the stroke.
    auto box = headGlowBox (ring, low).getUnion (headGlowBox (ring, high));

    for (const auto quarter : { 0.25f, 0.5f, 0.75f })
        if (quarter > low && quarter < high)
            box = box.getUnion (juce::Rectangle<float> (ring.stroke, ring.stroke)
                                    .withCentre (ringHead (ring, quarter))
                                    .getSmallestIntegerContainer()
                                    .expanded (1));

    return box;
}

/** How far the ring's stroke (centred 8 px inside the square's edge) reaches past a square of the
    given side: nothing but for very large rings. */
int ringStrokeOverflow (int side)
{
    const auto reach = ringStrokeWidth ((float) side - 16.0f) / 2.0f - 8.0f;
    return reach > 0.0f ? (int) std::ceil (reach) + 1 : 0;
}
/** Where the ring's three lines go in a ring square: state, time and gain, and the width their
    fonts follow. */
struct RingTextBoxes
{
    float width = 0.0f;
    juce::Rectangle<float> state, time, gain;
};

RingTextBoxes ringTextBoxes (juce::Rectangle<float> area)
{
    const auto iw = area.getWidth() - 16.0f;
    const auto ih = area.getHeight() - 16.0f;
    const auto d = 1.8f * ringGeometry (area).stroke;
    const auto tx = area.getX() + 8.0f + d;
    const auto ty = area.getY() + 8.0f + d;
    const auto tw = juce::jmax (iw - 2.0f * d, 0.0f);
    const auto th = juce::jmax (ih - 2.0f * d, 0.0f);

    return { tw,
             { tx, ty + 0.08f * th, tw, 0.4f * th },
             juce::Rectangle<int> (juce::roundToInt (tx), juce::roundToInt (ty + 0.42f * th), juce::roundToInt (tw), juce::roundToInt (0.3f * th)).toFloat(),
             { tx, ty + 0.74f * th, tw, 0.22f * th } };
}

constexpr float kArcStep = 0.05f; // the angle between two vertices of Path::addCentredArc
constexpr int kSegmentHeight = 5;
constexpr int kSegmentPitch = 9;
constexpr int kMinSegments = 6;
constexpr int kComboTextColourId = 0x1000a00;
constexpr int kTextButtonOffColourId = 0x1000102;
constexpr int kMidiChannels = 16;
constexpr float kGainPerRingHeight = 1.5f;
constexpr float kGainPerPixelWithoutRing = 0.005f;

using State = LoopStateMachine::State;

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** The whole seconds the time text shows for seconds. */
int wholeSeconds (float seconds) noexcept
{
    const auto clamped = juce::jlimit (0.0f, kMaxTimeSeconds, finiteOr (seconds, 0.0f));
    return (int) std::floor (clamped + 0.5f);
}

std::unique_ptr<juce::Drawable> loadTintedIcon (const char* name)
{
    int size = 0;
    const auto* data = bramble::resources::getNamedResource (name, size);

    if (data == nullptr || size <= 0)
        return {};

    auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);

    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, juce::Colour (kIconColour));

    return drawable;
}

juce::String twoDigits (int number)
{
    return juce::String (number).paddedLeft ('0', 2);
}

/** Fills box with "(none)" (id 1) and 17 items per port; item id k belongs to list index k - 1.
    Returns false, changing nothing, when the box already lists exactly these ports.
*/
bool populateMidiBox (juce::ComboBox& box, juce::StringArray& ids, juce::Array<int>& channels, juce::StringArray& listedNames,
                      const juce::StringArray& names, const juce::StringArray& identifiers,
                      const juce::String& allChannelsLabel)
{
    constexpr int kItemsPerPort = kMidiChannels + 1;
    const auto ports = juce::jmin (names.size(), identifiers.size());

    if (box.getNumItems() > 0 && listedNames.size() == ports && ids.size() == 1 + ports * kItemsPerPort)
    {
        bool same = true;

        for (int i = 0; i < ports && same; ++i)
            same = listedNames[i] == names[i] && ids[1 + i * kItemsPerPort] == identifiers[i];

        if (same)
            return false;
    }

    box.clear (juce::dontSendNotification);
    ids.clearQuick();
    channels.clearQuick();
    listedNames.clearQuick();

    box.addItem ("(none)", 1);
    ids.add ({});
    channels.add (0);

    juce::StringArray texts;

    for (int i = 0; i < ports; ++i)
    {
        const auto prefix = names[i] + " / ";
        texts.clearQuick();

        for (int channel = 0; channel <= kMidiChannels; ++channel)
        {
            texts.add (prefix + (channel == 0 ? allChannelsLabel : juce::String (channel)));
            ids.add (identifiers[i]);
            channels.add (channel);
        }

        // One list per port: addItem looks every id up again, which grows with the box.
        box.addItemList (texts, ids.size() - kItemsPerPort + 1);
        listedNames.add (names[i]);
    }

    return true;
}

void selectMidiItem (juce::ComboBox& box, const juce::StringArray& ids, const juce::Array<int>& channels,
                     const juce::String& identifier, int channel)
{
    for (int i = 0; i < ids.size(); ++i)
    {
        if (ids[i] == identifier && channels[i] == channel)
        {
            box.setSelectedId (i + 1, juce::dontSendNotification);
            return;
        }
    }

    box.setSelectedId (1, juce::dontSendNotification);
}

void reportMidiPick (const juce::ComboBox& box, const juce::StringArray& ids, const juce::Array<int>& channels,
                     const std::function<void (juce::String, int)>& callback)
{
    const auto id = box.getSelectedId();

    if (callback == nullptr || id < 1 || id > ids.size())
        return;

    callback (ids[id - 1], id - 1 < channels.size() ? channels[id - 1] : 0);
}

juce::Colour meterRampColour (float position)
{
    static const juce::ColourGradient ramp = [] {
        juce::ColourGradient gradient (juce::Colour (0xff43d97a), 0.0f, 0.0f, juce::Colour (0xffe5503f), 1.0f, 0.0f,
                                       false);
        gradient.addColour (0.55, juce::Colour (0xff43d97a));
        gradient.addColour (0.74, juce::Colour (0xffe6cf4a));
        gradient.addColour (0.88, juce::Colour (0xffe89a3c));
        return gradient;
    }();

    return ramp.getColourAtPosition ((double) position);
}
} // namespace

//==============================================================================
TrackControlComponent::TrackControlComponent (int trackIndex, std::function<void()> ringTap, std::function<void()> onStop,
                                              std::function<void()> onClear, std::function<void()> onSourceChanged,
                                              std::function<void (float)> gainChanged,
                                              std::function<void()> onMuteToggle, std::function<void()> onUndo)
    : onRingTap (std::move (ringTap)),
      onGainChanged (std::move (gainChanged)),
      numberText (trackIndex + 1),
      shownTrackIndex (trackIndex)
{
    ringInteractor.onTap = [this] {
        if (onRingTap != nullptr)
            onRingTap();
    };
    ringInteractor.onDragStart = [this] { dragStartGain = gain; };
    ringInteractor.onDrag = [this] (int dy) { dragGain (dy); };
    addAndMakeVisible (ringInteractor);

    const auto setUpIconButton = [this] (IconButton& button, const char* icon, juce::uint32 tint,
                                         const char* tooltip, float iconScale) {
        button.setIconResource (icon, juce::Colour (tint));
        button.setTooltip (tooltip);
        button.flat = true;
        button.fitToDrawnBounds = true;
        button.iconScale = iconScale;
        addAndMakeVisible (button);
    };

    setUpIconButton (muteButton, "speaker_svg", kUnmutedTint, "Mute this track", 0.6f);
    muteButton.setTriggeredOnMouseDown (true);
    muteButton.onClick = std::move (onMuteToggle);

    // Stop and clear start dimmed, as an empty track shows them until its first update.
    const auto dimmedTint = juce::Colour (kButtonTint).withAlpha (kDimAlpha).getARGB();
    setUpIconButton (stopButton, "stop_svg", dimmedTint, "Stop this track", 0.46f);
    stopButton.setTriggeredOnMouseDown (true);
    stopButton.onClick = std::move (onStop);

    setUpIconButton (undoButton, "undo_svg", kButtonTint, "Undo overdub", 0.6f);
    undoButton.setEnabled (false);
    undoButton.setTriggeredOnMouseDown (true);
    undoButton.onClick = std::move (onUndo);

    setUpIconButton (clearButton, "clear_svg", dimmedTint, "Clear this track (hold)", 0.6f);
    clearButton.holdMs = 500;
    clearButton.onHold = std::move (onClear);

    barsBadge.setButtonText ("tag");
    barsBadge.setTriggeredOnMouseDown (true);
    addChildComponent (barsBadge);

    fxButton.setButtonText ("FX");
    fxButton.setTooltip ("Track effects: drive, filter, delay, reverb");
    fxButton.setColour (kTextButtonOffColourId, juce::Colour (kFxOffText));
    addAndMakeVisible (fxButton);

    sourceBox.setTextWhenNothingSelected ("Source");
    sourceBox.setTextWhenNoChoicesAvailable ("No inputs");
    sourceBox.onChange = std::move (onSourceChanged);
    addAndMakeVisible (sourceBox);

    midiInBox.setTextWhenNothingSelected ("MIDI In");
    midiInBox.setTextWhenNoChoicesAvailable ("No MIDI in");
    midiInBox.onChange = [this] { reportMidiPick (midiInBox, midiInIds, midiInChannels, onMidiInDeviceChanged); };
    addAndMakeVisible (midiInBox);

    midiOutBox.setTextWhenNothingSelected ("MIDI Out");
    midiOutBox.setTextWhenNoChoicesAvailable ("No MIDI out");
    midiOutBox.onChange = [this] { reportMidiPick (midiOutBox, midiOutIds, midiOutChannels, onMidiOutDeviceChanged); };
    addAndMakeVisible (midiOutBox);

    midiInIcon = loadTintedIcon ("midi_in_svg");
    midiOutIcon = loadTintedIcon ("midi_out_svg");
}

TrackControlComponent::~TrackControlComponent() = default;

//==============================================================================
juce::String TrackControlComponent::stateName (State s)
{
    return LoopEngine::loopStateName (s);
}

juce::Colour TrackControlComponent::colourForState (State s)
{
    switch (s)
    {
        case State::Empty: return juce::Colour (0xff566070);
        case State::Armed: return juce::Colour (0xffb28cff);
        case State::Recording: return juce::Colour (0xffff7b9b);
        case State::Overdub: return juce::Colour (0xffffb36b);
        case State::Playing: return juce::Colour (0xff8de6b1);
        case State::Stopped: return juce::Colour (0xff9fb7ff);
    }

    return juce::Colour (0xff566070);
}

juce::Colour TrackControlComponent::getPanelTintColour() const
{
    const auto alpha = state == State::Empty ? 0.012f : state == State::Stopped ? 0.03f
                                                                                : 0.055f;
    return stateColour.withAlpha (alpha);
}

juce::String TrackControlComponent::formatTime (float seconds)
{
    const auto s = wholeSeconds (seconds);
    return juce::String (s / 60) + ":" + twoDigits (s % 60);
}

juce::String TrackControlComponent::barsBadgeText (double loopBeats, int beatsPerBar)
{
    if (! (loopBeats > 0.0) || ! std::isfinite (loopBeats) || beatsPerBar < 1)
        return "bars / beats";

    // Bars as a musician counts them: whole, or with up to three decimals (0.625, 1.25).
    const auto bars = loopBeats / (double) beatsPerBar;
    const auto nearest = std::round (bars);
    auto barsText = std::abs (bars - nearest) < 0.0005 ? juce::String ((juce::int64) nearest) : juce::String (bars, 3);

    if (barsText.containsChar ('.'))
        barsText = barsText.trimCharactersAtEnd ("0");

    return "[" + juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x25cf), juce::jmin (beatsPerBar, kMaxBadgeDots))
           + "] " + juce::String::charToString ((juce::juce_wchar) 0xd7) + " " + barsText;
}

juce::String TrackControlComponent::timeLineText (const juce::String& time, State s, bool isPending, HarmonyRole role)
{
    if (time.isNotEmpty() || role == HarmonyRole::follower)
        return time;

    if (s == State::Stopped)
        return isPending ? "Tap to cancel" : "Tap to Play";

    return "Tap to Record";
}

juce::String TrackControlComponent::gainText (float g, bool isMuted)
{
    if (isMuted)
        return "MUTED";

    if (std::abs (g - 1.0f) <= 0.05f)
        return {};

    if (g <= 0.0099f)
        return "OFF";

    const auto db = juce::jlimit (-40, 10, (int) std::lround (20.0 * std::log10 ((double) g)));
    return (db > 0 ? "+" : "") + juce::String (db) + " dB";
}

//==============================================================================
void TrackControlComponent::update (const TrackViewState& view)
{
    // Called on every tick: a text is built again only when what it shows changed.
    const auto numberChanged = view.trackIndex != shownTrackIndex;

    if (numberChanged)
    {
        shownTrackIndex = view.trackIndex;
        numberText = juce::String (view.trackIndex + 1);
    }

    const auto newProgress = juce::jlimit (0.0f, 1.0f, finiteOr (view.progress, 0.0f));
    const auto newOutput = juce::jlimit (0.0f, 1.0f, finiteOr (view.outputLevel, 0.0f));
    const auto newInput = juce::jlimit (0.0f, 1.0f, finiteOr (view.inputLevel, 0.0f));
    const auto seconds = finiteOr (view.timeSeconds, 0.0f);

    auto newTime = timeText;
    auto newTimeSeconds = -1;

    if (view.countdownText.isNotEmpty())
    {
        newTime = view.countdownText;
    }
    else if (seconds > 0.0f || newProgress > 0.0f)
    {
        newTimeSeconds = wholeSeconds (seconds);

        if (newTimeSeconds != timeTextSeconds)
            newTime = formatTime (seconds);
    }
    else
    {
        newTime = {};
    }

    const auto stateChanged = view.state != state;
    const auto stateTextChanged = stateChanged || view.pending != pending;
    auto newStateText = stateText;

    if (stateTextChanged)
    {
        if (view.pending && view.state == State::Recording)
            newStateText = "FINISHING";
        else if (view.pending && view.state == State::Stopped)
            newStateText = "QUEUED";
        else
            newStateText = stateName (view.state).toUpperCase();
    }

    const auto newGain = juce::jlimit (0.0f, 2.0f, finiteOr (view.gain, 1.0f));

    // The ring's texts and its arc; a moved head alone repaints only the stretch it swept, and a
    // new time alone only its line.
    const auto timeChanged = newTime != timeText;
    const auto otherRingTextChanged = newStateText != stateText || (newGain != gain && gainText (newGain, muted) != gainText (gain, muted));
    const auto progressChanged = newProgress != progress;
    // A meter repaints when its lit segments change, not with every new peak.
    const auto outputChanged = litSegments (newOutput, outputMeterArea) != litSegments (outputLevel, outputMeterArea);
    const auto inputChanged = litSegments (newInput, inputMeterArea) != litSegments (inputLevel, inputMeterArea);
    const auto mutedChanged = view.muted != muted;
    const auto oldProgress = progress;

    state = view.state;
    stateColour = colourForState (state);
    stateText = newStateText;
    pending = view.pending;
    progress = newProgress;
    outputLevel = newOutput;
    inputLevel = newInput;
    timeText = newTime;
    timeTextSeconds = newTimeSeconds;
    muted = view.muted;
    gain = newGain;

    applyIcon (undoButton, nullptr, juce::Colour (view.undoIsRedo ? kRedoTint : kButtonTint), false);
    const auto undoTooltip = view.undoIsRedo ? "Redo overdub" : "Undo overdub";

    if (undoButton.getTooltip() != undoTooltip)
        undoButton.setTooltip (undoTooltip);

    undoButton.setEnabled (view.canUndo && state != State::Overdub);

    const auto running = state == State::Recording || state == State::Overdub || state == State::Playing;
    applyIcon (stopButton, nullptr, juce::Colour (kButtonTint).withAlpha (running ? 1.0f : kDimAlpha), false);
    applyIcon (clearButton, nullptr, juce::Colour (kButtonTint).withAlpha (state != State::Empty ? 1.0f : kDimAlpha),
               false);
    applyIcon (muteButton, muted ? "speaker_muted_svg" : "speaker_svg",
               muted ? stateColour : juce::Colour (kUnmutedTint), mutedChanged);

    updateBadgeVisibility();

    if (view.loopBeats != badgeBeats || view.beatsPerBar != badgeBeatsPerBar)
    {
        badgeBeats = view.loopBeats;
        badgeBeatsPerBar = view.beatsPerBar;

        if (const auto badgeText = barsBadgeText (view.loopBeats, view.beatsPerBar); barsBadge.getButtonText() != badgeText)
        {
            barsBadge.setButtonText (badgeText);
            placeBarsBadge();
        }
    }

    if (numberChanged || stateChanged)
    {
        if (stateChanged)
            invalidatePanelChrome();

        repaint();
    }
    else if (mutedChanged)
    {
        repaint();
    }
    else
    {
        // Each part on its own: their union would take in the buttons between them.
        if (otherRingTextChanged && ! ringRepaintArea.isEmpty())
            repaint (ringRepaintArea);
        else if (timeChanged && ! timeLineRepaintArea.isEmpty())
            repaint (timeLineRepaintArea);

        if (progressChanged)
        {
            if (otherRingTextChanged)
            {
                // The head's glow, where it reaches past the ring, at the old and the new progress.
                for (const auto p : { oldProgress, progress })
                    if (const auto glow = getHeadGlowArea (p); ! glow.isEmpty() && ! ringRepaintArea.contains (glow))
                        repaint (glow);
            }
            else if (const auto sweep = getHeadSweepArea (oldProgress, progress); ! sweep.isEmpty())
            {
                repaint (sweep);
            }
        }

        if (outputChanged && ! outputMeterArea.isEmpty())
            repaint (outputMeterArea);

        if (inputChanged && ! inputMeterArea.isEmpty())
            repaint (inputMeterArea);
    }
}

juce::Rectangle<int> TrackControlComponent::getHeadSweepArea (float from, float to) const
{
    return headSweepBounds (ringArea, from, to).getIntersection (getLocalBounds());
}

int TrackControlComponent::litSegments (float level, juce::Rectangle<int> meterArea) noexcept
{
    if (meterArea.isEmpty())
        return 0;

    const auto n = meterSegmentCount (meterArea.getHeight());
    const auto m = BrambleLookAndFeel::linearToMeterLevel (juce::jlimit (0.0f, 1.0f, finiteOr (level, 0.0f)));
    return juce::jlimit (0, n, (int) std::lround (m * (float) n));
}

juce::Rectangle<int> TrackControlComponent::getHeadGlowArea (float atProgress) const
{
    return headGlowBounds (ringArea, atProgress).getIntersection (getLocalBounds());
}

void TrackControlComponent::applyIcon (IconButton& button, const char* resourceName, juce::Colour tint,
                                       bool iconChanged)
{
    if (iconChanged && resourceName != nullptr)
    {
        button.setIconResource (resourceName, tint);
        return;
    }

    if (button.tint == tint)
        return;

    button.tint = tint;
    button.rebuildIcon();
    button.repaint();
}

void TrackControlComponent::updateBadgeVisibility()
{
    barsBadge.setVisible (harmonyRole != HarmonyRole::follower && state != State::Empty);
}

//==============================================================================
void TrackControlComponent::setNoInputWarning (bool warn)
{
    if (warn)
        sourceBox.setColour (kComboTextColourId, juce::Colour (kWarningText));
    else
        sourceBox.removeColour (kComboTextColourId);
}

void TrackControlComponent::setRingTextsShown (bool shown)
{
    if (shown == ringTextsShown)
        return;

    ringTextsShown = shown;
    repaint (ringRepaintArea);
}

void TrackControlComponent::setHarmonyRole (HarmonyRole role, int linkedNumber)
{
    if (role == harmonyRole && linkedNumber == linkedTrackNumber)
        return;

    harmonyRole = role;
    linkedTrackNumber = linkedNumber;

    const auto follower = role == HarmonyRole::follower;
    updateBoxVisibility();
    undoButton.setVisible (! follower);
    stopButton.setVisible (! follower);
    clearButton.setVisible (! follower);
    updateBadgeVisibility();

    resized();
    repaint();
}

void TrackControlComponent::setMidiActivity (bool in, bool out)
{
    if (in != midiInActive)
    {
        midiInActive = in;
        repaint (midiInDotArea);
    }

    if (out != midiOutActive)
    {
        midiOutActive = out;
        repaint (midiOutDotArea);
    }
}

void TrackControlComponent::setFxActive (bool active)
{
    if (active == fxActive)
        return;

    fxActive = active;
    fxButton.setColour (kTextButtonOffColourId, juce::Colour (active ? kFxOnText : kFxOffText));
    fxButton.repaint();
}

void TrackControlComponent::setShaderCutout (bool on)
{
    if (on == shaderCutout)
        return;

    shaderCutout = on;
    invalidatePanelChrome();
}

juce::Rectangle<int> TrackControlComponent::getChromeCutoutDisc() const
{
    return shaderCutout && state != State::Empty ? ringArea : juce::Rectangle<int>();
}

//==============================================================================
void TrackControlComponent::dragGain (int dy)
{
    const auto height = ringArea.getHeight();
    const auto perPixel = height > 0 ? kGainPerRingHeight / (float) height : kGainPerPixelWithoutRing;
    const auto newGain = juce::jlimit (0.0f, 2.0f, dragStartGain - (float) dy * perPixel);

    if (onGainChanged != nullptr)
        onGainChanged (newGain);
}

void TrackControlComponent::setOnMidiInDeviceChanged (std::function<void (juce::String, int)> callback)
{
    onMidiInDeviceChanged = std::move (callback);
}

void TrackControlComponent::setOnMidiOutDeviceChanged (std::function<void (juce::String, int)> callback)
{
    onMidiOutDeviceChanged = std::move (callback);
}

void TrackControlComponent::setOnBarsBadgeClicked (std::function<void()> callback)
{
    barsBadge.onClick = std::move (callback);
}

void TrackControlComponent::setOnFxClicked (std::function<void()> callback)
{
    fxButton.onClick = std::move (callback);
}

void TrackControlComponent::setMidiInDevices (const juce::StringArray& names, const juce::StringArray& identifiers)
{
    if (! populateMidiBox (midiInBox, midiInIds, midiInChannels, midiInNames, names, identifiers, "any"))
        return;

    auto* menu = midiInBox.getRootMenu();

    if (menu == nullptr)
        return;

    for (juce::PopupMenu::MenuItemIterator items (*menu); items.next();)
    {
        auto& item = items.getItem();
        const auto id = item.itemID;

        if (id < 2 || id > midiInIds.size())
            continue;

        const auto identifier = midiInIds[id - 1];
        const auto channel = midiInChannels[id - 1];

        auto isSelected = [box = juce::Component::SafePointer<juce::ComboBox> (&midiInBox), id] {
            return box != nullptr && box->getSelectedId() == id;
        };

        auto isActive = [tile = juce::WeakReference<TrackControlComponent> (this), identifier, channel] {
            return tile != nullptr && tile->isMidiInputActive != nullptr && tile->isMidiInputActive (identifier, channel);
        };

        item.customComponent = new MidiActivityMenuItem (item.text, std::move (isSelected), std::move (isActive));
    }
}

void TrackControlComponent::setMidiOutDevices (const juce::StringArray& names, const juce::StringArray& identifiers)
{
    populateMidiBox (midiOutBox, midiOutIds, midiOutChannels, midiOutNames, names, identifiers, "as recorded");
}

void TrackControlComponent::setSelectedMidiInDevice (const juce::String& identifier, int channel)
{
    selectMidiItem (midiInBox, midiInIds, midiInChannels, identifier, channel);
}

void TrackControlComponent::setSelectedMidiOutDevice (const juce::String& identifier, int channel)
{
    selectMidiItem (midiOutBox, midiOutIds, midiOutChannels, identifier, channel);
}

void TrackControlComponent::flashButtonForAction (const juce::String& suffix)
{
    if (suffix == "stop")
        stopButton.flashPressed();
    else if (suffix == "clear")
        clearButton.flashPressed();
    else if (suffix == "muteToggle")
        muteButton.flashPressed();
    else if (suffix == "undo")
        undoButton.flashPressed();
}

//==============================================================================
void TrackControlComponent::resized()
{
    const auto inner = getPanelInnerBounds();
    const auto X = inner.getX() + 24;
    const auto Y = inner.getY() + 18;
    const auto W = juce::jmax (0, inner.getWidth() - 48);
    const auto H = juce::jmax (0, inner.getHeight() - 36);

    const auto tH = juce::jmin (30, H);
    headerStrip = { X, Y, W, tH };
    placeBarsBadge();
    fxButton.setBounds (X + 13, Y + 1, 33, tH - 2);

    // A short tile gives up its MIDI row before its corner buttons meet.
    const auto middleWith = [&] (int bottom) { return H - tH - bottom - juce::jmin (10, H - tH - bottom) - 8; };
    midiRowShown = middleWith (juce::jmin (kBottomStrip, H - tH)) >= 2 * kCornerButton + kCornerGap;

    const auto bH = juce::jmin (midiRowShown ? kBottomStrip : kSourceRow, H - tH);
    const auto bY = Y + H - bH;
    const auto mH = H - tH - bH;

    if (harmonyRole == HarmonyRole::follower)
        harmonyCaptionArea = { X, bY, W, bH };
    else if (harmonyRole == HarmonyRole::leader && midiRowShown)
        harmonyCaptionArea = { X, bY + 36, W, juce::jmax (0, bH - 36) };
    else
        harmonyCaptionArea = {};

    const auto sH = juce::jmin (kSourceRow, bH);
    sourceBox.setBounds (X, bY, W, sH);
    sourceIconArea = { X + (juce::jmin (22, W) - 13) / 2, bY + (sH - 17) / 2, 13, 17 };

    const auto gap = juce::jmin (8, bH - sH);
    const auto rY = bY + sH + gap;
    const auto rH = juce::jmin (28, bH - sH - gap);
    const auto iW = juce::jmin ((W - 8) / 2, W);
    const auto oGap = juce::jmin (8, W - iW);
    const auto oX = X + iW + oGap;
    const auto oW = W - iW - oGap;
    midiInBox.setBounds (X, rY, iW, rH);
    midiOutBox.setBounds (oX, rY, oW, rH);
    midiInDotArea = { X + (juce::jmin (22, iW) - 13) / 2, rY + (rH - 13) / 2, 13, 13 };
    midiOutDotArea = { oX + (juce::jmin (22, oW) - 13) / 2, rY + (rH - 13) / 2, 13, 13 };
    updateBoxVisibility();

    const auto topCut = juce::jmin (10, mH);
    const auto cY = Y + tH + topCut;
    const auto cH = juce::jmax (0, mH - topCut - juce::jmin (8, mH - topCut));

    auto middle = juce::Rectangle<int> (X, cY, W, cH);
    outputMeterArea = middle.removeFromLeft (8);
    middle.removeFromLeft (8);
    inputMeterArea = middle.removeFromRight (8);
    middle.removeFromRight (8);
    const auto cX = middle.getX();
    const auto cW = middle.getWidth();

    // The corner buttons shrink, down to a floor, rather than meet.
    const auto b = juce::jmax (0, juce::jlimit (juce::jmin (kMinCornerButton, cH, cW), kCornerButton,
                                                juce::jmin (cH - kCornerGap, cW - kCornerGap) / 2));
    undoButton.setBounds (cX, cY, b, b);
    stopButton.setBounds (cX, cY + cH - b, b, b);
    muteButton.setBounds (cX + cW - b, cY, b, b);
    clearButton.setBounds (cX + cW - b, cY + cH - b, b, b);

    // The ring keeps clear of the icons drawn in the corner buttons.
    auto s = juce::jmin (cH - 20, cW);

    for (; s > 0; s -= 2)
    {
        const auto ring = juce::Rectangle<float> ((float) s, (float) s).withCentre (middle.toFloat().getCentre());
        const auto radius = (float) s * 0.5f - 8.0f;
        auto clear = true;

        for (auto* button : std::initializer_list<juce::Component*> { &undoButton, &stopButton, &muteButton, &clearButton })
        {
            const auto icon = button->getBounds().toFloat().reduced ((float) b * (1.0f - kCornerIconScale) * 0.5f);
            const juce::Point<float> nearest (juce::jlimit (icon.getX(), icon.getRight(), ring.getCentreX()),
                                              juce::jlimit (icon.getY(), icon.getBottom(), ring.getCentreY()));
            clear = clear && nearest.getDistanceFrom (ring.getCentre()) >= radius;
        }

        if (clear)
            break;
    }

    ringArea = { cX + (cW - s) / 2, cY + (cH - s) / 2, s, s };
    ringRepaintArea = ringArea.isEmpty() ? ringArea : ringArea.expanded (ringStrokeOverflow (s)).getIntersection (getLocalBounds());
    timeLineRepaintArea = ringArea.isEmpty() ? ringArea
                                             : ringTextBoxes (ringArea.toFloat()).time.getSmallestIntegerContainer().expanded (2).getIntersection (ringRepaintArea);
    buildRingVertices();
    const auto interactorSide = juce::jmax (0, s + 16);
    ringInteractor.setBounds (ringArea.getX() - 8, ringArea.getY() - 8, interactorSide, interactorSide);

    invalidatePanelChrome();
}

void TrackControlComponent::placeBarsBadge()
{
    const auto X = headerStrip.getX(), Y = headerStrip.getY(), W = headerStrip.getWidth(), tH = headerStrip.getHeight();

    // Centred between the FX button and the number, as wide as its text needs. A text wider
    // than that room starts after the FX button, and where even that is too narrow the badge
    // grows shorter, which shrinks its text with it (the look's button font follows the height).
    const auto text = barsBadge.getButtonText();
    const auto widthAt = [&] (int height) {
        const auto font = getLookAndFeel().getTextButtonFont (barsBadge, height);
        const auto indent = juce::jmin (juce::roundToInt (font.getHeight() * 0.6f), 2 + juce::jmin (height, W) / 4);
        return (int) std::ceil (font.getStringWidthFloat (text)) + 2 * indent + 2;
    };

    const auto centredRoom = W - 2 * kBadgeSideRoom;
    const auto sideRoom = W - kBadgeSideRoom - kNumberRoom;
    auto h = tH;

    while (h > kMinBadgeHeight && widthAt (h) > juce::jmax (centredRoom, sideRoom))
        --h;

    const auto wanted = widthAt (h);
    const auto y = Y + (tH - h) / 2;

    if (wanted <= centredRoom || juce::jmax (kMinBadgeWidth, centredRoom) >= wanted)
    {
        const auto bw = juce::jmax (kMinBadgeWidth, centredRoom);
        barsBadge.setBounds (X + (W - bw) / 2, y, juce::jmax (0, bw), h);
    }
    else
    {
        barsBadge.setBounds (X + kBadgeSideRoom, y, juce::jmax (0, juce::jmin (wanted, sideRoom)), h);
    }
}

void TrackControlComponent::updateBoxVisibility()
{
    const auto follower = harmonyRole == HarmonyRole::follower;
    sourceBox.setVisible (! follower);
    midiInBox.setVisible (harmonyRole == HarmonyRole::none && midiRowShown);
    midiOutBox.setVisible (harmonyRole == HarmonyRole::none && midiRowShown);
}

void TrackControlComponent::buildRingVertices()
{
    ringVertices.clear();
    ringVertexAngles.clear();
    const auto ring = ringGeometry (ringArea.toFloat());

    if (ringArea.isEmpty() || ! (ring.radius > 0.0f))
        return;

    // Path::addCentredArc's steps from the top, summed as it sums them.
    for (auto angle = 0.0f; angle < juce::MathConstants<float>::twoPi; angle += kArcStep)
    {
        ringVertices.push_back (ring.centre.getPointOnCircumference (ring.radius, ring.radius, angle));
        ringVertexAngles.push_back (angle);
    }
}

//==============================================================================
void TrackControlComponent::paintPanelContents (juce::Graphics& g)
{
    const auto inner = getPanelInnerBounds();
    const auto clip = g.getClipBounds();
    const auto visible = [&clip] (juce::Rectangle<int> area) { return ! area.isEmpty() && clip.intersects (area); };

    if (glowIntensity > 0.0f)
    {
        const auto bounds = inner.toFloat();
        const auto glow = juce::Colour (kGlowColour);

        for (int i = 3; i >= 1; --i)
        {
            const auto spread = 1.5f * (float) i;
            const auto ring = juce::Rectangle<float> (bounds.getX() - spread, bounds.getY() - spread,
                                                      juce::jmax (0.0f, bounds.getWidth() + 2.0f * spread),
                                                      juce::jmax (0.0f, bounds.getHeight() + 2.0f * spread));
            g.setColour (glow.withAlpha (0.1f * glowIntensity / (float) i));
            g.drawRoundedRectangle (ring, spread + 18.0f, 2.0f);
        }

        g.setColour (glow.withAlpha (0.14f * glowIntensity));
        g.fillRoundedRectangle (bounds, 18.0f);

        g.setColour (glow.withAlpha (0.8f * glowIntensity));
        g.drawRoundedRectangle ({ bounds.getX() + 1.0f, bounds.getY() + 1.0f, juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                                  juce::jmax (0.0f, bounds.getHeight() - 2.0f) },
                                18.0f, 2.0f);
    }

    const auto W = inner.getWidth() - 48;
    const auto H = inner.getHeight() - 36;

    if (inner.getWidth() > 48 && inner.getHeight() > 36)
    {
        auto header = juce::Rectangle<int> (inner.getX() + 24, inner.getY() + 18, W, juce::jmin (28, H));
        const auto dotColumn = header.removeFromLeft (juce::jmin (10, W));

        if (visible (header.getUnion (dotColumn)))
        {
            g.setColour (stateColour);
            g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (dotColumn.toFloat().getCentre()));

            g.setColour (juce::Colour (kHeaderText));
            g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.0f, juce::Font::bold));
            g.drawText (numberText.paddedLeft ('0', 2), header.removeFromRight (juce::jmin (48, header.getWidth())),
                        juce::Justification::centredRight, true);
        }
    }

    if (visible (outputMeterArea))
        drawLevelMeter (g, outputMeterArea.toFloat(), outputLevel);

    if (visible (inputMeterArea))
        drawLevelMeter (g, inputMeterArea.toFloat(), inputLevel);

    if (visible (ringArea.expanded (juce::roundToInt (headGlowRadius (ringGeometry (ringArea.toFloat()))))))
        drawRing (g, ringArea.toFloat());

    if (harmonyRole != HarmonyRole::none && visible (harmonyCaptionArea))
    {
        const auto area = harmonyCaptionArea;
        const auto follower = harmonyRole == HarmonyRole::follower;
        const auto glyphColumn = juce::jmin (26, area.getWidth());
        const auto linkX = (float) area.getX() + (float) (glyphColumn - 22) / 2.0f;
        const auto linkY = (float) area.getY() + (float) (area.getHeight() - 10) / 2.0f;

        g.setColour (juce::Colour (kLinkGlyph).withAlpha (follower ? 0.95f : 0.7f));
        g.drawRoundedRectangle ({ linkX, linkY, 13.0f, 10.0f }, 5.0f, 1.6f);
        g.drawRoundedRectangle ({ linkX + 9.0f, linkY, 13.0f, 10.0f }, 5.0f, 1.6f);

        auto text = area.withTrimmedLeft (glyphColumn);
        text.removeFromLeft (juce::jmin (6, text.getWidth()));
        const auto linked = twoDigits (linkedTrackNumber);

        if (follower)
        {
            auto upper = text.removeFromTop (area.getHeight() / 2);
            g.setColour (juce::Colour (kHeaderText));
            g.setFont (juce::Font (15.0f, juce::Font::bold));
            g.drawText ("Harmonies", upper, juce::Justification::bottomLeft, true);

            g.setColour (juce::Colour (kCaptionText));
            g.setFont (juce::Font (12.0f));
            g.drawText ("follows track " + linked, text, juce::Justification::topLeft, true);
        }
        else
        {
            g.setColour (juce::Colour (kCaptionText));
            g.setFont (juce::Font (12.0f));
            g.drawText ("Harmonies on track " + linked, text, juce::Justification::centredLeft, true);
        }
    }
}

void TrackControlComponent::drawRing (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto ring = ringGeometry (area);
    const auto r = ring.radius;
    const auto t = ring.stroke;
    const auto stroke = juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // A repaint of a stretch of the ring strokes only the part of the arcs that reaches it.
    const auto clip = g.getClipBounds().toFloat().expanded (t + 2.0f * r * kArcStep + 2.0f);

    g.setColour (juce::Colour (kRingTrack));
    strokeRingStretch (g, juce::MathConstants<float>::twoPi, stroke, clip);

    if (progress > 0.0f)
    {
        const auto angle = juce::MathConstants<float>::twoPi * progress;
        const auto head = ringHead (ring, progress);
        const auto glowRadius = headGlowRadius (ring);

        // The glow and the dot lie within the glow's box; a repaint elsewhere leaves them out.
        const auto headInClip = g.clipRegionIntersects (headGlowBox (ring, progress));

        if (headInClip)
        {
            juce::ColourGradient glow (stateColour.withAlpha (0.34f), head, stateColour.withAlpha (0.0f),
                                       head.translated (glowRadius, 0.0f), true);
            glow.addColour (0.45, stateColour.withAlpha (0.14f));
            g.setGradientFill (glow);
            g.fillEllipse (juce::Rectangle<float> (2.0f * glowRadius, 2.0f * glowRadius).withCentre (head));
        }

        g.setColour (stateColour.withAlpha (0.95f));
        strokeRingStretch (g, angle, stroke, clip);

        if (headInClip)
            g.fillEllipse (juce::Rectangle<float> (0.96f * t, 0.96f * t).withCentre (head));
    }

    for (const auto& line : currentRingTexts())
    {
        g.setColour (line.colour);
        g.setFont (line.font);
        g.drawText (line.text, line.area, line.justification, false);
    }
}

bool TrackControlComponent::RingTextInputs::operator== (const RingTextInputs& other) const noexcept
{
    return stateText == other.stateText && timeText == other.timeText && state == other.state && pending == other.pending
           && muted == other.muted && shown == other.shown && role == other.role && gain == other.gain && ringArea == other.ringArea;
}

std::vector<DrawnText> TrackControlComponent::getRingTexts() const
{
    return currentRingTexts();
}

const std::vector<DrawnText>& TrackControlComponent::currentRingTexts() const
{
    // Measuring the lines takes their glyphs' widths: done once for what they show, not on
    // every paint of the ring.
    const RingTextInputs inputs { stateText, timeText, state, pending, muted, ringTextsShown, harmonyRole, gain, ringArea };

    if (! ringTextsValid || ! (inputs == ringTextInputs))
    {
        ringTexts = layOutRingTexts();
        ringTextInputs = inputs;
        ringTextsValid = true;
    }

    return ringTexts;
}

std::vector<DrawnText> TrackControlComponent::layOutRingTexts() const
{
    std::vector<DrawnText> lines;
    const auto area = ringArea.toFloat();

    if (! ringTextsShown || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return lines;

    const auto stateTextColour = state == State::Empty ? juce::Colour (kEmptyStateText) : stateColour;
    const auto boxes = ringTextBoxes (area);
    const auto tw = boxes.width;

    // Each line shrinks to its floor (the time line also narrows to 3/4) when the ring is small;
    // a line that still does not fit is left out rather than cut.
    const auto add = [&lines] (const juce::String& text, juce::Colour colour, juce::Font font, float floor, bool narrows,
                               juce::Rectangle<float> box) {
        if (text.isEmpty())
            return;

        if (const auto width = font.getStringWidthFloat (text); width > box.getWidth() && width > 0.0f)
        {
            if (narrows)
                font.setHorizontalScale (juce::jmax (kTimeLineMinScale, box.getWidth() / width));

            if (const auto narrowed = font.getStringWidthFloat (text); narrowed > box.getWidth())
                font.setHeight (juce::jmax (floor, font.getHeight() * box.getWidth() / narrowed));
        }

        DrawnText line { text, font, box, juce::Justification::centred, colour };

        if (line.fits())
            lines.push_back (std::move (line));
    };

    add (stateText, stateTextColour, juce::Font (tw > 0.0f ? juce::jlimit (11.0f, 16.0f, 0.135f * tw) : 11.0f, juce::Font::bold), kRingTextFloor,
         false, boxes.state);
    add (timeLineText (timeText, state, pending, harmonyRole), juce::Colour (kTimeText), juce::Font (juce::jlimit (10.0f, 14.0f, 0.105f * tw)), kRingTextFloor, true,
         boxes.time);
    add (gainText (gain, muted), muted ? stateTextColour : juce::Colour (kGainText), juce::Font (juce::jlimit (8.0f, 11.0f, 0.085f * tw), juce::Font::bold), 8.0f, false,
         boxes.gain);
    return lines;
}

void TrackControlComponent::strokeRingStretch (juce::Graphics& g, float toRadians, const juce::PathStrokeType& stroke,
                                               juce::Rectangle<float> near) const
{
    // The arc from the top to toRadians has the circle's vertices below toRadians and one at
    // toRadians, as Path::addCentredArc builds it. Of those, the stretch that comes near the
    // clip, with one vertex more at each end, draws the same pixels there as the whole arc:
    // its ends, and everything left out, lie further from the clip than a stroke and a segment.
    if (ringVertexAngles.empty())
        return;

    const auto count = (int) std::distance (ringVertexAngles.begin(),
                                            std::lower_bound (ringVertexAngles.begin() + 1, ringVertexAngles.end(), toRadians));

    const auto ring = ringGeometry (ringArea.toFloat());
    const auto last = ring.centre.getPointOnCircumference (ring.radius, ring.radius, toRadians);
    const auto vertex = [&] (int i) { return i < count ? ringVertices[(size_t) i] : last; };

    int first = -1, end = -1;

    for (int i = 0; i <= count; ++i)
    {
        if (near.contains (vertex (i)))
        {
            if (first < 0)
                first = i;

            end = i;
        }
    }

    if (first < 0)
        return;

    first = juce::jmax (0, first - 1);
    end = juce::jmin (count, end + 1);

    ringStretch.clear();
    ringStretch.startNewSubPath (vertex (first));

    for (int i = first + 1; i <= end; ++i)
        ringStretch.lineTo (vertex (i));

    g.strokePath (ringStretch, stroke);
}

void TrackControlComponent::drawLevelMeter (juce::Graphics& g, juce::Rectangle<float> area, float level) const
{
    if (area.isEmpty())
        return;

    const auto strip = area.toNearestInt();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    rebuildMeterImagesIfNeeded (strip, scale);

    if (! meterDimImage.isValid() || ! meterLitImage.isValid())
        return;

    const auto n = meterSegmentCount (strip.getHeight());
    const auto lit = litSegments (level, strip);

    const auto drawImage = [&g, &strip] (const juce::Image& image) {
        g.drawImage (image, strip.getX(), strip.getY(), strip.getWidth(), strip.getHeight(), 0, 0, image.getWidth(),
                     image.getHeight());
    };

    drawImage (meterDimImage);

    if (lit >= 1)
    {
        const auto top = strip.getY() + meterBlockTop (strip.getHeight()) + kSegmentPitch * (n - lit);
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (strip.getX(), top, strip.getWidth(), strip.getBottom() - top);
        drawImage (meterLitImage);
    }
}

void TrackControlComponent::rebuildMeterImagesIfNeeded (juce::Rectangle<int> area, float scale) const
{
    if (area.isEmpty())
    {
        meterDimImage = {};
        meterLitImage = {};
        return;
    }

    const auto width = juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale));

    if (meterDimImage.isValid() && meterLitImage.isValid() && meterImageScale == scale && meterDimImage.getWidth() == width
        && meterDimImage.getHeight() == height)
        return;

    const auto n = meterSegmentCount (area.getHeight());
    const auto top0 = meterBlockTop (area.getHeight());

    const auto build = [&] (float alpha) {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale ((float) width / (float) area.getWidth(),
                                                       (float) height / (float) area.getHeight()));

        for (int i = 0; i < n; ++i)
        {
            ig.setColour (meterRampColour ((float) (n - 1 - i) / (float) (n - 1)).withMultipliedAlpha (alpha));
            ig.fillRoundedRectangle (0.0f, (float) (top0 + kSegmentPitch * i), (float) area.getWidth(),
                                     (float) kSegmentHeight, 1.0f);
        }

        return image;
    };

    meterDimImage = build (0.1f);
    meterLitImage = build (0.92f);
    meterImageScale = scale;
}

//==============================================================================
void TrackControlComponent::paintOverChildren (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();

    if (! sourceIconArea.isEmpty() && sourceBox.isVisible() && clip.intersects (sourceIconArea))
        drawSourceIcon (g, sourceIconArea.toFloat());

    const auto drawMidi = [&g, &clip] (juce::Rectangle<int> area, bool visible, bool active, juce::Drawable* icon) {
        if (area.isEmpty() || ! visible || ! clip.intersects (area))
            return;

        const auto box = area.toFloat();

        if (active)
        {
            const auto size = juce::jmin (box.getWidth(), box.getHeight());
            g.setColour (juce::Colour (kActivityDisc).withAlpha (0.75f));
            g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (box.getCentre()));
        }

        drawDrawableIcon (g, box, icon);
    };

    drawMidi (midiInDotArea, midiInBox.isVisible(), midiInActive, midiInIcon.get());
    drawMidi (midiOutDotArea, midiOutBox.isVisible(), midiOutActive, midiOutIcon.get());
}

void TrackControlComponent::drawSourceIcon (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto capsule = juce::Rectangle<float> (x + w / 2.0f - 0.275f * w, y + 1.0f, 0.55f * w, 0.55f * h);
    const auto c = capsule.getBottom() - 0.4f * 0.275f * w;
    const auto d = 0.22f * h;
    const auto stroke = juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (juce::Colour (kIconColour));
    g.fillRoundedRectangle (capsule, 0.275f * w);

    juce::Path cradle;
    cradle.startNewSubPath (capsule.getX() - 2.0f, c);
    cradle.lineTo (capsule.getX() - 2.0f, c + 0.4f * d);
    cradle.quadraticTo (x + w / 2.0f, c + d, capsule.getRight() + 2.0f, c + 0.4f * d);
    cradle.lineTo (capsule.getRight() + 2.0f, c);
    g.strokePath (cradle, stroke);

    juce::Path stem;
    stem.startNewSubPath (x + w / 2.0f, c + d + 1.0f);
    stem.lineTo (x + w / 2.0f, y + h - 1.0f);
    g.strokePath (stem, stroke);

    g.fillRoundedRectangle (x + w / 4.0f, y + h - 2.0f, w / 2.0f, 1.6f, 0.8f);
}

void TrackControlComponent::drawDrawableIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Drawable* drawable)
{
    if (drawable == nullptr || area.isEmpty())
        return;

    constexpr float kViewWidth = 228.0f, kViewHeight = 192.0f;
    const auto scale = juce::jmin (area.getWidth() / kViewWidth, area.getHeight() / kViewHeight);
    const auto transform = juce::AffineTransform::scale (scale).translated (
        area.getX() + (area.getWidth() - kViewWidth * scale) / 2.0f,
        area.getY() + (area.getHeight() - kViewHeight * scale) / 2.0f);
    drawable->draw (g, 1.0f, transform);
}

//==============================================================================
void TrackControlComponent::playAddedGlow()
{
    glowIntensity = 1.0f;
    glowStartMs = clock->nowMs();
    glowAttachment = std::make_unique<juce::VBlankAttachment> (this, [this] { stepGlow(); });
    repaint();
}

void TrackControlComponent::stepGlow()
{
    const auto t = (clock->nowMs() - glowStartMs) / kGlowMs;
    glowIntensity = t < 1.0 ? (float) ((1.0 - t) * (1.0 - t)) : 0.0f;
    repaint();

    if (glowIntensity <= 0.0f && glowAttachment != nullptr)
    {
        juce::MessageManager::callAsync ([weak = juce::WeakReference<TrackControlComponent> (this)] {
            if (auto* tile = weak.get(); tile != nullptr && tile->glowIntensity <= 0.0f)
                tile->glowAttachment.reset();
        });
    }
}

int TrackControlComponent::meterSegmentCount (int height) noexcept
{
    return juce::jmax (kMinSegments, height / kSegmentPitch);
}

int TrackControlComponent::meterBlockTop (int height) noexcept
{
    return (height - (kSegmentPitch * meterSegmentCount (height) - (kSegmentPitch - kSegmentHeight))) / 2;
}

#include "ui/TrackControlComponent.h"

#include "resources/BrambleResources.h"
#include "ui/BrambleLookAndFeel.h"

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
constexpr juce::uint32 kGainText = 0xff98a3b4;
constexpr juce::uint32 kCaptionText = 0xff9aa4b8;
constexpr juce::uint32 kLinkGlyph = 0xffffb86b;
constexpr juce::uint32 kActivityDisc = 0xff5ad19a;
constexpr juce::uint32 kGlowColour = 0xff4a8cff;

constexpr int kMaxBadgeDots = 16;
constexpr float kMaxTimeSeconds = 24.0f * 60.0f * 60.0f;
constexpr double kGlowMs = 1200.0;
constexpr int kSegmentHeight = 5;
constexpr int kSegmentPitch = 9;
constexpr int kMinSegments = 6;
constexpr int kComboTextColourId = 0x1000a00;
constexpr int kTextButtonOffColourId = 0x1000102;

using State = LoopStateMachine::State;

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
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

[[maybe_unused]] juce::Colour meterRampColour (float position)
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
TrackControlComponent::TrackControlComponent (int, std::function<void()> ringTap, std::function<void()> onStop,
                                              std::function<void()> onClear, std::function<void()> onSourceChanged,
                                              std::function<void (float)> gainChanged,
                                              std::function<void()> onMuteToggle, std::function<void()> onUndo)
    : onRingTap (std::move (ringTap)),
      onGainChanged (std::move (gainChanged))
{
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

    setUpIconButton (stopButton, "stop_svg", kButtonTint, "Stop this track", 0.46f);
    stopButton.setTriggeredOnMouseDown (true);
    stopButton.onClick = std::move (onStop);

    setUpIconButton (undoButton, "undo_svg", kButtonTint, "Undo overdub", 0.6f);
    undoButton.setEnabled (false);
    undoButton.setTriggeredOnMouseDown (true);
    undoButton.onClick = std::move (onUndo);

    setUpIconButton (clearButton, "clear_svg", kButtonTint, "Clear this track (hold)", 0.6f);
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
    addAndMakeVisible (midiInBox);

    midiOutBox.setTextWhenNothingSelected ("MIDI Out");
    midiOutBox.setTextWhenNoChoicesAvailable ("No MIDI out");
    addAndMakeVisible (midiOutBox);

    midiInIcon = loadTintedIcon ("midi_in_svg");
    midiOutIcon = loadTintedIcon ("midi_out_svg");
}

TrackControlComponent::~TrackControlComponent() = default;

//==============================================================================
juce::String TrackControlComponent::stateName (State s)
{
    switch (s)
    {
        case State::Empty: return "Empty";
        case State::Armed: return "Armed";
        case State::Recording: return "Recording";
        case State::Overdub: return "Overdub";
        case State::Playing: return "Playing";
        case State::Stopped: return "Stopped";
    }

    return "Unknown";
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
    const auto clamped = juce::jlimit (0.0f, kMaxTimeSeconds, finiteOr (seconds, 0.0f));
    const auto s = (int) std::floor (clamped + 0.5f);
    return juce::String (s / 60) + ":" + twoDigits (s % 60);
}

juce::String TrackControlComponent::barsBadgeText (int loopBeats, int beatsPerBar)
{
    if (loopBeats < 1 || beatsPerBar < 1)
        return "bars / beats";

    const auto bars = (double) loopBeats / (double) beatsPerBar;
    const auto nearest = std::round (bars);
    const auto barsText = std::abs (bars - nearest) < 0.001 ? juce::String ((juce::int64) nearest)
                                                            : juce::String (bars, 1);

    return "[" + juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0x25cf), juce::jmin (beatsPerBar, kMaxBadgeDots))
           + "] " + juce::String::charToString ((juce::juce_wchar) 0xd7) + " " + barsText;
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
    const auto newNumber = juce::String (view.trackIndex + 1);

    const auto newProgress = juce::jlimit (0.0f, 1.0f, finiteOr (view.progress, 0.0f));
    const auto newOutput = juce::jlimit (0.0f, 1.0f, finiteOr (view.outputLevel, 0.0f));
    const auto newInput = juce::jlimit (0.0f, 1.0f, finiteOr (view.inputLevel, 0.0f));
    const auto seconds = finiteOr (view.timeSeconds, 0.0f);

    juce::String newTime;

    if (view.countdownText.isNotEmpty())
        newTime = view.countdownText;
    else if (seconds > 0.0f || newProgress > 0.0f)
        newTime = formatTime (seconds);

    auto newStateText = stateName (view.state).toUpperCase();

    if (view.pending && view.state == State::Recording)
        newStateText = "FINISHING";
    else if (view.pending && view.state == State::Stopped)
        newStateText = "QUEUED";

    const auto newGain = juce::jlimit (0.0f, 2.0f, finiteOr (view.gain, 1.0f));

    const auto numberChanged = newNumber != numberText;
    const auto stateChanged = view.state != state;
    const auto ringChanged = newProgress != progress || newTime != timeText || newStateText != stateText
                             || newGain != gain;
    const auto outputChanged = newOutput != outputLevel;
    const auto inputChanged = newInput != inputLevel;
    const auto mutedChanged = view.muted != muted;

    numberText = newNumber;
    state = view.state;
    stateColour = colourForState (state);
    stateText = newStateText;
    pending = view.pending;
    progress = newProgress;
    outputLevel = newOutput;
    inputLevel = newInput;
    timeText = newTime;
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
    const auto badgeText = barsBadgeText (view.loopBeats, view.beatsPerBar);

    if (barsBadge.getButtonText() != badgeText)
        barsBadge.setButtonText (badgeText);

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
        juce::Rectangle<int> area;

        const auto add = [&area] (bool changed, juce::Rectangle<int> part) {
            if (changed && ! part.isEmpty())
                area = area.isEmpty() ? part : area.getUnion (part);
        };

        add (ringChanged, ringArea);
        add (outputChanged, outputMeterArea);
        add (inputChanged, inputMeterArea);

        if (! area.isEmpty())
            repaint (area);
    }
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

void TrackControlComponent::setHarmonyRole (HarmonyRole role, int linkedNumber)
{
    if (role == harmonyRole && linkedNumber == linkedTrackNumber)
        return;

    harmonyRole = role;
    linkedTrackNumber = linkedNumber;

    const auto follower = role == HarmonyRole::follower;
    sourceBox.setVisible (! follower);
    midiInBox.setVisible (role == HarmonyRole::none);
    midiOutBox.setVisible (role == HarmonyRole::none);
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
void TrackControlComponent::resized()
{
    const auto inner = getPanelInnerBounds();
    const auto X = inner.getX() + 24;
    const auto Y = inner.getY() + 18;
    const auto W = juce::jmax (0, inner.getWidth() - 48);
    const auto H = juce::jmax (0, inner.getHeight() - 36);

    const auto tH = juce::jmin (30, H);
    const auto bw = juce::jmax (60, W - 100);
    barsBadge.setBounds (X + (W - bw) / 2, Y, bw, tH);
    fxButton.setBounds (X + 13, Y + 1, 33, tH - 2);

    const auto bH = juce::jmin (72, H - tH);
    const auto bY = Y + H - bH;
    const auto mH = H - tH - bH;

    if (harmonyRole == HarmonyRole::follower)
        harmonyCaptionArea = { X, bY, W, bH };
    else if (harmonyRole == HarmonyRole::leader)
        harmonyCaptionArea = { X, bY + 36, W, juce::jmax (0, bH - 36) };
    else
        harmonyCaptionArea = {};

    const auto sH = juce::jmin (28, bH);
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

    const auto topCut = juce::jmin (10, mH);
    const auto cY = Y + tH + topCut;
    const auto cH = mH - topCut - juce::jmin (8, mH - topCut);

    auto middle = juce::Rectangle<int> (X, cY, W, cH);
    outputMeterArea = middle.removeFromLeft (8);
    middle.removeFromLeft (8);
    inputMeterArea = middle.removeFromRight (8);
    middle.removeFromRight (8);
    const auto cX = middle.getX();
    const auto cW = middle.getWidth();

    undoButton.setBounds (cX, cY, 46, 46);
    stopButton.setBounds (cX, cY + cH - 46, 46, 46);
    muteButton.setBounds (cX + cW - 46, cY, 46, 46);
    clearButton.setBounds (cX + cW - 46, cY + cH - 46, 46, 46);

    const auto s = juce::jmin (cH - 20, cW);
    ringArea = { cX + (cW - s) / 2, cY + (cH - s) / 2, s, s };

    invalidatePanelChrome();
}

//==============================================================================
void TrackControlComponent::paintPanelContents (juce::Graphics&) {}

void TrackControlComponent::paintOverChildren (juce::Graphics&) {}

void TrackControlComponent::playAddedGlow() {}

void TrackControlComponent::stepGlow() {}

void TrackControlComponent::drawRing (juce::Graphics&, juce::Rectangle<float>) const {}

void TrackControlComponent::drawLevelMeter (juce::Graphics&, juce::Rectangle<float>, float) const {}

void TrackControlComponent::rebuildMeterImagesIfNeeded (juce::Rectangle<int>, float) const {}

void TrackControlComponent::drawSourceIcon (juce::Graphics&, juce::Rectangle<float>) const {}

void TrackControlComponent::drawDrawableIcon (juce::Graphics&, juce::Rectangle<float>, juce::Drawable*) {}

int TrackControlComponent::meterSegmentCount (int height) noexcept
{
    return juce::jmax (kMinSegments, height / kSegmentPitch);
}

int TrackControlComponent::meterBlockTop (int height) noexcept
{
    return (height - (kSegmentPitch * meterSegmentCount (height) - (kSegmentPitch - kSegmentHeight))) / 2;
}

/*
 * Fits a touch response to the player's own taps and lets them hear and see the result. Taps in
 * the soft and hard zones pass through readingFor into two lists of readings, whose medians set
 * the low and high ends of the response once both lists hold at least two. The chosen curve is
 * kept separately in the same response, so it survives a restart. The try zone only applies the
 * response, moving the marker on the graph. Changes go out through onResponseChanged, and taps in
 * the three zones are played through onPlay.
 */
#include "panels/PadTouchCalibration.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::uint32 kBackground = 0xff14161c;
constexpr juce::uint32 kGraphFill = 0xff222632;
constexpr juce::uint32 kCurveColour = 0xffe8a33d;
constexpr juce::uint32 kInfoText = 0xffa9adbb;
constexpr juce::uint32 kZoneFill = 0xff2a2f3d;
constexpr juce::uint32 kCaptionText = 0xffc9ccd8;

constexpr float kHighReach = 0.92f;
constexpr int kCurvePoints = 49;
constexpr float kMarkerDiameter = 10.0f;

const char* const kCurveNames[] = { "Linear", "Light touch", "Heavy touch", "S-curve" };

const char* const kNoTouchText =
    "This screen is not saying how hard you tap, so there is nothing to tune. Use Position on the pads instead.";
const char* const kReadyText = "Pick a curve, then try it. Keep tapping the top zones to refine.";
const char* const kSameText =
    "Soft and hard read the same. Try a lighter fingertip for soft and a flatter finger for hard.";
const char* const kStartText = "Tap the left zone as softly as you would ever play, and the right as hard.";

/** The element at n / 2 of a sorted copy: of two readings, the larger. */
float median (const std::vector<float>& readings)
{
    auto sorted = readings;
    std::sort (sorted.begin(), sorted.end());
    // The list must not be empty, since even index 0 would then be out of range; windowCaption and
    // learn both check the size first.
    return sorted[sorted.size() / 2];
}

juce::String windowCaption (const std::vector<float>& readings)
{
    if (readings.empty())
        return "a few times";

    return juce::String ((int) readings.size()) + (readings.size() == 1 ? " tap" : " taps") + ", reads "
           + juce::String (median (readings), 2);
}
} // namespace

//==============================================================================
void PadTouchCalibration::TapZone::mouseDown (const juce::MouseEvent& e)
{
    flash = 1.0f;

    // A tap during a fade only restores full brightness. Starting a second chain of ticks would
    // make the flash fade twice as fast.
    if (! ticking)
        scheduleTick();

    if (onTap)
        onTap (e);

    repaint();
}

void PadTouchCalibration::TapZone::scheduleTick()
{
    ticking = true;
    // The zone may be deleted before the delay ends, so the callback holds a SafePointer instead
    // of a bare this.
    clock->callAfterDelay (kTickMs, [zone = juce::Component::SafePointer<TapZone> (this)] {
        if (zone != nullptr)
            zone->tick();
    });
}

void PadTouchCalibration::TapZone::tick()
{
    flash -= kFadePerTick;

    if (flash <= 0.0f)
    {
        flash = 0.0f;
        // Ends the chain of ticks and lets the next tap start a new one.
        ticking = false;
    }
    else
    {
        scheduleTick();
    }

    repaint();
}

void PadTouchCalibration::TapZone::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const juce::Rectangle<float> face (1.0f, 1.0f, (float) juce::jmax (0, width - 2),
                                       (float) juce::jmax (0, height - 2));

    g.setColour (juce::Colour (kZoneFill).interpolatedWith (juce::Colour (kCurveColour), 0.8f * flash));
    g.fillRoundedRectangle (face, 12.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    // The title is centred in the upper two thirds and the caption in the lower half, so the two
    // boxes overlap: at height 90 they cover 0..60 and 45..90.
    g.drawText (title, 0, 0, width, height - height / 3, juce::Justification::centred, true);

    g.setColour (juce::Colour (kCaptionText));
    g.setFont (juce::Font (15.0f));
    g.drawText (caption, 0, height / 2, width, height - height / 2, juce::Justification::centred, true);
}

//==============================================================================
PadTouchCalibration::PadTouchCalibration (bramble::PadTouchResponse initial)
    : response (initial)
{
    // Holds because paint fills the whole component with a solid colour first.
    setOpaque (true);

    titleLabel.setText ("Pad touch sensitivity", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    infoLabel.setJustificationType (juce::Justification::centred);
    infoLabel.setColour (juce::Label::textColourId, juce::Colour (kInfoText));
    addAndMakeVisible (infoLabel);

    softZone.title = "Tap softly";
    hardZone.title = "Whack it";
    tryZone.title = "Try it";
    softZone.onTap = [this] (const juce::MouseEvent& e) { learn (softReadings, e, kSoftPlayVelocity); };
    hardZone.onTap = [this] (const juce::MouseEvent& e) { learn (hardReadings, e, kHardPlayVelocity); };
    tryZone.onTap = [this] (const juce::MouseEvent& e) { tryTap (e); };
    addAndMakeVisible (softZone);
    addAndMakeVisible (hardZone);
    addAndMakeVisible (tryZone);

    for (int i = 0; i < (int) curveButtons.size(); ++i)
    {
        auto& button = curveButtons[(size_t) i];
        button.setButtonText (kCurveNames[i]);
        button.setClickingTogglesState (true);
        button.setRadioGroupId (kCurveRadioGroup);
        button.setToggleState (i == response.curve, juce::dontSendNotification);
        button.onClick = [this, i] {
            // Switching one button of a radio group on also sends a click from the one switched
            // off, so only the button that is now on may select its curve.
            if (curveButtons[(size_t) i].getToggleState())
                selectCurve (i);
        };
        addAndMakeVisible (button);
    }

    startAgainButton.onClick = [this] { startAgain(); };
    doneButton.onClick = [this] {
        if (onDone)
            onDone();
    };
    addAndMakeVisible (startAgainButton);
    addAndMakeVisible (doneButton);

    // One place more than the limit, because learn appends a reading before it drops the oldest;
    // the lists then never need to reallocate.
    softReadings.reserve (kMaxReadings + 1);
    hardReadings.reserve (kMaxReadings + 1);
    refreshText();
}

// Maps t in 0..1 to 0..1, with all curves meeting at both ends. At t = 0.25 curve 1 gives 0.5,
// curve 2 gives 0.0625, curve 3 about 0.156 and the default 0.25. A negative t would make the
// square root NaN.
float PadTouchCalibration::shape (int curve, float t) noexcept
{
    switch (curve)
    {
        case 1: return std::sqrt (t);
        case 2: return t * t;
        case 3: return t * t * (3.0f - 2.0f * t);
        default: return t;
    }
}

float PadTouchCalibration::readingFor (const juce::MouseEvent& e)
{
    if (! rawTouchProvider)
    {
        hasTouchData = false;
        return -1.0f;
    }

    const auto raw = rawTouchProvider (e);
    // Zero counts as a reading; negative, infinite and NaN values do not. The flag follows the
    // latest tap, and refreshText picks its message from it, so callers take the reading before
    // refreshing the text.
    hasTouchData = std::isfinite (raw) && raw >= 0.0f;
    return hasTouchData ? raw : -1.0f;
}

void PadTouchCalibration::learn (std::vector<float>& readings, const juce::MouseEvent& e, float playVelocity)
{
    const auto raw = readingFor (e);

    if (raw >= 0.0f)
    {
        readings.push_back (raw);

        // Dropping the oldest reading keeps a sliding window, so the medians follow the player's
        // recent taps.
        if ((int) readings.size() > kMaxReadings)
            readings.erase (readings.begin());

        if (softReadings.size() >= 2 && hardReadings.size() >= 2)
        {
            response.low = median (softReadings);
            // Puts the high end 92% of the way from the soft median to the hard one: 0.2 and 0.7
            // give 0.2 + 0.92 * 0.5 = 0.66. The low end must be set first, as this line uses it.
            response.high = response.low + kHighReach * (median (hardReadings) - response.low);
        }
    }

    // Plays even without a reading, at the zone's fixed velocity, so the tap is still heard.
    if (onPlay)
        onPlay (playVelocity);

    sendResponse();
    refreshText();
    repaint();
}

void PadTouchCalibration::tryTap (const juce::MouseEvent& e)
{
    auto velocity = kNoReadingVelocity;
    const auto raw = readingFor (e);

    if (raw >= 0.0f)
    {
        velocity = response.velocityFor (raw);
        // Stores the position before the curve is applied, so paint can keep the marker on the
        // line when another curve is picked. A tap without a reading leaves the marker and caption
        // as they were.
        tryPosition = response.normalised (raw);
        tryZone.caption = juce::String (juce::roundToInt (velocity * 100.0f)) + "%  (reads " + juce::String (raw, 2)
                          + ")";
    }

    if (onPlay)
        onPlay (velocity);

    refreshText();
    repaint();
}

void PadTouchCalibration::selectCurve (int index)
{
    response.curve = index;
    sendResponse();
    refreshText();
    repaint();
}

void PadTouchCalibration::startAgain()
{
    softReadings.clear();
    hardReadings.clear();
    response.low = 0.0f;
    response.high = 0.0f;
    // A negative position hides the marker until the next try tap that has a reading.
    tryPosition = -1.0f;
    sendResponse();
    refreshText();
    repaint();
}

void PadTouchCalibration::sendResponse()
{
    if (onResponseChanged)
        onResponseChanged (response);
}

void PadTouchCalibration::refreshText()
{
    softZone.caption = windowCaption (softReadings);
    hardZone.caption = windowCaption (hardReadings);

    // Filled in only while empty, so a refresh does not overwrite the result that tryTap wrote.
    if (tryZone.caption.isEmpty())
        tryZone.caption = "soft to hard";

    const char* info = nullptr;

    // Missing touch data outranks the other messages. An already calibrated response reads as
    // ready even before any tap; otherwise the text depends on whether both zones have their two
    // taps.
    if (! hasTouchData)
        info = kNoTouchText;
    else if (softReadings.size() >= 2 && hardReadings.size() >= 2)
        info = response.isCalibrated() ? kReadyText : kSameText;
    else
        info = response.isCalibrated() ? kReadyText : kStartText;

    infoLabel.setText (info, juce::dontSendNotification);
    softZone.repaint();
    hardZone.repaint();
    tryZone.repaint();
}

//==============================================================================
void PadTouchCalibration::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackground));

    if (graphArea.isEmpty())
        return;

    g.setColour (juce::Colour (kGraphFill));
    g.fillRoundedRectangle (graphArea.toFloat(), 8.0f);

    const auto x0 = (float) graphArea.getX() + 10.0f;
    const auto width = (float) juce::jmax (0, graphArea.getWidth() - 20);
    const auto height = (float) juce::jmax (0, graphArea.getHeight() - 20);
    const auto baseline = (float) graphArea.getY() + 10.0f + height;
    // Subtracts from the baseline because y grows downwards. The curve and the marker share this
    // function, which keeps the marker exactly on the line.
    const auto pointAt = [&] (float t) { return juce::Point<float> (x0 + width * t, baseline - shape (response.curve, t) * height); };

    juce::Path curve;
    curve.startNewSubPath (pointAt (0.0f));

    for (int j = 1; j < kCurvePoints; ++j)
        curve.lineTo (pointAt ((float) j / (float) (kCurvePoints - 1)));

    g.setColour (juce::Colour (kCurveColour));
    g.strokePath (curve, juce::PathStrokeType (2.5f));

    if (tryPosition >= 0.0f)
    {
        g.setColour (juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (kMarkerDiameter, kMarkerDiameter).withCentre (pointAt (tryPosition)));
    }
}

void PadTouchCalibration::resized()
{
    constexpr int kGap = 12;
    auto area = getLocalBounds().reduced (16);
    const auto innerWidth = area.getWidth();

    titleLabel.setBounds (area.removeFromTop (34));
    infoLabel.setBounds (area.removeFromTop (44));
    area.removeFromTop (8);

    auto bottomRow = area.removeFromBottom (44);
    startAgainButton.setBounds (bottomRow.removeFromLeft (140));
    doneButton.setBounds (bottomRow.removeFromRight (140));
    area.removeFromBottom (kGap);

    // Three equal blocks with two gaps between them: 326 pixels give (326 - 24) / 3 = 100 each.
    // The try zone takes whatever is left, here 102, and the clamp keeps a small window from
    // giving negative heights.
    const auto blockHeight = juce::jmax (0, (area.getHeight() - 2 * kGap) / 3);

    auto zones = area.removeFromTop (blockHeight);
    softZone.setBounds (zones.removeFromLeft (juce::jmax (0, (innerWidth - kGap) / 2)));
    zones.removeFromLeft (kGap);
    hardZone.setBounds (zones);
    area.removeFromTop (kGap);

    auto curveBlock = area.removeFromTop (blockHeight);
    auto buttonRow = curveBlock.removeFromTop (juce::jmin (40, blockHeight));
    // The 18 is the three 6-pixel gaps between four buttons: an inner width of 400 gives 95 each.
    const auto buttonWidth = juce::jmax (0, (innerWidth - 18) / 4);

    for (auto& button : curveButtons)
    {
        button.setBounds (buttonRow.removeFromLeft (buttonWidth));
        buttonRow.removeFromLeft (6);
    }

    curveBlock.removeFromTop (8);
    // The graph is no child component, so paint needs its area kept here.
    graphArea = curveBlock;
    area.removeFromTop (kGap);

    tryZone.setBounds (area);
}

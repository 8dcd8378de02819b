/*
 * Draws a piano keyboard in one to four rows, the lowest notes at the bottom, and turns touches
 * and computer keys into note callbacks. Presses are counted per note in holdCounts: onNoteOn goes
 * out when a count leaves 0 and onNoteOff when it returns there, so several fingers or keys can
 * share a note. A change of size or range rebuilds the list of key rectangles, which painting and
 * hit testing both read. Hold mode turns a press into a toggle that outlasts the finger.
 */
#include "panels/HarmonyKeysComponent.h"

#include "panels/HarmonyKeysRangePopup.h"
#include "ui/BrambleLookAndFeel.h"
#include "ui/PadPanelBackground.h"
#include "ui/PadPanelStyle.h"

#include <cmath>

namespace
{
constexpr int kSideInset = 12;
constexpr int kTopInset = 10;
constexpr int kStripHeight = 30;
constexpr int kStripGap = 8;
// Below this width the strip uses narrower buttons and shorter texts.
constexpr int kCompactWidth = 464;

constexpr float kMinKeysArea = 20.0f;
// The width aimed at when choosing the number of rows. Keys can still come out narrower when the
// height allows no further row.
constexpr float kMinWhiteKeyWidth = 46.0f;
// One row with its gap, so a further row is allowed only if each can be at least 72 - 8 = 64 high.
constexpr float kRowPitch = 72.0f;
constexpr float kRowGap = 8.0f;
constexpr int kMaxRows = 4;
constexpr float kBlackWidthRatio = 0.62f;
constexpr float kBlackHeightRatio = 0.58f;

const juce::Colour kWhiteKey { 0xffc9ccd6 };
const juce::Colour kBlackKey { 0xff11141c };
constexpr float kHarmonizerOffAlpha = 0.7f;
constexpr float kWhiteKeyNarrowing = 2.0f;
constexpr float kWhiteKeyRadius = 7.0f;
constexpr float kBlackKeyRadius = 5.0f;
constexpr float kBlackOutlineAlpha = 0.10f;

const juce::Colour kLabel { 0xff1a1f2c };
constexpr float kMinLabelledWidth = 18.0f;
constexpr float kLabelHeight = 22.0f;
constexpr float kCLabelAlpha = 1.0f;
constexpr float kLetterAlpha = 0.9f;

const char* const kPitchNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

int pitchClass (int note)
{
    // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
    // then 11, a B.
    return ((note % 12) + 12) % 12;
}

int nextWhiteKey (int note)
{
    // Two black keys are never adjacent, so one or two semitones are enough: 60 goes to 62, and 64
    // to 65.
    return HarmonyKeysComponent::isBlackKey (note + 1) ? note + 2 : note + 1;
}

int previousWhiteKey (int note)
{
    return HarmonyKeysComponent::isBlackKey (note - 1) ? note - 2 : note - 1;
}

/** Takes width (capped by what is left) off the left or the right of area. */
juce::Rectangle<int> take (juce::Rectangle<int>& area, bool fromLeft, int width)
{
    // Once the strip is used up, later calls get empty rectangles, so a very narrow panel squeezes
    // out the buttons placed last.
    width = juce::jmin (width, area.getWidth());
    return fromLeft ? area.removeFromLeft (width) : area.removeFromRight (width);
}
} // namespace

//==============================================================================
HarmonyKeysComponent::HarmonyKeysComponent()
{
    // Installs the default query, as releaseComputerKeys() calls keyQuery without checking it.
    setKeyQuery (nullptr);
    modeButton.setTooltip ("Switch between the drum pads, the harmonizer's keys and the drum machine");
    octaveDownButton.setTooltip ("Octave down");
    octaveUpButton.setTooltip ("Octave up");
    rangeButton.setTooltip ("Choose the lowest and highest key");
    holdButton.setTooltip ("Hold: tap a key to keep it sounding, tap again to let go");
    // The button flips its state before onClick runs, so the handlers below read the new state.
    holdButton.setClickingTogglesState (true);
    harmonizerButton.setClickingTogglesState (true);

    modeButton.onClick = [this] {
        if (onModeMenu)
            onModeMenu();
    };
    octaveDownButton.onClick = [this] { shiftOctave (-1); };
    octaveUpButton.onClick = [this] { shiftOctave (1); };
    rangeButton.onClick = [this] { openRangePopup(); };
    holdButton.onClick = [this] {
        holdMode = holdButton.getToggleState();
        // Held notes are dropped on every switch: a note latched in hold mode has no touch on
        // record whose end could release it later.
        allNotesOff();
        repaint();
    };
    harmonizerButton.onClick = [this] {
        // The text and the dimming are updated before the owner is told. If the owner answers with
        // setHarmonizerOn() and the same state, that call returns at once.
        refreshHarmonizerButton();
        repaint();

        if (onHarmonizerToggled)
            onHarmonizerToggled (harmonizerButton.getToggleState());
    };

    for (auto* button : std::initializer_list<juce::Button*> { &modeButton, &octaveDownButton, &octaveUpButton,
                                                               &rangeButton, &holdButton, &harmonizerButton })
        addAndMakeVisible (button);

    refreshHarmonizerButton();
    repaint();
    refreshRangeLabel();
}

HarmonyKeysComponent::~HarmonyKeysComponent()
{
    // Ends whatever still sounds. onNoteOff can therefore be called during destruction, and what
    // it refers to must still exist.
    allNotesOff();
}

//==============================================================================
juce::String HarmonyKeysComponent::noteName (int note)
{
    // Taking off the pitch class first makes the division exact. Note 60 gives 60 / 12 - 1 = 4, so
    // C4, and note 0 gives C-1.
    const auto octave = (note - pitchClass (note)) / 12 - 1;
    return juce::String (kPitchNames[pitchClass (note)]) + juce::String (octave);
}

bool HarmonyKeysComponent::isBlackKey (int note)
{
    switch (pitchClass (note))
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return true;
        default:
            return false;
    }
}

int HarmonyKeysComponent::countWhiteKeys (int low, int high)
{
    auto count = 0;

    for (auto note = low; note <= high; ++note)
        if (! isBlackKey (note))
            ++count;

    return count;
}

// Turns any two notes into a range that starts and ends on white keys and has at least
// kMinWhiteKeys of them.
std::pair<int, int> HarmonyKeysComponent::normaliseRange (int low, int high)
{
    low = juce::jlimit (kLowestNote, kHighestNote, low);
    high = juce::jlimit (kLowestNote, kHighestNote, high);

    // Black ends move outwards, so the range never loses a key that was asked for: 61 to 70
    // becomes 60 to 71. This stays within the limits as long as the lowest and highest notes are
    // white themselves.
    if (isBlackKey (low))
        --low;

    if (isBlackKey (high))
        ++high;

    // A reversed range is not swapped; high climbs until it has passed low and enough white keys
    // are covered. Low gives way only once high has reached the top.
    while (high < low || countWhiteKeys (low, high) < kMinWhiteKeys)
    {
        if (high < kHighestNote || high < low)
            high = nextWhiteKey (high);
        else
            low = previousWhiteKey (low);
    }

    return { low, high };
}

int HarmonyKeysComponent::getHoldCount (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, (int) holdCounts.size()) ? holdCounts[(size_t) note] : 0;
}

//==============================================================================
void HarmonyKeysComponent::resized()
{
    const auto width = getWidth();
    auto inner = juce::Rectangle<int> (kSideInset, kTopInset, juce::jmax (0, width - 2 * kSideInset),
                                       juce::jmax (0, getHeight() - 2 * kTopInset));

    const auto nowCompact = width < kCompactWidth;

    // The button texts depend on the compact state, so they are renewed only when the width
    // crosses the limit.
    if (nowCompact != compact)
    {
        compact = nowCompact;
        refreshHarmonizerButton();
        repaint();
        refreshRangeLabel();
    }

    auto strip = inner.removeFromTop (juce::jmin (kStripHeight, inner.getHeight()));
    const auto gap = compact ? 4 : 8;

    // The strip is filled from both ends inwards and the range button gets the rest. At a width of
    // 464 that is 440 - 352 = 88, less 4 on each side; at 463 the compact sizes leave it 181.
    modeButton.setBounds (take (strip, true, compact ? 84 : 92));
    take (strip, true, gap);
    harmonizerButton.setBounds (take (strip, false, compact ? 44 : 96));
    take (strip, false, gap);
    holdButton.setBounds (take (strip, false, compact ? 50 : 60));
    take (strip, false, gap);
    octaveDownButton.setBounds (take (strip, true, compact ? 32 : 40));
    octaveUpButton.setBounds (take (strip, false, compact ? 32 : 40));
    rangeButton.setBounds (strip.reduced (compact ? 2 : 4, 0));

    inner.removeFromTop (juce::jmin (kStripGap, inner.getHeight()));
    keysArea = inner.toFloat();

    rebuildLayout();
}

// Computes the key rectangles from keysArea and the range. Hold counts and touches are left alone,
// so a finger that is down during a resize still releases its note.
void HarmonyKeysComponent::rebuildLayout()
{
    // Cleared before the early returns, so an area that is too small has no keys to paint or hit.
    keys.clear();
    rowCount = 0;
    repaint();

    const auto area = keysArea;

    if (area.getWidth() < kMinKeysArea || area.getHeight() < kMinKeysArea)
        return;

    std::array<int, 128> whites {};
    auto n = 0;

    // The first n entries become the white keys in ascending order. The array is indexed by count,
    // so the range may hold at most 128 of them.
    for (auto note = lowNote; note <= highNote; ++note)
        if (! isBlackKey (note))
            whites[(size_t) n++] = note;

    if (n == 0)
        return;

    // Fifteen white keys in 440 pixels need 15 * 46 / 440 = 1.57, so two rows. A height of 200
    // allows (200 + 8) / 72 = 2.89, also two. The smaller of the two counts wins.
    const auto rowsByWidth = (int) std::ceil ((float) n * kMinWhiteKeyWidth / area.getWidth());
    const auto rowsByHeight = juce::jlimit (1, kMaxRows, (int) std::floor ((area.getHeight() + kRowGap) / kRowPitch));
    rowCount = juce::jmax (1, juce::jmin (rowsByHeight, rowsByWidth));

    // Breaks fall on an E-F or B-C step near an even share where one is close.
    std::array<int, kMaxRows + 1> starts {};
    // True when no black key lies between this white key and the one before. It reads index c - 1,
    // so c must be at least 1, which the candidate > previous test ensures.
    const auto isSeam = [&] (int c) { return whites[(size_t) c] - whites[(size_t) c - 1] == 1; };

    for (auto j = 1; j < rowCount; ++j)
    {
        const auto previous = starts[(size_t) j - 1];
        const auto target = (int) std::lrint ((float) n * (float) j / (float) rowCount);
        auto c = target;

        // Tries the nearest places first. For C3 to C5 in two rows the target is 7.5, rounded to
        // 8, a D; one step back is C4, right after B3, so the rows get 7 and 8 white keys.
        for (const auto offset : { 0, -1, 1, -2, 2, -3, 3 })
        {
            const auto candidate = target + offset;

            if (candidate > previous && candidate < n && isSeam (candidate))
            {
                c = candidate;
                break;
            }
        }

        // Each row starts after the one before it, and the cap leaves a white key for each row
        // still to come.
        starts[(size_t) j] = c > previous ? juce::jmin (c, n - (rowCount - j)) : previous + 1;
    }

    // Closing entry, so that the size of the last row is also a difference of two starts.
    starts[(size_t) rowCount] = n;

    auto widest = 1;

    for (auto r = 0; r < rowCount; ++r)
        widest = juce::jmax (widest, starts[(size_t) r + 1] - starts[(size_t) r]);

    // The fullest row sets the key width for every row, and shorter rows are centred. With 7 and 8
    // keys in 440 pixels a key is 55 wide and the shorter row starts 27.5 in.
    const auto kw = area.getWidth() / (float) widest;
    const auto bw = kBlackWidthRatio * kw;
    const auto rh = (area.getHeight() - (float) (rowCount - 1) * kRowGap) / (float) rowCount;

    keys.reserve ((size_t) (highNote - lowNote + 1));

    for (auto r = 0; r < rowCount; ++r)
    {
        const auto first = starts[(size_t) r];
        const auto count = starts[(size_t) r + 1] - first;
        // Row 0 is the lowest on screen, and each further row sits one row height and gap above
        // it.
        const auto y = area.getBottom() - rh - (float) r * (rh + kRowGap);
        const auto x0 = area.getX() + (area.getWidth() - (float) count * kw) / 2.0f;

        for (auto i = 0; i < count; ++i)
        {
            const auto note = whites[(size_t) (first + i)];
            const auto x = x0 + (float) i * kw;
            keys.push_back ({ note, false, { x, y, kw, rh } });

            // A black key is added along with the white key below it. As the range starts on a
            // white key, no black key is missed.
            if (note < highNote && isBlackKey (note + 1))
            {
                // Normally centred on the border between two white keys. At the end of a row there
                // is no right-hand neighbour, so it is moved fully inside its own white key.
                const auto blackX = i == count - 1 ? x + kw - bw : x + kw - bw / 2.0f;
                keys.push_back ({ note + 1, true, { blackX, y, bw, kBlackHeightRatio * rh } });
            }
        }
    }
}

//==============================================================================
void HarmonyKeysComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    paintPadPanelBackground (g, bounds, getLookAndFeel());

    const auto warm = PadPanelStyle::warm;
    const auto restingAlpha = harmonizerButton.getToggleState() ? 1.0f : kHarmonizerOffAlpha;

    // White keys are painted in a first pass so that the black ones of the second pass lie on top.
    for (const auto& key : keys)
    {
        if (key.isBlack)
            continue;

        // Only the drawing is narrowed, by 2 pixels on each side; hit testing uses the full
        // bounds, so the visible gap still responds.
        const auto rect = key.bounds.withTrimmedLeft (kWhiteKeyNarrowing)
                              .withWidth (juce::jmax (0.0f, key.bounds.getWidth() - 2.0f * kWhiteKeyNarrowing));
        const auto sounding = getHoldCount (key.note) > 0;
        g.setColour (sounding ? warm : kWhiteKey.withMultipliedAlpha (restingAlpha));
        g.fillRoundedRectangle (rect, kWhiteKeyRadius);

        if (rect.getWidth() >= kMinLabelledWidth)
        {
            const auto isC = pitchClass (key.note) == 0;
            // A drawn key 40 wide gets a height of 13.6; wider keys stop at 15.
            const auto height = juce::jlimit (10.0f, 15.0f, 0.34f * rect.getWidth());
            g.setColour (kLabel.withAlpha (isC ? kCLabelAlpha : kLetterAlpha));
            g.setFont (juce::Font (height, isC ? juce::Font::bold : juce::Font::plain));
            g.drawText (isC ? noteName (key.note) : juce::String (kPitchNames[pitchClass (key.note)]),
                        rect.withTop (rect.getBottom() - kLabelHeight), juce::Justification::centred, false);
        }
    }

    for (const auto& key : keys)
    {
        if (! key.isBlack)
            continue;

        // Dimmed over the panel's own colour rather than see-through, so that the gap between
        // the white keys never shows through a black one.
        const auto sounding = getHoldCount (key.note) > 0;
        const auto* lf = dynamic_cast<const BrambleLookAndFeel*> (&getLookAndFeel());
        // The panel colour is looked up by the key's height as a fraction of the component, with
        // the divisor kept at 1 or more. Under another look and feel the key's own colour stands
        // in.
        const auto under = lf != nullptr ? lf->panelColourAt (key.bounds.getCentreY() / juce::jmax (1.0f, bounds.getHeight())) : kBlackKey;
        g.setColour (sounding ? warm : under.withAlpha (1.0f).overlaidWith (kBlackKey.withMultipliedAlpha (restingAlpha)));
        g.fillRoundedRectangle (key.bounds, kBlackKeyRadius);
        g.setColour (juce::Colours::white.withAlpha (kBlackOutlineAlpha));
        g.drawRoundedRectangle (key.bounds.reduced (0.5f), kBlackKeyRadius, 1.0f);
    }
}

//==============================================================================
void HarmonyKeysComponent::mouseDown (const juce::MouseEvent& e)
{
    // The source index tells fingers apart, so each one holds and releases its own note.
    touchDown (e.source.getIndex(), e.position);
}

void HarmonyKeysComponent::mouseDrag (const juce::MouseEvent& e)
{
    touchMove (e.source.getIndex(), e.position);
}

void HarmonyKeysComponent::mouseUp (const juce::MouseEvent& e)
{
    touchUp (e.source.getIndex(), e.position);
}

// The pointer leads into keys and is valid only until the next rebuildLayout().
const HarmonyKeysComponent::Key* HarmonyKeysComponent::keyAt (juce::Point<float> position) const
{
    const auto hits = [&] (const Key& key) {
        const auto& b = key.bounds;
        // The right and bottom edges are excluded, so a point on the border of two white keys
        // belongs to just one.
        return b.getX() <= position.x && position.x < b.getRight() && b.getY() <= position.y
               && position.y < b.getBottom();
    };

    // Black keys lie over the white ones.
    for (const auto& key : keys)
        if (key.isBlack && hits (key))
            return &key;

    for (const auto& key : keys)
        if (! key.isBlack && hits (key))
            return &key;

    return nullptr;
}

void HarmonyKeysComponent::touchDown (int touchIndex, juce::Point<float> position)
{
    const auto* key = keyAt (position);

    if (key == nullptr)
        return;

    const auto note = key->note;

    if (holdMode)
    {
        // In hold mode a press toggles the note and records no touch, so lifting the finger
        // changes nothing.
        if (holdCounts[(size_t) note] > 0)
            removeHolder (note);
        else
            addHolder (note);
    }
    else
    {
        touchNotes[touchIndex] = note;
        addHolder (note);
    }

    repaint();
}

void HarmonyKeysComponent::touchMove (int touchIndex, juce::Point<float> position)
{
    if (holdMode)
        return;

    const auto held = touchNotes.find (touchIndex);

    // A touch that began outside the keys is not on record, and sliding onto a key does not start
    // a note.
    if (held == touchNotes.end())
        return;

    const auto* key = keyAt (position);

    // Sliding off the keys keeps the last note sounding until the finger is lifted.
    if (key == nullptr || key->note == held->second)
        return;

    // The new note starts before the old one stops, so a slide never leaves a gap.
    const auto oldNote = held->second;
    held->second = key->note;
    addHolder (key->note);
    repaint();
    removeHolder (oldNote);
    repaint();
}

// The position does not matter: what ends is the note on record for this touch, wherever the
// finger is lifted.
void HarmonyKeysComponent::touchUp (int touchIndex, juce::Point<float>)
{
    const auto held = touchNotes.find (touchIndex);

    if (held == touchNotes.end())
        return;

    const auto note = held->second;
    touchNotes.erase (held);
    removeHolder (note);
    repaint();
}

// With two fingers on one key the count goes 0, 1, 2 and only the first step calls onNoteOn. The
// note must be a valid index of holdCounts; it is not checked here.
void HarmonyKeysComponent::addHolder (int note)
{
    if (holdCounts[(size_t) note]++ == 0 && onNoteOn)
        onNoteOn (note);
}

void HarmonyKeysComponent::removeHolder (int note)
{
    auto& count = holdCounts[(size_t) note];

    // The first test keeps a late release, after the counts were cleared, from taking the count
    // below 0.
    if (count > 0 && --count == 0 && onNoteOff)
        onNoteOff (note);
}

//==============================================================================
void HarmonyKeysComponent::visibilityChanged()
{
    // Hiding the keyboard ends its notes, including those latched in hold mode.
    if (! isVisible())
        allNotesOff();
}

void HarmonyKeysComponent::refreshRangeLabel()
{
    rangeButton.setButtonText (noteName (lowNote) + (compact ? "-" : " to ") + noteName (highNote));
    // The same limits as in shiftOctave(), so a button is enabled just when its shift would be
    // carried out.
    octaveDownButton.setEnabled (lowNote - 12 >= kLowestNote);
    octaveUpButton.setEnabled (highNote + 12 <= kHighestNote);
}

void HarmonyKeysComponent::refreshHarmonizerButton()
{
    const auto on = harmonizerButton.getToggleState();

    if (compact)
        harmonizerButton.setButtonText (on ? "On" : "Off");
    else
        harmonizerButton.setButtonText (on ? "Harmony on" : "Harmony off");

    harmonizerButton.setTooltip (on ? "The harmonizer is on. Tap to turn it off."
                                    : "The harmonizer is off, so the keys make no sound. Tap to turn it on.");
    // The resting keys are dimmed according to this button, so the keyboard has to be redrawn too.
    repaint();
}

void HarmonyKeysComponent::setRange (int low, int high)
{
    const auto [newLow, newHigh] = normaliseRange (low, high);

    // Compared after normalising, so a request that comes to the same range neither cuts notes nor
    // calls back.
    if (newLow == lowNote && newHigh == highNote)
        return;

    // Held notes end before the range changes, since their keys may not be in the new layout.
    allNotesOff();
    lowNote = newLow;
    highNote = newHigh;
    refreshRangeLabel();
    rebuildLayout();

    // Called last, when labels and layout already match, with the normalised range and not the one
    // asked for.
    if (onRangeChanged)
        onRangeChanged (lowNote, highNote);
}

void HarmonyKeysComponent::shiftOctave (int direction)
{
    const auto shift = 12 * direction;

    // A shift that does not fit is refused, not clamped, so the range keeps its width: 48 to 72
    // moves up to 60 to 84 or stays. Whole octaves keep the white ends white.
    if (lowNote + shift < kLowestNote || highNote + shift > kHighestNote)
        return;

    setRange (lowNote + shift, highNote + shift);
}

// Sends one onNoteOff for each sounding note, however many holders it has, then clears the records
// so that later releases find nothing.
void HarmonyKeysComponent::allNotesOff()
{
    for (auto note = 0; note < (int) holdCounts.size(); ++note)
        if (holdCounts[(size_t) note] > 0 && onNoteOff)
            onNoteOff (note);

    forgetHeldNotes();
}

// Clears all records without calling onNoteOff. A computer key that is still down counts as a new
// press if it is reported again.
void HarmonyKeysComponent::forgetHeldNotes()
{
    holdCounts.fill (0);
    touchNotes.clear();
    computerKeyNotes.clear();
    repaint();
}

// Takes over a state set by the owner without calling onHarmonizerToggled. A real change also
// drops the held notes, and no onNoteOff goes out for them.
void HarmonyKeysComponent::setHarmonizerOn (bool on)
{
    if (on == harmonizerButton.getToggleState())
        return;

    harmonizerButton.setToggleState (on, juce::dontSendNotification);
    refreshHarmonizerButton();
    forgetHeldNotes();
}

void HarmonyKeysComponent::pressComputerKey (int keyCode, int note)
{
    // A key already on record is ignored, so the repeats of a key held down do not add holders.
    if (computerKeyNotes.count (keyCode) > 0 || ! juce::isPositiveAndBelow (note, (int) holdCounts.size()))
        return;

    if (holdMode)
    {
        // Marks the key as down without owning a note. This blocks repeats from toggling the note
        // again, and its release leaves the latched note sounding.
        computerKeyNotes[keyCode] = -1;

        if (holdCounts[(size_t) note] < 1)
            addHolder (note);
        else
            removeHolder (note);
    }
    else
    {
        computerKeyNotes[keyCode] = note;
        addHolder (note);
    }

    repaint();
}

// Finds releases by asking keyQuery about each key on record, so it has to be called whenever a
// key may have come up.
void HarmonyKeysComponent::releaseComputerKeys()
{
    for (auto it = computerKeyNotes.begin(); it != computerKeyNotes.end();)
    {
        if (keyQuery (it->first))
        {
            ++it;
            continue;
        }

        const auto note = it->second;
        // The note is copied first because erasing destroys the entry. removeHolder() may call
        // onNoteOff while this loop is running, so that callback must not change computerKeyNotes.
        it = computerKeyNotes.erase (it);

        if (note >= 0)
        {
            removeHolder (note);
            repaint();
        }
    }
}

void HarmonyKeysComponent::setKeyQuery (KeyQuery query)
{
    // A null query restores the real keyboard state, so keyQuery is never left empty.
    if (query == nullptr)
        query = [] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); };

    keyQuery = std::move (query);
}

void HarmonyKeysComponent::openRangePopup()
{
    // The call-out box takes ownership of the popup, which works on this component by reference.
    // Without a parent component the anchor area has to be in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::make_unique<RangePopup> (*this), rangeButton.getScreenBounds(),
                                            nullptr);
}

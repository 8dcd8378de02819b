#pragma once

#include "ui/ModeMenuButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

//==============================================================================
/**
    The on-screen keyboard that feeds the harmonizer: one to four rows of white and black keys
    over a chosen range, played with several fingers at once, with a hold mode that latches
    notes, octave shifts, a range popup and the harmonizer's switch. It knows nothing of the
    engine: it counts the holders of every note and reports a note's start and end through its
    callbacks. Message thread only.
*/
class HarmonyKeysComponent : public juce::Component
{
public:
    /** One laid-out key, in component coordinates. */
    struct Key
    {
        int note = 0;
        bool isBlack = false;
        juce::Rectangle<float> bounds;
    };

    class RangePopup;

    /** Tells whether the computer key with this key code is held down. */
    using KeyQuery = std::function<bool (int keyCode)>;

    static constexpr int kLowestNote = 24;
    static constexpr int kHighestNote = 96;
    static constexpr int kMinWhiteKeys = 5;

    HarmonyKeysComponent();
    ~HarmonyKeysComponent() override;

    //==============================================================================
    /** A note starts sounding (its first holder). */
    std::function<void (int note)> onNoteOn;
    /** A note stops sounding (its last holder let go). */
    std::function<void (int note)> onNoteOff;
    /** The mode button was clicked: the owner opens the pad panel mode menu on modeButton. */
    std::function<void()> onModeMenu;
    /** The harmonizer switch was clicked; carries its new state. */
    std::function<void (bool on)> onHarmonizerToggled;
    /** The range changed. */
    std::function<void (int lowNote, int highNote)> onRangeChanged;

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;

    /** What the mouse handlers do for the input source with this index (several fingers can
        be down at once); public so that tests can play with several touches.
    */
    void touchDown (int touchIndex, juce::Point<float> position);
    void touchMove (int touchIndex, juce::Point<float> position);
    void touchUp (int touchIndex, juce::Point<float> position);

    //==============================================================================
    /** Recomputes the keys and the row count from the range and the keys area. */
    void rebuildLayout();
    /** Writes the range button's text and enables the octave buttons that can still shift. */
    void refreshRangeLabel();
    /** Writes the harmonizer button's text and tooltip from its toggle state. */
    void refreshHarmonizerButton();

    /** Sets the range, corrected by normaliseRange. A real change releases every held note,
        lays the keys out again and reports onRangeChanged.
    */
    void setRange (int low, int high);
    /** Moves the range by an octave (-1 down, +1 up); refused past the lowest or highest note. */
    void shiftOctave (int direction);
    /** Note-offs for every sounding note, then nothing is held. */
    void allNotesOff();
    /** Shows the harmonizer's state. A change forgets every held note without note-offs: the
        engine drops its harmonizer notes itself when the harmonizer is switched.
    */
    void setHarmonizerOn (bool on);

    /** A computer key that plays note went down; repeats of a held key and notes outside
        0..127 are ignored. In hold mode it toggles the note's latch.
    */
    void pressComputerKey (int keyCode, int note);
    /** Lets go of the computer keys that the key query no longer reports held; notes latched
        in hold mode keep sounding.
    */
    void releaseComputerKeys();
    /** Replaces the key query; an empty one restores juce::KeyPress::isKeyCurrentlyDown, the default. */
    void setKeyQuery (KeyQuery query);

    //==============================================================================
    /** "C4" for 60: the pitch class followed by the octave, note / 12 - 1. */
    static juce::String noteName (int note);
    static bool isBlackKey (int note);

    /** The range rule: both ends white keys within 24..96 and at least five white keys
        between them (both included). Returns {low, high}.
    */
    static std::pair<int, int> normaliseRange (int low, int high);
    /** White keys in low..high, both ends included. */
    static int countWhiteKeys (int low, int high);

    //==============================================================================
    int getLowNote() const noexcept { return lowNote; }
    int getHighNote() const noexcept { return highNote; }
    const std::vector<Key>& getKeys() const noexcept { return keys; }
    int getRowCount() const noexcept { return rowCount; }
    bool isHoldMode() const noexcept { return holdMode; }
    bool isCompact() const noexcept { return compact; }
    bool isHarmonizerOn() const noexcept { return harmonizerButton.getToggleState(); }
    juce::Rectangle<float> getKeysArea() const noexcept { return keysArea; }
    /** How many holders the note has (0 outside 0..127). */
    int getHoldCount (int note) const noexcept;

    juce::TextButton& getOctaveDownButton() noexcept { return octaveDownButton; }
    juce::TextButton& getOctaveUpButton() noexcept { return octaveUpButton; }
    juce::TextButton& getRangeButton() noexcept { return rangeButton; }
    juce::TextButton& getHoldButton() noexcept { return holdButton; }
    juce::TextButton& getHarmonizerButton() noexcept { return harmonizerButton; }

    /** Public: the owner anchors the pad panel mode menu on it. */
    ModeMenuButton modeButton { "Harmony" };

private:
    int lowNote = 48, highNote = 71;
    std::vector<Key> keys;
    int rowCount = 0;
    bool holdMode = false;
    std::map<int, int> computerKeyNotes;
    bool compact = false;
    std::array<int, 128> holdCounts {};
    std::map<int, int> touchNotes;
    juce::Rectangle<float> keysArea;

    juce::TextButton octaveDownButton { "-" }, octaveUpButton { "+" }, rangeButton, holdButton { "Hold" },
        harmonizerButton;

    KeyQuery keyQuery;

    const Key* keyAt (juce::Point<float> position) const;
    void addHolder (int note);
    void removeHolder (int note);
    void forgetHeldNotes();
    void openRangePopup();

    JUCE_DECLARE_WEAK_REFERENCEABLE (HarmonyKeysComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonyKeysComponent)
};

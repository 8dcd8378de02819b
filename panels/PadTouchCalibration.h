#pragma once

#include "ui/PadTouchResponse.h"
#include "ui/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

//==============================================================================
/**
    The "Pad touch sensitivity" screen: learns what a soft and a hard tap read on this screen,
    lets the musician pick a response curve and try it on a test zone. Every change of the
    response goes to onResponseChanged at once; the owner stores it, plays the test hits and
    closes the screen on onDone. Message thread.
*/
class PadTouchCalibration : public juce::Component
{
public:
    //==============================================================================
    /** A large tap target with a title and a caption that flashes warm when tapped and fades
        at 30 Hz on its clock. Message thread. */
    class TapZone : public juce::Component
    {
    public:
        TapZone() = default;

        static constexpr int kTickMs = 33;
        static constexpr float kFadePerTick = 0.15f;

        juce::String title;
        juce::String caption;
        std::function<void (const juce::MouseEvent&)> onTap;
        /** 0 at rest, 1 just after a tap. */
        float flash = 0.0f;

        /** The clock that the fade runs on; the framework's by default. It must outlive the
            zone's pending ticks. */
        void setClock (bramble::UiClock& newClock) noexcept { clock = &newClock; }

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

    private:
        void scheduleTick();
        void tick();

        bramble::UiClock* clock = &bramble::UiClock::framework();
        bool ticking = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapZone)
    };

    //==============================================================================
    /** Builds the children with response as the starting point; sets no size. */
    explicit PadTouchCalibration (bramble::PadTouchResponse response);

    static constexpr int kMaxReadings = 7;
    static constexpr float kSoftPlayVelocity = 0.3f;
    static constexpr float kHardPlayVelocity = 1.0f;
    /** The test hit's velocity when there is no reading. */
    static constexpr float kNoReadingVelocity = 0.9f;
    static constexpr int kCurveRadioGroup = 620;

    /** The raw touch strength of a tap; a negative or non-finite value is no reading. */
    std::function<float (const juce::MouseEvent&)> rawTouchProvider;
    /** Play a test hit at this velocity. */
    std::function<void (float velocity)> onPlay;
    /** The response changed (or was sent again); the owner stores and persists it. */
    std::function<void (const bramble::PadTouchResponse&)> onResponseChanged;
    std::function<void()> onDone;

    /** Rewrites the zone captions and the info text from the readings and the response. */
    void refreshText();

    const bramble::PadTouchResponse& getResponse() const noexcept { return response; }
    const std::vector<float>& getSoftReadings() const noexcept { return softReadings; }
    const std::vector<float>& getHardReadings() const noexcept { return hardReadings; }
    /** Where the last test tap falls on the curve, 0..1; -1 when there is no marker. */
    float getTryPosition() const noexcept { return tryPosition; }
    /** Whether the last tap gave a reading. */
    bool hasTouchReading() const noexcept { return hasTouchData; }
    juce::Rectangle<int> getGraphArea() const noexcept { return graphArea; }

    /** The curve's value at t (0..1) for a curve index; linear for unknown indices. */
    static float shape (int curve, float t) noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label titleLabel;
    juce::Label infoLabel;
    TapZone softZone;
    TapZone hardZone;
    TapZone tryZone;
    std::array<juce::TextButton, 4> curveButtons;
    juce::TextButton startAgainButton { "Start again" };
    juce::TextButton doneButton { "Done" };

private:
    /** One tap on the soft or hard zone: records its reading in readings (one of the two
        windows), learns the range once both windows hold two, and plays playVelocity. */
    void learn (std::vector<float>& readings, const juce::MouseEvent& e, float playVelocity);
    /** The reading of a tap: a finite value at least 0, else -1 (no reading). */
    float readingFor (const juce::MouseEvent& e);
    void tryTap (const juce::MouseEvent& e);
    void selectCurve (int index);
    void startAgain();
    void sendResponse();

    bramble::PadTouchResponse response;
    std::vector<float> softReadings;
    std::vector<float> hardReadings;
    float tryPosition = -1.0f;
    bool hasTouchData = true;
    juce::Rectangle<int> graphArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadTouchCalibration)
};

/*
 * Checks that text can be read on what lies behind it, with a contrast ratio of at least 4.5. The
 * first two tests check the tools: the ratio itself on known colour pairs, and a probe that reads
 * text and face as painted. The others apply them to pad labels, the colours of the look, the logo
 * line and the alert windows. Where colours are looked up and not painted, a translucent one is
 * first laid over what is under it, because the ratio is meant for the colours as seen.
 */
#include "PadGridTestSupport.h"
#include "Snapshot.h"

#include "ui/BrambleLookAndFeel.h"
#include "ui/ContrastRatio.h"
#include "ui/LogoComponent.h"
#include "ui/PadGridPad.h"
#include "ui/PromptWindow.h"
#include "ui/TextContrastProbe.h"

#include <gtest/gtest.h>

namespace
{

// Ratios run from 1 for equal colours to 21 for black and white. The direct checks accept a ratio
// of exactly 4.5.
constexpr float kMinContrast = 4.5f;

//==============================================================================
TEST (LabelContrast, RatiosOfKnownColourPairs)
{
    struct Case
    {
        juce::uint32 a, b;
        float ratio;
    };

    // Black and white have relative luminances of 0 and 1, which gives (1 + 0.05) / (0 + 0.05) =
    // 21. The grey pair lies just under the limit used in the other tests.
    const Case cases[] = { { 0xff000000, 0xffffffff, 21.0f }, { 0xffffffff, 0xffffffff, 1.0f }, { 0xff777777, 0xffffffff, 4.48f } };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (bramble::contrastRatio (juce::Colour (c.a), juce::Colour (c.b)), c.ratio, 0.02f);
        // The same pair swapped: the ratio must not depend on which colour is the text.
        EXPECT_NEAR (bramble::contrastRatio (juce::Colour (c.b), juce::Colour (c.a)), c.ratio, 0.02f);
    }
}

TEST (LabelContrast, TheProbeReadsTheTextAndTheFaceAsPainted)
{
    // A white face with a label on it; the label's colour and the face's opacity vary.
    struct Face : juce::Component
    {
        juce::Colour fill;
        juce::Label label { {}, "Sample text" };

        Face()
        {
            // The label is a child and is painted after its parent, so its text lies over the
            // fill.
            addAndMakeVisible (label);
            setSize (200, 40);
            label.setBounds (getLocalBounds());
        }

        void paint (juce::Graphics& g) override { g.fillAll (fill); }
    };

    struct Case
    {
        juce::uint32 face, text;
        bool enabled;
        float ratio;
        // The colours expected after blending. Black at alpha 0x80 over white comes out at about
        // half of 255, here 0x7e, and the ratio falls from 21 to 4.05.
        juce::uint32 shownText, shownFace;
    };

    const Case cases[] = {
        { 0xffffffff, 0xff777777, true, 4.48f, 0xff777777, 0xffffffff },
        // Half-transparent text lies over the face; a half-transparent face over what lies under it (black).
        { 0xffffffff, 0x80000000, true, 4.05f, 0xff7e7e7e, 0xffffffff },
        { 0x80ffffff, 0xff000000, true, 5.24f, 0xff000000, 0xff7f7f7f },
        // A disabled label draws its text at half its alpha.
        { 0xffffffff, 0xff000000, false, 4.05f, 0xff7e7e7e, 0xffffffff },
    };

    for (const auto& c : cases)
    {
        Face face;
        face.fill = juce::Colour (c.face);
        face.label.setColour (juce::Label::textColourId, juce::Colour (c.text));
        face.label.setEnabled (c.enabled);

        // The second argument is the colour under the face. It only shows in the case with the
        // half-transparent face, which becomes 0x7f over black.
        const auto runs = bramble::test::probeTexts (face, juce::Colours::black);
        ASSERT_EQ (runs.size(), 1u);
        EXPECT_NEAR (runs[0].ratio, c.ratio, 0.05f) << runs[0].describe();
        // All the colours here are greys, so red alone stands for the three channels; a difference
        // of 2 is allowed for rounding.
        EXPECT_LE (std::abs (runs[0].text.getRed() - juce::Colour (c.shownText).getRed()), 2) << runs[0].describe();
        EXPECT_LE (std::abs (runs[0].face.getRed() - juce::Colour (c.shownFace).getRed()), 2) << runs[0].describe();
        EXPECT_EQ (runs[0].enabled, c.enabled);
        EXPECT_EQ (runs[0].glyphs, 10); // the space has no outline
        EXPECT_TRUE (runs[0].owner.startsWith ("juce::Label")) << runs[0].owner;
    }
}

TEST (LabelContrast, EveryPadLabelReadsOnItsFaceAtEveryGlowAndRow)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    bramble::test::PadGridFixture f;
    f.grid.setBounds (0, 0, 424, 520);

    // The steps between the two ends are checked as well, since label and face may both change
    // with the glow and the weakest contrast need not be at 0 or 1.
    for (const auto glow : { 0.0f, 0.2f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f })
    {
        for (const auto hover : { false, true })
        {
            for (int i = 0; i < f.grid.getNumPads(); ++i)
            {
                f.grid.setPadDisplayState (i, glow, hover);
                const auto& pad = f.pad (i);
                const auto face = pad.getLabelFace();
                // The label colour may be translucent, so the ratio uses what is seen once it lies
                // over the face.
                const auto label = face.overlaidWith (pad.getLabelText().colour);
                const auto ratio = bramble::contrastRatio (label, face);
                EXPECT_GE (ratio, kMinContrast) << "pad " << i << " glow " << glow << (hover ? " hovered" : "") << ": label "
                                                << label.toDisplayString (false) << " on " << face.toDisplayString (false);
            }
        }
    }
}

TEST (LabelContrast, EveryTextColourOfTheLookReadsOnItsFace)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto window = lf.findColour (juce::ResizableWindow::backgroundColourId);

    struct Case
    {
        const char* name;
        // Colour IDs and not colours: they are looked up in the look when the case runs.
        int text, face;
    };

    const Case cases[] = {
        { "button", juce::TextButton::textColourOffId, juce::TextButton::buttonColourId },
        { "button, on", juce::TextButton::textColourOnId, juce::TextButton::buttonOnColourId },
        { "combo box", juce::ComboBox::textColourId, juce::ComboBox::backgroundColourId },
        { "menu", juce::PopupMenu::textColourId, juce::PopupMenu::backgroundColourId },
        { "menu header", juce::PopupMenu::headerTextColourId, juce::PopupMenu::backgroundColourId },
        { "menu, highlighted", juce::PopupMenu::highlightedTextColourId, juce::PopupMenu::highlightedBackgroundColourId },
        { "label on the window", juce::Label::textColourId, juce::ResizableWindow::backgroundColourId },
        { "label on a panel", juce::Label::textColourId, BrambleLookAndFeel::panelColourId },
        { "alert", juce::AlertWindow::textColourId, juce::AlertWindow::backgroundColourId },
        { "text editor", juce::TextEditor::textColourId, juce::TextEditor::backgroundColourId },
    };

    for (const auto& c : cases)
    {
        // A see-through face shows the window under it.
        const auto face = window.overlaidWith (lf.findColour (c.face));
        // Has to come after the face is blended, because the text lies over the face as seen and
        // not over the raw colour.
        const auto text = face.overlaidWith (lf.findColour (c.text));
        EXPECT_GE (bramble::contrastRatio (text, face), kMinContrast)
            << c.name << ": " << text.toDisplayString (false) << " on " << face.toDisplayString (false);
    }
}

TEST (LabelContrast, TheLogoLineReadsOnTheWindowColour)
{
    bramble::test::ScopedBrambleLookAndFeel look;
    LogoComponent logo;
    logo.setBounds (0, 0, 280, 44);

    const auto lines = logo.getDrawnTexts();
    // An ASSERT, because lines[0] is read below; it also fails if the logo starts to draw a second
    // text that this test would miss.
    ASSERT_EQ (lines.size(), 1u);
    const auto window = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    EXPECT_GE (bramble::contrastRatio (window.overlaidWith (lines[0].colour), window), kMinContrast);
}

TEST (LabelContrastOnDisplay, EveryTextOfTheAlertsAndPromptsReadsOnItsFace)
{
    // Has to come before any window is made. GTEST_SKIP leaves the test and reports it as skipped,
    // not as failed.
    if (! bramble::test::hasDisplay())
        GTEST_SKIP() << "alerts need an X display";

    bramble::test::ScopedBrambleLookAndFeel look;
    const auto window = look.lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);

    for (const auto icon : { juce::MessageBoxIconType::NoIcon, juce::MessageBoxIconType::QuestionIcon, juce::MessageBoxIconType::WarningIcon,
                             juce::MessageBoxIconType::InfoIcon })
    {
        // createAlertWindow hands over a new window that the caller owns, so it goes straight into
        // a unique_ptr. The 2 is the number of buttons, which is why the third button text is
        // empty.
        std::unique_ptr<juce::AlertWindow> alert (
            look.lookAndFeel.createAlertWindow ("Couldn't share", "The folder could not be written.", "Retry", "Cancel", {}, icon, 2, nullptr));
        PromptWindow prompt ("Save changes?", "The project has changed since it was saved.", icon, { { "Save", 3 }, { "Don't save", 2 }, { "Cancel", 1 } }, 1);

        // The look's alert and the prompt on the stack are both AlertWindows, so one loop checks
        // them through the base pointer without owning either.
        for (auto* box : std::initializer_list<juce::AlertWindow*> { alert.get(), &prompt })
        {
            // Gathers the texts under the limit, so one failure message lists them together.
            const auto faults = bramble::test::textsBelow (*box, window, kMinContrast);
            EXPECT_TRUE (faults.isEmpty()) << box->getName() << " icon " << (int) icon << ":\n  " << faults.joinIntoString ("\n  ");
        }
    }
}

} // namespace

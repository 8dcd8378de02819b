#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

//==============================================================================
/**
    A read-only, word-wrapped view of styled paragraphs that scrolls vertically. Each paragraph
    is laid out on its own, so filling and laying out the view costs time in proportion to its
    text (a text editor lays its whole text out again at every insertion), and a paint draws
    only the paragraphs it shows. No caret, no selection, no popup menu. Message thread only.
*/
class NewsTextView : public juce::Component
{
public:
    NewsTextView();
    ~NewsTextView() override;

    /** Replaces the text with these paragraphs, gap pixels apart, and scrolls to the top. */
    void setParagraphs (std::vector<juce::AttributedString> paragraphs, float gap);

    /** The paragraphs' plain text, joined with a blank line. */
    juce::String getText() const;

    /** The height of the laid-out text, gaps and indents included. */
    int getTextHeight() const;

    int getNumParagraphs() const noexcept { return (int) paragraphs.size(); }

    juce::Viewport& getViewport() noexcept { return viewport; }

    void resized() override;

    static constexpr int kIndent = 4;

private:
    class Content;

    struct Paragraph
    {
        juce::AttributedString text;
        juce::TextLayout layout;
        float top = 0.0f;
    };

    void layOutParagraphs();

    std::vector<Paragraph> paragraphs;
    float paragraphGap = 0.0f;
    float laidOutWidth = -1.0f;
    std::unique_ptr<Content> content;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewsTextView)
};

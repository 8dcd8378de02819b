#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

//==============================================================================
/**
    A read-only, word-wrapped view of styled paragraphs that scrolls vertically. Each paragraph
    is laid out on its own, so filling and laying out the view costs time in proportion to its
    text (a text editor lays its whole text out again at every insertion), and a paint draws
    only the paragraphs it shows. A paragraph may carry a component below it (a button), which
    scrolls with the text. No caret, no selection, no popup menu. Message thread only.
*/
class NewsTextView : public juce::Component
{
public:
    NewsTextView();
    ~NewsTextView() override;

    /** A component shown below a paragraph's text (kAttachmentGap below it), as wide as the
        text and height pixels high; its owner keeps it alive while the view shows it.
    */
    struct Attachment
    {
        int paragraph = 0;
        juce::Component* component = nullptr;
        int height = 0;
    };

    /** Replaces the text with these paragraphs, gap pixels apart, each with the attachments
        naming it, and scrolls to the top. Components attached before are let go, not deleted.
    */
    void setParagraphs (std::vector<juce::AttributedString> paragraphs, float gap, const std::vector<Attachment>& attachments = {});

    /** The paragraphs' plain text, joined with a blank line. */
    juce::String getText() const;

    /** The height of the laid-out text, gaps and indents included. */
    int getTextHeight() const;

    int getNumParagraphs() const noexcept { return (int) paragraphs.size(); }

    juce::Viewport& getViewport() noexcept { return viewport; }

    void resized() override;

    static constexpr int kIndent = 4;
    static constexpr int kAttachmentGap = 8;

private:
    class Content;

    struct Paragraph
    {
        juce::AttributedString text;
        juce::TextLayout layout;
        float top = 0.0f;
        juce::Component::SafePointer<juce::Component> attached;
        int attachedHeight = 0;
    };

    void layOutParagraphs();

    std::vector<Paragraph> paragraphs;
    float paragraphGap = 0.0f;
    float laidOutWidth = -1.0f;
    std::unique_ptr<Content> content;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewsTextView)
};

/*
 * Shows styled paragraphs in a vertical viewport, each with its own text layout and position.
 * setParagraphs replaces the list and attaches the components, then layOutParagraphs wraps the
 * texts, stacks them from the top and sizes the content to fit. Content::paint draws from those
 * stored positions, so they must be current before a repaint. laidOutWidth remembers the width
 * last used and spares a new layout when it has not changed.
 */
#include "services/NewsTextView.h"

//==============================================================================
class NewsTextView::Content : public juce::Component
{
public:
    explicit Content (NewsTextView& ownerToUse)
        : owner (ownerToUse)
    {
        // The text takes no clicks; attached buttons do.
        setInterceptsMouseClicks (false, true);
    }

    void paint (juce::Graphics& g) override
    {
        const auto clip = g.getClipBounds().toFloat();
        const auto width = (float) getWidth() - 2.0f * (float) kIndent;

        for (const auto& paragraph : owner.paragraphs)
        {
            const auto area = juce::Rectangle<float> ((float) kIndent, paragraph.top, width, paragraph.layout.getHeight());

            // Paragraphs are stored from top to bottom, so the first one below the clip area ends
            // the search.
            if (area.getY() > clip.getBottom())
                break;

            if (area.getBottom() >= clip.getY())
                paragraph.layout.draw (g, area);
        }
    }

private:
    NewsTextView& owner;
};

//==============================================================================
NewsTextView::NewsTextView()
    : content (std::make_unique<Content> (*this))
{
    // The false keeps ownership with the content pointer. The viewport is declared after it and so
    // is destroyed first, while the content still exists.
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

NewsTextView::~NewsTextView() = default;

void NewsTextView::setParagraphs (std::vector<juce::AttributedString> newParagraphs, float gap, const std::vector<Attachment>& attachments)
{
    // Must run before the list is cleared, which would lose the pointers. A component its owner
    // has already deleted reads as null here and is skipped.
    for (auto& paragraph : paragraphs)
        if (paragraph.attached != nullptr)
            content->removeChildComponent (paragraph.attached);

    paragraphs.clear();
    paragraphs.reserve (newParagraphs.size());

    for (auto& text : newParagraphs)
        paragraphs.push_back ({ std::move (text), {}, 0.0f, nullptr, 0 });

    for (const auto& attachment : attachments)
    {
        // An attachment without a component or with an index outside the new list is ignored.
        if (attachment.component == nullptr || ! juce::isPositiveAndBelow (attachment.paragraph, (int) paragraphs.size()))
            continue;

        auto& paragraph = paragraphs[(size_t) attachment.paragraph];
        paragraph.attached = attachment.component;
        paragraph.attachedHeight = juce::jmax (0, attachment.height);
        content->addAndMakeVisible (attachment.component);
    }

    paragraphGap = gap;
    // No layout width is below 1, so -1 matches none and forces a layout even if the view has kept
    // its size.
    laidOutWidth = -1.0f;
    layOutParagraphs();
    viewport.setViewPosition (0, 0);
    content->repaint();
}

juce::String NewsTextView::getText() const
{
    juce::StringArray texts;

    for (const auto& paragraph : paragraphs)
        texts.add (paragraph.text.getText());

    return texts.joinIntoString ("\n\n");
}

int NewsTextView::getTextHeight() const
{
    return content->getHeight();
}

void NewsTextView::resized()
{
    viewport.setBounds (getLocalBounds());
    layOutParagraphs();
}

//==============================================================================
void NewsTextView::layOutParagraphs()
{
    const auto layOutAt = [this] (int contentWidth) {
        const auto width = (float) juce::jmax (1, contentWidth - 2 * kIndent);

        // A change in height alone ends here without wrapping the texts again.
        if (width == laidOutWidth)
            return;

        auto y = (float) kIndent;

        for (auto& paragraph : paragraphs)
        {
            paragraph.layout.createLayout (paragraph.text, width);
            paragraph.top = y;
            y += paragraph.layout.getHeight();

            if (paragraph.attached != nullptr)
            {
                // Components sit on whole pixels: for text ending at 50.4 the top is 50 + 8 = 58,
                // and with a height of 24 the next gap starts at 82.
                const auto top = juce::roundToInt (y) + kAttachmentGap;
                paragraph.attached->setBounds (kIndent, top, juce::roundToInt (width), paragraph.attachedHeight);
                y = (float) (top + paragraph.attachedHeight);
            }

            y += paragraphGap;
        }

        laidOutWidth = width;
        // The gap after the last paragraph is taken off and the bottom indent added. Two texts of
        // 20 pixels with a gap of 10 bring y to 64, which gives a height of 64 - 10 + 4 = 58.
        content->setSize (contentWidth, juce::roundToInt (y - (paragraphs.empty() ? 0.0f : paragraphGap)) + kIndent);
    };

    // The height is known only after wrapping, so the full width is tried first.
    const auto fullWidth = viewport.getWidth();
    layOutAt (fullWidth);

    // Text taller than the view leaves room for the scroll bar.
    if (content->getHeight() > viewport.getHeight())
        layOutAt (juce::jmax (0, fullWidth - viewport.getScrollBarThickness()));
}

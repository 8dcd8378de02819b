#pragma once

#include "ui/AddTrackPanel.h"
#include "ui/DrawnText.h"
#include "ui/LogoComponent.h"
#include "ui/PadGridPad.h"
#include "ui/TrackControlComponent.h"
#include "ui/TrackEditOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

namespace bramble::test
{

//==============================================================================
/**
    Checks what a laid-out component tree shows: no two visible siblings overlap, no visible
    child pokes out of its parent, the lines that the components draw fit their boxes (the
    program's own texts; names the user gives may be shortened), no two lines of different
    components cover each other and no line of a layer lies over a component with lines. Components of the see-through layers (an overlay over the
    grid, a label over its panel) are named as layers and may lie over their siblings.
*/
class LayoutCheck
{
public:
    /** Components that may lie over their siblings. */
    std::function<bool (const juce::Component&)> isLayer;
    /** Components whose text is a name from outside, which may be cut with an ellipsis. */
    std::set<const juce::Component*> namesFromOutside;

    juce::StringArray faultsOf (juce::Component& top)
    {
        faults.clear();
        lines.clear();
        root = &top;
        walk (top, top.getLocalBounds());
        checkLines();
        return faults;
    }

    /** The lines a component draws, in its own coordinates, for the kinds the program uses. */
    static std::vector<DrawnText> linesOf (const juce::Component& c)
    {
        auto& lf = const_cast<juce::Component&> (c).getLookAndFeel();

        if (const auto* tile = dynamic_cast<const TrackControlComponent*> (&c))
            return tile->getRingTexts();

        if (const auto* pad = dynamic_cast<const PadGridComponent::Pad*> (&c))
            return { pad->getLabelText() };

        if (const auto* overlay = dynamic_cast<const TrackEditOverlay*> (&c))
            return overlay->getDrawnTexts();

        if (const auto* logo = dynamic_cast<const LogoComponent*> (&c))
            return logo->getDrawnTexts();

        if (const auto* addTrack = dynamic_cast<const AddTrackPanel*> (&c))
            return { addTrack->getLabelText() };

        if (const auto* label = dynamic_cast<const juce::Label*> (&c); label != nullptr && ! label->isBeingEdited())
        {
            const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds()).toFloat();
            return { { label->getText(), lf.getLabelFont (const_cast<juce::Label&> (*label)), area, label->getJustificationType(), {} } };
        }

        if (const auto* button = dynamic_cast<const juce::TextButton*> (&c); button != nullptr && button->getButtonText().isNotEmpty())
        {
            // As LookAndFeel_V2::drawButtonText places it.
            auto& b = const_cast<juce::TextButton&> (*button);
            const auto font = lf.getTextButtonFont (b, b.getHeight());
            const auto yIndent = juce::jmin (4, b.proportionOfHeight (0.3f));
            const auto cornerSize = juce::jmin (b.getHeight(), b.getWidth()) / 2;
            const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
            const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (b.isConnectedOnLeft() ? 4 : 2));
            const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (b.isConnectedOnRight() ? 4 : 2));
            const juce::Rectangle<int> area (leftIndent, yIndent, b.getWidth() - leftIndent - rightIndent, b.getHeight() - 2 * yIndent);
            return { { b.getButtonText(), font, area.toFloat(), juce::Justification::centred, {} } };
        }

        return {};
    }

private:
    struct Placed
    {
        DrawnText line;
        juce::Rectangle<float> ink;
        const juce::Component* owner;
    };

    juce::StringArray faults;
    std::vector<Placed> lines;
    std::vector<std::pair<const juce::Component*, juce::Rectangle<float>>> inked;
    juce::Component* root = nullptr;

    static juce::String describe (const juce::Component& c)
    {
        const auto name = c.getName().isNotEmpty() ? c.getName() : c.getComponentID();
        juce::String text;

        if (const auto* b = dynamic_cast<const juce::Button*> (&c))
            text = b->getButtonText();
        else if (const auto* l = dynamic_cast<const juce::Label*> (&c))
            text = l->getText();

        auto kind = juce::String (typeid (c).name());
        return kind + (name.isNotEmpty() ? " " + name : juce::String()) + (text.isNotEmpty() ? " \"" + text.substring (0, 24) + "\"" : juce::String())
               + " " + c.getBounds().toString();
    }

    static bool isViewportContent (const juce::Component& parent)
    {
        const auto* viewport = dynamic_cast<const juce::Viewport*> (parent.getParentComponent());
        return viewport != nullptr && viewport->getViewedComponent() != nullptr && viewport->getViewedComponent()->getParentComponent() == &parent;
    }

    bool allowedOver (const juce::Component& a, const juce::Component& b) const
    {
        return isLayer != nullptr && (isLayer (a) || isLayer (b));
    }

    /** visible: the part of root that shows c's parent, in root coordinates. */
    void walk (juce::Component& c, juce::Rectangle<int> visible)
    {
        std::vector<juce::Component*> shown;

        for (auto* child : c.getChildren())
            if (child->isVisible() && ! child->getBounds().isEmpty())
                shown.push_back (child);

        const auto scrolls = isViewportContent (c);

        for (size_t i = 0; i < shown.size(); ++i)
        {
            auto& a = *shown[i];

            if (! scrolls && ! c.getLocalBounds().contains (a.getBounds()))
                faults.add (describe (a) + " pokes out of " + describe (c));

            for (size_t j = i + 1; j < shown.size(); ++j)
            {
                auto& b = *shown[j];

                if (a.getBounds().intersects (b.getBounds()) && ! allowedOver (a, b))
                    faults.add (describe (a) + " overlaps " + describe (b));
            }

            const auto area = root->getLocalArea (&a, a.getLocalBounds()).getIntersection (visible);

            if (area.isEmpty())
                continue;

            collectLines (a, area);
            walk (a, area);
        }
    }

    void collectLines (const juce::Component& c, juce::Rectangle<int> visible)
    {
        const auto fromOutside = namesFromOutside.count (&c) > 0 || namesFromOutside.count (c.getParentComponent()) > 0;

        for (const auto& line : linesOf (c))
        {
            if (line.text.isEmpty())
                continue;

            const auto ink = root->getLocalArea (&c, line.inkBounds().getSmallestIntegerContainer()).toFloat();

            // A line scrolled out of sight, wholly or in part, is not checked.
            if (! visible.toFloat().contains (ink))
                continue;

            if (! fromOutside && ! fits (c, line))
                faults.add ("\"" + line.text + "\" is cut short in " + describe (c) + " (needs " + juce::String (line.font.getStringWidthFloat (line.text), 1)
                            + " x " + juce::String (line.font.getHeight(), 1) + ", has " + line.area.toString() + ")");

            if (! c.getLocalBounds().toFloat().expanded (0.5f).contains (line.area.getIntersection (line.inkBounds())))
                faults.add ("\"" + line.text + "\" is drawn outside " + describe (c));

            lines.push_back ({ line, ink.reduced (1.0f), &c });
        }

        if (! linesOf (c).empty())
            inked.push_back ({ &c, visible.toFloat() });
    }

    /** Labels and text buttons squeeze a line to 0.7 of its width before they cut or wrap it. */
    static bool fits (const juce::Component& c, const DrawnText& line)
    {
        if (dynamic_cast<const juce::Label*> (&c) != nullptr || dynamic_cast<const juce::TextButton*> (&c) != nullptr)
        {
            auto squeezed = line;
            squeezed.font.setHorizontalScale (0.7f);
            return squeezed.fits();
        }

        return line.fits();
    }

    void checkLines()
    {
        // A layer's own lines lie over nothing that draws lines of its own.
        for (const auto& line : lines)
            if (isLayer != nullptr && isLayer (*line.owner))
                for (const auto& [component, bounds] : inked)
                    if (component != line.owner && ! component->isParentOf (line.owner) && line.ink.intersects (bounds))
                        faults.add ("\"" + line.line.text + "\" of " + describe (*line.owner) + " lies over " + describe (*component));

        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t j = i + 1; j < lines.size(); ++j)
                if (lines[i].owner != lines[j].owner && lines[i].ink.intersects (lines[j].ink))
                    faults.add ("\"" + lines[i].line.text + "\" of " + describe (*lines[i].owner) + " covers \"" + lines[j].line.text + "\" of "
                                + describe (*lines[j].owner));
    }
};

} // namespace bramble::test

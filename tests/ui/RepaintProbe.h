#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace bramble::test
{

//==============================================================================
/**
    Records the areas repainted on a visible component (its own repaints and its children's),
    without a window: installed as the component's cached image, which the framework passes
    every repaint through. The component owns the probe; paint draws the component as usual.
    Message thread.
*/
class RepaintProbe : public juce::CachedComponentImage
{
public:
    /** Installs a new probe on component (made visible) and returns it; the component owns it. */
    static RepaintProbe& install (juce::Component& component)
    {
        auto* probe = new RepaintProbe (component);
        component.setVisible (true);
        component.setCachedComponentImage (probe);
        return *probe;
    }

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override
    {
        areas.push_back (owner.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    void clear() { areas.clear(); }
    bool isEmpty() const { return areas.empty(); }

    /** The union of every area recorded since the last clear. */
    juce::Rectangle<int> unionArea() const
    {
        juce::Rectangle<int> result;

        for (const auto& area : areas)
            result = result.isEmpty() ? area : result.getUnion (area);

        return result;
    }

    std::vector<juce::Rectangle<int>> areas;

private:
    explicit RepaintProbe (juce::Component& c) : owner (c) {}

    juce::Component& owner;
};

} // namespace bramble::test

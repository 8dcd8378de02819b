/*
 * Measures the contrast of text by painting a component tree through a graphics context that
 * renders everything except the glyphs. Each glyph is kept as a coverage mask and compared with
 * the pixels painted beneath it, at once or, inside transparency layers, when the outermost layer
 * ends. probeTexts then traces each result back to the component that drew it and joins
 * neighbouring glyphs into runs. textsBelow repeats this with the buttons at rest and hovered, and
 * lists the enabled runs that fall short.
 */
#include "ui/TextContrastProbe.h"

#include "ui/ContrastRatio.h"

#include <cxxabi.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace bramble::test
{

namespace
{
//==============================================================================
/** One glyph that was not drawn: its coverage in device pixels and its colour. */
struct Glyph
{
    // Holds only the part of the glyph inside the clip and the image; origin is where the mask's
    // top left lies on the face.
    juce::Image mask;
    juce::Point<int> origin;
    juce::Colour colour;
    /** Where the painting component's top left lies and its clip, in device pixels. */
    juce::Point<float> painter;
    // Used with painter to tell apart components that share a top left corner.
    juce::Rectangle<float> clip;
    bool dot;
};

/** Forwards everything but the glyphs to a software renderer; keeps the glyphs with the face under them. */
class ProbeContext : public juce::LowLevelGraphicsContext
{
public:
    // A juce::Image is a shared handle, so face and renderer refer to the same pixels: whatever
    // the renderer paints can be read back through face.
    ProbeContext (const juce::Image& target, juce::Colour under) : face (target), renderer (target), underneath (under) {}

    struct Result
    {
        juce::Rectangle<int> bounds;
        juce::Point<float> painter;
        juce::Rectangle<float> clip;
        bool dot;
        juce::Colour text, face;
        float ratio;
    };

    std::vector<Result> results;

    //==============================================================================
    bool isVectorDevice() const override { return false; }
    // The new offset applies before the transform already in force. Under a scale of 2, an origin
    // of (10, 5) moves local (0, 0) by (20, 10) device pixels. The same order holds in
    // addTransform.
    void setOrigin (juce::Point<int> o) override
    {
        renderer.setOrigin (o);
        top().transform = juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (top().transform);
    }
    void addTransform (const juce::AffineTransform& t) override
    {
        renderer.addTransform (t);
        top().transform = t.followedBy (top().transform);
    }
    float getPhysicalPixelScaleFactor() override { return renderer.getPhysicalPixelScaleFactor(); }
    // The clip is kept by the renderer alone; drawGlyph asks it for the bounds when it needs them.
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return renderer.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return renderer.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { renderer.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { renderer.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { renderer.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return renderer.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return renderer.getClipBounds(); }
    bool isClipEmpty() const override { return renderer.isClipEmpty(); }

    // The states here mirror the renderer's own stack, so each push and pop has to happen in both.
    // Otherwise glyphs would be placed or coloured with the settings of another component.
    void saveState() override
    {
        renderer.saveState();
        states.push_back (top());
    }
    void restoreState() override
    {
        renderer.restoreState();
        pop();
    }
    // A layer saves a state as well, which endTransparencyLayer takes off again. Opacities
    // multiply through nested layers: 0.5 inside 0.5 gives 0.25.
    void beginTransparencyLayer (float opacity) override
    {
        renderer.beginTransparencyLayer (opacity);
        states.push_back (top());
        top().layerOpacity *= opacity;
        ++layers;
    }
    void endTransparencyLayer() override
    {
        renderer.endTransparencyLayer();
        pop();

        // What is painted in a layer reaches the face only once the layer is merged, and an inner
        // layer merges into the outer one. So the kept glyphs wait for the outermost end.
        if (--layers == 0)
            flush();
    }

    void setFill (const juce::FillType& f) override
    {
        renderer.setFill (f);
        top().fill = f;
    }
    void setOpacity (float o) override
    {
        renderer.setOpacity (o);
        top().fill.setOpacity (o);
    }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { renderer.setInterpolationQuality (q); }

    void fillAll() override { renderer.fillAll(); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { renderer.fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { renderer.fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { renderer.fillRectList (r); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { renderer.fillPath (p, t); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { renderer.drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { renderer.drawLine (l); }
    // The font is kept by the renderer alone, and drawGlyph reads it back from there.
    void setFont (const juce::Font& f) override { renderer.setFont (f); }
    const juce::Font& getFont() override { return renderer.getFont(); }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        const auto& font = renderer.getFont();
        juce::Path outline;
        font.getTypefacePtr()->getOutlineForGlyph (glyphNumber, outline);

        // A glyph drawn see-through (as an alert's text for screen readers is) shows nothing.
        if (outline.isEmpty() || renderer.isClipEmpty() || colourAt ({}).isTransparent())
            return;

        // As the software renderer places a glyph: the typeface's unit outline scaled to the font.
        const auto toDevice = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                  .followedBy (t)
                                  .followedBy (top().transform);
        outline.applyTransform (toDevice);

        // The renderer reports its clip in local coordinates, while the outline is already in
        // device pixels, so the clip is transformed before the two are intersected.
        const auto clipArea = renderer.getClipBounds().toFloat().transformedBy (top().transform);
        const auto clip = clipArea.getSmallestIntegerContainer();
        const auto area = outline.getBounds().getSmallestIntegerContainer().getIntersection (clip).getIntersection (face.getBounds());

        if (area.isEmpty())
            return;

        // The mask is cleared and just large enough for the visible part. The outline is shifted
        // by the area's corner, so mask pixel (0, 0) matches the area's top left on the face.
        juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (mask);
            g.setColour (juce::Colours::white);
            g.fillPath (outline, juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
        }

        // A gradient fill is sampled once, at the middle of the visible area, so each glyph has a
        // single colour. Local (0, 0) taken to device pixels is the origin that painterOf later
        // looks up.
        pending.push_back ({ mask, area.getPosition(), colourAt (area.getCentre().toFloat()), juce::Point<float>().transformedBy (top().transform), clipArea,
                             isDot (font, glyphNumber) });

        // Outside layers the face is read right away, before later painting can cover it.
        if (layers == 0)
            flush();
    }

private:
    struct State
    {
        // Maps local coordinates to device pixels, including the scale probeTexts applies.
        juce::AffineTransform transform;
        juce::FillType fill;
        float layerOpacity = 1.0f;
    };

    juce::Image face;
    juce::LowLevelGraphicsSoftwareRenderer renderer;
    juce::Colour underneath;
    // Starts with one state and pop leaves the last one in place, so top() has an element to
    // return even after an unmatched restore.
    std::vector<State> states { State {} };
    std::vector<Glyph> pending;
    int layers = 0;

    State& top() { return states.back(); }

    // Compares glyph numbers within the same font, since a number means nothing across typefaces.
    // A font that yields no glyph for a full stop gives false.
    static bool isDot (const juce::Font& font, int glyphNumber)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions (".", glyphs, offsets);
        return ! glyphs.isEmpty() && glyphs.getFirst() == glyphNumber;
    }

    void pop()
    {
        if (states.size() > 1)
            states.pop_back();
    }

    /** The fill's colour at a device point, with the opacity of the layers it is drawn in. */
    juce::Colour colourAt (juce::Point<float> point) const
    {
        const auto& s = states.back();
        auto colour = s.fill.colour;

        if (s.fill.isGradient())
        {
            // A radial position is the distance from point1 over the radius; a linear one is the
            // projection onto the line between the points. From (0, 0) to (100, 0), the point (25,
            // 40) gives 2500 / 10000 = 0.25. The lower limit on lengthSquared avoids a division by
            // zero when both points coincide, and positions beyond the ends are clamped to the end
            // colours.
            const auto& gradient = *s.fill.gradient;
            const auto toDevice = s.fill.transform.followedBy (s.transform);
            const auto p1 = gradient.point1.transformedBy (toDevice), p2 = gradient.point2.transformedBy (toDevice);
            const auto span = p2 - p1;
            const auto lengthSquared = juce::jmax (1.0e-6f, span.getDotProduct (span));
            const auto t = gradient.isRadial ? point.getDistanceFrom (p1) / std::sqrt (lengthSquared) : (point - p1).getDotProduct (span) / lengthSquared;
            colour = gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) t)).withMultipliedAlpha (s.fill.getOpacity());
        }

        // A solid fill carries its opacity in the colour's alpha, so only the layers' share is
        // still to be applied here.
        return colour.withMultipliedAlpha (s.layerOpacity);
    }

    /** Reads the face under each kept glyph at the pixels it covers most. */
    void flush()
    {
        const juce::Image::BitmapData pixels (face, juce::Image::BitmapData::readOnly);

        for (const auto& glyph : pending)
        {
            const juce::Image::BitmapData coverage (glyph.mask, juce::Image::BitmapData::readOnly);
            // The highest coverage is found first because small or thin glyphs may not cover any
            // pixel fully; a fixed threshold could skip them altogether.
            int most = 0;

            for (int y = 0; y < coverage.height; ++y)
                for (int x = 0; x < coverage.width; ++x)
                    most = juce::jmax (most, (int) coverage.getPixelColour (x, y).getAlpha());

            if (most == 0)
                continue;

            // The ratio starts at 100 so that the first pixel with a lower one replaces it,
            // together with its two colours.
            Result result { { glyph.origin.x, glyph.origin.y, coverage.width, coverage.height }, glyph.painter, glyph.clip, glyph.dot, {}, {}, 100.0f };

            for (int y = 0; y < coverage.height; ++y)
                for (int x = 0; x < coverage.width; ++x)
                {
                    // Keeps pixels with at least half the peak coverage: with a peak of 120, alpha
                    // 60 counts and 59 does not. Faint edge pixels, partly outside the glyph, are
                    // thus left out.
                    if (coverage.getPixelColour (x, y).getAlpha() * 2 < most)
                        continue;

                    // The underlying colour is opaque, so under is too. The text is laid over it
                    // at its full colour, without the coverage: smoothing does not lower the
                    // ratio, but the text's own translucency does.
                    const auto under = underneath.overlaidWith (pixels.getPixelColour (glyph.origin.x + x, glyph.origin.y + y));
                    const auto text = under.overlaidWith (glyph.colour);
                    const auto ratio = contrastRatio (text, under);

                    if (ratio < result.ratio)
                        result = { result.bounds, result.painter, result.clip, result.dot, text, under, ratio };
                }

            results.push_back (result);
        }

        pending.clear();
    }
};

// __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. When demangling
// fails, the raw type name is used.
juce::String kindOf (const juce::Component& c)
{
    int status = 0;
    std::unique_ptr<char, decltype (&std::free)> name (abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name != nullptr ? juce::String (name.get()) : juce::String (typeid (c).name());
}

// Gives, for instance, juce::TextButton ok "Save" for a button named ok that shows Save. Shown
// text is cut at 32 characters. probeTexts also compares these strings to decide whether two
// glyphs have the same owner, so a change here can change how runs are joined.
juce::String describe (const juce::Component& c)
{
    auto text = kindOf (c);
    const auto name = c.getName().isNotEmpty() ? c.getName() : c.getComponentID();

    if (name.isNotEmpty())
        text << " " << name;

    if (const auto* b = dynamic_cast<const juce::Button*> (&c); b != nullptr && b->getButtonText().isNotEmpty())
        text << " \"" << b->getButtonText().substring (0, 32) << "\"";
    else if (const auto* l = dynamic_cast<const juce::Label*> (&c); l != nullptr && l->getText().isNotEmpty())
        text << " \"" << l->getText().substring (0, 32) << "\"";

    return text;
}

/** The topmost visible component of root's tree under point (root's coordinates). */
const juce::Component& componentAt (const juce::Component& root, juce::Point<int> point)
{
    // Children are stored back to front, so counting down meets the frontmost first. The point is
    // shifted into the child's coordinates before descending, and where no child holds it the
    // component itself is the answer.
    for (int i = root.getNumChildComponents(); --i >= 0;)
    {
        const auto& child = *root.getChildComponent (i);

        if (child.isVisible() && child.getBounds().contains (point))
            return componentAt (child, point - child.getPosition());
    }

    return root;
}

/** The visible components whose top left lies at painter and that hold point (both in root's
    coordinates), with their bounds there. */
void paintersAt (const juce::Component& c, juce::Point<float> offset, juce::Point<float> painter, juce::Point<float> point,
                 std::vector<std::pair<const juce::Component*, juce::Rectangle<float>>>& found)
{
    const auto bounds = c.getLocalBounds().toFloat() + offset;

    // offset is c's top left in root's coordinates. The half pixel of slack absorbs rounding from
    // dividing device positions by the scale.
    if (offset.getDistanceFrom (painter) < 0.5f && bounds.contains (point))
        found.emplace_back (&c, bounds);

    // The children are searched even when c does not match, as a nested component may start where
    // its parent does not. Parents enter found before their children, an order painterOf relies
    // on.
    for (auto* child : c.getChildren())
        if (child->isVisible())
            paintersAt (*child, offset + child->getPosition().toFloat(), painter, point, found);
}

/** The component that drew from painter within clip: of those there, the smallest that holds the
    clip, the innermost of equals. */
const juce::Component* painterOf (const juce::Component& root, juce::Point<float> painter, juce::Rectangle<float> clip, juce::Point<float> point)
{
    std::vector<std::pair<const juce::Component*, juce::Rectangle<float>>> found;
    paintersAt (root, {}, painter, point, found);
    // The fallback for when no candidate holds the clip is the last one found; with no candidate
    // the result is null and the caller looks by position instead.
    const juce::Component* best = found.empty() ? nullptr : found.back().first;
    auto bestArea = std::numeric_limits<float>::max();

    // With a 200 x 100 panel and an 80 x 20 label at the same corner, a clip of 200 x 100 fits
    // only the panel, while one of 80 x 20 fits both and the smaller label wins. Using <= lets a
    // child replace a parent of equal size, since it comes later.
    for (const auto& [c, bounds] : found)
        if (bounds.expanded (0.5f).contains (clip) && bounds.getWidth() * bounds.getHeight() <= bestArea)
        {
            best = c;
            bestArea = bounds.getWidth() * bounds.getHeight();
        }

    return best;
}
} // namespace

//==============================================================================
juce::String ProbedText::describe() const
{
    return owner + " at " + area.toString() + ": " + text.toDisplayString (false) + " on " + face.toDisplayString (false) + " is "
           + juce::String (ratio, 2) + ":1 (" + juce::String (glyphs) + " glyphs)";
}

std::vector<ProbedText> probeTexts (juce::Component& root, juce::Colour underneath, float scale,
                                    const std::function<void (juce::Graphics&)>& backdrop)
{
    // At least one pixel each way, so that a component without a size still gets a valid image.
    const auto width = juce::jmax (1, juce::roundToInt ((float) root.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) root.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    // The colour is made opaque because a contrast can only be taken against a solid face.
    ProbeContext context (image, underneath.withAlpha (1.0f));

    {
        juce::Graphics g (context);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (underneath.withAlpha (1.0f));

        if (backdrop != nullptr)
        {
            // Restores the transform, clip and fill after the backdrop, so that nothing it sets
            // reaches root's painting.
            const juce::Graphics::ScopedSaveState state (g);
            backdrop (g);
        }

        // The true makes root ignore its own alpha level; children with one are still painted
        // through transparency layers.
        root.paintEntireComponent (g, true);
    }

    std::vector<ProbedText> runs;

    for (const auto& glyph : context.results)
    {
        // Results are in device pixels and the component tree in logical ones, so positions are
        // divided by the scale before the lookup.
        const auto centre = (glyph.bounds.getCentre().toFloat() / scale).roundToInt();
        // The component that painted the glyph has its origin where the glyph was drawn from.
        const auto* painter = painterOf (root, glyph.painter / scale, glyph.clip / scale, centre.toFloat());
        const auto& owner = painter != nullptr ? *painter : componentAt (root, centre);
        const auto area = (glyph.bounds.toFloat() / scale).getSmallestIntegerContainer();
        const auto ownerText = describe (owner);

        // A run goes on while the same component draws on the same line.
        if (! runs.empty() && runs.back().owner == ownerText && runs.back().glyphs > 0 && runs.back().area.getBottom() >= area.getY()
            && runs.back().area.getY() <= area.getBottom())
        {
            auto& run = runs.back();
            run.area = run.area.getUnion (area);
            ++run.glyphs;
            // Any other glyph resets the count, so only dots at the very end remain: "Sav..." ends
            // with 3, while "a.b" ends with 0.
            run.trailingDots = glyph.dot ? run.trailingDots + 1 : 0;

            // The colours move together with the ratio, so the report shows the pair that produced
            // the worst value.
            if (glyph.ratio < run.ratio)
            {
                run.ratio = glyph.ratio;
                run.text = glyph.text;
                run.face = glyph.face;
            }

            continue;
        }

        // The values follow the member order of ProbedText. isEnabled is also false when a parent
        // is disabled, so text inside a disabled panel counts as disabled.
        runs.push_back ({ ownerText, glyph.text, glyph.face, glyph.ratio, area, 1, glyph.dot ? 1 : 0, owner.isEnabled() });
    }

    return runs;
}

void setButtonStates (juce::Component& root, juce::Button::ButtonState state)
{
    if (auto* button = dynamic_cast<juce::Button*> (&root))
        button->setState (state);

    for (auto* child : root.getChildren())
        setButtonStates (*child, state);
}

juce::StringArray textsBelow (juce::Component& root, juce::Colour underneath, float minRatio, float scale,
                              const std::function<void (juce::Graphics&)>& backdrop)
{
    juce::StringArray lines;

    // Hovering applies to all buttons at once, and the second pass probes the whole tree again. A
    // run that is too faint in both passes is therefore listed twice, once with the prefix;
    // identical lines within a pass are merged.
    for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver })
    {
        setButtonStates (root, state);

        for (const auto& run : probeTexts (root, underneath, scale, backdrop))
            if (run.enabled && run.ratio < minRatio)
                lines.addIfNotAlreadyThere ((state == juce::Button::buttonOver ? "hovered: " : "") + run.describe());
    }

    // Leaves the buttons at rest whatever state they had before the call.
    setButtonStates (root, juce::Button::buttonNormal);
    return lines;
}

} // namespace bramble::test

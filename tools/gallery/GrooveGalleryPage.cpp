/*
 * Lays out four drum-machine panels, each driven by its own GrooveDemoMachine, at fixed positions
 * that do not depend on the page's size. A Face joins a title, a panel and a machine, and lives on
 * the heap because the machine keeps a reference to the panel beside it.
 */
#include "GrooveGalleryPage.h"

namespace
{
constexpr int kGap = 12;
constexpr int kTitleHeight = 22;
constexpr int kLandscapeWidth = 420, kLandscapeHeight = 300;
constexpr int kPortraitWidth = 300, kPortraitHeight = 480;
} // namespace

GrooveGalleryPage::Face::Face (const juce::String& caption, bool noTempo, bool playing)
    : title (caption), machine (panel, noTempo, playing)
{
}

GrooveGalleryPage::GrooveGalleryPage()
{
    faces[0] = std::make_unique<Face> ("Landscape, playing", false, true);
    faces[1] = std::make_unique<Face> ("Landscape, no tempo", true, false);
    faces[2] = std::make_unique<Face> ("Portrait, playing", false, true);
    faces[3] = std::make_unique<Face> ("Portrait, no tempo", true, false);

    for (auto& face : faces)
    {
        addAndMakeVisible (face->title);
        addAndMakeVisible (face->panel);
    }
}

GrooveGalleryPage::~GrooveGalleryPage() = default;

bool GrooveGalleryPage::open (const juce::String& what)
{
    if (what != "style")
        return false;

    faces[0]->panel.showStyleMenu();
    return true;
}

void GrooveGalleryPage::resized()
{
    const auto place = [] (Face& face, int x, int y, int width, int height) {
        face.title.setBounds (x, y, width, kTitleHeight);
        face.panel.setBounds (x, y + kTitleHeight, width, height);
    };

    place (*faces[0], kGap, kGap, kLandscapeWidth, kLandscapeHeight);
    // The second row starts at 2 * 12 + 22 + 300 = 346.
    place (*faces[1], kGap, 2 * kGap + kTitleHeight + kLandscapeHeight, kLandscapeWidth, kLandscapeHeight);

    const auto portraitX = 3 * kGap + kLandscapeWidth;
    place (*faces[2], portraitX, kGap, kPortraitWidth, kPortraitHeight);
    // The last panel starts at 456 + 12 + 300 = 768 and ends at 1068, which leaves one gap in a
    // page 1080 wide.
    place (*faces[3], portraitX + kGap + kPortraitWidth, kGap, kPortraitWidth, kPortraitHeight);
}

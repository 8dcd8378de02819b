#pragma once

#include "GalleryPage.h"
#include "GrooveDemoMachine.h"
#include "SectionTitle.h"

#include "panels/GroovePanel.h"

#include <memory>

//==============================================================================
/** The drum-machine panel, landscape and portrait, each playing and with the notice of loops
    without a tempo, on stand-in drum machines that play the beat. Message thread. */
class GrooveGalleryPage : public GalleryPage
{
public:
    GrooveGalleryPage();
    ~GrooveGalleryPage() override;

    /** "style" opens the first panel's style menu. */
    bool open (const juce::String& what) override;

    void resized() override;

private:
    struct Face
    {
        Face (const juce::String& caption, bool noTempo, bool playing);

        SectionTitle title;
        GroovePanel panel;
        GrooveDemoMachine machine;
    };

    std::unique_ptr<Face> faces[4];
};

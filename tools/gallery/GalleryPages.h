#pragma once

#include "GalleryPage.h"

#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/** A page of the gallery: its tab name and how to make it. */
struct GalleryPageEntry
{
    juce::String name;
    std::function<std::unique_ptr<GalleryPage>()> make;
};

/** Every page, in tab order: one for each piece of work on the UI kit. */
std::vector<GalleryPageEntry> galleryPages();

#include "GalleryPages.h"

#include "BarsAndLayoutPage.h"
#include "LookAndButtonsPage.h"
#include "PadCalibrationPage.h"

namespace
{
template <typename Page>
GalleryPageEntry page (const char* name)
{
    return { name, [] { return std::make_unique<Page>(); } };
}
} // namespace

std::vector<GalleryPageEntry> galleryPages()
{
    // Add a page with one line here, in the order the tabs show.
    return {
        page<LookAndButtonsPage> ("Look, panels and buttons"),
        page<PadCalibrationPage> ("Pad calibration"),
        page<BarsAndLayoutPage> ("Bars and grid layout"),
    };
}

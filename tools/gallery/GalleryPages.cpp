/*
 * Lists the gallery's tabs as pairs of a name and a factory. Calling galleryPages() builds no
 * page; that happens when the caller runs an entry's make().
 */
#include "GalleryPages.h"

#include "BackgroundPage.h"
#include "BarsAndLayoutPage.h"
#include "GrooveGalleryPage.h"
#include "HarmonyKeysPage.h"
#include "LayoutPage.h"
#include "LookAndButtonsPage.h"
#include "PadCalibrationPage.h"
#include "PadsPage.h"
#include "PopupsPage.h"
#include "SplashAndOverlaysPage.h"
#include "TrackTilesPage.h"

namespace
{
// The captureless lambda returns a unique_ptr<Page>, which std::function converts to a
// unique_ptr<GalleryPage>, so Page must derive from GalleryPage and be default constructible.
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
        page<TrackTilesPage> ("Track tiles"),
        page<PadsPage> ("Pads"),
        page<LayoutPage> ("Layout"),
        page<BackgroundPage> ("Background"),
        page<SplashAndOverlaysPage> ("Splash and overlays"),
        page<HarmonyKeysPage> ("Harmony keyboard"),
        page<GrooveGalleryPage> ("Drum machine"),
        page<PadCalibrationPage> ("Pad calibration"),
        page<PopupsPage> ("Popups"),
        page<BarsAndLayoutPage> ("Bars and grid layout"),
    };
}

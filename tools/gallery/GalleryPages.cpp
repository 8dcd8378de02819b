#include "GalleryPages.h"

#include "LookAndButtonsPage.h"
#include "SplashAndOverlaysPage.h"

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
        page<SplashAndOverlaysPage> ("Splash and overlays"),
    };
}

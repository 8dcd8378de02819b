#include "GalleryPages.h"

#include "BackgroundPage.h"
#include "LookAndButtonsPage.h"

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
        page<BackgroundPage> ("Background"),
    };
}

/*
 * Builds the gallery window with its pages, picks the starting tab and, if asked, opens a popup on
 * it. All pages are made up front, and the tab component owns them. The popup request is posted to
 * the message queue, so it runs after the constructor has shown the window.
 */
#include "GalleryWindow.h"

#include "GalleryPages.h"

#include <iostream>

namespace
{
constexpr int kWidth = 1080;
constexpr int kHeight = 760;

int pageIndex (const juce::StringArray& names, const juce::String& page)
{
    // Digits are taken as an index and clamped, so "99" among 11 pages gives 10. The empty string
    // passes containsOnly, hence the second test.
    if (page.containsOnly ("0123456789") && page.isNotEmpty())
        return juce::jlimit (0, names.size() - 1, page.getIntValue());

    const auto index = names.indexOf (page, true);

    if (index < 0)
        std::cerr << "gallery: no page called " << page << "; showing the first" << std::endl;

    return juce::jmax (0, index);
}
} // namespace

GalleryWindow::GalleryWindow (const juce::String& name, const juce::String& firstPage, const juce::String& open)
    : juce::DocumentWindow (name, juce::Colour (0xff141926), juce::DocumentWindow::closeButton)
{
    auto tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    juce::StringArray names;

    for (const auto& entry : galleryPages())
    {
        tabs->addTab (entry.name, background, entry.make().release(), true);
        names.add (entry.name);
    }

    // The size must be set first, because setContentOwned() fits the window to its content.
    tabs->setSize (kWidth, kHeight);
    tabs->setCurrentTabIndex (pageIndex (names, firstPage));
    // Fetched while tabs still holds the component; release() empties it on the next line.
    auto* page = dynamic_cast<GalleryPage*> (tabs->getCurrentContentComponent());
    setContentOwned (tabs.release(), true);
    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    std::cout << "gallery: window open" << std::endl;

    if (open.isNotEmpty())
        juce::MessageManager::callAsync ([safePage = juce::Component::SafePointer<GalleryPage> (page), open] {
            if (safePage == nullptr || ! safePage->open (open))
                std::cerr << "gallery: nothing called " << open << " to open on this page" << std::endl;
            else
                std::cout << "gallery: opened " << open << std::endl;
        });
}

void GalleryWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

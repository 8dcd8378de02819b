#include "GalleryWindow.h"

#include "LookAndButtonsPage.h"

#include <iostream>

namespace
{
constexpr int kWidth = 1080;
constexpr int kHeight = 760;
} // namespace

GalleryWindow::GalleryWindow (const juce::String& name, int firstPage, const juce::String& open)
    : juce::DocumentWindow (name, juce::Colour (0xff141926), juce::DocumentWindow::closeButton)
{
    // One page for each piece of work on the UI kit.
    auto tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    const auto background = findColour (juce::ResizableWindow::backgroundColourId);
    tabs->addTab ("Look, panels and buttons", background, new LookAndButtonsPage(), true);
    tabs->setSize (kWidth, kHeight);
    tabs->setCurrentTabIndex (juce::jlimit (0, tabs->getNumTabs() - 1, firstPage));
    auto* page = dynamic_cast<LookAndButtonsPage*> (tabs->getCurrentContentComponent());
    setContentOwned (tabs.release(), true);
    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    std::cout << "gallery: window open" << std::endl;

    if (open.isNotEmpty())
        juce::MessageManager::callAsync ([safePage = juce::Component::SafePointer<LookAndButtonsPage> (page), open] {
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

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

//==============================================================================
/**
    The read-only view of the open-source notices that the settings window shows in place of the
    About page. The notices go into the view once the component is visible and has a width:
    filling it costs a frame or two (and far more at no width), so a window that adds it hidden
    (addChildComponent) opens without that cost. Message thread only.
*/
class LicencesComponent : public juce::Component
{
public:
    LicencesComponent();
    ~LicencesComponent() override;

    /** One open-source component compiled into or linked with the program. */
    struct Notice
    {
        const char* name; // the heading of its notice
        const char* shortName; // its name in the About page's footnote
        const char* debianPackage; // whose /usr/share/doc/<package>/copyright the text is
        const char* licenceText; // that file's UTF-8 text, unchanged
    };

    /** Every component the program contains, in the order the notices list them. */
    static const std::vector<Notice>& getNotices();

    /** The short names of getNotices(), in order. */
    static juce::StringArray componentNames();

    /** The whole notices text: an introduction, then each component's name and licence between
        rules of 64 characters, ending with a rule and no line break. Any thread.
    */
    static juce::String noticesText();

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    juce::Label titleLabel;
    juce::TextEditor noticesView;

private:
    void fillViewWhenShown();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LicencesComponent)
};

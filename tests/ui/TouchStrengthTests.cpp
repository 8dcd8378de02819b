/*
 * Checks that touch strength reads -1 while a component is watched, twice running.
 */
#include "ui/TouchStrength.h"

#include <gtest/gtest.h>

TEST (TouchStrength, ThisPlatformReportsNoStrength)
{
    juce::Component component;
    bramble::watchTouchStrength (component);
    EXPECT_EQ (bramble::lastTouchStrength(), -1.0f);
    EXPECT_EQ (bramble::lastTouchStrength(), -1.0f);
}

#include "ui/TouchStrength.h"

namespace bramble
{
void watchTouchStrength (juce::Component&)
{
}

float lastTouchStrength()
{
    return -1.0f;
}
} // namespace bramble

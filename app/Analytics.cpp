/*
 * Keeps the usage-event choice in two members, read from the settings at construction and written
 * back to them by setEnabled.
 */
#include "app/Analytics.h"

#include "core/AppSettings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace bramble
{

Analytics::Analytics()
    : enabled (AppSettings::get().getBoolValue ("analyticsEnabled", false)),
      consentChosen (AppSettings::get().getBoolValue ("analyticsConsentChosen", false))
{
}

void Analytics::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    // A refusal counts as an answer too, so this becomes true whichever way the user chose.
    consentChosen = true;
    auto& settings = AppSettings::get();
    settings.setValue ("analyticsEnabled", enabled);
    settings.setValue ("analyticsConsentChosen", true);
}

void Analytics::logEvent (const juce::String&)
{
}

} // namespace bramble

#pragma once

#include <juce_core/juce_core.h>

namespace bramble::test
{

/** The private home folder of this test process (HOME and XDG_CONFIG_HOME point into it). */
juce::File getTestHome();

/** Points HOME and XDG_CONFIG_HOME at a fresh temporary folder; called first in main. */
void redirectHomeToTemporaryFolder();

/** Removes the temporary home folder; called last in main. */
void removeTemporaryHome();

/** Polls until predicate holds or timeoutMs passes; returns the predicate's last answer. */
bool waitUntil (const std::function<bool()>& predicate, int timeoutMs = 5000);

} // namespace bramble::test

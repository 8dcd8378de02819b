#pragma once

#include <juce_core/juce_core.h>

namespace bramble::test
{

/** The private home folder of this test process (HOME and XDG_CONFIG_HOME point into it). */
juce::File getTestHome();

/** Points HOME and XDG_CONFIG_HOME at a fresh temporary folder and TMPDIR at its "tmp" folder;
    called first in main. resetTestHome (TestIsolation.h) empties it before each test.
*/
void redirectHomeToTemporaryFolder();

/** Removes the temporary home folder; called last in main. */
void removeTemporaryHome();

/** How much the tests' deadlines stretch: BRAMBLE_TEST_TIME_SCALE, a number from 1 (default 1).
    Another value counts as 1, with a line on stderr saying so. Any thread. */
double getTimeScale();

/** A deadline of ms milliseconds on an idle machine, stretched by getTimeScale(). */
int scaledMs (int ms);

/** Polls until predicate holds or timeoutMs (stretched by getTimeScale()) passes; returns the
    predicate's last answer. */
bool waitUntil (const std::function<bool()>& predicate, int timeoutMs = 5000);

} // namespace bramble::test

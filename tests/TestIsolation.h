#pragma once

namespace bramble::test
{

/** Empties the test home (leaving its ".config" and "tmp" folders, empty) and puts the
    environment back as redirectHomeToTemporaryFolder left it, TMPDIR pointing at that "tmp";
    called before each test, so that no test sees another's files, temporary folders or
    variables. Message thread.
*/
void resetTestHome();

} // namespace bramble::test

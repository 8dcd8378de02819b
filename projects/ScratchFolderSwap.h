#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace bramble
{

//==============================================================================
/**
    Replaces a whole program-owned project folder (the scratch project, the recovery copy) so
    that a crash at any moment leaves one complete folder: the new content is written into the
    sibling folder + ".new", then the old folder is renamed to + ".old", the new one into place,
    the parent is synced and the old one deleted. A per-user lock over the program's data folder
    guards the writes, the swaps and the repair, so two running copies never tear a folder; the
    last complete write wins. The lock does not keep two threads of one program apart.

    One thread at a time: the message thread, or the writer thread of an autosave.
*/
class ScratchFolderSwap
{
public:
    using Writer = std::function<juce::Result (const juce::File& newFolder)>;

    /** dataFolder names the lock: every folder below it shares one. */
    explicit ScratchFolderSwap (const juce::File& dataFolder);

    /** Deletes a leftover ".new", lets write fill a fresh one, then swaps it in; the track files
        a load could not read go with it. A failed write leaves the folder as it was.
    */
    juce::Result writeAndSwap (const juce::File& folder, const Writer& write);

    /** Lets write fill the folder in place (a project the user named) while holding the lock,
        so that two copies saving one project never mix their files: the last write wins whole.
    */
    juce::Result writeInPlace (const juce::File& folder, const Writer& write);

    /** Deletes the folder and its leftovers. */
    juce::Result remove (const juce::File& folder);

    /** At start: a missing folder is taken from a complete ".new", else from ".old"; then the
        leftovers go. Returns what it did for the log, or an empty string.
    */
    juce::String repair (const juce::File& folder);

    /** Deletes the staging folders that killed imports left in the library (those holding the
        marker their import wrote, which no running import holds the lock of); returns a line
        for the log, or an empty string.
    */
    juce::String removeImportStaging (const juce::File& library);

    /** Deletes the temporary files that killed writes of DurableFile left in each folder and
        in the folders one level below it (the library's projects); returns a line for the log,
        or an empty string. Holds the lock, so no save of another copy is cut short.
    */
    juce::String removePartialFiles (const juce::Array<juce::File>& folders);

    /** True when the folder's project.xml reads and every file it names has its recorded size. */
    static bool isComplete (const juce::File& folder);

    static juce::File newFolderFor (const juce::File& folder);
    static juce::File oldFolderFor (const juce::File& folder);

    /** The lock's name: the user's and the data folder's, so other users and other data
        folders never wait on it.
    */
    static juce::String lockNameFor (const juce::File& dataFolder);

    static constexpr int kLockTimeoutMs = 10000;

private:
    juce::String lockName;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolderSwap)
};

} // namespace bramble

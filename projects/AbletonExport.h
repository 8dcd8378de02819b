#pragma once

#include "projects/ProjectPersistence.h"

#include <juce_core/juce_core.h>

namespace bramble::AbletonExport
{

//==============================================================================
/*  The Live set beside a project: a gzip-compressed XML document with one audio clip per loop
    track (pointing at the track's WAV file in the folder) and, for a track that recorded notes,
    a MIDI track with one MIDI clip. Message thread, inside a save.
*/

/** Writes the folder's set through a temporary file beside it, synced and then renamed over the
    old one, so an interrupted or failed write leaves the old set whole; a set under another
    name in the folder is removed. Returns true only when a
    set was written and moved into place; with nothing to export it deletes an older set and
    returns false. Runs after the track WAV files are written: it reads their sizes and times.
*/
bool writeLiveSet (const ProjectPersistence::ProjectSnapshot& snapshot, const juce::File& projectFolder);

/** As above, for a save that writes into folder and renames it to finalFolder afterwards: the
    set goes into folder, named after finalFolder, and its paths point into finalFolder. The WAV
    files' sizes and times are read in folder.
*/
bool writeLiveSet (const ProjectPersistence::ProjectSnapshot& snapshot, const juce::File& folder, const juce::File& finalFolder);

/** Points the folder's set at the folder's own files, after the folder was copied in from a zip
    or renamed: the set, whatever it is called, is named after the folder and each sample's path
    and size are those of the file of its name there; any other set in the folder is removed, as
    is one that cannot be read (longer than a set that was written) or pointed here. Returns
    true when a set was written. Message thread.
*/
bool relocateLiveSet (const juce::File& projectFolder);

/** The whole document, or an empty string when there is nothing to export (no sample rate, or
    no track with a length).
*/
juce::String buildLiveSetXml (const ProjectPersistence::ProjectSnapshot& snapshot, const juce::File& projectFolder);

/** The document for a folder that will be renamed to finalFolder (see writeLiveSet). */
juce::String buildLiveSetXml (const ProjectPersistence::ProjectSnapshot& snapshot, const juce::File& folder, const juce::File& finalFolder);

/** The base name of a track, from its input source ("Input 3", "Drum Machine", ...). */
juce::String trackNameFor (const ProjectPersistence::TrackSnapshot& track);

/** The folder's child named after the folder, with the extension ".als". */
juce::File liveSetFileFor (const juce::File& projectFolder);

} // namespace bramble::AbletonExport

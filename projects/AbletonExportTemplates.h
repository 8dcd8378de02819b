#pragma once

namespace bramble::AbletonExportTemplates
{

//==============================================================================
/*  The five texts a Live set is filled from, UTF-8 (plain ASCII). A placeholder is an upper-case
    word between two "@@" pairs; one that stands for whole elements has a line of its own.
*/

/** The document: "@@NEXT_ID@@", "@@TRACKS@@", "@@TEMPO@@" (twice). */
extern const char* const liveSet;

/** One audio track: "@@TRACK_ID@@", "@@NAME@@", "@@COLOR@@", "@@SPEAKER@@", "@@VOLUME@@",
    "@@CLIP@@" and 23 "@@ID@@".
*/
extern const char* const audioTrack;

/** One MIDI track: "@@TRACK_ID@@", "@@NAME@@", "@@COLOR@@", "@@CLIP@@" and 149 "@@ID@@". */
extern const char* const midiTrack;

/** The audio clip of a track's first slot, pointing at its WAV file. */
extern const char* const audioClip;

/** The MIDI clip of a track's first slot: "@@KEY_TRACKS@@" holds its notes. */
extern const char* const midiClip;

} // namespace bramble::AbletonExportTemplates

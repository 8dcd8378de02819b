/*
 * Gives the zip tests their input and their means of checking. A Python script writes a zip of a
 * chosen shape, with false sizes, counts, flags or names if asked; a map of a folder's content
 * lets two moments be compared; and a scoped limit makes large writes fail. They share no state,
 * but a child process inherits the limit, so a zip is built before it is set.
 */
#pragma once

#include "ProjectTestTools.h"

#include <csignal>
#include <map>
#include <sys/resource.h>

namespace bramble::test
{

//==============================================================================
/** Builds a zip with Python's zipfile: kind names the hostile shape, arg its detail. Sizes the
    central directory declares are patched after the data is written, so that a zip can lie;
    names and flags are patched in the finished file, as the module writes neither raw name
    bytes nor encryption.
*/
inline constexpr const char* kZipMaker = R"PY(
import copy, random, sys, zipfile
path, kind, arg = sys.argv[1], sys.argv[2], sys.argv[3]
xml = b'<?xml version="1.0"?><brambletune-project version="1" trackCount="1"><tracks/></brambletune-project>'
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    def link(name, target):
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        info.external_attr = 0o120777 << 16
        z.writestr(info, target)
    if kind == "link":
        z.writestr("Loop/project.xml", xml)
        link("Loop/" + arg.split("->")[0], arg.split("->")[1])
    elif kind == "name":
        z.writestr("Loop/project.xml", xml)
        z.writestr(zipfile.ZipInfo(arg), b"x")
    elif kind == "declared":
        z.writestr("Loop/project.xml", xml)
        real, declared = (int(v) for v in arg.split(":"))
        z.writestr("Loop/track-01.wav", bytes(real))
        z.filelist[-1].file_size = declared
    elif kind == "many":
        for i in range(int(arg)):
            z.writestr("Loop/f%05d" % i, b"")
        z.writestr("Loop/project.xml", xml)
    elif kind == "space":
        z.writestr("Loop/project.xml", xml)
        for i in range(int(arg)):
            z.writestr("Loop/f%05d" % i, b"x")
            z.filelist[-1].file_size = 1 << 30
    elif kind == "files":
        for name in arg.split(","):
            z.writestr(name, xml if name.endswith("project.xml") else name.encode() * 1000)
    elif kind == "raw":
        raw = bytes.fromhex(arg.split(":")[0])
        z.writestr(zipfile.ZipInfo("Q" * len(raw) + "/project.xml"), xml)
    elif kind == "encrypted":
        z.writestr(zipfile.ZipInfo("Loop/project.xml"), xml)
    elif kind == "overlap":
        z.writestr("Loop/project.xml", xml)
        z.writestr("Loop/track-01.wav", bytes(int(arg)))
        for n in (2, 3):
            twin = copy.copy(z.filelist[-1])
            twin.filename = twin.orig_filename = "Loop/track-%02d.wav" % n
            z.filelist.append(twin)
    elif kind == "stored":
        z.writestr("Loop/project.xml", xml)
        z.writestr("Loop/track-01.wav", b"sample" * 1000, compress_type=zipfile.ZIP_STORED)
        if arg.startswith("declared="):
            z.filelist[-1].file_size = int(arg[9:])
    elif kind == "spread":
        z.writestr("Loop/project.xml", xml)
        count, real, declared = (int(v) for v in arg.split(":"))
        for i in range(count):
            z.writestr("Loop/f%05d" % i, random.Random(i).randbytes(real))
            z.filelist[-1].file_size = declared
    elif kind == "zip64-count":
        z.writestr("Loop/project.xml", xml)
        zipfile.ZIP_FILECOUNT_LIMIT = 0

if kind == "zip64-count":
    # The 64-bit end record's two counts made to say arg, the 16-bit ones full, as for a zip
    # of that many entries.
    data = bytearray(open(path, "rb").read())
    at = data.rfind(b"PK\x06\x06")
    for offset in (24, 32):
        data[at + offset:at + offset + 8] = int(arg).to_bytes(8, "little")
    at = data.rfind(b"PK\x05\x06")
    data[at + 8:at + 12] = b"\xff\xff\xff\xff"
    open(path, "wb").write(bytes(data))
if kind == "stored" and arg == "damaged":
    data = bytearray(open(path, "rb").read())
    at = data.find(b"samplesample")
    data[at + 11] ^= 1
    open(path, "wb").write(bytes(data))

def patch_flags(data, flag_bit, on):
    for signature, at in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        i = data.find(signature)
        flags = int.from_bytes(data[i + at:i + at + 2], "little")
        flags = flags | flag_bit if on else flags & ~flag_bit
        data[i + at:i + at + 2] = flags.to_bytes(2, "little")

if kind in ("raw", "encrypted"):
    data = bytearray(open(path, "rb").read())
    if kind == "raw":
        raw = bytes.fromhex(arg.split(":")[0])
        data = bytearray(bytes(data).replace(b"Q" * len(raw) + b"/", raw + b"/"))
        patch_flags(data, 0x800, arg.split(":")[1] == "utf8")
    else:
        patch_flags(data, 0x1, True)
    open(path, "wb").write(bytes(data))
)PY";

// Each branch of the script parses arg in its own way, such as real:declared sizes, a
// comma-separated list, or hex bytes and a flag word. A malformed arg raises an exception in
// Python, so callers check that the exit code is 0. A kind that matches no branch raises nothing
// and leaves an empty zip.
inline ToolRun makeZip (const juce::File& zip, const juce::String& kind, const juce::String& arg)
{
    // After -c the arguments arrive as sys.argv[1] to [3]. The module writes the central directory
    // when the with block ends, so a file_size changed before that alters the directory but not
    // the local header. For raw, as many Qs as there are name bytes are written and then replaced,
    // which keeps the offsets right.
    return runTool ({ "/usr/bin/python3", "-c", kZipMaker, zip.getFullPathName(), kind, arg });
}

/** Every file and folder below root with its content: a whole picture of a small folder. */
inline std::map<juce::String, juce::String> folderContents (const juce::File& root)
{
    std::map<juce::String, juce::String> contents;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // A folder has no bytes to read, so it gets a word instead. No file can give the same
        // text, as JUCE's encoding begins with the byte count and a dot.
        contents[file.getRelativePathFrom (root)] = file.isDirectory() ? juce::String ("folder") : bytes.toBase64Encoding();
    }

    return contents;
}

//==============================================================================
/** Writes fail once a file passes limitBytes while in scope (as on a full disk), for this
    process only.
*/
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t limitBytes)
    {
        // Past the limit the kernel sends SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error the import can report, so this comes before the limit
        // is set.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit goes down: a process without privileges could not raise a lowered
        // hard limit again.
        limited.rlim_cur = limitBytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    // Lifts the limit first, so that no write can meet it once the signal's old action is back.
    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

} // namespace bramble::test

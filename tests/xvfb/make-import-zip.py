#!/usr/bin/env python3
"""Writes the zips the desktop import runs choose.

    make-import-zip.py KIND ZIP
KIND: latin1 (a folder named b"Caf\\xe9s" without the UTF-8 flag, as older tools write),
ff-codepage (b"\\xffJam" without the flag), not-text (b"\\xffJam" with the flag set, which no
text decodes), no-project (256 MiB of silence in eight entries and no project.xml), overlap (a
project whose three track entries all point at one deflated stream of 1 GiB).
"""
import copy
import sys
import zipfile

PROJECT = b'<brambletune-project version="1"><tracks/></brambletune-project>'


def with_raw_folder_name(path, raw, utf8):
    placeholder = b"Q" * len(raw)
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(placeholder.decode() + "/project.xml", PROJECT)
    data = bytearray(open(path, "rb").read())
    data = data.replace(placeholder, raw)
    # The general-purpose flags: at 6 in a local header, at 8 in a central one.
    for signature, offset in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
        at = data.find(signature)
        while at >= 0:
            flags = int.from_bytes(data[at + offset:at + offset + 2], "little")
            flags = flags | 0x800 if utf8 else flags & ~0x800
            data[at + offset:at + offset + 2] = flags.to_bytes(2, "little")
            at = data.find(signature, at + 4)
    open(path, "wb").write(bytes(data))


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "latin1":
        with_raw_folder_name(path, b"Caf\xe9s", False)
    elif kind == "ff-codepage":
        with_raw_folder_name(path, b"\xffJam", False)
    elif kind == "not-text":
        with_raw_folder_name(path, b"\xffJam", True)
    elif kind == "no-project":
        silence = bytes(32 << 20)
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
            for i in range(8):
                archive.writestr("Big/track-%02d.wav" % (i + 1), silence)
    elif kind == "overlap":
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr("Shared/project.xml", PROJECT)
            # 1 GiB of silence, deflated in pieces so that the maker needs little memory.
            with archive.open("Shared/track-01.wav", "w", force_zip64=False) as entry:
                piece = bytes(16 << 20)
                for _ in range(64):
                    entry.write(piece)
            first = archive.filelist[-1]
            for number in (2, 3):
                twin = copy.copy(first)
                twin.filename = twin.orig_filename = "Shared/track-%02d.wav" % number
                archive.filelist.append(twin)
                archive.NameToInfo[twin.filename] = twin
    else:
        sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    main()

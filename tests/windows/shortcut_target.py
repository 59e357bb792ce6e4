#!/usr/bin/env python3
"""shortcut_target.py FILE.lnk: prints the Windows path a shell link starts (its LinkInfo's local
base path), as Explorer does when the user clicks the Start menu entry."""
import struct
import sys

HAS_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
UNICODE_BASE_PATH_HEADER = 0x24


def target(data):
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = 0x4C
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    if not flags & HAS_LINK_INFO:
        raise ValueError("the link has no local path")
    info = offset
    header_size = struct.unpack_from("<I", data, info + 4)[0]
    if header_size >= UNICODE_BASE_PATH_HEADER:
        start = info + struct.unpack_from("<I", data, info + 0x1C)[0]
        end = start
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[start:end].decode("utf-16-le")
    start = info + struct.unpack_from("<I", data, info + 0x10)[0]
    return data[start:data.index(b"\0", start)].decode("mbcs" if sys.platform == "win32" else "cp932")


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as link:
        print(target(link.read()))

#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets: record files assembled from the
MS-NRBF record tables (independently of the game's writer), valid and broken,
and a few preference files. Run it again after changing the seeds."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def lps(s):
    b = s.encode("utf-8")
    n, out = len(b), bytearray()
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out) + b


def i32(v):
    return struct.pack("<i", v)


def header(root=1):
    return b"\x00" + i32(root) + i32(-1) + i32(1) + i32(0)


def library(lib_id, name):
    return b"\x0c" + i32(lib_id) + lps(name)


def record_class(obj_id=1, lib_id=2, name="KartGame.Track.TrackRecord"):
    members = ["trackName", "laps", "time", "name"]
    return (b"\x05" + i32(obj_id) + lps(name) + i32(4) + b"".join(lps(m) for m in members)
            + bytes([1, 0, 0, 1, 8, 11]) + i32(lib_id))


def string(obj_id, s):
    return b"\x06" + i32(obj_id) + lps(s)


NULL, END = b"\x0a", b"\x0b"
OURS = "notekart, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"


def record(track, laps, time, name, lib=OURS):
    body = header() + library(2, lib) + record_class()
    next_id = 3
    for value in (track,):
        if value is None:
            body += NULL
        else:
            body += string(next_id, value)
            next_id += 1
    body += i32(laps) + struct.pack("<f", time)
    body += NULL if name is None else string(next_id, name)
    return body + END


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


valid = record("Oval", 3, 61.25, "Player")
seeds = {
    "valid_race": valid,
    "valid_lap": record("Oval", 1, 20.5, "Kart"),
    "default": record(None, 0, float("inf"), None),
    "other_library": record("Hill", 2, 7.0, "Ann",
                            lib="Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"),
    "member_reference": header() + library(2, OURS) + record_class() + string(3, "Oval") + i32(1)
    + struct.pack("<f", 9.5) + b"\x09" + i32(3) + END,
    "forward_reference": header() + library(2, OURS) + record_class() + b"\x09" + i32(7) + i32(1)
    + struct.pack("<f", 9.5) + NULL + string(7, "Late") + END,
    "trailing_bytes": valid + b"\x06\xff\xff\xff",
    "truncated": valid[: len(valid) // 2],
    "foreign_class": header() + library(2, OURS) + record_class(name="Other.Class") + NULL + i32(1)
    + struct.pack("<f", 1.0) + NULL + END,
    "nan_time": record("Oval", 1, float("nan"), "x"),
    "long_length": header() + library(2, OURS)[:5] + b"\xff\xff\xff\xff\x07",
    "empty": b"",
}
for name, data in seeds.items():
    write("fuzz_track_record", name, data)

prefs = {
    "valid": b'{ "format": 1, "preferences": { "LapsCompleted": 3, "tuningvalue": "440" } }',
    "empty_store": b'{ "format": 1, "preferences": {} }',
    "other_format": b'{ "format": 2, "preferences": {} }',
    "not_json": b"{ format: 1",
    "nested": b'{ "format": 1, "preferences": { "a": [[[[{"b": 1}]]]] } }',
    "big_number": b'{ "format": 1, "preferences": { "LapsCompleted": 99999999999 } }',
    # The two faults fuzzing found in the loader: a number past a double, and nesting deep enough to
    # exhaust the stack of a recursive parser.
    "huge_number": b'{ "format": 1, "preferences": { "LapsCompleted": 1e400 } }',
    "deep_nesting": b'{ "format": 1, "preferences": { "a": ' + b"[" * 3000 + b"]" * 3000 + b" } }",
}
for name, data in prefs.items():
    write("fuzz_preferences", name, data)

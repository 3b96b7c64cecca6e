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

# Track files: the game's own, small good ones, and ones at and past the limits.
with open(os.path.join(HERE, "..", "assets", "tracks", "meadow.track"), "rb") as f:
    meadow = f.read()
box = (b"name Box\nroad_width 8\nverge_width 1\nwall_height 1\n"
       b"point 0 0 30\npoint 0 0 60 10\npoint 100 0 60 10\npoint 100 0 0 10\npoint 0 0 0 10\n"
       b"checkpoint 0\ncheckpoint 100\ncheckpoint 200\nstart 0 0 28 0\n")
tracks = {
    "meadow": meadow,
    "box": box,
    "box_scenery": box + b"pad 20 4\ntree 50 30 5\nhill 200 0 30 10\ncone 1 2\n# comment\r\n",
    "ramp": box.replace(b"point 0 0 30\n", b"point 0 0 30\npoint 0 1.5 40\n"),
    "far_square": box.replace(b"point 100 0", b"point 9999 0"),
    "past_the_edge": box.replace(b"point 100 0 60", b"point 10001 0 60"),
    "loops": box.replace(b"start", b"point 0 0 60 10\npoint 100 0 60 10\npoint 100 0 0 10\npoint 0 0 0 10\n" * 20 + b"start"),
    "tight_corner": box.replace(b"point 0 0 60 10", b"point 0 0 60 4"),
    "missing_start": box.replace(b"start 0 0 28 0\n", b""),
}
for name, data in tracks.items():
    write("fuzz_track_file", name, data)


# Sound files: RIFF/WAVE built here (not by the game's writer), good, damaged and
# claiming more than they hold.
def wav(channels, rate, bits, frames, fmt=1, data_bytes=None, riff=None):
    block = channels * bits // 8
    samples = bytes((i * 37) & 0xFF for i in range(frames * block))
    size = len(samples) if data_bytes is None else data_bytes
    fmt_chunk = struct.pack("<HHIIHH", fmt, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt_chunk)) + fmt_chunk + b"data" + struct.pack("<I", size) + samples
    return b"RIFF" + struct.pack("<I", len(body) if riff is None else riff) + body


sounds = {
    "mono16": wav(1, 48000, 16, 200),
    "stereo8": wav(2, 22050, 8, 100),
    "float32": wav(1, 44100, 32, 64, fmt=3),
    "eight_channels": wav(8, 48000, 16, 40),
    "forty_channels": wav(40, 48000, 16, 4),
    "rate_1hz": wav(1, 1, 16, 20),
    "claims_4gib": wav(1, 48000, 16, 100, data_bytes=0xFFFFFFFE, riff=0xFFFFFFFF),
    "claims_more_channels": wav(32, 48000, 16, 2, data_bytes=0xFFFFFFC0, riff=0xFFFFFFFF),
    "no_data_chunk": wav(1, 48000, 16, 0)[:36],
    "zero_channels": wav(0, 48000, 16, 0) + b"\0" * 8,
    "truncated": wav(1, 48000, 16, 100)[:60],
    "empty": b"",
}
for name, data in sounds.items():
    write("fuzz_sound_file", name, data)


# Ghost files, assembled from the format's description (not by the game's
# writer): whole ones, cut ones, other versions.
def ghost(name=b"Meadow", step=0.02, lap=35.5, checkpoints=(2, 5), poses=8, version=1, magic=b"NKGHOST\x1a"):
    out = magic + struct.pack("<HH", version, len(name)) + name + struct.pack("<ff", step, lap)
    out += struct.pack("<H", len(checkpoints)) + b"".join(struct.pack("<I", c) for c in checkpoints)
    out += struct.pack("<I", poses)
    for i in range(poses):
        out += struct.pack("<7f", i * 1.5, 0.0, -70.0 + i, 1.0, 0.0, 0.0, 0.0)
    return out


ghosts = {
    "lap": ghost(),
    "no_checkpoints": ghost(checkpoints=()),
    "one_pose": ghost(poses=1, checkpoints=(0,)),
    "version2": ghost(version=2),
    "cut": ghost()[:-9],
    "claims_more_poses": ghost()[:-8 * 28 - 4] + struct.pack("<I", 15000) + ghost()[-8 * 28:],
    "foreign": b"GIF89a" + bytes(20),
    "empty": b"",
}
for name, data in ghosts.items():
    write("fuzz_ghost_file", name, data)


# MIDI files: format 0 and 1, running status, tempo changes, the pedal, SMPTE
# time, and the broken forms the reader must refuse.
def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, (v & 0x7F) | 0x80)
        v >>= 7
    return bytes(out)


def track(events):
    body = b"".join(vlq(d) + bytes(e) for d, e in events)
    return b"MTrk" + struct.pack(">I", len(body)) + body


def smf(fmt, division, tracks):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division) + b"".join(tracks)


END = [0xFF, 0x2F, 0x00]
melody = track([(0, [0x90, 60, 100]), (480, [60, 0]), (0, [62, 90]), (480, [0x80, 62, 0]),
                (0, [0xB0, 64, 127]), (0, [0x99, 36, 80]), (240, [0xB0, 64, 0]), (0, END)])
tempo = track([(0, [0xFF, 0x51, 3, 0x07, 0xA1, 0x20]), (960, [0xFF, 0x51, 3, 0x03, 0xD0, 0x90]), (0, END)])
midis = {
    "format0": smf(0, 480, [melody]),
    "format1_tempo": smf(1, 480, [tempo, melody]),
    "smpte": smf(0, 0xE728, [melody]),
    "sysex_and_meta": smf(0, 96, [track([(0, [0xF0, 3, 0x43, 0x10, 0xF7]), (0, [0xFF, 0x03, 2, 0x41, 0x42]),
                                         (10, [0x90, 64, 1]), (0, END)])]),
    "running_status_first": smf(0, 96, [track([(0, [60, 100]), (0, END)])]),
    "huge_chunk": smf(0, 96, [])[:-0] + b"MTrk" + struct.pack(">I", 0xFFFFFFF0) + b"\0\0",
    "truncated": smf(1, 480, [tempo, melody])[:40],
    "five_byte_delta": smf(0, 96, [b"MTrk" + struct.pack(">I", 8) + bytes([0x81, 0x81, 0x81, 0x81, 0x01]) + bytes(END)]),
    "empty": b"",
}
for name, data in midis.items():
    write("fuzz_midi_file", name, data)

#pragma once
// The ghost's file, `<data>/BinaryTrackRecordData/<track>.ghost`, beside the
// track's records. A small format of our own, all numbers little-endian:
//
//   8 bytes  "NKGHOST" and 0x1A (a text tool stops there)
//   u16      format version, 1
//   u16      track name length N (1-64), then N bytes of the name
//   f32      step length, s (0 < step <= 1)
//   f32      lap time, s (finite, above 0)
//   u16      checkpoint count C (at most 256), then C u32 pose indices,
//            each at or after the one before and below the pose count
//   u32      pose count P (1-15000), then P poses of 7 f32: position x y z,
//            rotation w x y z (finite; positions within the world's 10000)
//
// and nothing after. A file that is not one, is cut short, or is for another
// track or another step length is refused with the reason; nothing of it is used.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "game/ghost/GhostLap.h"

namespace game {

inline constexpr std::uint16_t kGhostFormatVersion = 1;

std::vector<std::uint8_t> EncodeGhost(const GhostLap& lap);
// The lap in the bytes, or why they are not a ghost file of this version.
engine::Result<GhostLap> DecodeGhost(std::span<const std::uint8_t> bytes);
// The largest file DecodeGhost reads: the limits of every count.
std::size_t MaxGhostFileBytes();

// Where the ghost of `trackName` is kept under a persistent data folder.
std::filesystem::path GhostFilePath(const std::filesystem::path& dataFolder, const std::string& trackName);

// The stored lap: none when there is no file; an error (naming the path)
// when the file cannot be read, is no ghost file, or holds another track's
// lap or one recorded at another step length. A link or anything but a
// regular file in its place is refused, never followed.
engine::Result<std::optional<GhostLap>> LoadGhost(const std::filesystem::path& path, const std::string& trackName,
                                                  float stepSeconds);
// Writes the lap beside the old file and renames it over (the folder is created when missing).
engine::Status SaveGhost(const std::filesystem::path& path, const GhostLap& lap);

}  // namespace game

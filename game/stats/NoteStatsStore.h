#pragma once
// The note statistics on disk: `stats.sqlite` in the data folder. Races and
// the notes shown in them; a schema version in the file (older ones are
// upgraded step by step; a newer one is left alone and not written); a
// damaged or foreign file is set aside as ".corrupt" with one warning and a
// fresh one started, as the preferences are. Only parameterised statements.
// One thread per store: the game writes through NoteStatsWriter's worker and
// reads (menus, `notekart stats`) through a store of its own.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Result.h"
#include "engine/platform/SqliteDatabase.h"
#include "game/stats/NoteShowing.h"

namespace KartGame::Stats {

inline constexpr const char* kStatsFileName = "stats.sqlite";
// The schema this build writes. Each step in NoteStatsStore.cpp raises the
// file by one; a file at a higher version comes from a newer game.
inline constexpr int kStatsSchemaVersion = 2;

class NoteStatsStore {
public:
    enum class Access { ReadWrite, ReadOnly };
    // ReadWrite creates the file (and its folder) and upgrades an older
    // schema; ReadOnly never changes anything and answers "no statistics"
    // for a missing file. An error when the file cannot be used at all.
    static engine::Result<std::unique_ptr<NoteStatsStore>> Open(const std::filesystem::path& file,
                                                                Access access = Access::ReadWrite);

    engine::Result<std::int64_t> AddRace(const RaceInfo& race);
    // All in one transaction: a batch is on the disk whole or not at all.
    engine::Status AddNotes(std::int64_t race, std::span<const NoteShowing> notes);
    engine::Status FinishRace(std::int64_t race, double raceSeconds);

    // Notes shown at or after `sinceUnix`, oldest first; of one race only when given.
    engine::Result<std::vector<StoredNote>> Notes(double sinceUnix = 0, std::optional<std::int64_t> race = {});
    // The newest race that has notes; empty when there is none.
    engine::Result<std::optional<std::int64_t>> LastRace();

private:
    NoteStatsStore() = default;
    std::unique_ptr<engine::SqliteDatabase> m_Db;  // null: a read-only store of a missing file
};

}  // namespace KartGame::Stats

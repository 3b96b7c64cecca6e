#pragma once
// Writes the note statistics on a thread of its own, so that the game thread
// never waits for the disk: a note found costs it one push onto a queue. The
// worker opens the file on its first job and writes whatever has queued up
// since its last write in one transaction. The first failure (a full disk, a
// read-only folder, a file it cannot use) is one warning; the rest of the run
// keeps no statistics and the race goes on.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "game/stats/NoteShowing.h"

namespace KartGame::Stats {

class NoteStatsWriter {
public:
    // A race as the game knows it before the file has given it an id.
    using RaceHandle = std::int64_t;

    explicit NoteStatsWriter(std::filesystem::path file);
    // Writes what is queued, then stops.
    ~NoteStatsWriter();
    NoteStatsWriter(const NoteStatsWriter&) = delete;
    NoteStatsWriter& operator=(const NoteStatsWriter&) = delete;

    RaceHandle BeginRace(const RaceInfo& race);
    void Record(RaceHandle race, NoteShowing note);
    void FinishRace(RaceHandle race, double raceSeconds);
    // Blocks until everything queued before the call is written (or dropped
    // after a failure): for readers that must see this race, and for tests.
    void Flush();
    // False once a write failed.
    bool healthy() const;
    const std::filesystem::path& file() const { return m_File; }

private:
    struct Begin {
        RaceHandle handle;
        RaceInfo race;
    };
    struct Note {
        RaceHandle handle;
        NoteShowing note;
    };
    struct Finish {
        RaceHandle handle;
        double seconds;
    };
    using Job = std::variant<Begin, Note, Finish>;

    void Push(Job job);
    void Run();

    const std::filesystem::path m_File;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::vector<Job> m_Queue;
    std::uint64_t m_Pushed = 0;   // jobs ever queued
    std::uint64_t m_Written = 0;  // jobs ever taken and finished
    RaceHandle m_NextHandle = 1;
    bool m_Stop = false;
    bool m_Failed = false;
    std::thread m_Thread;  // last: starts once everything above is ready
};

}  // namespace KartGame::Stats

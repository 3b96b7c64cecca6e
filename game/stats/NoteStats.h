#pragma once
// The note statistics of a run, as an engine system: the file in the data
// folder and the worker that writes it. It outlives scene reloads, so a
// restart's notes go to the same worker; the app installs it beside the
// data folder, and without it nothing is recorded.
#include <filesystem>
#include <memory>

#include "engine/core/Result.h"
#include "engine/core/System.h"
#include "game/stats/NoteStatsStore.h"
#include "game/stats/NoteStatsWriter.h"

namespace KartGame::Stats {

class NoteStats : public engine::EngineSystem {
public:
    explicit NoteStats(std::filesystem::path file) : m_Writer(std::move(file)) {}
    NoteStatsWriter& writer() { return m_Writer; }
    const std::filesystem::path& file() const { return m_Writer.file(); }
    // A reading store of its own (another connection), seeing everything
    // written so far: for the results, the progress page and the weak notes.
    // Waits for the queued writes first; never call it per frame.
    engine::Result<std::unique_ptr<NoteStatsStore>> OpenReader() {
        m_Writer.Flush();
        return NoteStatsStore::Open(file(), NoteStatsStore::Access::ReadOnly);
    }

private:
    NoteStatsWriter m_Writer;
};

}  // namespace KartGame::Stats

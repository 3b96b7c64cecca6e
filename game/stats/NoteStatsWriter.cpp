/*
 * Moves database work off the game thread. Callers push jobs into a queue under the mutex, and one
 * worker thread takes them out in batches and writes them through a store that it alone holds.
 * Races are named by handles given out at once; the worker maps them to the file's ids when it
 * gets to them. The first error ends recording for the life of the writer.
 */
#include "game/stats/NoteStatsWriter.h"

#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "game/stats/NoteStatsStore.h"

namespace KartGame::Stats {

// Run starts as soon as m_Thread is constructed, so the members it uses must be declared before
// the thread: members are built in declaration order, whatever the order here.
NoteStatsWriter::NoteStatsWriter(std::filesystem::path file) : m_File(std::move(file)), m_Thread([this] { Run(); }) {}

NoteStatsWriter::~NoteStatsWriter() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
}

void NoteStatsWriter::Push(Job job) {
    {
        std::lock_guard lock(m_Mutex);
        // Dropped jobs are not counted in m_Pushed, and callers get no error; healthy() tells
        // them.
        if (m_Failed) return;
        m_Queue.push_back(std::move(job));
        ++m_Pushed;
    }
    m_Wake.notify_one();
}

NoteStatsWriter::RaceHandle NoteStatsWriter::BeginRace(const RaceInfo& race) {
    RaceHandle handle;
    {
        std::lock_guard lock(m_Mutex);
        handle = m_NextHandle++;
    }
    Push(Begin{handle, race});
    return handle;
}

void NoteStatsWriter::Record(RaceHandle race, NoteShowing note) { Push(Note{race, std::move(note)}); }
void NoteStatsWriter::FinishRace(RaceHandle race, double raceSeconds) { Push(Finish{race, raceSeconds}); }

void NoteStatsWriter::Flush() {
    std::unique_lock lock(m_Mutex);
    // Fixed on entry, so jobs pushed during the wait do not prolong it. A failure also ends the
    // wait, so returning does not prove that the notes were stored.
    const std::uint64_t target = m_Pushed;
    m_Done.wait(lock, [&] { return m_Written >= target || m_Failed; });
}

bool NoteStatsWriter::healthy() const {
    std::lock_guard lock(m_Mutex);
    return !m_Failed;
}

void NoteStatsWriter::Run() {
    std::unique_ptr<NoteStatsStore> store;
    std::map<RaceHandle, std::int64_t> ids;  // handle -> the file's race id
    // Takes the mutex itself, so it must be called without the lock held.
    auto fail = [&](const std::string& why) {
        engine::Log::Warning("stats: " + why + "; the notes of this run are not kept");
        std::lock_guard lock(m_Mutex);
        m_Failed = true;
        m_Queue.clear();
    };
    for (;;) {
        std::vector<Job> jobs;
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [&] { return m_Stop || !m_Queue.empty(); });
            // Stops only once the queue is empty, so jobs pushed before the destructor ran are
            // still written.
            if (m_Queue.empty() && m_Stop) return;
            // Takes the whole queue at once, so the lock is free during the writing and Push does
            // not wait for the disk.
            jobs.swap(m_Queue);
        }
        bool failed = false;
        if (!store) {
            // Opened with the first job, so a run that records nothing creates no file.
            auto opened = NoteStatsStore::Open(m_File);
            if (!opened) {
                fail(opened.error());
                failed = true;
            } else {
                store = std::move(*opened);
            }
        }
        // A batch: the notes of one race between other jobs go in one transaction.
        for (std::size_t i = 0; i < jobs.size() && !failed; ++i) {
            if (auto* b = std::get_if<Begin>(&jobs[i])) {
                auto id = store->AddRace(b->race);
                if (!id) fail("cannot record a race in " + m_File.string() + ": " + id.error()), failed = true;
                else ids[b->handle] = *id;
            } else if (auto* f = std::get_if<Finish>(&jobs[i])) {
                if (auto it = ids.find(f->handle); it != ids.end())
                    if (auto done = store->FinishRace(it->second, f->seconds); !done)
                        fail("cannot record a race in " + m_File.string() + ": " + done.error()), failed = true;
            } else {
                const RaceHandle handle = std::get<Note>(jobs[i]).handle;
                std::vector<NoteShowing> notes;
                std::size_t j = i;
                for (; j < jobs.size(); ++j) {
                    auto* n = std::get_if<Note>(&jobs[j]);
                    if (!n || n->handle != handle) break;
                    notes.push_back(std::move(n->note));
                }
                // Steps back onto the last note taken, as the loop adds one. With Begin, Note,
                // Note, Finish the batch starts at i = 1, j stops at 3, i becomes 2, and the loop
                // goes on with Finish.
                i = j - 1;
                auto it = ids.find(handle);
                if (it == ids.end()) continue;  // its race was never written
                if (auto done = store->AddNotes(it->second, notes); !done)
                    fail("cannot save notes in " + m_File.string() + ": " + done.error()), failed = true;
            }
        }
        {
            std::lock_guard lock(m_Mutex);
            // The whole batch counts even after a failure; the notify below then wakes Flush in
            // both cases.
            m_Written += jobs.size();
        }
        m_Done.notify_all();
    }
}

}  // namespace KartGame::Stats

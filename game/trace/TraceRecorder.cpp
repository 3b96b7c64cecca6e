/*
 * Samples the linked game objects once per fixed step and writes the result as a CSV line.
 * TraceRecorder::Sample fills a TraceRow, FormatTraceRow turns it into text and TraceFile appends
 * it to the file. TraceFile holds on to its first error and stops writing, so the caller learns of
 * a failed write from Close.
 */
#include "game/trace/TraceRecorder.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>

#include "engine/audio/Microphone.h"
#include "engine/core/Time.h"
#include "engine/midi/MidiInput.h"
#include "game/voice/KeyboardInput.h"

namespace game {

namespace {

template <class T>
std::string Field(const std::optional<T>& v, const char* format) {
    if (!v) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, format, *v);
    return buf;
}

}  // namespace

// The field order must match kTraceHeader. Absent values still get their comma, so a row with only
// time 1.5 and note C#4 gives 1.500,,C#4,,,,,, with all eight commas.
std::string FormatTraceRow(const TraceRow& r) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", r.time);
    std::string line = time;
    for (const std::string& f :
         {Field(r.mic, "%.3f"), r.note, Field(r.heardHz, "%d"), Field(r.accelerate, "%g"), Field(r.steering, "%g"),
          Field(r.speed, "%.3f"), Field(r.lap, "%d"), Field(r.checkpoint, "%d")}) {
        line += ',';
        line += f;
    }
    return line;
}

engine::Result<std::unique_ptr<TraceFile>> TraceFile::Open(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return engine::Error{"cannot write the trace " + path + ": " + std::strerror(errno)};
    std::unique_ptr<TraceFile> file(new TraceFile(f, path));
    // A header that cannot be written does not make Open fail: the error is kept for Close.
    if (std::fprintf(f, "%s\n", kTraceHeader) < 0) file->Fail("write");
    return file;
}

TraceFile::~TraceFile() {
    if (m_File) std::fclose(m_File);
}

void TraceFile::Fail(const char* what) {
    if (m_Error.empty()) m_Error = std::string("cannot ") + what + " the trace " + m_Path + ": " + std::strerror(errno);
}

void TraceFile::Write(const TraceRow& row) {
    if (!m_File || !m_Error.empty()) return;
    const std::string line = FormatTraceRow(row) + '\n';
    if (std::fwrite(line.data(), 1, line.size(), m_File) != line.size()) Fail("write");
    ++m_Rows;
}

engine::Status TraceFile::Close() {
    if (m_File) {
        // Output is buffered, so a full disk may show only at this flush. fclose runs either way,
        // and the pointer is dropped because it is invalid afterwards even when closing failed.
        if (std::fflush(m_File) != 0) Fail("write");
        if (std::fclose(m_File) != 0) Fail("close");
        m_File = nullptr;
    }
    if (!m_Error.empty()) return engine::Error{m_Error};
    return engine::Ok{};
}

TraceRow TraceRecorder::Sample(double time) const {
    using KartGame::KartSystems::ListeningMode;
    TraceRow row;
    row.time = time;
    // The MIDI clock wins over the microphone. Otherwise frames divided by the rate give seconds
    // (72000 at 48000 Hz is 1.5); a rate of zero leaves the column empty.
    if (midiTake)
        row.mic = midiTake->clockSeconds();
    else if (microphone && voice && voice->sampleRate() > 0)
        row.mic = static_cast<double>(microphone->framesCaptured()) / voice->sampleRate();
    const KartGame::KartSystems::StaffReading reading = ReadStaff(staff);
    if (reading.kind != KartGame::KartSystems::StaffReading::Kind::Nothing) row.note = reading.written.Name();
    if (voice) {
        const float heard =
            voice->listeningMode() == ListeningMode::Precise ? voice->heardPitchValue : voice->ammendedPitchValue;
        row.heardHz = KartGame::KartSystems::RoundHalfToEven(heard);
    }
    if (input) {
        row.accelerate = input->Acceleration();
        row.steering = input->Steering();
    }
    if (kart) row.speed = glm::length(kart->Velocity());
    if (racer) row.lap = racer->GetCurrentLap();
    if (checkpoint) row.checkpoint = checkpoint();
    return row;
}

void TraceRecorder::FixedUpdate() {
    if (file) file->Write(Sample(time().fixedTimeAsDouble()));
}

}  // namespace game

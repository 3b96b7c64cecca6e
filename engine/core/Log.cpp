#include "engine/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/platform/SafeFile.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<ILogSink>> sinks;
    bool stderrEnabled = true;
    std::FILE* file = nullptr;
    int stderrMutes = 0;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

void WriteLine(std::FILE* out, LogLevel level, std::string_view message) {
    // The prefix sits in front of the text, never inside it: the text stays byte for byte.
    std::fputs(Prefix(level), out);
    std::fwrite(message.data(), 1, message.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    std::vector<std::shared_ptr<ILogSink>> sinks;
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        if (s.stderrEnabled && s.stderrMutes == 0) WriteLine(stderr, level, message);
        if (s.file) WriteLine(s.file, level, message);
        sinks = s.sinks;
    }
    for (auto& sink : sinks) sink->Write(level, message);
}

void Log::AddSink(std::shared_ptr<ILogSink> sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const ILogSink* sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [sink](const auto& p) { return p.get() == sink; });
}

void Log::SetStderrEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrEnabled = enabled;
}

bool Log::SetLogFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    // Only a regular file: a FIFO in its place would block the start until a
    // reader comes, and a device has no business holding a log.
    auto opened = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT);
    if (!opened) return false;
    const int fd = opened->Release();
    s.file = ::fdopen(fd, "a");
    if (!s.file) ::close(fd);
    return s.file != nullptr;
}

class LogCapture::Sink : public ILogSink {
public:
    void Write(LogLevel level, std::string_view message) override {
        std::lock_guard lock(mutex);
        lines.push_back({level, std::string(message)});
    }
    mutable std::mutex mutex;
    std::vector<Line> lines;
};

LogCapture::LogCapture(bool muteStderr) : m_Sink(std::make_shared<Sink>()), m_MutedStderr(muteStderr) {
    Log::AddSink(m_Sink);
    if (m_MutedStderr) {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        ++s.stderrMutes;
    }
}

LogCapture::~LogCapture() {
    Log::RemoveSink(m_Sink.get());
    if (m_MutedStderr) {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        --s.stderrMutes;
    }
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    std::lock_guard lock(m_Sink->mutex);
    return m_Sink->lines;
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    for (auto& line : lines()) out.push_back(line.text);
    return out;
}

std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& line : lines())
        if (line.level == level) out.push_back(line.text);
    return out;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_Sink->mutex);
    m_Sink->lines.clear();
}

}  // namespace engine

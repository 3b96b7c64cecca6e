#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/platform/SafeFile.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<ILogSink>> sinks;
    bool stderrEnabled = true;
    LogLevel stderrLevel = LogLevel::Info;
    std::FILE* file = nullptr;
    std::string filePath;
    std::uintmax_t fileBytes = 0;  // what the file holds, counted as written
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

// Bytes written, prefix and line end included.
std::uintmax_t WriteLine(std::FILE* out, LogLevel level, std::string_view message) {
    // The prefix sits in front of the text, never inside it: the text stays byte for byte.
    const char* prefix = Prefix(level);
    std::fputs(prefix, out);
    std::fwrite(message.data(), 1, message.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
    return std::char_traits<char>::length(prefix) + message.size() + 1;
}

// Opens the log file for appending; null when it cannot be.
std::FILE* OpenLogFile(const std::string& path) {
    // Only a regular file: a FIFO in its place would block the start until a
    // reader comes, and a device has no business holding a log.
    auto opened = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT);
    if (!opened) return nullptr;
    const int fd = opened->Release();
    std::FILE* file = ::fdopen(fd, "a");
    if (!file) ::close(fd);
    return file;
}

std::uintmax_t SizeOf(std::FILE* file) {
    struct stat info {};
    return ::fstat(::fileno(file), &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

// Called with the state locked, when the file has reached the cap. A file
// that cannot be moved aside is closed rather than left to grow for ever.
void RotateLocked(LogState& s) {
    std::fclose(s.file);
    s.file = nullptr;
    s.fileBytes = 0;
    const std::string previous = s.filePath + ".1";
    if (std::rename(s.filePath.c_str(), previous.c_str()) == 0) s.file = OpenLogFile(s.filePath);
    if (!s.file) {
        std::fprintf(stderr, "warning: the log file %s could not be started afresh: it is closed for this run\n",
                     s.filePath.c_str());
        return;
    }
    s.fileBytes = SizeOf(s.file);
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
        if (s.stderrEnabled && s.stderrMutes == 0 && level >= s.stderrLevel) WriteLine(stderr, level, message);
        if (s.file) {
            s.fileBytes += WriteLine(s.file, level, message);
            if (s.fileBytes >= Log::kLogFileCap) RotateLocked(s);
        }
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

void Log::SetStderrLevel(LogLevel lowest) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = lowest;
}

bool Log::SetLogFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    s.filePath = path;
    if (path.empty()) return true;
    s.file = OpenLogFile(path);
    if (!s.file) return false;
    // A file left full by the last run starts afresh before the first line.
    s.fileBytes = SizeOf(s.file);
    if (s.fileBytes >= kLogFileCap) RotateLocked(s);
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

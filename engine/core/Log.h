#pragma once
// The engine's log. The game's own log lines ("Note is in tune!") reach every
// sink byte for byte: no prefix, no trimming (some lines end in a space).
// Sinks: standard error and a log file by default; tests attach a capture.
// Every line reaches the log file; standard error can be narrowed to the
// lines a person at the terminal must see (warnings and errors).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Sinks are shared so that a sink removed while another thread writes stays alive.
    static void AddSink(std::shared_ptr<ILogSink> sink);
    static void RemoveSink(const ILogSink* sink);

    // Standard error is on at start; tests that capture turn it off to keep output readable.
    static void SetStderrEnabled(bool enabled);
    // Lines below this level skip standard error (they still reach the log
    // file and the sinks). Info at start: everything.
    static void SetStderrLevel(LogLevel lowest);
    // Appends to this file from now on; an empty path closes it. False when it cannot be opened.
    static bool SetLogFile(const std::string& path);

    // The log file's cap, bytes: once it holds this much it becomes "<path>.1"
    // (replacing the one before) and a new file starts, so a chatty session
    // keeps at most twice this on disk and the latest lines always.
    static constexpr std::uintmax_t kLogFileCap = std::uintmax_t{1} << 20;
};

// Captures every line written while it lives. Lines are kept exactly as written.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
        bool operator==(const Line&) const = default;
    };

    explicit LogCapture(bool muteStderr = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    // Only the texts, in order; what most tests compare against.
    std::vector<std::string> texts() const;
    std::vector<std::string> texts(LogLevel level) const;
    void Clear();

private:
    class Sink;
    std::shared_ptr<Sink> m_Sink;
    bool m_MutedStderr;
};

}  // namespace engine

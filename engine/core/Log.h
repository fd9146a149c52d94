#pragma once

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

// Receives every log entry. Sinks may be called from any thread (the networking
// library logs from its I/O threads), one entry at a time; a sink must not log.
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// The engine's log. Messages go to every registered sink; with no sink, nothing is printed.
class Log {
  public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
};

// The player's console: one entry per line, prefixed "I: ", "W: " or "E: ". Messages carry
// names and texts from outside (node names, file names, script strings), so control characters
// are escaped ("\x00", "\x1B"): a NUL cannot cut an entry short, nor a carriage return or an
// escape sequence rewrite what the terminal shows. A line break stays one (tracebacks read as
// they should) but the line after it is indented, so no text can start a line that looks like
// an entry of its own.
class ConsoleLogSink final : public LogSink {
  public:
    explicit ConsoleLogSink(std::FILE* out = stdout) : out_(out) {}
    void Write(const LogEntry& entry) override;
    static char Prefix(LogLevel level);
    // The text Write prints for the entry, with its final line break.
    static std::string Format(const LogEntry& entry);

  private:
    std::FILE* out_;
};

// Keeps entries in memory so tests can look at what was logged.
class CaptureLogSink final : public LogSink {
  public:
    void Write(const LogEntry& entry) override;
    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

// Registers a capture sink for the lifetime of the object.
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureLogSink& operator*() const { return *sink_; }
    CaptureLogSink* operator->() const { return sink_.get(); }

  private:
    std::shared_ptr<CaptureLogSink> sink_;
};

// Builds a message from pieces that stream into std::ostream: Concat("size ", n, " bytes").
template <typename... Args>
std::string Concat(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

}  // namespace engine

/*
 * Passes each log entry to the registered sinks under one process-wide mutex, which is what gives
 * sinks their entries one at a time. ConsoleLogSink formats an entry and prints it; CaptureLogSink
 * stores entries under a mutex of its own, since its readers do not hold the registry's.
 * ScopedLogCapture ties a capture sink's registration to a scope.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

struct SinkRegistry {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
};

// Built on first use, so logging from another file's static initialiser finds it ready.
SinkRegistry& Registry() {
    static SinkRegistry registry;
    return registry;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (registry.sinks.empty()) {
        return;
    }
    LogEntry entry{level, std::string(message)};
    for (auto& sink : registry.sinks) {
        // The registry's mutex is still held and is not recursive, so a sink that logs, adds or
        // removes sinks from here would lock it twice.
        sink->Write(entry);
    }
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Duplicates are kept: a sink added twice gets each entry twice.
    registry.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    // Drops every registration of the sink. As Write holds the same mutex, no entry is on its way
    // to the sink once this returns.
    std::erase(registry.sinks, sink);
}

char ConsoleLogSink::Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return 'I';
        case LogLevel::Warning:
            return 'W';
        case LogLevel::Error:
            return 'E';
    }
    return '?';
}

std::string ConsoleLogSink::Format(const LogEntry& entry) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    // The 4 are the prefix letter, ": " and the final line break; escapes and indents can still
    // grow the line.
    line.reserve(entry.message.size() + 4);
    line += Prefix(entry.level);
    line += ": ";
    for (const char c : entry.message) {
        // Unsigned, so UTF-8 bytes from 0x80 up are not negative and pass through unchanged. 0x1B
        // splits into 1 and B and prints as \x1B.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\n   ";  // under the text of the entry's first line
        } else if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            line += "\\x";
            line += kHex[byte >> 4];
            line += kHex[byte & 0xF];
        } else {
            line += c;
        }
    }
    line += '\n';
    return line;
}

void ConsoleLogSink::Write(const LogEntry& entry) {
    const std::string line = Format(entry);
    std::fwrite(line.data(), 1, line.size(), out_);
    // Flushed per entry, so the last lines are not left in the buffer if the process crashes.
    std::fflush(out_);
}

void CaptureLogSink::Write(const LogEntry& entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
}

std::vector<LogEntry> CaptureLogSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> CaptureLogSink::Messages(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        if (e.level == level) {
            out.push_back(e.message);
        }
    }
    return out;
}

bool CaptureLogSink::Contains(std::string_view text) const {
    // Takes no lock here, because Count locks the same non-recursive mutex. An empty text matches
    // any entry, so it tells whether something was logged.
    return Count(text) > 0;
}

bool CaptureLogSink::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    });
}

size_t CaptureLogSink::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(),
                         [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

ScopedLogCapture::ScopedLogCapture() : sink_(std::make_shared<CaptureLogSink>()) {
    Log::AddSink(sink_);
}

ScopedLogCapture::~ScopedLogCapture() {
    Log::RemoveSink(sink_);
}

}  // namespace engine

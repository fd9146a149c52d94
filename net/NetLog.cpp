/*
 * Forwards messages to the engine log; debug and info both end up at its Info level, where only
 * the prefix separates them.
 */
#include "net/NetLog.h"

#include <string>

#include "engine/core/Log.h"

namespace DaxFramework {

void NetLog::Debug(std::string_view message) {
    engine::Log::Info(message);
}
void NetLog::Info(std::string_view message) {
    engine::Log::Info(std::string("[info]").append(message));
}
void NetLog::Warn(std::string_view message) {
    engine::Log::Warning(message);
}
void NetLog::Error(std::string_view message) {
    engine::Log::Error(message);
}

}  // namespace DaxFramework

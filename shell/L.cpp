/*
 * Forwards each line to the engine log; Debug and Info share its info level, told apart by the
 * tag.
 */
#include "shell/L.h"

#include <string>

#include "engine/core/Log.h"

void L::Debug(std::string_view msg) {
    engine::Log::Info(msg);
}

void L::Info(std::string_view msg) {
    engine::Log::Info(std::string("[info]").append(msg));
}

void L::Warn(std::string_view msg) {
    engine::Log::Warning(msg);
}

void L::Error(std::string_view msg) {
    engine::Log::Error(msg);
}

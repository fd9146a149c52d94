/*
 * Calls each L method once and checks the level and text that reach the engine log. Debug is
 * logged at Info level, and Info is told apart by its "[info]" prefix.
 */
#include "shell/L.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Log.h"

namespace {

TEST(L, EachMethodWritesItsLevelAndForm) {
    struct Case {
        std::function<void(std::string_view)> write;
        engine::LogLevel level;
        std::string logged;
    };
    const Case cases[] = {
        {L::Debug, engine::LogLevel::Info, "Connected!"},
        {L::Info, engine::LogLevel::Info, "[info]send msg success."},
        {L::Warn, engine::LogLevel::Warning, "socket closed"},
        {L::Error, engine::LogLevel::Error, "socket closed"},
    };
    // Matched to cases by index, so both arrays must keep the same order and length.
    const std::string messages[] = {"Connected!", "send msg success.", "socket closed", "socket closed"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A new capture per case keeps the entry count at exactly one.
        engine::ScopedLogCapture log;
        cases[i].write(messages[i]);
        ASSERT_EQ(log->Entries().size(), 1u);
        EXPECT_EQ(log->Entries()[0].level, cases[i].level);
        EXPECT_EQ(log->Entries()[0].message, cases[i].logged);
    }
}

}  // namespace

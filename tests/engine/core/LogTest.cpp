/*
 * Checks how the console sink formats entries and what a scoped capture sees. The sink writes to
 * an in-memory stream in place of a terminal, so the exact bytes can be compared, including
 * escapes and indentation.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace engine {
namespace {

TEST(Log, ConsoleSinkPrefixesEachEntryOnItsOwnLine) {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&data, &size);
    ASSERT_NE(memory, nullptr);
    auto sink = std::make_shared<ConsoleLogSink>(memory);
    Log::AddSink(sink);
    Log::Info("boot");
    Log::Warning("Please Load Game.");
    Log::Error("luaMgrTrue");
    // The sink still holds the stream, so it is removed before the stream closes; a later log
    // entry would otherwise write to a closed file.
    Log::RemoveSink(sink);
    // open_memstream sets data and size reliably only on a flush or close, so the comparison has
    // to come after this. The buffer then belongs to the caller, who frees it.
    std::fclose(memory);
    EXPECT_EQ(std::string(data, size), "I: boot\nW: Please Load Game.\nE: luaMgrTrue\n");
    std::free(data);
}

// Names from outside used to cut an entry at a NUL or start a forged entry after a line break.
TEST(Log, ConsoleSinkEscapesControlCharactersAndIndentsContinuationLines) {
    struct Case {
        std::string message;
        const char* printed;
    };
    // The first message passes its length, 23, because a plain C string would end at the NUL.
    // Continuation lines are indented by three spaces, the width of "W: ", so they cannot pass for
    // new entries. Tabs and UTF-8 text go through unchanged.
    const Case cases[] = {
        {std::string("node 'a\0hidden' missing", 23), "W: node 'a\\x00hidden' missing\n"},
        {"name 'x\nE: forged entry'", "W: name 'x\n   E: forged entry'\n"},
        {"over\rwritten \x1B[2J cleared \x7F", "W: over\\x0Dwritten \\x1B[2J cleared \\x7F\n"},
        {"error\nstack traceback:\n\tGameMain.lua:3", "W: error\n   stack traceback:\n   \tGameMain.lua:3\n"},
        {"Zoë 正在准备游戏", "W: Zoë 正在准备游戏\n"},
    };
    for (const Case& c : cases) {
        char* data = nullptr;
        size_t size = 0;
        std::FILE* memory = open_memstream(&data, &size);
        ASSERT_NE(memory, nullptr);
        ConsoleLogSink(memory).Write({LogLevel::Warning, c.message});
        std::fclose(memory);
        EXPECT_EQ(std::string(data, size), c.printed);
        std::free(data);
    }
}

TEST(Log, CaptureSeesLevelsAndStopsAfterScope) {
    std::shared_ptr<CaptureLogSink> kept;
    {
        ScopedLogCapture capture;
        Log::Warning("careful");
        EXPECT_TRUE(capture->Contains(LogLevel::Warning, "care"));
        EXPECT_FALSE(capture->Contains(LogLevel::Error, "care"));
    }
    ScopedLogCapture later;
    // A capture holds what is logged during its own lifetime, so this one does not see the earlier
    // warning.
    EXPECT_FALSE(later->Contains("careful"));
}

}  // namespace
}  // namespace engine

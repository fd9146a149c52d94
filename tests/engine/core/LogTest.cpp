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
    Log::RemoveSink(sink);
    std::fclose(memory);
    EXPECT_EQ(std::string(data, size), "I: boot\nW: Please Load Game.\nE: luaMgrTrue\n");
    std::free(data);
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
    EXPECT_FALSE(later->Contains("careful"));
}

}  // namespace
}  // namespace engine

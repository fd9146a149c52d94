/*
 * Checks how a command line becomes player options. The tests hand an argument list to
 * ParsePlayerArguments through Parse and inspect the ParseResult, whose options are empty when
 * parsing failed and whose error then says why. FramesToRun takes the parsed options and derives
 * the length of the run, so the tests cover both the stored values and the frame count worked out
 * from them.
 */
#include "tools/tvshell/PlayerOptions.h"

#include <gtest/gtest.h>

namespace tvshell {
namespace {

// The list starts with the command, not with a program name, so an empty list means a missing
// command.
ParseResult Parse(std::vector<std::string> args) {
    return ParsePlayerArguments(args);
}

TEST(PlayerOptions, FullCommandLine) {
    auto result = Parse({"run", "--content", "c", "--data-root", "d", "--seconds", "2", "--dt", "0.25",
                         "--platform", "android", "--host", "--script-timeout", "1.5"});
    // Has to be an ASSERT: the next line dereferences the optional, which must not happen when
    // parsing failed.
    ASSERT_TRUE(result.options) << result.error;
    const auto& o = *result.options;
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.dataRoot, "d");
    EXPECT_EQ(o.platform, engine::PlatformKind::Android);
    EXPECT_TRUE(o.host);
    EXPECT_EQ(o.scriptTimeout, 1.5);
    // The length was given in seconds, so the count is derived: 2 / 0.25 = 8 frames.
    EXPECT_EQ(FramesToRun(o), 8);
}

TEST(PlayerOptions, DrawingOptions) {
    auto result = Parse({"run", "--content", "c", "--data-root", "d", "--screen", "1080x1920", "--frames-out",
                         "frames", "--frame-every", "10", "--window"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->screenWidth, 1080);
    EXPECT_EQ(result.options->screenHeight, 1920);
    EXPECT_EQ(result.options->framesOut, "frames");
    EXPECT_EQ(result.options->frameEvery, 10);
    EXPECT_TRUE(result.options->window);
    const auto defaults = Parse({"run", "--content", "c", "--data-root", "d"});
    EXPECT_EQ(defaults.options->screenWidth, 720);
    EXPECT_EQ(defaults.options->screenHeight, 1280);
    EXPECT_FALSE(defaults.options->noRender);
    EXPECT_FALSE(defaults.options->window);
}

TEST(PlayerOptions, Defaults) {
    auto result = Parse({"run", "--content", "c", "--data-root", "d"});
    ASSERT_TRUE(result.options);
    EXPECT_DOUBLE_EQ(result.options->dt, 1.0 / 30.0);
    EXPECT_EQ(result.options->platform, engine::PlatformKind::Desktop);
    EXPECT_FALSE(result.options->scriptTimeout);
    // With neither --frames nor --seconds the run is 300 frames, which is ten seconds at the
    // default dt of 1/30.
    EXPECT_EQ(FramesToRun(*result.options), 300);
    // An explicit zero is a valid request for no frames and does not fall back to the default 300.
    EXPECT_EQ(FramesToRun(*Parse({"run", "--content", "c", "--data-root", "d", "--frames", "0"}).options), 0);
}

TEST(PlayerOptions, ErrorsNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "missing command"},
        {{"play"}, "unknown command"},
        {{"run", "--data-root", "d"}, "missing --content"},
        {{"run", "--content", "c"}, "missing --data-root"},
        {{"run", "--content", "c", "--data-root", "d", "--frames", "x"}, "--frames"},
        {{"run", "--content", "c", "--data-root", "d", "--frames", "-1"}, "--frames"},
        {{"run", "--content", "c", "--data-root", "d", "--dt", "0"}, "--dt"},
        {{"run", "--content", "c", "--data-root", "d", "--platform", "psp"}, "unknown platform"},
        {{"run", "--content", "c", "--data-root", "d", "--frames", "1", "--seconds", "1"}, "not both"},
        {{"run", "--content", "c", "--data-root", "d", "--seconds", "1e10"}, "more than 2147483647 frames"},
        {{"run", "--content", "c", "--data-root", "d", "--seconds", "1", "--dt", "1e-300"}, "more than"},
        {{"run", "--content", "c", "--data-root", "d", "--script-timeout", "soon"}, "--script-timeout"},
        {{"run", "--content", "c", "--data-root", "d", "--script-timeout", "-1"}, "--script-timeout"},
        {{"run", "--content", "c", "--data-root", "d", "--screen", "720"}, "--screen needs WIDTHxHEIGHT"},
        {{"run", "--content", "c", "--data-root", "d", "--screen", "0x10"}, "--screen"},
        {{"run", "--content", "c", "--data-root", "d", "--screen", "20000x10"}, "--screen"},
        {{"run", "--content", "c", "--data-root", "d", "--frame-every", "0"}, "--frame-every"},
        {{"run", "--content", "c", "--data-root", "d", "--no-render", "--window"}, "exclude each other"},
        {{"run", "--content", "c", "--data-root", "d", "--no-render", "--frames-out", "f"},
         "nothing to write"},
        {{"run", "--content"}, "needs a value"},
        {{"run", "--bogus"}, "unknown option"},
    };
    // Two cases guard the frame count against overflow: 1e10 seconds at 1/30 would be 3e11 frames,
    // and 1 second at 1e-300 would be 1e300. The last two also lack required options, yet expect
    // the complaint about the argument itself, so that error takes precedence over a missing
    // --content or --data-root.
    for (const auto& c : cases) {
        auto result = Parse(c.args);
        EXPECT_FALSE(result.options);
        // Matches a fragment only, so the wording around it may change as long as the message
        // still names the problem.
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

TEST(PlayerOptions, HelpNeedsNothingElse) {
    EXPECT_TRUE(Parse({"--help"}).options->help);
    EXPECT_TRUE(Parse({"run", "--help"}).options->help);
    EXPECT_NE(std::string(PlayerUsage()).find("--platform"), std::string::npos);
}

}  // namespace
}  // namespace tvshell

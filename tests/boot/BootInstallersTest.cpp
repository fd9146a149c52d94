// The player's installers, as tvshell runs them: what they wire beyond the boot's own steps.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "net/Network.h"
#include "shell/RuntimeEnv.h"
#include "boot/BootSteps.h"

namespace {

using namespace TvFramework;

class BootInstallersTest : public ::testing::Test {
  protected:
    void TearDown() override {
        BootSteps::Current() = saved_;
        DaxFramework::Network::SetEditorModeProvider(nullptr);
        RuntimeEnv::Reset();
    }

    // Copied when the fixture is constructed, before the test body installs anything, so TearDown
    // can put the earlier steps back.
    BootSteps saved_ = BootSteps::Current();
    engine::ScopedLogCapture log_;
};

TEST_F(BootInstallersTest, TheNetworkLogsItsTryLineOnlyInTheRuntimesEditorMode) {
    // Installed once, before the mode changes, so the network has to ask for the mode at run time.
    InstallBootSteps(BootSteps::Current());
    for (const bool editor : {true, false}) {
        RuntimeEnv::SetEditorMode(editor);
        // Otherwise the line from the editor pass would still be found in the second pass, which
        // expects none.
        log_->Clear();
        DaxFramework::Network network;
        network.StartTcp("127.0.0.1", 50001);
        EXPECT_EQ(log_->Contains(engine::LogLevel::Info, "Try 127.0.0.1:50001"), editor) << editor;
    }
}

}  // namespace

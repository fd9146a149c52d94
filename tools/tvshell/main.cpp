// tvshell: the player. Boots a game from its packaged content and runs it frame by frame.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "boot/BootSteps.h"
#include "boot/Main.h"
#include "boot/Qorv_main.h"
#include "engine/assets/AssetPump.h"
#include "engine/assets/Resources.h"
#include "engine/assets/UrlFetch.h"
#include "engine/core/Log.h"
#include "engine/runtime/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "luabind/CallGuard.h"
#include "shell/RuntimeEnv.h"
#include "tools/tvshell/DesktopSdkBridge.h"
#include "tools/tvshell/PlayerGraphics.h"
#include "tools/tvshell/PlayerOptions.h"
#include "tools/tvshell/PlayerSetup.h"

namespace {

// Returns the status it was given, so main can report and leave in one statement. Status 2 goes
// with bad arguments, which also print the usage text; status 1 goes with a set-up step that
// failed.
int Fail(int status, const std::string& message, bool withUsage) {
    std::fprintf(stderr, "tvshell: %s\n", message.c_str());
    if (withUsage) {
        std::fprintf(stderr, "\n%s", tvshell::PlayerUsage().c_str());
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Starting at argv + 1 leaves out the program name, so the parser gets just the arguments.
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = tvshell::ParsePlayerArguments(args);
    if (!parsed.options) {
        return Fail(2, parsed.error, true);
    }
    const tvshell::PlayerOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(tvshell::PlayerUsage().c_str(), stdout);
        return 0;
    }

    engine::Platform platform;
    std::string error;
    if (!tvshell::PreparePlatform(options, platform, error)) {
        return Fail(1, error, false);
    }
    // The platform is made current before RuntimeEnv::DataPath() is read for the patch archive.
    // Failures up to that step return before the console sink is added, so they have no sink to
    // remove.
    engine::Platform::SetCurrent(platform);
    if (!tvshell::PlacePatchArchive(options, RuntimeEnv::DataPath(), error)) {
        return Fail(1, error, false);
    }
    // Kept in a local because RemoveSink needs this same sink again, on the failed graphics start
    // and on the normal exit.
    auto console = std::make_shared<engine::ConsoleLogSink>();
    engine::Log::AddSink(console);
    engine::Resources::SetRoot(options.resourcesDir);
    // Without the option the guard's own timeout stays as it is.
    if (options.scriptTimeout) {
        luabind::CallGuard::SetScriptTimeout(*options.scriptTimeout);
    }

    TvFramework::BootSteps& steps = TvFramework::BootSteps::Current();
    TvFramework::InstallBootSteps(steps);
    tvshell::RegisterDesktopSdkBridge();

    // Must come before any node is created: the same call tears the game down at the end, so
    // running it later would drop the start-up node.
    engine::Runtime::Reset();
    if (!tvshell::StartGraphics(options, error)) {
        // StopGraphics is reached only after a successful start; this exit just takes the sink out
        // again.
        engine::Log::RemoveSink(console);
        return Fail(1, error, false);
    }
    if (options.host) {
        // Embedded: the host harness loads "Game/Scenes/main", which holds the start-up node.
        Qorv_main::InstallMainSceneFallback();
        engine::Node::Create("Qorv_main")->AddComponent<Qorv_main>();
    } else {
        // The UI root is made before the Main component is added, so it already exists when that
        // component begins its work.
        tvshell::CreateUiRoot();
        engine::Node::Create("Main")->AddComponent<TvFramework::Main>();
    }

    tvshell::RunFrames(options);

    // Stored settings outlive the process; then the game is torn down while the log still
    // listens, so destroy hooks are seen.
    engine::PlayerPrefs::Save();
    engine::Runtime::Reset();
    // Graphics stop only after the reset, so destroy hooks run while graphics are still up. The
    // log sink goes last and can still print what the two shutdown calls report.
    tvshell::StopGraphics();
    engine::UrlFetchService::Shutdown();
    engine::Log::RemoveSink(console);
    return 0;
}

/*
 * Turns the command line into PlayerOptions and works out how many frames a run has. Parsing stops
 * at the first bad argument; rules that involve several options are checked only after the loop,
 * because options may come in any order. The result carries options only when parsing succeeded or
 * help was asked for, otherwise an error text.
 */
#include "tools/tvshell/PlayerOptions.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "engine/core/InstallPaths.h"

namespace tvshell {
namespace {

// At the default delta of 1/30 second this is 10 seconds of game time.
constexpr int kDefaultFrames = 300;

// Accepts the text only when the number fills it completely. For "12x" from_chars stops at the x,
// so ptr differs from end and the answer is false, though out already holds 12. Empty text, a
// leading space or plus sign, and values out of range for T fail too. For a double, "inf" and
// "nan" do parse, so callers must rule them out themselves.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && ptr == end;
}

// "720x1280".
bool ParseScreenSize(const std::string& text, int& width, int& height) {
    // Splits at the first x, so in "720x1280x2" the second part is "1280x2", which ParseNumber
    // refuses.
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    // Parsed into locals first, so a refused size leaves the caller's width and height as they
    // were.
    int w = 0;
    int h = 0;
    if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h) || w < 1 || h < 1 ||
        w > 16384 || h > 16384) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

}  // namespace

std::string DefaultResourcesDir() {
    return engine::InstallPaths::BesideExecutable(TV_INSTALL_DATA_FROM_BIN "/resources",
                                                  TV_BUILTIN_RESOURCES_DIR)
        .string();
}

std::string PlayerUsage() {
    return "usage: tvshell run --content DIR --data-root DIR [options]\n"
           "\n"
           "Boots the game packaged in DIR and runs it headless with a fixed frame delta.\n"
           "\n"
           "  --content DIR        packaged content directory (data.tavrekosh, fileInfoMD5.tavrekoshinfo,\n"
           "                       patch_info.json)\n"
           "  --data-root DIR      writable data directory; the game's files go to DIR/Game/\n"
           "  --frames N           run N frames, then exit 0 (default 300)\n"
           "  --seconds S          run for S seconds of game time instead (frames = S / dt, rounded up)\n"
           "  --dt SECONDS         fixed frame delta (default 1/30 = 0.0333...)\n"
           "  --platform NAME      simulated platform: desktop, editor (or windows-editor),\n"
           "                       mac-editor, android, ios (default desktop)\n"
           "  --patch FILE.zip     place FILE.zip as the data directory's \"_patchs/patch.zip\" before\n"
           "                       the boot, as if the game had downloaded it (the sample game installs it)\n"
           "  --resources DIR      the player's built-in resources (default: " +
           DefaultResourcesDir() +
           ")\n"
           "  --script-timeout S   stop any call into the scripts that runs longer than S seconds\n"
           "                       with a Lua error naming the script and line (0: off, the default)\n"
           "  --host               start a host app scene that loads the game through Main.LoadGame\n"
           "  --screen WxH         screen size in pixels (default 720x1280, portrait like a phone)\n"
           "  --frames-out DIR     write the screen after every N-th frame as DIR/frame-000123.png\n"
           "  --frame-every N      with --frames-out: every N-th frame (default 1)\n"
           "  --no-render          no graphics device at all (the frame loop is otherwise the same)\n"
           "  --window             play in a desktop window (SDL2), in real time at the target frame\n"
           "                       rate, with mouse, touch and keyboard input; ends when it closes\n"
           "  --help               show this text\n";
}

ParseResult ParsePlayerArguments(const std::vector<std::string>& args) {
    ParseResult result;
    PlayerOptions options;
    size_t i = 0;
    // Help as the very first argument needs no "run", and whatever follows it is not looked at.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        options.help = true;
        result.options = options;
        return result;
    }
    if (args.empty() || args[0] != "run") {
        result.error =
            args.empty() ? "missing command (expected \"run\")" : "unknown command \"" + args[0] + "\"";
        return result;
    }
    for (i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the option's value and moves i onto it, so the loop's own
        // increment then steps past both. The value is taken as it stands, even if it begins with
        // dashes. arg was bound before i moved and still names the option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                result.error = "option " + arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--host") {
            options.host = true;
        } else if (arg == "--no-render") {
            options.noRender = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--frames-out") {
            if (!value(options.framesOut))
                return result;
            // An empty framesOut means no recording in the rest of the player, so an empty value
            // would silently turn the option off.
            if (options.framesOut.empty()) {
                result.error = "--frames-out needs a directory";
                return result;
            }
        } else if (arg == "--frame-every") {
            if (!value(text))
                return result;
            // This writes straight into options. A bad value can't get out, since the error return
            // leaves result.options empty.
            if (!ParseNumber(text, options.frameEvery) || options.frameEvery < 1) {
                result.error =
                    "--frame-every needs a whole number of frames of at least 1, got \"" + text + "\"";
                return result;
            }
        } else if (arg == "--screen") {
            if (!value(text))
                return result;
            if (!ParseScreenSize(text, options.screenWidth, options.screenHeight)) {
                result.error = "--screen needs WIDTHxHEIGHT in pixels (each 1..16384), got \"" + text + "\"";
                return result;
            }
        } else if (arg == "--content") {
            if (!value(options.contentDir))
                return result;
        } else if (arg == "--patch") {
            if (!value(options.patchArchive))
                return result;
        } else if (arg == "--resources") {
            if (!value(options.resourcesDir))
                return result;
        } else if (arg == "--data-root") {
            if (!value(options.dataRoot))
                return result;
        } else if (arg == "--frames") {
            int frames = 0;
            if (!value(text))
                return result;
            // Zero is allowed and gives a headless run that steps no frame at all.
            if (!ParseNumber(text, frames) || frames < 0) {
                result.error = "--frames needs a whole number of frames, got \"" + text + "\"";
                return result;
            }
            options.frames = frames;
        } else if (arg == "--seconds") {
            double seconds = 0;
            if (!value(text))
                return result;
            // Written as !(seconds >= 0) so that NaN, for which every comparison is false, is
            // refused along with negative numbers; isfinite then refuses infinity.
            if (!ParseNumber(text, seconds) || !(seconds >= 0) || !std::isfinite(seconds)) {
                result.error = "--seconds needs a number of seconds, got \"" + text + "\"";
                return result;
            }
            options.seconds = seconds;
        } else if (arg == "--dt") {
            if (!value(text))
                return result;
            // Zero is refused here, unlike for --seconds, because the delta is the divisor when
            // seconds are turned into frames.
            if (!ParseNumber(text, options.dt) || !(options.dt > 0) || !std::isfinite(options.dt)) {
                result.error = "--dt needs a positive number of seconds, got \"" + text + "\"";
                return result;
            }
        } else if (arg == "--script-timeout") {
            double seconds = 0;
            if (!value(text))
                return result;
            if (!ParseNumber(text, seconds) || !(seconds >= 0) || !std::isfinite(seconds)) {
                result.error = "--script-timeout needs a number of seconds, got \"" + text + "\"";
                return result;
            }
            // Zero is stored as a set value, which differs from leaving the option out: an empty
            // optional keeps the watchdog's own default.
            options.scriptTimeout = seconds;
        } else if (arg == "--platform") {
            if (!value(text))
                return result;
            if (!engine::ParsePlatformKind(text, options.platform)) {
                result.error =
                    "unknown platform \"" + text + "\" (desktop, editor, mac-editor, android, ios)";
                return result;
            }
        } else {
            result.error = "unknown option \"" + arg + "\"";
            return result;
        }
    }
    // Checked before the rules below, so "run --help" works without --content or --data-root. A
    // malformed or unknown option anywhere on the line has already been reported as an error by
    // then.
    if (options.help) {
        result.options = options;
        return result;
    }
    if (options.noRender && (options.window || !options.framesOut.empty())) {
        result.error = options.window ? "--no-render and --window exclude each other"
                                      : "--no-render draws nothing, so --frames-out has nothing to write";
        return result;
    }
    // FramesToRun would quietly prefer --frames, so giving both is refused instead.
    if (options.frames && options.seconds) {
        result.error = "give either --frames or --seconds, not both";
        return result;
    }
    // Past INT_MAX the frame count would wrap to nothing and the run "succeed" at once.
    if (options.seconds && !(*options.seconds / options.dt <= static_cast<double>(INT_MAX))) {
        // This must wait until the loop is over, since --dt may follow --seconds. A quotient too
        // large for a double is caught as well: 1e300 / 1e-300 is infinity, which is not below the
        // limit. Keeping the quotient within INT_MAX is what makes the cast to int in FramesToRun
        // valid.
        result.error = "--seconds / --dt gives more than " + std::to_string(INT_MAX) + " frames";
        return result;
    }
    if (options.contentDir.empty()) {
        result.error = "missing --content DIR";
        return result;
    }
    if (options.dataRoot.empty()) {
        result.error = "missing --data-root DIR";
        return result;
    }
    // Filled in only now, when every check has passed, so a caller can tell success by whether
    // options has a value.
    result.options = options;
    return result;
}

int FramesToRun(const PlayerOptions& options) {
    if (options.frames) {
        return *options.frames;
    }
    if (options.seconds) {
        // A part of a frame counts as a whole one: 1.01 seconds at 1/30 is 30.3, so 31 frames. The
        // 1e-9 absorbs rounding in the division; without it a quotient of 3.0000000000000004 would
        // become 4 frames instead of 3. Zero seconds still gives 0.
        return static_cast<int>(std::ceil(*options.seconds / options.dt - 1e-9));
    }
    return kDefaultFrames;
}

}  // namespace tvshell

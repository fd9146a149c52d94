/*
 * Turns command-line arguments into one of four pack operations and an exit code. Parse fills a
 * Parsed record and returns a message when the arguments do not fit; RunCli then copies the record
 * into the call for the chosen command. Parse also guarantees that the options a command requires
 * are present, so RunCli dereferences those optionals without testing them. Progress and help go
 * to `out` and problems to `err`. The exit code is 2 for bad arguments, 1 for a failed operation
 * and 0 otherwise.
 */
#include "tools/tvpack/Cli.h"

#include <charconv>
#include <optional>

#include "shell/XXT.h"
#include "tools/tvpack/NewGame.h"
#include "tools/tvpack/PackBuilder.h"

namespace tvpack {

namespace {

// The optionals keep "not given" apart from "given but empty", which the checks at the end of
// Parse and the defaults in RunCli rely on.
struct Parsed {
    std::string command;
    std::optional<std::string> src, out, from, key, bindingLua, pack, newDir;
    std::optional<int32_t> buildId, patchId;
    bool byteMode = false;
    bool help = false;
};

// The whole text must be one number: from_chars stops at the "x" of "12x", so ptr differs from
// end. It takes no leading space or plus sign, and reports an empty text or 2147483648 through ec.
// A minus sign does parse, so the range test has to refuse "-5".
bool ParseId(const std::string& text, int32_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 0;
}

// Empty on success, else the message.
std::string Parse(const std::vector<std::string>& args, Parsed& parsed) {
    // The index is shared with the `value` lambda below, which moves it forward when an option
    // takes an argument.
    size_t i = 0;
    if (i < args.size() && (args[i] == "--help" || args[i] == "-h" || args[i] == "help")) {
        parsed.help = true;
        return {};
    }
    if (i >= args.size()) {
        return "no command given";
    }
    parsed.command = args[i++];
    // A new command has to be added here, to the option tests and required-option checks below, to
    // the branches of RunCli and to HelpText. The last branch in both functions is a plain else
    // that stands for "patch".
    if (parsed.command != "build" && parsed.command != "patch" && parsed.command != "unpack" &&
        parsed.command != "new") {
        return "unknown command \"" + parsed.command + "\"";
    }
    // Takes the argument after the option and leaves `i` on it, so the loop's own increment moves
    // past it. For build --src a --out b, --src is at 1, the value is read at 2 and the loop goes
    // on at 3. The next argument is taken whatever it looks like, and a repeated option replaces
    // the earlier value.
    const auto value = [&](const std::string& option, std::optional<std::string>& into) -> std::string {
        if (i + 1 >= args.size()) {
            return option + " needs a value";
        }
        into = args[++i];
        return {};
    };
    for (; i < args.size(); ++i) {
        // The reference is bound to the element itself, so `arg` still names the option after
        // `value` has moved `i`.
        const std::string& arg = args[i];
        std::string problem;
        std::optional<std::string> text;
        // Help only sets a flag here and the loop goes on, so a wrong option elsewhere on the line
        // is still reported instead of the help.
        if (arg == "--help" || arg == "-h") {
            // The flag is read twice: at the end of Parse to skip the required-option checks, and
            // in RunCli to print the text.
            parsed.help = true;
        } else if (parsed.command == "new" && !parsed.newDir && !arg.starts_with("--")) {
            // Only the first plain argument becomes the directory. A second one no longer meets
            // the condition and ends up as an unknown option.
            parsed.newDir = arg;
        } else if (arg == "--src" && parsed.command == "build") {
            // Each option is tied to its command in the condition, so --src after "patch" falls
            // through to the unknown-option message.
            problem = value(arg, parsed.src);
        } else if (arg == "--out") {
            problem = value(arg, parsed.out);
        } else if (arg == "--pack" && parsed.command == "unpack") {
            problem = value(arg, parsed.pack);
        } else if (arg == "--from" && parsed.command == "patch") {
            problem = value(arg, parsed.from);
        } else if (arg == "--key" && parsed.command == "build") {
            problem = value(arg, parsed.key);
        } else if (arg == "--binding-lua" && parsed.command == "build") {
            problem = value(arg, parsed.bindingLua);
            // The value may be dereferenced only when `problem` is empty; with a missing argument
            // the optional is still unset.
            if (problem.empty() && parsed.bindingLua->empty()) {
                problem = "--binding-lua needs a directory";
            }
        } else if (arg == "--byte-mode" && parsed.command == "build") {
            parsed.byteMode = true;
        } else if ((arg == "--build-id" || arg == "--patch-id") && parsed.command == "build") {
            problem = value(arg, text);
            int32_t id = 0;
            // When the text is missing or malformed, the assignment below still runs, but the
            // return after the chain discards the whole record.
            if (problem.empty() && !ParseId(*text, id)) {
                problem = arg + " needs a decimal number from 0 to 2147483647, not \"" + *text + "\"";
            }
            (arg == "--build-id" ? parsed.buildId : parsed.patchId) = id;
        } else {
            problem = "unknown option \"" + arg + "\" for " + parsed.command;
        }
        if (!problem.empty()) {
            return problem;
        }
    }
    // The checks below are skipped for help, so "tvpack build --help" works without --src and
    // --out.
    if (parsed.help) {
        return {};
    }
    if (parsed.command == "build") {
        if (!parsed.src || !parsed.out) {
            return "build needs --src DIR and --out DIR";
        }
        // One id without the other is refused; giving neither is fine, and both then reach
        // BuildOptions unset.
        if (parsed.buildId.has_value() != parsed.patchId.has_value()) {
            return "--build-id and --patch-id go together";
        }
        // An option given with an empty text is an error of its own, unlike an option left out,
        // which passes.
        if (parsed.key && parsed.key->empty()) {
            return "--key needs a non-empty text";
        }
    } else if (parsed.command == "unpack") {
        if (!parsed.pack || !parsed.out) {
            return "unpack needs --pack FILE and --out DIR";
        }
    } else if (parsed.command == "new") {
        if (!parsed.newDir) {
            return "new needs a directory: tvpack new DIR";
        }
    } else if (!parsed.from || !parsed.out) {
        return "patch needs --from DIR and --out FILE.zip";
    }
    return {};
}

}  // namespace

// The default key text and the default script directory are asked for at run time, so the help
// shows the values in use. The rest is fixed text and has to be kept in step with Parse and with
// the exit codes of RunCli by hand.
std::string HelpText() {
    return "tvpack: builds the packaged content the player reads, and patch archives.\n"
           "\n"
           "usage:\n"
           "  tvpack build --src DIR --out DIR [--build-id N --patch-id N] [--byte-mode] [--key TEXT]\n"
           "               [--binding-lua DIR]\n"
           "  tvpack patch --from DIR --out FILE.zip\n"
           "  tvpack unpack --pack FILE --out DIR\n"
           "  tvpack new DIR\n"
           "  tvpack --help\n"
           "\n"
           "build: packs into OUT/data.tavrekosh, in sorted name order, every file under DIR/files/\n"
           "(names relative to it), the Lua bundle lua.vexab made from DIR/lua/**.lua and the binding\n"
           "layer's scripts, one asset bundle per folder DIR/bundles/<name>/ (templates and scenes as\n"
           "JSON, textures as PNG, other files as text; dependencies in its bundle.json) and the\n"
           "manifest bundle PublishAssets; then writes the pack's MD5 digest to\n"
           "OUT/fileInfoMD5.tavrekoshinfo. Templates, scenes and images are checked as the player\n"
           "reads them.\n"
           "  --src DIR        source tree (files/, lua/, bundles/)\n"
           "  --out DIR        packaged content directory to write (created when missing)\n"
           "  --build-id N     build id B_ID for OUT/patch_info.json (with --patch-id)\n"
           "  --patch-id N     patch id P_ID for OUT/patch_info.json (with --build-id)\n"
           "  --byte-mode      store the scripts as they are instead of enciphering them; for a\n"
           "                   player built with LuaByteMode\n"
           "  --key TEXT       key text of the script cipher (default: the build's default key, \"" +
           XXT::DefaultKeyString() +
           "\")\n"
           "  --binding-lua DIR  the binding layer's support scripts, packed into lua.vexab by their\n"
           "                   paths relative to DIR (default: " +
           DefaultBindingLuaDir().string() +
           ")\n"
           "\n"
           "patch: writes a zip archive of everything under DIR, entry names relative to DIR,\n"
           "replacing FILE.zip when it exists.\n"
           "  --from DIR       directory to archive\n"
           "  --out FILE.zip   archive to write\n"
           "\n"
           "File names must be valid UTF-8 and at most 65535 bytes long. Exit status: 0 on success,\n"
           "1 when packing failed, 2 for a usage error.\n"
           "\n"
           "unpack: writes every file of a data pack under DIR, as the player's extraction does\n"
           "(names that are absolute or hold \"..\" are refused); with patch, it turns a build of\n"
           "changed sources into a patch archive.\n"
           "  --pack FILE      the data pack to read\n"
           "  --out DIR        directory to write into (created when missing)\n"
           "\n"
           "new: writes the smallest game that boots into DIR (which must not exist or be empty):\n"
           "lua/GameMain.lua, lua/game/Menu.lua, a bundle \"menu\" with the template PanelMenu and\n"
           "files/config/game.json; docs/first-game.md explains it. Then:\n"
           "  tvpack build --src DIR --out CONTENT --build-id 1 --patch-id 1\n"
           "  tvshell run --content CONTENT --data-root DATA --frames 60\n";
}

// Parsing finishes before any work starts, so a usage error leaves the disk untouched.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliHooks& hooks) {
    Parsed parsed;
    const std::string problem = Parse(args, parsed);
    if (!problem.empty()) {
        err << "tvpack: " << problem << "\n(tvpack --help lists the options)\n";
        return 2;
    }
    if (parsed.help) {
        out << HelpText();
        return 0;
    }
    // Each line is flushed, so progress shows while a long build runs and not only once the
    // stream's buffer fills. The lambda refers to `out`, which lives as long as this call.
    const auto info = [&out](const std::string& line) { out << "tvpack: " << line << '\n' << std::flush; };
    // All four operations report through this one type, which lets the error handling at the end
    // serve them all.
    BuildResult result;
    if (parsed.command == "build") {
        BuildOptions options;
        options.srcDir = *parsed.src;
        options.outDir = *parsed.out;
        options.buildId = parsed.buildId;
        options.patchId = parsed.patchId;
        options.byteMode = parsed.byteMode;
        options.key = parsed.key.value_or("");
        // An empty hook is passed on as it is; CliHooks promises the built-in behaviour for it.
        options.luaBundleWriter = hooks.luaBundleWriter;
        options.bindingLuaDir =
            parsed.bindingLua ? std::filesystem::path(*parsed.bindingLua) : DefaultBindingLuaDir();
        options.info = info;
        // The options are moved from, so the summary below reads the output directory from
        // `parsed`.
        result = BuildPack(std::move(options));
        if (result.ok) {
            info("wrote " + std::to_string(result.files) + " files (" + std::to_string(result.packBytes) +
                 " bytes) to " + *parsed.out + ", digest " + result.digest);
        }
    } else if (parsed.command == "new") {
        result = WriteNewGame(*parsed.newDir);
        if (result.ok) {
            info("wrote a new game (" + std::to_string(result.files) + " files) to " + *parsed.newDir);
        }
    } else if (parsed.command == "unpack") {
        result = UnpackPack(*parsed.pack, *parsed.out);
        if (result.ok) {
            info("wrote " + std::to_string(result.files) + " files to " + *parsed.out);
        }
    } else {
        // The members are given by position: source directory, archive, progress callback. There
        // is no summary line here as there is for the other commands.
        result = BuildPatch({*parsed.from, *parsed.out, info});
    }
    if (!result.ok) {
        err << "tvpack: error: " << result.error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace tvpack

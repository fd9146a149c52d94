/*
 * Prepares the disk and the scene before the game boots. PreparePlatform checks the input
 * directories, builds the simulated platform's folders under the data root, links the packaged
 * content into them rather than copying it, and fills in the matching engine paths.
 * PlacePatchArchive and CreateUiRoot are separate steps that add an optional patch file and the UI
 * root node.
 */
#include "tools/tvshell/PlayerSetup.h"

#include "engine/assets/NodeTemplateAsset.h"
#include "engine/assets/Resources.h"
#include "engine/scene/Node.h"

#include <filesystem>
#include <system_error>

namespace tvshell {
namespace {

namespace fs = std::filesystem;

// Points `link` at `target`, replacing whatever link was there before.
bool LinkTo(const fs::path& link, const fs::path& target, std::string& error) {
    // symlink_status looks at the link itself rather than at what it points to, so a link whose
    // target has vanished is still recognised and replaced.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(link, ec))) {
        // A link that already has this target is kept, so repeated runs with the same content
        // change nothing.
        if (fs::read_symlink(link, ec) == target) {
            return true;
        }
        fs::remove(link, ec);
    } else if (fs::exists(link, ec)) {
        // A real file or directory under this name is left alone and reported, since removing it
        // could destroy somebody's data.
        error = "cannot link the packaged content: " + link.string() + " exists and is not a link";
        return false;
    }
    fs::create_directory_symlink(target, link, ec);
    if (ec) {
        error = "cannot link " + link.string() + " to " + target.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool PreparePlatform(const PlayerOptions& options, engine::Platform& platform, std::string& error) {
    std::error_code ec;
    // The path must be absolute because it becomes the target of a link: a relative target would
    // be resolved from the link's own directory, not from the working directory.
    const fs::path content = fs::absolute(options.contentDir, ec).lexically_normal();
    if (!fs::is_directory(content, ec)) {
        error = (fs::exists(content, ec) ? "content path is not a directory: "
                                         : "content directory not found: ") +
                options.contentDir;
        return false;
    }
    // A mistyped --resources would otherwise surface only much later, as a missing built-in
    // template in the middle of the boot.
    if (!options.resourcesDir.empty() && !fs::is_directory(options.resourcesDir, ec)) {
        error = "resources directory not found: " + options.resourcesDir;
        return false;
    }
    fs::path dataRoot = fs::absolute(options.dataRoot, ec).lexically_normal();
    fs::create_directories(dataRoot, ec);
    // An existing directory is no error for create_directories, so a data root can be used again.
    if (ec || !fs::is_directory(dataRoot)) {
        error = "cannot create the data root " + options.dataRoot + (ec ? ": " + ec.message() : "");
        return false;
    }
    // No trailing separator: the engine's locations never end in one.
    std::string root = dataRoot.string();
    // "/tmp/x/" becomes "/tmp/x". The size check keeps a root of "/" from becoming empty.
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    const fs::path app = fs::path(root) / ".app";
    fs::create_directories(app, ec);

    // Starts from defaults, so no value the caller had in platform survives. The device data read
    // from the host comes next, because the cases below overwrite its model.
    platform = engine::Platform{};
    platform.kind = options.platform;
    platform.persistentDataPath = root;
    platform.device = engine::Platform::ReadHostDevice();
    switch (options.platform) {
        case engine::PlatformKind::Android: {
            // Despite its name base.apk is a directory here, with the content linked in as assets.
            // For a data root of /d, dataPath is /d/.app/base.apk.
            const fs::path package = app / "base.apk";
            fs::create_directories(package, ec);
            if (!LinkTo(package / "assets", content, error)) {
                return false;
            }
            platform.dataPath = package.string();
            platform.streamingAssetsPath = "jar:file://" + platform.dataPath + "!/assets";
            platform.device.model = "Android Device";
            break;
        }
        case engine::PlatformKind::IOS:
            if (!LinkTo(app / "Raw", content, error)) {
                return false;
            }
            platform.dataPath = app.string();
            platform.streamingAssetsPath = platform.dataPath + "/Raw";
            platform.device.model = "iPhone";
            break;
        // Desktop and the editors share one layout and keep the host's own device model.
        default:
            if (!LinkTo(app / "StreamingAssets", content, error)) {
                return false;
            }
            platform.dataPath = app.string();
            platform.streamingAssetsPath = platform.dataPath + "/StreamingAssets";
            break;
    }
    return true;
}

bool PlacePatchArchive(const PlayerOptions& options, const std::string& dataPath, std::string& error) {
    if (options.patchArchive.empty()) {
        return true;
    }
    std::error_code ec;
    if (!fs::is_regular_file(options.patchArchive, ec)) {
        error = "patch archive not found: " + options.patchArchive;
        return false;
    }
    const fs::path downloads = fs::path(dataPath) / "_patchs";
    // The outcome isn't tested on its own: copy_file sets ec afresh and fails too when the
    // directory is missing.
    fs::create_directories(downloads, ec);
    // Overwriting is needed because an earlier run may have left a patch.zip here, which would
    // otherwise make the copy fail.
    fs::copy_file(options.patchArchive, downloads / "patch.zip", fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot place the patch archive: " + ec.message();
        return false;
    }
    return true;
}

void CreateUiRoot() {
    auto* root = engine::Resources::Load<engine::NodeTemplateAsset>("UIRoot", engine::AssetType::Template);
    // A missing template and a failed instantiation both leave ui null, and then no root is made
    // and nothing is reported.
    if (engine::Node* ui = root != nullptr ? root->Instantiate(nullptr, false) : nullptr) {
        ui->SetName("UIRoot");
        engine::Node::DontDestroyOnLoad(ui);
    }
}

}  // namespace tvshell

/*
 * Turns a .gltf or .glb model into bundle assets: skeletons, meshes, clips, an animator controller
 * when there are animations, and a template that ties them together. Load checks the JSON and runs
 * tinygltf with file callbacks that stay inside the bundle folder; ImportGltf then converts the
 * model in a fixed order, because meshes need the skins' bind poses and the template needs the
 * final asset names. One set of taken names is shared by these steps. GltfBufferFiles is separate
 * and reads just the JSON, to list the buffer files a model refers to.
 */
#include "tools/tvpack/GltfImport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <system_error>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationClipCodec.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerCodec.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/animation/Skeleton.h"
#include "engine/animation/SkeletonCodec.h"
#include "engine/assets/BundleIndex.h"
#include "engine/core/JsonText.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshCodec.h"
#include "tools/tvpack/GltfModel.h"
#include "tools/tvpack/GltfScene.h"

namespace tvpack {

namespace fs = std::filesystem;

namespace {

// Files a model may pull in; the same bound as a bundle payload.
constexpr std::uintmax_t kMaxExternalBytes = 256u << 20;

// A path inside the bundle folder, or empty: external files may not reach outside it.
fs::path Contained(const fs::path& bundleDir, const fs::path& path) {
    std::error_code ec;
    // Canonical paths resolve ".." and symbolic links, so a link inside the folder that points
    // elsewhere is judged by where it leads. The weak form also accepts a path whose last parts do
    // not exist yet.
    const fs::path root = fs::weakly_canonical(bundleDir, ec);
    if (ec) {
        return {};
    }
    const fs::path target = fs::weakly_canonical(path, ec);
    if (ec) {
        return {};
    }
    const fs::path relative = target.lexically_relative(root);
    // With the bundle at /b, the path /b/m/../../x resolves to /x and gives "../x", which is
    // refused. Whole path components are compared, so a file called "..x" is still allowed. An
    // empty result covers paths with no common root, such as another drive.
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") {
        return {};
    }
    return target;
}

// Handed to the callbacks as their user pointer, so it must outlive the parser call.
struct FileAccess {
    fs::path bundleDir;
};

bool FileExists(const std::string& path, void* user) {
    const fs::path inside = Contained(static_cast<FileAccess*>(user)->bundleDir, path);
    std::error_code ec;
    // The error_code form reports failure as false instead of throwing through the parser.
    return !inside.empty() && fs::is_regular_file(inside, ec);
}

// Paths stay as written: no home folder or environment variable is expanded.
std::string ExpandFilePath(const std::string& path, void*) {
    return path;
}

bool ReadFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const fs::path inside = Contained(static_cast<FileAccess*>(user)->bundleDir, path);
    std::error_code ec;
    if (inside.empty() || !fs::is_regular_file(inside, ec)) {
        *err += "'" + path + "' is not a file inside the bundle folder\n";
        return false;
    }
    const std::uintmax_t size = fs::file_size(inside, ec);
    // Checked before the buffer is sized, so an oversized file costs no memory. Exactly 256 MiB
    // still passes.
    if (ec || size > kMaxExternalBytes) {
        *err += "'" + path + "' is larger than 256 MiB\n";
        return false;
    }
    std::ifstream in(inside, std::ios::binary);
    out->resize(static_cast<std::size_t>(size));
    // A file that shrank since its size was taken gives a short read, which counts as a failure
    // here.
    if (!in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))) {
        *err += "cannot read '" + path + "'\n";
        return false;
    }
    return true;
}

bool WriteFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    *err += "the import writes no files\n";
    return false;
}

// Textures are the bundle's own PNG files; the import never decodes images.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // True tells the parser that the image is dealt with; false would make the whole model fail to
    // load.
    return true;
}

// Copies the bytes because the position may not be aligned for a 32-bit read. The caller must make
// sure that at + 4 lies within the data.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The JSON of a .gltf, or of a .glb's first chunk; empty when the container is damaged (the
// parser then says how).
std::string_view JsonText(std::span<const std::uint8_t> bytes, bool binary) {
    if (!binary) {
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }
    // A .glb starts with a 12-byte header and the 8-byte header of the first chunk, so its JSON
    // begins at byte 20. This check also keeps the subtraction below from wrapping.
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
        return {};
    }
    const std::uint32_t length = ReadU32(bytes, 12);
    // The chunk type must be "JSON". Subtracting from the size avoids the overflow that adding 20
    // to a huge length could cause: a 100-byte file allows a length of up to 80.
    if (ReadU32(bytes, 16) != 0x4E4F534Au || length > bytes.size() - 20) {
        return {};
    }
    // The view points into the caller's bytes and is valid no longer than they are.
    return {reinterpret_cast<const char*>(bytes.data() + 20), length};
}

// Names unique among the assets of one kind; the writer lower-cases them, so compare so.
std::string UniqueName(const std::string& base, const std::string& extension, std::set<std::string>& taken) {
    // A slash would add a folder level to the asset name.
    std::string name = base;
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    std::string candidate = name + extension;
    // The insert both tests and claims a name. After "Walk.clip", a "walk" first fails as
    // "walk.clip" and then gets "walk (2).clip"; the result keeps its case. The extension is part
    // of the key, so "Walk.mesh" does not clash with "Walk.clip".
    for (int n = 2; !taken.insert(engine::ToLowerAscii(candidate)).second; ++n) {
        candidate = name + " (" + std::to_string(n) + ")" + extension;
    }
    return candidate;
}

bool Load(const fs::path& file, std::span<const std::uint8_t> bytes, const fs::path& bundleDir,
          tinygltf::Model& model, std::string& error) {
    const bool binary = engine::ToLowerAscii(file.extension().string()) == ".glb";
    // The parser takes the size as an unsigned int, so a larger one would be cut short by the
    // casts below.
    if (bytes.size() > 0xFFFFFFFFu) {
        error = "is larger than 4 GiB";
        return false;
    }
    // The parser recurses without a bound; refuse deep nesting before it sees the text.
    const std::string_view json = JsonText(bytes, binary);
    std::string problem;
    // Empty text is let through so that the parser can describe the damaged container.
    if (!json.empty() && !engine::CheckJson(json, problem)) {
        error = "is not valid glTF JSON: " + problem;
        return false;
    }
    FileAccess access{bundleDir};
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadFile, &WriteFile, &access});
    loader.SetImageLoader(&SkipImage, nullptr);
    // Clip events live in an animation's extras, read from their own text.
    loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
    std::string err, warn;
    // Relative buffer paths are resolved from the model's own folder; the callbacks then hold the
    // result to the bundle folder.
    const std::string baseDir = file.parent_path().string();
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                             static_cast<unsigned int>(bytes.size()), baseDir)
               : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned int>(bytes.size()), baseDir);
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) {
            err.pop_back();
        }
        error = "is not valid glTF 2.0: " + (err.empty() ? std::string("the parser gave no reason") : err);
        return false;
    }
    return true;
}

struct MeshUse {
    int mesh;
    int skin;  // -1 unskinned
    // Orders by mesh and then by skin, as the map needs: {2, -1} < {2, 0} < {3, -1}.
    bool operator<(const MeshUse& other) const {
        return mesh != other.mesh ? mesh < other.mesh : skin < other.skin;
    }
};

}  // namespace

// On failure, out may already hold some notes and assets, so the caller should use it just when
// the result is true.
bool ImportGltf(const fs::path& file, const std::string& relativePath, std::span<const std::uint8_t> bytes,
                const fs::path& bundleDir, GltfImport& out, std::string& error) {
    tinygltf::Model model;
    gltf::NodeTree tree;
    std::string problem;
    if (!Load(file, bytes, bundleDir, model, problem) || !gltf::BuildNodeTree(model, tree, problem)) {
        error = file.string() + ": " + problem;
        return false;
    }
    auto fail = [&](const std::string& what) {
        error = file.string() + ": " + what;
        return false;
    };
    // Extensions that are merely used are not checked, as glTF lets a loader ignore those.
    for (const std::string& extension : model.extensionsRequired) {
        // Material and light extensions change nothing the import reads; any other would change
        // what the geometry means (compression, quantisation), so guessing is worse than refusing.
        if (extension.rfind("KHR_materials_", 0) != 0 && extension != "KHR_texture_transform" &&
            extension != "KHR_lights_punctual") {
            return fail("requires the extension " + extension + ", which the import does not read");
        }
    }
    // The breaks limit this to one note per mesh, however many primitives it has.
    for (const tinygltf::Mesh& mesh : model.meshes) {
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            if (!primitive.targets.empty()) {
                out.notes.push_back("mesh '" + mesh.name + "': morph targets are not imported");
                break;
            }
            if (primitive.attributes.count("JOINTS_1") != 0) {
                out.notes.push_back(
                    "mesh '" + mesh.name +
                    "': only the first four bone weights of a vertex (JOINTS_0) are imported");
                break;
            }
        }
    }
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& node = model.nodes[i];
        // The sizes are cast to int so that -1, meaning none, stays below them; compared as
        // unsigned it would look out of range. Later steps index meshes and bind poses by these
        // numbers without checking again.
        if (node.mesh >= static_cast<int>(model.meshes.size()) ||
            node.skin >= static_cast<int>(model.skins.size())) {
            return fail("node " + std::to_string(i) + " names a mesh or skin that does not exist");
        }
        if (node.camera >= 0) {
            out.notes.push_back("node '" + tree.names[i] + "': cameras are not imported");
        }
    }

    // Skeletons first: a skinned mesh takes its skin's bind poses.
    std::vector<std::vector<glm::mat4>> bindposes(model.skins.size());
    std::set<std::string> names;
    for (std::size_t s = 0; s < model.skins.size(); ++s) {
        engine::Skeleton skeleton;
        if (!gltf::ConvertSkin(model, static_cast<int>(s), tree, skeleton, problem)) {
            return fail(problem);
        }
        // Kept in joint order, which is the order that a vertex's JOINTS_0 numbers refer to.
        for (const engine::SkeletonBone& bone : skeleton.bones()) {
            bindposes[s].push_back(bone.bindpose);
        }
        const std::string base =
            model.skins[s].name.empty() ? "skin" + std::to_string(s) : model.skins[s].name;
        out.assets.push_back({relativePath + "/" + UniqueName(base, ".skeleton", names),
                              engine::AssetType::Skeleton, engine::SkeletonCodec::Encode(skeleton)});
    }

    // One mesh asset per mesh and skin it is drawn with; meshes no node draws still come in.
    std::map<MeshUse, std::string> meshNames;
    // Keeps the order of first use by the nodes, which the sorted map loses. That order decides
    // which mesh gets the plain name when two clash.
    std::vector<MeshUse> uses;
    for (const tinygltf::Node& node : model.nodes) {
        // The emplace succeeds for a new pair only. Nodes with (mesh 0, no skin), (mesh 0, skin 1)
        // and (mesh 0, no skin) again give two assets, such as "Body.mesh" and "Body (2).mesh".
        // The empty name is filled in once the mesh is converted.
        if (node.mesh >= 0 && meshNames.emplace(MeshUse{node.mesh, node.skin}, std::string()).second) {
            uses.push_back({node.mesh, node.skin});
        }
    }
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        if (std::none_of(uses.begin(), uses.end(),
                         [&](const MeshUse& u) { return u.mesh == static_cast<int>(m); })) {
            meshNames.emplace(MeshUse{static_cast<int>(m), -1}, std::string());
            uses.push_back({static_cast<int>(m), -1});
        }
    }
    for (const MeshUse& use : uses) {
        engine::Mesh mesh;
        if (!gltf::ConvertMesh(model, use.mesh, use.skin >= 0 ? &bindposes[use.skin] : nullptr, mesh,
                               problem)) {
            return fail(problem);
        }
        const std::string& meshName = model.meshes[use.mesh].name;
        const std::string base = meshName.empty() ? "mesh" + std::to_string(use.mesh) : meshName;
        const std::string name = relativePath + "/" + UniqueName(base, ".mesh", names);
        meshNames[use] = name;
        out.assets.push_back({name, engine::AssetType::Mesh, engine::MeshCodec::Encode(mesh)});
    }

    const std::string stem = file.stem().string();
    engine::RuntimeAnimatorController controller(stem);
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        const std::string& animationName = model.animations[a].name;
        const std::string base = animationName.empty() ? "animation" + std::to_string(a) : animationName;
        engine::AnimationClip clip(base);
        int skipped = 0;
        if (!gltf::ConvertAnimation(model, static_cast<int>(a), tree, clip, skipped, problem)) {
            return fail(problem);
        }
        if (skipped > 0) {
            out.notes.push_back("animation '" + base + "': " + std::to_string(skipped) +
                                " morph-target weight channels are not imported");
        }
        const std::string name = relativePath + "/" + UniqueName(base, ".clip", names);
        out.assets.push_back(
            {name, engine::AssetType::AnimationClip, engine::AnimationClipCodec::Encode(clip)});
        engine::AnimatorState state;
        state.name = base;
        state.clip.SetRef({engine::ToLowerAscii(name)});
        // States are looked up by name, so a second animation called "Walk" still becomes "Walk
        // (2).clip" but gets no state; "Walk" keeps playing the first clip.
        if (controller.FindState(engine::Animator::StringToHash(base)) == nullptr) {
            controller.AddState(std::move(state));
        }
    }

    gltf::SceneAssets scene;
    // Runs parallel to model.nodes; a node without a mesh keeps an empty name.
    scene.nodeMeshes.resize(model.nodes.size());
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        if (model.nodes[i].mesh >= 0) {
            // The pair is certain to be in the map, as the loop over the nodes entered it; for an
            // unknown pair the brackets would quietly add an empty name.
            scene.nodeMeshes[i] = engine::ToLowerAscii(meshNames[{model.nodes[i].mesh, model.nodes[i].skin}]);
        }
    }
    if (!controller.states().empty()) {
        const std::string name = relativePath + "/" + UniqueName(stem, ".controller", names);
        scene.controller = engine::ToLowerAscii(name);
        const std::string json = engine::AnimatorControllerCodec::Encode(controller);
        out.assets.push_back({name, engine::AssetType::AnimatorController, {json.begin(), json.end()}});
    }
    const std::string templateJson = gltf::BuildTemplate(model, tree, stem, scene).dump(1);
    // Built last because it needs the mesh and controller names, but placed first. It carries the
    // model's own path, with the other assets named beneath it.
    out.assets.insert(
        out.assets.begin(),
        {relativePath, engine::AssetType::Template, {templateJson.begin(), templateJson.end()}});
    return true;
}

// Gives paths relative to the bundle folder, with forward slashes. Unreadable JSON yields an empty
// list and no error, and a listed file need not exist.
std::vector<std::string> GltfBufferFiles(const fs::path& file, std::span<const std::uint8_t> bytes,
                                         const fs::path& bundleDir) {
    const bool binary = engine::ToLowerAscii(file.extension().string()) == ".glb";
    nlohmann::json doc;
    std::string problem;
    const std::string_view json = JsonText(bytes, binary);
    if (json.empty() || !engine::ParseJson(json, doc, problem) || !doc.is_object() ||
        !doc.contains("buffers") || !doc["buffers"].is_array()) {
        return {};
    }
    std::vector<std::string> files;
    for (const nlohmann::json& buffer : doc["buffers"]) {
        // The binary chunk of a .glb is a buffer without a uri, so it is passed over here.
        if (!buffer.is_object() || !buffer.contains("uri") || !buffer["uri"].is_string()) {
            continue;
        }
        const std::string uri = buffer["uri"].get<std::string>();
        // Data URIs carry their bytes in the text and "://" marks a remote address, so neither
        // names a file in the bundle.
        if (uri.rfind("data:", 0) == 0 || uri.find("://") != std::string::npos) {
            continue;
        }
        const fs::path inside = Contained(bundleDir, file.parent_path() / uri);
        std::error_code ec;
        if (!inside.empty()) {
            // Contained returned a canonical path, so the folder must be canonical too for the two
            // to share a prefix. In bundle /b, the model /b/props/crate.gltf with uri "crate.bin"
            // gives "props/crate.bin".
            files.push_back(inside.lexically_relative(fs::weakly_canonical(bundleDir, ec)).generic_string());
        }
    }
    return files;
}

}  // namespace tvpack

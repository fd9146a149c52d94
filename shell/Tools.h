#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Glm.h"

namespace engine {
class Animator;
class Material;
class Node;
class Object;
class Shader;
class Transform;
}  // namespace engine

// File, text, time and platform helpers for the scripts, and a few scene-node
// conveniences. Failures inside a call a script made are thrown (std::runtime_error and
// friends) unless noted; the Lua binding turns them into Lua errors.
class Tools {
  public:
    // ---- files and directories ----

    // Decides whether FindAllFile lists a path (a Lua predicate, through the binding).
    using Includer = std::function<bool(const std::string& path)>;

    // The files under `path`, every backslash turned into "/"; nothing when `path` is not a
    // directory. With `deep`, every subdirectory comes first, each searched completely, then
    // the files of `path` itself. Directory listings are taken in name order, so the result
    // does not depend on the file system. An empty includer lists every file.
    static std::optional<std::vector<std::string>> FindAllFile(const std::string& path,
                                                               const Includer& includer, bool deep);

    static bool ExistsFile(const std::string& file);
    // Nothing to do when the file is already gone; a directory in its place is an error.
    static void DeleteFile(const std::string& file);
    // Throws when the source is missing or, without `overwrite`, the target exists.
    static void CopyFile(const std::string& resFile, const std::string& destFile, bool overwrite);
    // The last path component ("/" and "\" both separate).
    static std::string GetFileName(std::string_view path);
    // The path without its last component and without a trailing separator; empty for a
    // bare name.
    static std::string GetDirectoryName(std::string_view file);
    static bool ExistsDirectory(const std::string& path);
    // Deletes the directory with everything in it; throws when there is none.
    static void DeleteDirectory(const std::string& path);
    // Creates the directory and every missing parent.
    static void CreateDirectory(const std::string& path);
    // Copies the files and subdirectories of srcPath into destPath (deleting each copied
    // source file when `clearOld`). Any error ends the copy and is logged at error level;
    // nothing is thrown and what was copied stays. Each subdirectory is copied by a call of
    // its own, so an error inside one ends that call and the parent goes on with its next entry.
    static void CopyDirectory(const std::string& srcPath, std::string destPath, bool clearOld);

    // The file's whole text, or the empty text when the file does not exist.
    static std::string ReadAllText(const std::string& fileName);
    // Creates or replaces the file (its directory must exist). The new content replaces the
    // old one in a single rename, so readers never see a half-written file.
    static void WriteAllText(const std::string& file, std::string_view text);
    // Creates the file's directory when missing, then creates or replaces the file.
    static void WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes);

    // A file of the packaged content (RuntimeEnv::AppContentPath(true) + fileName), fetched
    // and waited for on the calling thread. The empty text when the file is missing or empty;
    // a failed fetch is logged at info level.
    static std::string ReadContentFileText(const std::string& fileName);

    // ---- zip archives (ZIP2) ----

    // Throws ZIP2Error when the archive cannot be built or written.
    static void Compress(const std::string& scrPath, const std::string& destZipFile);
    // False, with "decompress error:..." in the log, when the archive cannot be extracted.
    static bool Decompress(const std::string& zipFile, const std::string& pathRoot);

    // ---- platform, time and text ----

    static bool isApplePlatform();
    static bool isAndroidPlatform();
    // The Windows or the macOS editor.
    static bool isEditorPlatform();
    // The device's unique identifier as the engine reports it.
    static std::string getUID();

    // The local wall-clock time in 100 ns ticks since 0001-01-01 00:00.
    static int64_t getNowTicks();
    // Local date and time as "yyMMdd_HHmm", e.g. "240305_0907".
    static std::string GetDataString();

    // Base64 of the text's bytes.
    static std::string Encode(std::string_view message);
    // The bytes a Base64 text stands for, returned as text. White space inside the input is
    // ignored; anything else that is not Base64 throws std::invalid_argument.
    static std::string Decode(std::string_view message);
    // The raw forms of the two above (the networking library's proto helpers use them).
    static std::string EncodeBytes(std::span<const uint8_t> bytes);
    static std::optional<std::vector<uint8_t>> DecodeBytes(std::string_view base64);

    // ---- assets and scene nodes ----

    // The text of a text asset; nothing for any other object (or none).
    static std::optional<std::string> getStringFromAsset(const engine::Object* obj);

    // When both are given: every skinned-mesh renderer, then every mesh renderer, on tr's
    // node and below (active nodes only) gets its own material copies, each set to the shader.
    static void setShaderInChildren(engine::Transform* tr, engine::Shader* defaultShader);
    // Sets the material's shader when both are given.
    static void resetMat(engine::Material* mat, engine::Shader* defaultShader);
    // When `mat` is given, every skinned-mesh renderer on active nodes from obj down gets it
    // as its (first) material.
    static void setSkinnedMeshRendererMatieralInChildren(engine::Node* obj, engine::Material* mat);
    // The node and all its descendants, inactive ones included, get the layer.
    static void setLayerInChildren(engine::Transform* transform, int layer);

    // Seconds of the first clip named `name` in the animator's controller; -1 when there is
    // no such clip (or no animator or controller).
    static float GetAnimClipLenght(engine::Animator* anim, std::string_view name);

    // Placement of a node; a null node is left alone (and reads as the origin).
    static void SetLocalPosition(engine::Node* node, float x, float y, float z);
    static void SetPosition(engine::Node* node, float x, float y, float z);
    static void SetLocalScale(engine::Node* node, float x, float y, float z);
    // Three results for the script: x, y, z.
    static glm::vec3 GetLocalPosition(engine::Node* node);
    static glm::vec3 GetPosition(engine::Node* node);

    // Sets colour property `nameId` on the own material copy of the first renderer on an
    // active node from t down. Without a renderer: the warning
    // "can't find render in transform." and nothing else.
    static void ChangeMaterialColor(engine::Transform* t, int nameId, float r, float g, float b, float a);
    // Four results for the script (r, g, b, a): colour property `nameId` of the first
    // renderer's shared material; the warning above and four zeros without a renderer.
    static engine::Color GetMaterialColor(engine::Transform* t, int nameId);

    // Debug lines, drawn only in the editor (through the sink the editor view installs).
    static void DrawLine(float x1, float y1, float z1, float x2, float y2, float z2);
    static void DrawRay(float x, float y, float z, float dx, float dy, float dz);
    using DebugLineSink = std::function<void(const glm::vec3& from, const glm::vec3& to)>;
    static void SetDebugLineSink(DebugLineSink sink);
};

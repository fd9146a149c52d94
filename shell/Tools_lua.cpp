/*
 * Exposes Tools to Lua scripts through the binding's registry. Where the C++ form already suits a
 * script, the static method is bound directly; positions and the colour getter go through small
 * lambdas that repackage a struct as a tuple. FindAllFile instead works on the Lua stack itself,
 * because it must call back into Lua while the C++ search is running. An error in that callback
 * leaves the search as a C++ exception and becomes a Lua error again only at the end of the
 * wrapper. Nothing is kept between calls: the callback is reached through the stack of the call in
 * progress.
 */
#include <optional>
#include <string>
#include <tuple>

// Animator.h needs the controller complete for its WeakRef member.
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Node.h"
#include "engine/scene/Transform.h"
#include "luabind/LuaBind.h"
#include "shell/Tools.h"

namespace TvFramework {
namespace {

// Splits a vector into a tuple in the order x, y, z, so that a script can write "local x, y, z =
// Tools.GetPosition(node)" without needing a vector type.
std::tuple<float, float, float> Components(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// Thrown through Tools::FindAllFile when the script's includer raised; its error value waits on
// the Lua stack.
struct IncluderFailed {};

// Tools.FindAllFile(path, includer, deep). The includer runs inside the script's own call, so an
// error it raises reaches that script unchanged (value and position) instead of being swallowed
// as "not listed". Lua truth decides what is listed.
int FindAllFile(lua_State* L) {
    // Carries the failure out of the block below. lua_error does not return and, in a Lua built as
    // C, jumps past C++ destructors, so it may run only after the path and the includer have been
    // destroyed and the exception handler has been left.
    bool includerFailed = false;
    {
        const std::string path = luabind::Stack<std::string>::Check(L, 1);
        // A missing or nil second argument leaves the std::function empty, which
        // Tools::FindAllFile takes as "list every file". Anything else has to be a function.
        const bool hasIncluder = !lua_isnoneornil(L, 2);
        if (hasIncluder) {
            luaL_checktype(L, 2, LUA_TFUNCTION);
        }
        // A missing argument reads as false here, so the search stays shallow by default. Lua
        // truth applies: the number 0 counts as true.
        const bool deep = lua_toboolean(L, 3) != 0;
        Tools::Includer includer;
        if (hasIncluder) {
            // The function is not stored; it is fetched from stack slot 2 at each call. That slot
            // belongs to the running FindAllFile call, so this lambda must not outlive it, nor be
            // called from another thread.
            includer = [L](const std::string& file) {
                // lua_pcall consumes the function it calls, so a copy is pushed and the original
                // stays in slot 2 for the next file.
                lua_pushvalue(L, 2);
                lua_pushlstring(L, file.data(), file.size());
                // One argument, one result and no message handler, so the error value is not
                // altered. On failure lua_pcall removes the function and its argument and leaves
                // just the error value on the stack. The throw then unwinds the C++ search, with
                // no Lua frame in between.
                if (lua_pcall(L, 1, 1, 0) != 0) {
                    throw IncluderFailed{};
                }
                const bool listed = lua_toboolean(L, -1) != 0;
                // The result is popped once its truth has been read, so each call leaves the stack
                // as it found it. Without this, every tested file would leave one value behind,
                // and a large directory would overrun the few slots Lua guarantees to a C
                // function.
                lua_pop(L, 1);
                return listed;
            };
        }
        try {
            // Pushes exactly one value: the list, or nil when the path is not a directory. That
            // matches the result count of 1 returned below. If the includer fails, the exception
            // arrives before anything is pushed.
            luabind::PushResult(L, Tools::FindAllFile(path, includer, deep));
        } catch (const IncluderFailed&) {
            includerFailed = true;
        }
    }
    if (includerFailed) {
        // Takes the value on top of the stack, which is still the one the failed lua_pcall left,
        // since nothing has been pushed after it. The return only completes the function's form,
        // as control does not come back.
        return lua_error(L);  // re-raises the includer's error value, left on top
    }
    return 1;
}

}  // namespace

// The C++ forms are plain (docs/shell-utilities.md); the Lua conventions live here: the includer
// is a Lua function whose errors reach the calling script, positions and colours come back as
// several results, optionals as nil.
void RegisterTools(luabind::Registry& registry) {
    // Each Doc call belongs to the entry just before it, so the two must be moved together. The
    // name given as text is what scripts use and has to stay as spelt, odd spellings included.
    // getStringFromAsset is registered twice, so that a value which is no engine object yields
    // nil. The three platform checks are properties, read without a call. EncodeBytes, DecodeBytes
    // and SetDebugLineSink are not registered here and remain for C++ callers.
    luabind::Class<Tools>(registry, "Tools")
        .Constructor<>()
        .Doc("", "File, text, zip, platform and scene helpers (call them on the class).")
        .StaticMethod("FindAllFile", static_cast<lua_CFunction>(&FindAllFile))
        .Doc("path: string, includer?: fun(path: string): boolean, deep?: boolean -> string[]",
             "The files under path (\"/\" separators): with deep, each subdirectory's first, recursively, "
             "then path's own; those includer accepts. nil when path is not a directory.")
        .StaticMethod("ExistsFile", &Tools::ExistsFile)
        .Doc("file", "Whether the file exists.")
        .StaticMethod("DeleteFile", &Tools::DeleteFile)
        .Doc("file", "Deletes the file.")
        .StaticMethod("CopyFile", &Tools::CopyFile)
        .Doc("resFile, destFile, overwrite", "Copies one file.")
        .StaticMethod("GetFileName", &Tools::GetFileName)
        .Doc("path", "The last component of path.")
        .StaticMethod("GetDirectoryName", &Tools::GetDirectoryName)
        .Doc("file", "The path without its last component.")
        .StaticMethod("ExistsDirectory", &Tools::ExistsDirectory)
        .Doc("path", "Whether the directory exists.")
        .StaticMethod("DeleteDirectory", &Tools::DeleteDirectory)
        .Doc("path",
             "Deletes the directory with everything in it; a link to a directory is deleted as a link, what "
             "it points to stays.")
        .StaticMethod("CreateDirectory", &Tools::CreateDirectory)
        .Doc("path", "Creates the directory and every missing parent.")
        .StaticMethod("CopyDirectory", &Tools::CopyDirectory)
        .Doc("srcPath, destPath, clearOld",
             "Copies a tree into destPath, replacing files; with clearOld the copied source files are "
             "deleted. An error is logged and ends the copy.")
        .StaticMethod("ReadAllText", &Tools::ReadAllText)
        .Doc("fileName", "The file's text, or \"\" when it does not exist.")
        .StaticMethod("WriteAllText", &Tools::WriteAllText)
        .Doc("file, text", "Creates or replaces the file with the text.")
        .StaticMethod("WriteAllBytes", &Tools::WriteAllBytes)
        .Doc("path, bytes", "Creates the file's directory when missing, then creates or replaces the file.")
        .StaticMethod("ReadContentFileText", &Tools::ReadContentFileText)
        .Doc("fileName", "The text of a file of the packaged content (a blocking fetch), or \"\".")
        .StaticMethod("Compress", &Tools::Compress)
        .Doc("scrPath, destZipFile", "Zips the directory scrPath into destZipFile.")
        .StaticMethod("Decompress", &Tools::Decompress)
        .Doc("zipFile, pathRoot", "Unzips zipFile under pathRoot; whether it succeeded.")
        // 100 ns ticks exceed a Lua number's exact integers (2^53): the value keeps about 13 µs.
        .StaticMethod("getNowTicks", &Tools::getNowTicks)
        .Doc("", "The local time in 100 ns ticks since 0001-01-01 (precise to about 13 µs as a Lua number).")
        .StaticMethod("Encode", &Tools::Encode)
        .Doc("message", "Base64 of the text's UTF-8 bytes.")
        .StaticMethod("Decode", &Tools::Decode)
        .Doc("message", "The text of Base64 input.")
        .StaticMethod("setShaderInChildren", &Tools::setShaderInChildren)
        .Doc("tr, defaultShader", "Gives every renderer's own materials on tr's node and below the shader.")
        .StaticMethod("resetMat", &Tools::resetMat)
        .Doc("mat, defaultShader", "Sets the material's shader.")
        .StaticMethod("setSkinnedMeshRendererMatieralInChildren",
                      &Tools::setSkinnedMeshRendererMatieralInChildren)
        .Doc("obj, mat", "Gives every active skinned-mesh renderer on obj and below the material.")
        .StaticMethod("setLayerInChildren", &Tools::setLayerInChildren)
        .Doc("transform, layer", "Sets the layer of the node and all its descendants.")
        .StaticMethod("getUID", &Tools::getUID)
        .Doc("", "The device's unique identifier.")
        .StaticMethod("getStringFromAsset", &Tools::getStringFromAsset)
        .Doc("obj", "The text of a text asset.")
        // Any other Lua value (a string, a table) is "any other object": nothing.
        .StaticMethod("getStringFromAsset", [](luabind::LuaValue) { return std::optional<std::string>(); })
        .Doc("obj", "nil for any other value.")
        .StaticMethod("DrawLine", &Tools::DrawLine)
        .Doc("x1, y1, z1, x2, y2, z2", "A debug line (editor only).")
        .StaticMethod("DrawRay", &Tools::DrawRay)
        .Doc("x, y, z, dx, dy, dz", "A debug ray (editor only).")
        .StaticMethod("GetAnimClipLenght", &Tools::GetAnimClipLenght)
        .Doc("anim, name", "The length in seconds of the animator's first clip of that name, or -1.")
        .StaticMethod("SetLocalPosition", &Tools::SetLocalPosition)
        .Doc("node, x, y, z", "Sets the node's local position.")
        .StaticMethod("GetLocalPosition",
                      [](engine::Node* node) { return Components(Tools::GetLocalPosition(node)); })
        .Doc("node", "Three results: the node's local x, y, z.")
        .StaticMethod("SetPosition", &Tools::SetPosition)
        .Doc("node, x, y, z", "Sets the node's world position.")
        .StaticMethod("GetPosition", [](engine::Node* node) { return Components(Tools::GetPosition(node)); })
        .Doc("node", "Three results: the node's world x, y, z.")
        .StaticMethod("SetLocalScale", &Tools::SetLocalScale)
        .Doc("node, x, y, z", "Sets the node's local scale.")
        .StaticMethod("ChangeMaterialColor", &Tools::ChangeMaterialColor)
        .Doc("t, nameId, r, g, b, a",
             "Sets a colour property of the first active renderer's own material at or below t.")
        .StaticMethod("GetMaterialColor",
                      [](engine::Transform* t, int nameId) {
                          // The colour is fetched once and then taken apart, so a missing renderer
                          // logs its warning once and not once per component.
                          engine::Color c = Tools::GetMaterialColor(t, nameId);
                          return std::tuple<float, float, float, float>(c.r, c.g, c.b, c.a);
                      })
        .Doc("t, nameId",
             "Four results r, g, b, a of the first renderer's shared material (zeros and a warning without "
             "one).")
        .StaticMethod("GetDataString", &Tools::GetDataString)
        .Doc("", "The local date and time as \"yyMMdd_HHmm\".")
        .StaticProperty("isApplePlatform", &Tools::isApplePlatform)
        .Doc("The platform is iOS.")
        .StaticProperty("isAndroidPlatform", &Tools::isAndroidPlatform)
        .Doc("The platform is Android.")
        .StaticProperty("isEditorPlatform", &Tools::isEditorPlatform)
        .Doc("The platform is the Windows or macOS editor.");
}

}  // namespace TvFramework

/*
 * Gives scripts render textures and the Graphics calls that draw into them. Sizes that come from a
 * script are checked before they reach the engine, whether they arrive through a constructor, a
 * temporary request or a property, and a refused size becomes an exception naming the call.
 * RegisterGraphics binds the texture class first and then Graphics, whose functions take such
 * textures as targets.
 */
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTexturePool.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {

namespace {

using engine::Graphics;
using engine::Material;
using engine::RenderTexture;

void CheckSize(const char* where, int width, int height) {
    // RequestProblem describes what is wrong with the size, and an empty text means it is
    // acceptable. The caller's name is put in front so that the script's author can tell which
    // call or property was refused.
    if (std::string problem = RenderTexture::RequestProblem(width, height); !problem.empty()) {
        throw std::invalid_argument(engine::Concat(where, ": ", problem));
    }
}

void RegisterRenderTexture(luabind::Registry& registry) {
    luabind::Class<RenderTexture>(registry, "RenderTexture")
        .Base<engine::Asset>()
        // RenderTexture.New(width, height [, depth]): owned by the asset registry; free it with
        // Release and Node.Destroy.
        .Constructor([](int width, int height, std::optional<int> depth) {
            CheckSize("RenderTexture.New", width, height);
            // A depth left out becomes 24 here but 0 in GetTemporary, so New(256, 256) and
            // GetTemporary(256, 256) don't ask for the same texture.
            return RenderTexture::Create(width, height, depth.value_or(24));
        })
        .Property("width", &RenderTexture::width,
                  [](RenderTexture& t, int width) {
                      // The new width is judged together with the current height, and before
                      // SetWidth, so a refused value leaves the texture unchanged. Going from
                      // 512x512 to 1024x256 by setting width first therefore checks 1024x512 on
                      // the way, and that size must be acceptable too.
                      CheckSize("RenderTexture.width", width, t.height());
                      t.SetWidth(width);
                  })
        .Property("height", &RenderTexture::height,
                  [](RenderTexture& t, int height) {
                      // The same check with the roles swapped: the current width and the new
                      // height.
                      CheckSize("RenderTexture.height", t.width(), height);
                      t.SetHeight(height);
                  })
        .Property("depth", &RenderTexture::depth, &RenderTexture::SetDepth)
        .Property("isPowerOfTwo", &RenderTexture::isPowerOfTwo)
        .Field("wrapMode", &RenderTexture::wrapMode)
        .Field("filterMode", &RenderTexture::filterMode)
        .Method("Create", [](RenderTexture& t) { return t.Create(); })
        .Method("Release", &RenderTexture::Release)
        .Method("IsCreated", &RenderTexture::IsCreated)
        .StaticProperty("active", &RenderTexture::active, &RenderTexture::SetActive)
        .StaticMethod("GetTemporary",
                      [](int width, int height, std::optional<int> depth) {
                          CheckSize("RenderTexture.GetTemporary", width, height);
                          // Textures obtained here are handed back with ReleaseTemporary, not with
                          // the Release and Node.Destroy pair used for New; temporaryCount reads
                          // the pool's count of those taken.
                          return RenderTexture::GetTemporary(width, height, depth.value_or(0));
                      })
        .StaticMethod("ReleaseTemporary", &RenderTexture::ReleaseTemporary)
        .StaticProperty("temporaryCount", &engine::RenderTexturePool::takenCount);
}

void RegisterGraphicsClass(luabind::Registry& registry) {
    luabind::Class<Graphics>(registry, "Graphics")
        // Blit(source, dest [, material [, pass]]): source a Texture2D or RenderTexture (or nil),
        // dest a RenderTexture or nil for the screen; pass -1 (the default) runs every pass.
        .StaticMethod(
            "Blit",
            [](engine::Object* source, RenderTexture* destination, std::optional<Material*> material,
               std::optional<int> pass) {
                // An empty optional means that no material was passed, which is a plain copy; a
                // null inside it means that one was passed but is unusable. The second case
                // throws, since falling back to the plain copy would hide a lost material behind a
                // picture without its effect.
                if (material.has_value()) {
                    if (*material == nullptr) {
                        throw std::invalid_argument("Graphics.Blit: the material is nil or destroyed");
                    }
                    // Blit(a, b, m) arrives with pass -1, and Blit(a, b, m, 0) runs pass 0 alone.
                    Graphics::Blit(source, destination, *material, pass.value_or(-1));
                } else {
                    // A pass has no meaning without a material, so it is ignored on this path.
                    Graphics::Blit(source, destination);
                }
            })
        .StaticMethod("SetRenderTarget", &Graphics::SetRenderTarget);
}

}  // namespace

void RegisterGraphics(luabind::Registry& registry) {
    // RenderTexture names Asset as its base, so the asset classes must be bound before this runs.
    RegisterRenderTexture(registry);
    RegisterGraphicsClass(registry);
}

}  // namespace luabind

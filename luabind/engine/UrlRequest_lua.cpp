#include <memory>
#include <optional>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/UrlFetch.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {

// UrlRequest.Get(url [, timeoutSeconds]) starts a fetch; scripts wait for it with
// coroutine.www(request) (it has IsDone) and then read bytes, text, texture or assetBundle, or
// error (empty on success).
void RegisterUrlRequest(luabind::Registry& registry) {
    using engine::UrlRequest;
    luabind::Class<UrlRequest>(registry, "UrlRequest")
        .StaticMethod("Get",
                      [](std::string url, std::optional<double> timeoutSeconds) {
                          UrlRequest::Options options;
                          options.timeoutSeconds = timeoutSeconds.value_or(0.0);
                          return UrlRequest::Get(std::move(url), options);
                      })
        .Property("url", &UrlRequest::url)
        .Method("IsDone", &UrlRequest::IsDone)
        .Property("isDone", &UrlRequest::IsDone)
        .Property("error", &UrlRequest::error)
        .Property("bytes", &UrlRequest::bytes)
        .Property("text", &UrlRequest::text)
        .Property("progress", &UrlRequest::progress)
        .Property("bytesDownloaded", &UrlRequest::bytesDownloaded)
        .Property("responseCode", &UrlRequest::responseCode)
        // A new texture each read (owned by the asset registry), or nil when the bytes are no image.
        .Property("texture", &UrlRequest::texture)
        .Property("assetBundle", &UrlRequest::assetBundle)
        .Method("LoadImageIntoTexture", &UrlRequest::LoadImageIntoTexture)
        .Method("Dispose", &UrlRequest::Dispose);
}

}  // namespace luabind

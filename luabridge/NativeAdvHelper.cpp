#include "luabridge/NativeAdvHelper.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/assets/Texture2D.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "shell/FileIo.h"
#include "shell/Util.h"

namespace {

// The size the texture starts with; loading the image gives it the image's size.
constexpr int kPlaceholderSize = 64;

}  // namespace

std::string NativeAdvHelper::UrlExtension(std::string_view url) {
    const std::size_t separator = url.find_last_of("/\\");
    const std::string_view last = separator == std::string_view::npos ? url : url.substr(separator + 1);
    const std::size_t dot = last.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(last.substr(dot));
}

std::string NativeAdvHelper::GetCacheFileName(const std::string& url) {
    // The digest keeps the URL's own characters out of the path; only the extension (which
    // cannot hold a separator) is taken over, so the cache stays inside its directory.
    return engine::Concat(engine::Platform::Current().persistentDataPath, "/", CACHE_DIR, "/",
                          TvFramework::Util::md5(url), UrlExtension(url));
}

engine::Texture2D* NativeAdvHelper::GetTextureFromLocal(const std::string& url) {
    const std::string path = GetCacheFileName(url);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = TvFramework::fileio::ReadBytes(path);
    } catch (const std::exception& error) {
        engine::Log::Error(
            engine::Concat("NativeAdvHelper: cannot read the cached image of ", url, ": ", error.what()));
        return nullptr;
    }
    engine::Texture2D* texture = engine::Texture2D::Create(kPlaceholderSize, kPlaceholderSize);
    std::string error;
    if (!texture->LoadImage(bytes, &error)) {
        engine::Log::Warning(
            engine::Concat("NativeAdvHelper: the cached file ", path, " is not a readable image: ", error));
        engine::Object::DestroyImmediate(texture);
        return nullptr;
    }
    return texture;
}

void NativeAdvHelper::SaveTextureToLocal(const std::string& url, const engine::Texture2D* tex) {
    if (tex == nullptr) {
        engine::Log::Error(engine::Concat("NativeAdvHelper: no texture to cache for ", url, "."));
        return;
    }
    const std::string path = GetCacheFileName(url);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        engine::Log::Error(engine::Concat("NativeAdvHelper: cannot create the cache directory for ", path,
                                          ": ", ec.message()));
        return;
    }
    const std::vector<std::uint8_t> png = tex->EncodeToPNG();
    if (png.empty()) {
        engine::Log::Error(engine::Concat("NativeAdvHelper: cannot encode the texture of ", url, " as PNG."));
        return;
    }
    try {
        // Written beside the file and renamed over it: a failed write keeps the earlier image.
        TvFramework::fileio::WriteReplacing(path, png);
    } catch (const std::exception& error) {
        engine::Log::Error(engine::Concat("NativeAdvHelper: cannot write ", path, ": ", error.what()));
    }
}

#pragma once

#include <string>
#include <string_view>

namespace luabind {
class Registry;
}
namespace engine {
class Texture2D;
}

// The on-disk cache of advert images the scripts download, so the next showing needs no
// download. Files live in "<writable data directory>/AdvTemp/", named by the MD5 of the image's
// URL and the URL's extension. The scripts decide when to download, when to use the cache and
// when (never, so far) to prune it.
//
// A cache that cannot be read or written is not the script's problem: failures are logged and
// the operation is abandoned (the script simply downloads again).
class NativeAdvHelper {
  public:
    static constexpr const char* CACHE_DIR = "AdvTemp";

    // "{writable data directory}/AdvTemp/{md5 of url}{extension}"; the extension runs from the
    // last "." of the URL's last path component, the "." included, and is empty without one.
    static std::string GetCacheFileName(const std::string& url);
    // The URL's extension as the cache name uses it.
    static std::string UrlExtension(std::string_view url);

    // The cached image as a new texture; null when nothing is cached for `url` or the file is
    // not a readable image. The format is read from the bytes, whatever the extension says.
    static engine::Texture2D* GetTextureFromLocal(const std::string& url);
    // Stores `tex` as PNG (whatever the URL's extension), replacing an earlier file.
    static void SaveTextureToLocal(const std::string& url, const engine::Texture2D* tex);
};

// The script-visible members (NativeAdvHelper_lua.cpp), for the one list of bound classes.
void RegisterNativeAdvHelper(luabind::Registry& registry);

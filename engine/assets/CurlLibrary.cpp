#include "engine/assets/CurlLibrary.h"

#include "engine/core/SharedLibrary.h"

namespace engine::detail {

namespace {

// Debian's libcurl4 (the OpenSSL build) installs the library under this name.
constexpr const char* kSoname = "libcurl.so.4";

struct Loaded {
    CurlLibrary api;
    std::string error;
    bool ok = false;
};

Loaded Load() {
    Loaded loaded;
    SharedLibrary library = SharedLibrary::Open(kSoname, loaded.error);
    if (!library) {
        return loaded;
    }
    CurlLibrary& api = loaded.api;
    std::string missing;
    // Every symbol is looked for, so the message names all that are missing.
    bool ok = library.Bind(api.globalInit, "curl_global_init", missing);
    ok &= library.Bind(api.easyInit, "curl_easy_init", missing);
    ok &= library.Bind(api.easySetopt, "curl_easy_setopt", missing);
    ok &= library.Bind(api.easyPerform, "curl_easy_perform", missing);
    ok &= library.Bind(api.easyGetinfo, "curl_easy_getinfo", missing);
    ok &= library.Bind(api.easyCleanup, "curl_easy_cleanup", missing);
    ok &= library.Bind(api.easyStrerror, "curl_easy_strerror", missing);
    if (!ok) {
        loaded.error = std::string(kSoname) + " lacks " + missing;
        return loaded;
    }
    if (api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.error = std::string(kSoname) + " did not initialise";
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string& error) {
    static const Loaded loaded = Load();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

}  // namespace engine::detail

#include "engine/assets/CurlLibrary.h"

#include "engine/core/SharedLibrary.h"

namespace engine::detail {

namespace {

bool Bind(const SharedLibrary& library, CurlLibrary& api, std::string& error) {
    // Every symbol is looked for, so the message names all that are missing.
    bool ok = library.Bind(api.globalInit, "curl_global_init", error);
    ok &= library.Bind(api.easyInit, "curl_easy_init", error);
    ok &= library.Bind(api.easySetopt, "curl_easy_setopt", error);
    ok &= library.Bind(api.easyPerform, "curl_easy_perform", error);
    ok &= library.Bind(api.easyGetinfo, "curl_easy_getinfo", error);
    ok &= library.Bind(api.easyCleanup, "curl_easy_cleanup", error);
    ok &= library.Bind(api.easyStrerror, "curl_easy_strerror", error);
    if (ok && api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = "curl_global_init failed";
        return false;
    }
    return ok;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string& error) {
    // Debian's libcurl4 (the OpenSSL build) installs the library under this name.
    static const BoundLibrary<CurlLibrary> library("libcurl.so.4", Bind);
    return library.Get(error);
}

}  // namespace engine::detail

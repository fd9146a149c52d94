#pragma once

#include <curl/curl.h>

#include <string>

namespace engine::detail {

// The few libcurl calls the web fetch makes, bound at the first http(s) fetch rather than at
// start-up: libcurl brings some two dozen libraries (TLS, directory and authentication stacks)
// that a run reading only local files never needs (see SharedLibrary).
struct CurlLibrary {
    CURLcode (*globalInit)(long flags) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL* curl, CURLoption option, ...) = nullptr;
    CURLcode (*easyPerform)(CURL* curl) = nullptr;
    CURLcode (*easyGetinfo)(CURL* curl, CURLINFO info, ...) = nullptr;
    void (*easyCleanup)(CURL* curl) = nullptr;
    const char* (*easyStrerror)(CURLcode code) = nullptr;

    // The bound library, initialised; null with the reason in `error` when it cannot be loaded.
    // Loading is tried once per process, from any thread.
    static const CurlLibrary* Get(std::string& error);
};

}  // namespace engine::detail

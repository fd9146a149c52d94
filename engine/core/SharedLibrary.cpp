/*
 * Wraps dlopen and dlsym, turning their failures into error text for the caller.
 */
#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary SharedLibrary::Open(const char* soname, std::string& error) {
    // RTLD_NOW makes unresolved functions fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols from libraries loaded afterwards.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = std::string("cannot load ") + soname + ": " + (reason != nullptr ? reason : "unknown reason");
        return {};
    }
    return SharedLibrary(handle);
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    // Without this test, a self-move would null the handle.
    if (this != &other) {
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

void* SharedLibrary::Find(const char* name, std::string& error) const {
    if (handle_ == nullptr) {
        return nullptr;
    }
    ::dlerror();
    void* symbol = ::dlsym(handle_, name);
    if (symbol == nullptr) {
        // Starting from an empty error, missing a and b give "missing symbol a, b".
        error += error.empty() ? "missing symbol " : ", ";
        error += name;
    }
    return symbol;
}

}  // namespace engine

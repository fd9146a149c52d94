/*
 * Looks up native classes by name and runs string-only static calls on them. Find copies the
 * registered shared pointer into a handle, and CallStaticWith uses that pointer without consulting
 * the registry again, so a later replacement reaches only handles found afterwards. The registry's
 * two maps, implementations and open-handle counts, are shared by the code here and take no lock.
 * A handle is counted when Find opens it and uncounted on release; moves hand the count over
 * unchanged.
 */
#include "engine/native/NativeClass.h"

#include "engine/core/Log.h"
#include "engine/native/NativeMessages.h"

#include <exception>

namespace engine {

namespace {

struct NativeRegistry {
    std::map<std::string, std::shared_ptr<NativeClassImplementation>, std::less<>> classes;
    // A name whose count returns to zero is erased, so a missing entry means no open handles.
    std::map<std::string, int, std::less<>> openHandles;
};

// Never destroyed: handles kept in static storage elsewhere release into it at exit.
NativeRegistry& Registry() {
    static auto* registry = new NativeRegistry;
    return *registry;
}

void CountHandle(const std::string& name, int delta) {
    auto& counts = Registry().openHandles;
    auto it = counts.find(name);
    if (it == counts.end()) {
        counts.emplace(name, delta);
    } else if ((it->second += delta) == 0) {
        counts.erase(it);
    }
}

}  // namespace

NativeMethodTable& NativeMethodTable::Add(std::string name, Method method) {
    methods_[std::move(name)] = std::move(method);
    return *this;
}

bool NativeMethodTable::CallStatic(std::string_view method, std::span<const std::string> args,
                                   std::string& result) {
    auto it = methods_.find(method);
    // An entry holding an empty function is treated as missing, since calling it would throw
    // std::bad_function_call.
    if (it == methods_.end() || !it->second) {
        return false;
    }
    result = it->second(args);
    return true;
}

void RegisterNativeClass(std::string name, std::shared_ptr<NativeClassImplementation> implementation) {
    // Null means removal, so the map never holds a null implementation. ScopedNativeClass relies
    // on this when the name had nothing registered before it.
    if (!implementation) {
        UnregisterNativeClass(name);
        return;
    }
    Registry().classes[std::move(name)] = std::move(implementation);
}

bool UnregisterNativeClass(std::string_view name) {
    auto& classes = Registry().classes;
    auto it = classes.find(name);
    if (it == classes.end()) {
        return false;
    }
    classes.erase(it);
    return true;
}

bool IsNativeClassRegistered(std::string_view name) {
    return Registry().classes.contains(name);
}

ScopedNativeClass::ScopedNativeClass(std::string name,
                                     std::shared_ptr<NativeClassImplementation> implementation)
    : name_(std::move(name)) {
    auto& classes = Registry().classes;
    if (auto it = classes.find(name_); it != classes.end()) {
        previous_ = it->second;
    }
    RegisterNativeClass(name_, std::move(implementation));
}

ScopedNativeClass::~ScopedNativeClass() {
    // Scopes on one name must end in reverse order: with A then B registered over an unused name,
    // ending A first removes the name, and ending B then puts A back.
    RegisterNativeClass(name_, std::move(previous_));
}

NativeClass NativeClass::Find(std::string_view name) {
    // Runs before the lookup, so delivery is hooked up even when the class is not found.
    NativeMessages::Install();
    auto& classes = Registry().classes;
    auto it = classes.find(name);
    if (it == classes.end()) {
        return {};
    }
    return NativeClass(it->first, it->second);
}

NativeClass::NativeClass(std::string name, std::shared_ptr<NativeClassImplementation> implementation)
    : name_(std::move(name)), implementation_(std::move(implementation)) {
    CountHandle(name_, 1);
}

NativeClass::NativeClass(NativeClass&& other) noexcept
    : name_(std::move(other.name_)), implementation_(std::move(other.implementation_)) {
    other.implementation_.reset();
}

NativeClass& NativeClass::operator=(NativeClass&& other) noexcept {
    if (this != &other) {
        // Must come before name_ is overwritten, because the count is taken off under the old
        // name.
        Release();
        name_ = std::move(other.name_);
        implementation_ = std::move(other.implementation_);
        other.implementation_.reset();
    }
    return *this;
}

NativeClass::~NativeClass() {
    Release();
}

void NativeClass::Release() {
    if (implementation_) {
        // The null pointer marks the handle as released, so a second call does nothing; name_
        // stays for the error text of later calls.
        implementation_.reset();
        CountHandle(name_, -1);
    }
}

int NativeClass::OpenHandleCount(std::string_view name) {
    const auto& counts = Registry().openHandles;
    auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
}

std::optional<std::string> NativeClass::CallStaticWith(std::string_view method,
                                                       const std::vector<std::string>& args) const {
    if (!implementation_) {
        Log::Error(Concat("NativeClass '", name_, "': static call '", method, "' on a released handle."));
        return std::nullopt;
    }
    std::string result;
    try {
        if (!implementation_->CallStatic(method, args, result)) {
            Log::Error(Concat("NativeClass '", name_, "': no static method '", method, "' taking ",
                              args.size(), " string argument(s)."));
            return std::nullopt;
        }
    } catch (const std::exception& error) {
        // Anything the method wrote to result before throwing is discarded.
        Log::Error(Concat("NativeClass '", name_, "': static method '", method, "' failed: ", error.what()));
        return std::nullopt;
    } catch (...) {
        Log::Error(Concat("NativeClass '", name_, "': static method '", method, "' failed."));
        return std::nullopt;
    }
    return result;
}

}  // namespace engine

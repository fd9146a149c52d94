#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The code behind a native class of the phone platform (a Java class on Android). The game only
// ever makes static calls on such classes, with strings in and a string out, so that is all an
// implementation offers. The player registers desktop stand-ins; tests register fakes.
class NativeClassImplementation {
  public:
    virtual ~NativeClassImplementation() = default;
    // Runs the static method `method`. False when the class has no such method (or refuses the
    // arguments); `result` is the method's answer, left empty by methods that return nothing.
    virtual bool CallStatic(std::string_view method, std::span<const std::string> args,
                            std::string& result) = 0;
};

// A native class made of one function per static method.
class NativeMethodTable final : public NativeClassImplementation {
  public:
    using Method = std::function<std::string(std::span<const std::string> args)>;

    NativeMethodTable& Add(std::string name, Method method);
    bool CallStatic(std::string_view method, std::span<const std::string> args, std::string& result) override;

  private:
    std::map<std::string, Method, std::less<>> methods_;
};

// The registry of native classes by their full name ("com.tavrekosh.common.TvEngineBridge").
// Registering a name again replaces the implementation; handles already open keep the one they
// were opened on, as a loaded class outlives its lookup. Main thread only.
void RegisterNativeClass(std::string name, std::shared_ptr<NativeClassImplementation> implementation);
bool UnregisterNativeClass(std::string_view name);
bool IsNativeClassRegistered(std::string_view name);

// Registers for the lifetime of the object and puts back what was registered before (tests).
class ScopedNativeClass {
  public:
    ScopedNativeClass(std::string name, std::shared_ptr<NativeClassImplementation> implementation);
    ~ScopedNativeClass();
    ScopedNativeClass(const ScopedNativeClass&) = delete;
    ScopedNativeClass& operator=(const ScopedNativeClass&) = delete;

  private:
    std::string name_;
    std::shared_ptr<NativeClassImplementation> previous_;
};

// A handle on a native class, open from Find until Release (or destruction). Static calls go
// through it; a released or empty handle refuses them with an error in the log, as do missing
// methods and implementations that throw. Move-only: one handle is one reference to release.
class NativeClass {
  public:
    // An open handle on the class registered under `name`, or an empty handle when there is
    // none (the platform does not have that class). Also makes sure native messages are
    // delivered (NativeMessages::Install), since answers follow calls.
    static NativeClass Find(std::string_view name);

    NativeClass() = default;
    NativeClass(NativeClass&& other) noexcept;
    NativeClass& operator=(NativeClass&& other) noexcept;
    NativeClass(const NativeClass&) = delete;
    NativeClass& operator=(const NativeClass&) = delete;
    ~NativeClass();

    bool IsOpen() const { return implementation_ != nullptr; }
    explicit operator bool() const { return IsOpen(); }
    const std::string& name() const { return name_; }

    // The method's answer ("" for methods that return nothing), or nothing when the call failed.
    template <typename... Args>
    std::optional<std::string> CallStatic(std::string_view method, const Args&... args) const {
        return CallStaticWith(method, std::vector<std::string>{std::string(args)...});
    }
    std::optional<std::string> CallStaticWith(std::string_view method,
                                              const std::vector<std::string>& args) const;

    // Gives the reference back; the handle reads as empty afterwards. Safe to repeat.
    void Release();

    // Handles currently open on classes of this name (released ones do not count).
    static int OpenHandleCount(std::string_view name);

  private:
    NativeClass(std::string name, std::shared_ptr<NativeClassImplementation> implementation);

    std::string name_;
    std::shared_ptr<NativeClassImplementation> implementation_;
};

}  // namespace engine

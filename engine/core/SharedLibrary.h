#pragma once

#include <string>

namespace engine {

// A system library opened at run time, for dependencies only some runs need (the window's
// toolkit, the web fetch's transfer library): a process that never uses them never maps them or
// the dozens of libraries they bring, which is most of the start-up time of a short run.
// Move-only; closing is left to the process end, as the library's own state may outlive us.
class SharedLibrary {
  public:
    // Opens `soname` (for example "libcurl.so.4"); empty with `error` set when it cannot be.
    static SharedLibrary Open(const char* soname, std::string& error);

    SharedLibrary() = default;
    SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }

    // Sets `function` to the library's symbol `name`; false (with the reason added to `error`)
    // when there is none, so a loader can collect every missing symbol before giving up.
    template <typename Function>
    bool Bind(Function*& function, const char* name, std::string& error) const {
        function = reinterpret_cast<Function*>(Find(name, error));
        return function != nullptr;
    }

  private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* Find(const char* name, std::string& error) const;

    void* handle_ = nullptr;
};

// A table of one library's functions, bound at its first use, once per process and from any
// thread. `bind` fills the table (SharedLibrary::Bind) and may initialise the library; it returns
// false with the reason in its last argument.
template <typename Table>
class BoundLibrary {
  public:
    using Binder = bool (*)(const SharedLibrary& library, Table& table, std::string& error);

    BoundLibrary(const char* soname, Binder bind) {
        const SharedLibrary library = SharedLibrary::Open(soname, error_);
        if (library) {
            std::string reason;
            ok_ = bind(library, table_, reason);
            if (!ok_) {
                error_ = std::string(soname) + ": " + reason;
            }
        }
    }

    // The bound table, or null with the reason (the same on every call).
    const Table* Get(std::string& error) const {
        if (!ok_) {
            error = error_;
            return nullptr;
        }
        return &table_;
    }

  private:
    Table table_;
    std::string error_;
    bool ok_ = false;
};

}  // namespace engine

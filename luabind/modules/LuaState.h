#pragma once

#include <utility>

struct lua_State;

namespace TvFramework {

// A new interpreter with the standard libraries open and empty search paths (see
// ClearSearchPaths). Returns nullptr when the interpreter cannot be created.
lua_State* NewLuaState();

// Owns one interpreter; closes it on destruction.
class LuaState {
  public:
    LuaState() : state_(NewLuaState()) {}
    ~LuaState() { Reset(); }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;
    LuaState(LuaState&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    LuaState& operator=(LuaState&& other) noexcept {
        if (this != &other) {
            Reset();
            state_ = std::exchange(other.state_, nullptr);
        }
        return *this;
    }

    lua_State* get() const { return state_; }
    operator lua_State*() const { return state_; }
    explicit operator bool() const { return state_ != nullptr; }

    // Closes the interpreter now.
    void Reset();

  private:
    lua_State* state_;
};

}  // namespace TvFramework

/*
 * Forwards messages for the scripts to the one installed sink, or drops them when there is none.
 * Send and Call both ask Deliverable first, which also decides whether a drop is logged.
 */
#include "engine/core/ScriptMessages.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

struct State {
    // Not owned; whoever installs it must clear it before it is destroyed.
    ScriptMessageSink* sink = nullptr;
    bool droppedLogged = false;
};

State& S() {
    static State state;
    return state;
}

// `what` is used only in the warning.
bool Deliverable(const std::string& what) {
    State& state = S();
    if (state.sink != nullptr) {
        return true;
    }
    if (!state.droppedLogged) {
        state.droppedLogged = true;
        Log::Warning("Script message " + what +
                     " dropped: no Lua interpreter is running (later ones are dropped silently until one "
                     "starts)");
    }
    return false;
}

}  // namespace

void ScriptMessages::Send(const std::string& name, const std::optional<std::string>& text) {
    if (Deliverable("'" + name + "'")) {
        S().sink->SendMessage(name, text);
    }
}

void ScriptMessages::Call(const std::string& path, const std::vector<ScriptArgument>& arguments) {
    if (Deliverable("call of '" + path + "'")) {
        S().sink->CallFunction(path, arguments);
    }
}

void ScriptMessages::SetSink(ScriptMessageSink* sink) {
    S().sink = sink;
    // Starts a new stretch, so the first message dropped after this sink is gone is logged again.
    S().droppedLogged = false;
}

void ScriptMessages::ClearSink(const ScriptMessageSink* sink) {
    if (S().sink == sink) {
        S().sink = nullptr;
    }
}

ScriptMessageSink* ScriptMessages::sink() {
    return S().sink;
}

}  // namespace engine

#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Object;

// A value handed to a script function: nothing (nil), a flag, a number, a text or an engine object.
using ScriptArgument = std::variant<std::monostate, bool, double, std::string, Object*>;

// Whoever runs the scripts: it delivers the messages C++ components send to them.
class ScriptMessageSink {
  public:
    virtual ~ScriptMessageSink() = default;
    // The scripts' message function, sendMsg(name [, text]).
    virtual void SendMessage(const std::string& name, const std::optional<std::string>& text) = 0;
    // The script function at a dotted path ("GameMain.OnCutsceneEnd"), called with the arguments.
    virtual void CallFunction(const std::string& path, const std::vector<ScriptArgument>& arguments) = 0;
};

// How components below the Lua layer talk to the scripts: characters, cutscenes and the native
// bridge send through here and never include a Lua header. The Lua runtime manager installs its
// sink when its interpreter starts and removes it when the interpreter closes; a message sent with
// no interpreter running is dropped, and the first one dropped in such a stretch is logged.
// Main thread only.
class ScriptMessages {
  public:
    static void Send(const std::string& name, const std::optional<std::string>& text = std::nullopt);
    static void Call(const std::string& path, const std::vector<ScriptArgument>& arguments = {});

    // Installs `sink` (null: none). Clearing only removes the sink it names, so a manager closing
    // late cannot remove its successor's.
    static void SetSink(ScriptMessageSink* sink);
    static void ClearSink(const ScriptMessageSink* sink);
    static ScriptMessageSink* sink();
};

}  // namespace engine

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "luabind/LuaBind.h"
#include "shell/EventDispatcher.h"

namespace TvFramework {
namespace {

// Scripts name an owner with any Lua value (usually their own table). Each distinct value gets one
// listener object for the life of the process, so RemoveEvent(value) finds the registrations that
// RegisterEvent(id, value, f) made. Owners of a closed interpreter are dropped when a new owner
// arrives; their registrations are then unreachable by value, like the interpreter's functions.
class ScriptListener final : public IEventListener {
  public:
    explicit ScriptListener(luabind::LuaRef owner) : owner(std::move(owner)) {}
    luabind::LuaRef owner;
};

std::vector<std::unique_ptr<ScriptListener>>& ScriptListeners() {
    static std::vector<std::unique_ptr<ScriptListener>> listeners;
    return listeners;
}

ScriptListener* FindListener(const luabind::LuaRef& owner) {
    for (const auto& listener : ScriptListeners()) {
        if (listener->owner.IsAlive() && listener->owner == owner) {
            return listener.get();
        }
    }
    return nullptr;
}

ScriptListener* ListenerFor(const luabind::LuaRef& owner) {
    if (ScriptListener* found = FindListener(owner)) {
        return found;
    }
    // Listener objects stay alive (the dispatcher's nodes point at them); only their key goes.
    auto& listeners = ScriptListeners();
    for (auto& listener : listeners) {
        if (!listener->owner.IsAlive() && !listener->owner.IsEmpty()) {
            listener->owner.Reset();
        }
    }
    listeners.push_back(std::make_unique<ScriptListener>(owner));
    return listeners.back().get();
}

// A failing Lua handler must end the dispatch (the dispatcher logs it), so it throws.
IEventHander MakeHandler(luabind::LuaFunction function, const char* operation) {
    if (function.IsEmpty()) {
        throw std::invalid_argument(std::string(operation) + ": a handler function is required");
    }
    return [function = std::move(function)](const EventData& data) {
        function.InvokeWith(luabind::OnError::Throw, data);
    };
}

// Takes no argument: it removes every handler registered without an owner. A script passing an
// event id expects only that event's handlers to go, so an argument is an error, not ignored.
int RemoveCommonEvent(lua_State* L) {
    if (lua_gettop(L) != 0) {
        return luaL_error(L,
                          "EventDispatcher.RemoveCommonEvent takes no argument (it removes every handler "
                          "registered with RegisterCommonEvent); got %d",
                          lua_gettop(L));
    }
    EventDispatcher::RemoveCommonEvent();
    return 0;
}

}  // namespace

void RegisterEventDispatcher(luabind::Registry& registry) {
    luabind::Class<EventDispatcher>(registry, "EventDispatcher")
        .Constructor<>()
        .Doc("",
             "The shell's event dispatcher: handlers by integer event id (the GameEvent ids, or a game's "
             "own).")
        .StaticMethod("RegisterCommonEvent",
                      [](int eventId, luabind::LuaFunction handler) {
                          EventDispatcher::RegisterCommonEvent(
                              eventId,
                              MakeHandler(std::move(handler), "EventDispatcher.RegisterCommonEvent"));
                      })
        .Doc("eventId, handler", "Calls handler(data) for every dispatch of eventId.")
        .StaticMethod(
            "RegisterEvent",
            [](int eventId, luabind::LuaRef listener, luabind::LuaFunction handler) {
                if (listener.IsEmpty()) {
                    throw std::invalid_argument("EventDispatcher.RegisterEvent: a listener is required");
                }
                IEventHander wrapped = MakeHandler(std::move(handler), "EventDispatcher.RegisterEvent");
                EventDispatcher::RegisterEvent(eventId, ListenerFor(listener), std::move(wrapped));
            })
        .Doc("eventId, listener, handler",
             "The same, owned by listener (any Lua value) so RemoveEvent(listener) can take it out.")
        .StaticMethod("RemoveCommonEvent", &RemoveCommonEvent)
        .Doc("", "Removes every handler registered with RegisterCommonEvent; an argument is an error.")
        .StaticMethod("RemoveEvent",
                      [](luabind::LuaRef listener) {
                          if (ScriptListener* found = FindListener(listener)) {
                              EventDispatcher::RemoveEvent(found);
                          }
                      })
        .Doc("listener", "Removes the handlers registered with this listener (the first per event id).")
        .StaticMethod("DispatchEvent",
                      [](int eventId, std::optional<std::any> data) {
                          EventDispatcher::DispatchEvent(eventId, data ? *data : EventData{});
                      })
        .Doc("eventId, data?",
             "Calls the event's handlers now, in registration order, with data; one that raises ends the "
             "dispatch.");
}

}  // namespace TvFramework

#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace TvFramework {

// The payload of a shell event: a string, a number, or a value only the script layer
// understands (it stores its own reference type here).
using EventData = std::any;

// A handler of shell events. Script functions are wrapped into one by the binding layer.
using IEventHander = std::function<void(const EventData& data)>;

// Identifies who registered, so that one call can remove all of that owner's registrations.
class IEventListener {
  public:
    virtual ~IEventListener() = default;
};

// The shell's synchronous event dispatcher. Handlers run in registration order inside
// DispatchEvent; removal only marks a registration, which the next dispatch of its id unlinks.
class EventDispatcher {
  public:
    class CommonLisener final : public IEventListener {
      public:
        static CommonLisener Instance;
    };

    struct EventNode {
        bool stoped = false;
        IEventListener* listener = nullptr;
        IEventHander handler;

        // The list is ours rather than std::list: a handler may unlink the node that is
        // running (nested dispatch of the same id), and the walk must still find its way on.
        std::shared_ptr<EventNode> next;
        EventNode* prev = nullptr;
        bool linked = true;
        int running = 0;
    };

    static void RegisterEvent(int eventId, IEventListener* listener, IEventHander handler);
    static void RegisterCommonEvent(int eventId, IEventHander handler);
    static void RemoveEvent(IEventListener* listener);
    static void RemoveCommonEvent();
    static void DispatchEvent(int eventId, const EventData& data = {});

    // Number of nodes currently linked for an id, stopped ones included (tests).
    static int LinkedCount(int eventId);
    // Drops every registration (tests only; the game never clears the map).
    static void ClearForTests();

  private:
    struct EventList {
        std::shared_ptr<EventNode> head;
        EventNode* tail = nullptr;
    };
    static std::unordered_map<int, EventList>& Listeners();
    static void Unlink(EventList& list, EventNode* node);
    // Runs one handler; false when it raised an error, which ends the dispatch.
    static bool CallHandler(EventNode& node, int eventId, const EventData& data);
};

// A text for the log from the data of an event, for handlers that show it.
std::string EventDataToString(const EventData& data);

}  // namespace TvFramework

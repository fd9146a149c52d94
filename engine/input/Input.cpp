/*
 * Keeps one shared input state and changes it mainly at a single point in the frame. Simulated
 * events go through Schedule into a pending list; ApplyFrame, hooked to the frame start, clears
 * the one-frame flags and then applies the events that are due. Key, axis, mouse position and
 * touch queries install that hook on demand and read the resulting state. Mouse buttons live in
 * the same sets as keyboard keys, so they share one press and release path. Sensor values and the
 * present/supported switches can also be written directly, without the queue.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

namespace engine {
namespace {

// An event waiting for its frame; frame is the earliest one it may be applied in, not the one it
// was queued in.
struct PendingEvent {
    int frame;
    InputEvent event;
};

// Held keys, the mouse position and axes carry over from frame to frame, while down, up, scroll
// and text are rebuilt in each ApplyFrame.
struct InputState {
    std::unordered_set<int> held;
    std::unordered_set<int> down;
    std::unordered_set<int> up;
    glm::vec2 mouse{0.0f};
    glm::vec2 mouseDelta{0.0f};
    glm::vec2 scroll{0.0f};
    std::vector<Touch> touches;
    // std::less<> lets GetAxisRaw look up a string_view without building a string first.
    std::map<std::string, float, std::less<>> axes;
    std::string text;
    std::vector<PendingEvent> pending;
    Gyroscope gyro;
    glm::vec3 acceleration{0.0f};
    bool mousePresent = true;
    bool touchSupported = false;
    bool multiTouchEnabled = true;
    // Entries look like "axis:Fire", so the same name can be reported once as a key and once as an
    // axis.
    std::set<std::string, std::less<>> reported;
};

InputState& State() {
    static InputState state;
    return state;
}

// Kept outside InputState on purpose: ResetState replaces the state but does not remove the hook,
// and losing this flag there would let the next query add ApplyFrame a second time.
bool hookInstalled = false;

void ApplyFrame();

// The frame hook goes away with every Runtime::Reset; it comes back the next time input is used.
void EnsureInstalled() {
    if (hookInstalled) {
        return;
    }
    // Stays true across resets, so the handler is registered once, while the hook is added again
    // after each reset.
    static bool resetRegistered = false;
    if (!resetRegistered) {
        resetRegistered = true;
        Runtime::AddResetHandler([] {
            Input::ResetState();
            hookInstalled = false;
        });
    }
    hookInstalled = true;
    // Before every other frame-start hook: whatever runs this frame reads this frame's input.
    Runtime::AddFrameHook(FramePoint::FrameStart, ApplyFrame, -1000);
}

// Relies on the mouse codes being consecutive: button 2 becomes Mouse0 + 2.
int MouseKey(int button) {
    return static_cast<int>(KeyCode::Mouse0) + button;
}

// insert reports whether the key was new, so a repeated KeyDown for a held key does not raise the
// down flag again.
void Press(InputState& state, int key) {
    if (state.held.insert(key).second) {
        state.down.insert(key);
    }
}

// A release without a matching press leaves the up flag alone, for example when the key went down
// before a reset.
void Release(InputState& state, int key) {
    if (state.held.erase(key) > 0) {
        state.up.insert(key);
    }
}

// Finished contacts stay in the list until the next frame, so they are passed over here; otherwise
// a finger that lifts and lands again within one frame would match its old contact. Returns null
// if the finger has no live contact.
Touch* FindTouch(InputState& state, int finger) {
    for (Touch& touch : state.touches) {
        if (touch.fingerId == finger && touch.phase != TouchPhase::Ended &&
            touch.phase != TouchPhase::Canceled) {
            return &touch;
        }
    }
    return nullptr;
}

void ApplyTouch(InputState& state, const InputEvent& event) {
    Touch* touch = FindTouch(state, event.finger);
    switch (event.kind) {
        case InputEvent::Kind::TouchBegin:
            if (touch) {
                // Must come before the push_back below, which may reallocate the vector and leave
                // this pointer dangling.
                touch->phase = TouchPhase::Canceled;  // a finger cannot start twice: the old contact is lost
            }
            state.touches.push_back(Touch{event.finger, event.position, event.position, glm::vec2(0.0f), 0.0f,
                                          1, TouchPhase::Began});
            return;
        case InputEvent::Kind::TouchMove:
        case InputEvent::Kind::TouchEnd:
            if (!touch) {
                return;
            }
            // Adds up, since several moves can fall in one frame: from x = 0, moves to 3 and then
            // 5 give a delta of 3 + 2 = 5.
            touch->deltaPosition += event.position - touch->position;
            touch->position = touch->rawPosition = event.position;
            touch->deltaTime = Time::unscaledDeltaTime();
            // A move in the frame of the begin keeps Began, so readers do not miss the start. An
            // end overrides it: a contact that begins and ends in one frame reads Ended only.
            if (event.kind == InputEvent::Kind::TouchEnd) {
                touch->phase = TouchPhase::Ended;
            } else if (touch->phase != TouchPhase::Began) {
                touch->phase = TouchPhase::Moved;
            }
            return;
        // Reached for TouchCancel. The last known position is kept, because the event carries
        // none.
        default:
            if (touch) {
                touch->phase = TouchPhase::Canceled;
            }
            return;
    }
}

void Apply(InputState& state, const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::KeyDown:
            Press(state, static_cast<int>(event.key));
            return;
        case InputEvent::Kind::KeyUp:
            Release(state, static_cast<int>(event.key));
            return;
        case InputEvent::Kind::MouseMove:
            state.mouse = event.position;
            return;
        case InputEvent::Kind::MouseDown:
        case InputEvent::Kind::MouseUp:
            if (event.hasPosition) {
                state.mouse = event.position;
            }
            if (event.kind == InputEvent::Kind::MouseDown) {
                Press(state, MouseKey(event.button));
            } else {
                Release(state, MouseKey(event.button));
            }
            return;
        case InputEvent::Kind::Scroll:
            // Wheel deltas within a frame add up, whereas for an axis the last value applied wins.
            state.scroll += event.position;
            return;
        case InputEvent::Kind::Axis:
            state.axes[event.name] = event.value;
            return;
        case InputEvent::Kind::Text:
            state.text += event.name;
            return;
        case InputEvent::Kind::Gyro: {
            // The reading replaces the whole struct, so the current interval is saved and put
            // back.
            const float interval = state.gyro.updateInterval;
            state.gyro = event.gyro;
            state.gyro.updateInterval = interval;
            return;
        }
        // Takes the touch kinds; a new kind that is not a touch needs its own case above, or
        // ApplyTouch would treat it as a cancel.
        default:
            ApplyTouch(state, event);
            return;
    }
}

// The order matters: one-frame data is cleared and old touches are settled before events are
// applied, or the new events would be wiped before anyone could read them.
void ApplyFrame() {
    InputState& state = State();
    state.down.clear();
    state.up.clear();
    state.text.clear();
    state.scroll = glm::vec2(0.0f);
    // These touches have been visible for the frame they ended in and can go now.
    std::erase_if(state.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // The surviving touches count as resting until a move event of this frame says otherwise.
    for (Touch& touch : state.touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = glm::vec2(0.0f);
    }
    // Taken before the events, so mouseDelta is the net movement over all of them.
    const glm::vec2 lastMouse = state.mouse;
    const int frame = Time::frameCount();
    // Events applied here may queue more (none do today); take the due ones out first.
    std::vector<PendingEvent> due;
    // Stable, so events keep their queue order on both sides. At frame 6, pending events for
    // frames 7, 5 and 6 split into due 5, 6 and remaining 7; the <= also picks up events whose
    // frame has passed.
    auto split = std::stable_partition(state.pending.begin(), state.pending.end(),
                                       [frame](const PendingEvent& p) { return p.frame <= frame; });
    due.assign(std::make_move_iterator(state.pending.begin()), std::make_move_iterator(split));
    // Removes the moved-from front part, leaving only events for later frames.
    state.pending.erase(state.pending.begin(), split);
    for (const PendingEvent& p : due) {
        Apply(state, p.event);
    }
    state.mouseDelta = state.mouse - lastMouse;
}

// The set insert decides whether to log, so a query repeated in every frame does not flood the
// log.
bool ReportOnce(std::string_view what, std::string_view name) {
    InputState& state = State();
    std::string key = std::string(what) + ":" + std::string(name);
    if (state.reported.insert(key).second) {
        Log::Error(Concat("Input: ", what, " '", name, "' is not set up"));
    }
    return false;
}

int KeyOf(std::string_view name) {
    const KeyCode code = KeyCodeFromName(name);
    if (code == KeyCode::None) {
        ReportOnce("key", name);
    }
    return static_cast<int>(code);
}

// Two keys for the same direction count once and opposite directions cancel: D with the right
// arrow gives 1, D with A gives 0.
float KeyAxis(const InputState& state, KeyCode plusA, KeyCode plusB, KeyCode minusA, KeyCode minusB) {
    auto held = [&state](KeyCode k) { return state.held.contains(static_cast<int>(k)); };
    float value = 0.0f;
    if (held(plusA) || held(plusB)) {
        value += 1.0f;
    }
    if (held(minusA) || held(minusB)) {
        value -= 1.0f;
    }
    return value;
}

}  // namespace

bool Input::GetKey(KeyCode key) {
    EnsureInstalled();
    return State().held.contains(static_cast<int>(key));
}
bool Input::GetKeyDown(KeyCode key) {
    EnsureInstalled();
    return State().down.contains(static_cast<int>(key));
}
bool Input::GetKeyUp(KeyCode key) {
    EnsureInstalled();
    return State().up.contains(static_cast<int>(key));
}
bool Input::GetKey(std::string_view name) {
    return GetKey(static_cast<KeyCode>(KeyOf(name)));
}
bool Input::GetKeyDown(std::string_view name) {
    return GetKeyDown(static_cast<KeyCode>(KeyOf(name)));
}
bool Input::GetKeyUp(std::string_view name) {
    return GetKeyUp(static_cast<KeyCode>(KeyOf(name)));
}

// Counts mouse buttons too, as they are held in the same set.
bool Input::anyKey() {
    EnsureInstalled();
    return !State().held.empty();
}
bool Input::anyKeyDown() {
    EnsureInstalled();
    return !State().down.empty();
}
const std::string& Input::inputString() {
    EnsureInstalled();
    return State().text;
}

// An explicit value is looked up first and so hides the built-in axis of the same name, even when
// that value is 0. Only ResetInputAxes or a state reset brings the derived value back.
float Input::GetAxisRaw(std::string_view name) {
    EnsureInstalled();
    const InputState& state = State();
    if (auto it = state.axes.find(name); it != state.axes.end()) {
        return it->second;
    }
    if (name == "Horizontal") {
        return KeyAxis(state, KeyCode::RightArrow, KeyCode::D, KeyCode::LeftArrow, KeyCode::A);
    }
    if (name == "Vertical") {
        return KeyAxis(state, KeyCode::UpArrow, KeyCode::W, KeyCode::DownArrow, KeyCode::S);
    }
    // A mouse movement of 20 pixels in the frame reads as 2.0.
    if (name == "Mouse X") {
        return state.mouseDelta.x * 0.1f;
    }
    if (name == "Mouse Y") {
        return state.mouseDelta.y * 0.1f;
    }
    if (name == "Mouse ScrollWheel") {
        return state.scroll.y * 0.1f;
    }
    ReportOnce("axis", name);
    return 0.0f;
}

float Input::GetAxis(std::string_view name) {
    return GetAxisRaw(name);
}

void Input::ResetInputAxes() {
    EnsureInstalled();
    State().axes.clear();
}

bool Input::GetMouseButton(int button) {
    return GetKey(static_cast<KeyCode>(MouseKey(button)));
}
bool Input::GetMouseButtonDown(int button) {
    return GetKeyDown(static_cast<KeyCode>(MouseKey(button)));
}
bool Input::GetMouseButtonUp(int button) {
    return GetKeyUp(static_cast<KeyCode>(MouseKey(button)));
}

glm::vec3 Input::mousePosition() {
    EnsureInstalled();
    return glm::vec3(State().mouse, 0.0f);
}
glm::vec2 Input::mouseScrollDelta() {
    EnsureInstalled();
    return State().scroll;
}
bool Input::mousePresent() {
    return State().mousePresent;
}
void Input::SetMousePresent(bool present) {
    State().mousePresent = present;
}

int Input::touchCount() {
    EnsureInstalled();
    return static_cast<int>(State().touches.size());
}
// Returns a copy, so the caller's touch does not change when the next frame updates the list.
Touch Input::GetTouch(int index) {
    EnsureInstalled();
    const auto& touches = State().touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) {
        return Touch{};
    }
    return touches[static_cast<std::size_t>(index)];
}
bool Input::touchSupported() {
    return State().touchSupported;
}
void Input::SetTouchSupported(bool supported) {
    State().touchSupported = supported;
}
bool Input::multiTouchEnabled() {
    return State().multiTouchEnabled;
}
void Input::SetMultiTouchEnabled(bool enabled) {
    State().multiTouchEnabled = enabled;
}

// The reference points into the static state. ResetState assigns over that object in place, so a
// kept reference stays valid but then shows default values.
Gyroscope& Input::gyro() {
    return State().gyro;
}
glm::vec3 Input::acceleration() {
    return State().acceleration;
}
void Input::SetAcceleration(const glm::vec3& value) {
    State().acceleration = value;
}

// Installs the hook as well, so queued events get applied even if no query has been made yet.
void Input::Schedule(int frame, InputEvent event) {
    EnsureInstalled();
    State().pending.push_back({frame, std::move(event)});
}

// Aims at the following frame because the hook for the current one may have run already.
void Input::SimulateNextFrame(InputEvent event) {
    Schedule(Time::frameCount() + 1, std::move(event));
}

// Counts events for later frames too, not just those due next.
int Input::pendingEventCount() {
    return static_cast<int>(State().pending.size());
}

void Input::SimulateKeyDown(KeyCode key) {
    SimulateNextFrame({.kind = InputEvent::Kind::KeyDown, .key = key});
}
void Input::SimulateKeyUp(KeyCode key) {
    SimulateNextFrame({.kind = InputEvent::Kind::KeyUp, .key = key});
}
void Input::SimulateMouseMove(glm::vec2 position) {
    SimulateNextFrame({.kind = InputEvent::Kind::MouseMove, .position = position});
}
// Carries the position, so the pointer has moved by the time the button reads as down.
void Input::SimulateMouseDown(int button, glm::vec2 position) {
    SimulateNextFrame(
        {.kind = InputEvent::Kind::MouseDown, .button = button, .position = position, .hasPosition = true});
}
void Input::SimulateMouseUp(int button, glm::vec2 position) {
    SimulateNextFrame(
        {.kind = InputEvent::Kind::MouseUp, .button = button, .position = position, .hasPosition = true});
}
void Input::SimulateScroll(glm::vec2 delta) {
    SimulateNextFrame({.kind = InputEvent::Kind::Scroll, .position = delta});
}
void Input::SimulateTouchBegin(int finger, glm::vec2 position) {
    SimulateNextFrame({.kind = InputEvent::Kind::TouchBegin, .finger = finger, .position = position});
}
void Input::SimulateTouchMove(int finger, glm::vec2 position) {
    SimulateNextFrame({.kind = InputEvent::Kind::TouchMove, .finger = finger, .position = position});
}
void Input::SimulateTouchEnd(int finger, glm::vec2 position) {
    SimulateNextFrame({.kind = InputEvent::Kind::TouchEnd, .finger = finger, .position = position});
}
void Input::SimulateTouchCancel(int finger) {
    SimulateNextFrame({.kind = InputEvent::Kind::TouchCancel, .finger = finger});
}
// Copies the name, since the event outlives the caller's string_view.
void Input::SimulateAxis(std::string_view name, float value) {
    SimulateNextFrame({.kind = InputEvent::Kind::Axis, .value = value, .name = std::string(name)});
}
void Input::SimulateText(std::string_view characters) {
    SimulateNextFrame({.kind = InputEvent::Kind::Text, .name = std::string(characters)});
}

void Input::SimulateGyro(const Gyroscope& reading) {
    SimulateNextFrame({.kind = InputEvent::Kind::Gyro, .gyro = reading});
}

// Also empties the reported set, so an unknown name logs its error again afterwards. The frame
// hook is left in place.
void Input::ResetState() {
    State() = InputState();
}

}  // namespace engine

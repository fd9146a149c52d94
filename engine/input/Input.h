#pragma once

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Glm.h"

#include <string>
#include <string_view>

namespace engine {

// What a frame's input changes are made of. The player (window events) and tests feed these; they
// take effect at the start of the frame they are meant for, so every reader inside one frame sees
// the same state.
struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        MouseMove,    // position
        MouseDown,    // button, and position when hasPosition
        MouseUp,      // button, and position when hasPosition
        Scroll,       // position holds the wheel delta
        TouchBegin,   // finger, position
        TouchMove,    // finger, position
        TouchEnd,     // finger, position
        TouchCancel,  // finger
        Axis,         // name, value: an explicit axis value that holds until set again
        Text,         // name holds typed characters
        Gyro,         // gyro: a whole reading of the gyroscope, its enabled flag included
    };
    Kind kind = Kind::KeyDown;
    KeyCode key = KeyCode::None;
    int button = 0;
    int finger = 0;
    glm::vec2 position{0.0f};
    bool hasPosition = false;
    float value = 0.0f;
    std::string name;
    Gyroscope gyro;
};

// Keyboard, mouse, touch, axes and motion sensors, read by game code and the UI event system.
//
// Input is injected, never polled from a device: each Simulate... call (or Schedule for a given
// frame) queues a change, and the frame-start point of the frame loop applies the changes due in
// that frame before anything else runs. "Down" and "Up" flags (GetKeyDown, GetMouseButtonUp, touch
// phase Began/Ended) hold for exactly that one frame. A key pressed and released in the same frame
// reads down and up in that frame and not held.
//
// Axes: an axis set with SimulateAxis keeps its value until set again. Otherwise the built-in axes
// derive from keys and the mouse: "Horizontal" (right/d minus left/a), "Vertical" (up/w minus
// down/s), "Mouse X"/"Mouse Y" (mouse movement this frame × 0.1), "Mouse ScrollWheel" (wheel y ×
// 0.1). GetAxis is not smoothed: it reads the same as GetAxisRaw, so frames are exactly repeatable.
// Unknown axis or key names log an error once and read 0 / false.
class Input {
  public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool anyKey();
    static bool anyKeyDown();
    // Characters typed this frame.
    static const std::string& inputString();

    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    // Clears explicit axis values.
    static void ResetInputAxes();

    // 0 left, 1 right, 2 middle (up to 6).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Screen pixels, origin bottom-left, y up; z is always 0.
    static glm::vec3 mousePosition();
    // The wheel this frame; zero in frames without wheel input.
    static glm::vec2 mouseScrollDelta();
    static bool mousePresent();
    static void SetMousePresent(bool present);

    static int touchCount();
    // Zero-based; a default touch when out of range.
    static Touch GetTouch(int index);
    static bool touchSupported();
    static void SetTouchSupported(bool supported);
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // The sensors: written by the platform or a test at any time, read as last written.
    static Gyroscope& gyro();
    static glm::vec3 acceleration();
    static void SetAcceleration(const glm::vec3& value);

    // Queues a change for the next frame (the frame the next Runtime::Step runs, or the following
    // one when called inside a frame).
    static void SimulateKeyDown(KeyCode key);
    static void SimulateKeyUp(KeyCode key);
    static void SimulateMouseMove(glm::vec2 position);
    static void SimulateMouseDown(int button, glm::vec2 position);
    static void SimulateMouseUp(int button, glm::vec2 position);
    static void SimulateScroll(glm::vec2 delta);
    static void SimulateTouchBegin(int finger, glm::vec2 position);
    static void SimulateTouchMove(int finger, glm::vec2 position);
    static void SimulateTouchEnd(int finger, glm::vec2 position);
    static void SimulateTouchCancel(int finger);
    static void SimulateAxis(std::string_view name, float value);
    static void SimulateText(std::string_view characters);
    // The gyroscope as a device would report it from the next frame on (enabled, attitude,
    // rotation rates, gravity, user acceleration; the update interval is kept).
    static void SimulateGyro(const Gyroscope& reading);
    // Queues a change for the frame whose Time::frameCount is `frame` (applied at once in the next
    // frame when that frame has passed). Changes due in one frame apply in the order queued.
    static void Schedule(int frame, InputEvent event);
    static void SimulateNextFrame(InputEvent event);
    static int pendingEventCount();

    // Drops all state, queued changes and sensor values (Runtime::Reset does this too).
    static void ResetState();
};

}  // namespace engine

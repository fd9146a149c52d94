/*
 * Exposes keyboard, mouse, touch and gyroscope input to scripts, both for reading and for
 * simulating it. RegisterInput first builds the global KeyCode table, then binds the touch and
 * gyroscope types, then Input itself. Reading calls pass their arguments straight to the engine,
 * while simulated keys and mouse buttons go through checks that throw on a bad value before
 * anything is queued. SimulateGyro works on the Lua stack directly because its argument is a table
 * with optional fields.
 */
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "luabind/engine/EngineBinding.h"

namespace luabind {
namespace {

using engine::Input;
using engine::KeyCode;

// KeyCode.A ... as numbers (the engine's key numbers); Input's key functions take these or a key
// name ("a", "space", "left shift").
void PushKeyCodes(lua_State* L) {
    // Keys spelled out one by one; the letters, digits and other numbered runs are generated
    // further down. A KeyCode value covered by neither is absent from the table, so
    // KeyCode.ThatName reads as nil in a script.
    std::pair<const char*, KeyCode> named[] = {
        {"None", KeyCode::None},
        {"Backspace", KeyCode::Backspace},
        {"Tab", KeyCode::Tab},
        {"Return", KeyCode::Return},
        {"Escape", KeyCode::Escape},
        {"Space", KeyCode::Space},
        {"Delete", KeyCode::Delete},
        {"KeypadPeriod", KeyCode::KeypadPeriod},
        {"KeypadDivide", KeyCode::KeypadDivide},
        {"KeypadMultiply", KeyCode::KeypadMultiply},
        {"KeypadMinus", KeyCode::KeypadMinus},
        {"KeypadPlus", KeyCode::KeypadPlus},
        {"KeypadEnter", KeyCode::KeypadEnter},
        {"KeypadEquals", KeyCode::KeypadEquals},
        {"UpArrow", KeyCode::UpArrow},
        {"DownArrow", KeyCode::DownArrow},
        {"RightArrow", KeyCode::RightArrow},
        {"LeftArrow", KeyCode::LeftArrow},
        {"Insert", KeyCode::Insert},
        {"Home", KeyCode::Home},
        {"End", KeyCode::End},
        {"PageUp", KeyCode::PageUp},
        {"PageDown", KeyCode::PageDown},
        {"Numlock", KeyCode::Numlock},
        {"CapsLock", KeyCode::CapsLock},
        {"ScrollLock", KeyCode::ScrollLock},
        {"RightShift", KeyCode::RightShift},
        {"LeftShift", KeyCode::LeftShift},
        {"RightControl", KeyCode::RightControl},
        {"LeftControl", KeyCode::LeftControl},
        {"RightAlt", KeyCode::RightAlt},
        {"LeftAlt", KeyCode::LeftAlt},
    };
    // The table stays on top of the stack until lua_setglobal takes it. Each store pushes a number
    // above it, so the table is at -2, and lua_setfield pops the number again.
    lua_newtable(L);
    for (const auto& [name, code] : named) {
        lua_pushnumber(L, static_cast<int>(code));
        lua_setfield(L, -2, name);
    }
    // Fills in a run of keys whose engine numbers are consecutive, starting at first. With letters
    // set, the name is the single character 'A' + i, and prefix and base are ignored; otherwise it
    // is the prefix followed by base + i. For "Alpha" with base 0, i = 3 gives Alpha3 with the
    // number of Alpha0 plus 3. Reordering the engine's enum inside such a run would silently give
    // scripts wrong numbers.
    auto range = [L](const char* prefix, int first, int count, int base, bool letters) {
        for (int i = 0; i < count; ++i) {
            std::string name =
                letters ? std::string(1, static_cast<char>('A' + i)) : prefix + std::to_string(base + i);
            lua_pushnumber(L, first + i);
            lua_setfield(L, -2, name.c_str());
        }
    };
    range("", static_cast<int>(KeyCode::A), 26, 0, true);
    range("Alpha", static_cast<int>(KeyCode::Alpha0), 10, 0, false);
    range("Keypad", static_cast<int>(KeyCode::Keypad0), 10, 0, false);
    // Function keys count from 1, hence base 1: i = 0 names F1 and i = 14 names F15.
    range("F", static_cast<int>(KeyCode::F1), 15, 1, false);
    // Seven entries, Mouse0 to Mouse6, the same range that MouseButton accepts.
    range("Mouse", static_cast<int>(KeyCode::Mouse0), 7, 0, false);
    // Pops the table, which leaves the stack as it was on entry.
    lua_setglobal(L, "KeyCode");
}

KeyCode Key(int code) {
    // A bare cast with no check: the reading functions pass on whatever number the script gave.
    // Simulation goes through KeyToSimulate instead.
    return static_cast<KeyCode>(code);
}

// A script that makes up input names its key exactly: a misspelt name is its own error, not a
// key that silently never goes down.
KeyCode KeyToSimulate(int code) {
    // A number counts as a key when the engine has a name for it; one without a name is refused
    // here, before it can be queued.
    if (engine::KeyCodeName(Key(code)).empty()) {
        throw std::invalid_argument("Input: " + std::to_string(code) + " is not a KeyCode");
    }
    return Key(code);
}

KeyCode KeyToSimulate(const std::string& name) {
    // The lookup answers None for a name it doesn't know, so any name that resolves to None is
    // rejected as unknown. The type of the script's argument, number or string, decides which of
    // the two overloads runs.
    const KeyCode code = engine::KeyCodeFromName(name);
    if (code == KeyCode::None) {
        throw std::invalid_argument("Input: unknown key name '" + name + "'");
    }
    return code;
}

// Mouse buttons as GetMouseButton numbers them: 0 left, 1 right, 2 middle, up to 6.
int MouseButton(int button) {
    // Both ends are included: 0 and 6 pass, -1 and 7 throw. The simulated mouse calls use this
    // check; GetMouseButton and its siblings are bound directly to the engine.
    if (button < 0 || button > 6) {
        throw std::invalid_argument("Input: mouse button " + std::to_string(button) + " is not 0..6");
    }
    return button;
}

// Input.SimulateGyro({enabled =, attitude =, rotationRate =, rotationRateUnbiased =, gravity =,
// userAcceleration =}): fields left out keep the gyroscope's current values.
int SimulateGyro(lua_State* L) {
    // Anything but a table raises a Lua error here, before a field is read.
    luaL_checktype(L, 1, LUA_TTABLE);
    // A copy of the current state, which the fields present in the table then overwrite. The
    // engine's own gyroscope isn't touched while reading, so a field of the wrong type that raises
    // an error midway leaves no half-applied change. updateInterval is not looked up in the table
    // and keeps its current value.
    engine::Gyroscope reading = Input::gyro();
    lua_getfield(L, 1, "enabled");
    // Testing for nil first keeps a missing field apart from an explicit false: {enabled = false}
    // switches it off, {} leaves it alone. Lua counts every value except nil and false as true, so
    // {enabled = 0} switches it on.
    if (!lua_isnil(L, -1)) {
        reading.enabled = lua_toboolean(L, -1) != 0;
    }
    // Each field is popped whether or not it was used, so the stack doesn't grow from one lookup
    // to the next.
    lua_pop(L, 1);
    lua_getfield(L, 1, "attitude");
    if (!lua_isnil(L, -1)) {
        // lua_gettop turns the top slot into an absolute index, which still points at the value if
        // Check pushes something of its own; -1 would not.
        reading.attitude = luabind::Stack<glm::quat>::Check(L, lua_gettop(L));
    }
    lua_pop(L, 1);
    // Pairs each Lua field name with a pointer to the matching member, so one loop handles all the
    // vector readings. Another glm::vec3 reading needs only a new row.
    const std::pair<const char*, glm::vec3 engine::Gyroscope::*> vectors[] = {
        {"rotationRate", &engine::Gyroscope::rotationRate},
        {"rotationRateUnbiased", &engine::Gyroscope::rotationRateUnbiased},
        {"gravity", &engine::Gyroscope::gravity},
        {"userAcceleration", &engine::Gyroscope::userAcceleration},
    };
    for (const auto& [name, member] : vectors) {
        lua_getfield(L, 1, name);
        if (!lua_isnil(L, -1)) {
            reading.*member = luabind::Stack<glm::vec3>::Check(L, lua_gettop(L));
        }
        lua_pop(L, 1);
    }
    // The merged reading is handed over in one piece, once every field has been read without an
    // error.
    Input::SimulateGyro(reading);
    return 0;
}

}  // namespace

void RegisterInput(luabind::Registry& registry) {
    using engine::Gyroscope;
    using engine::Touch;
    using engine::TouchPhase;
    // The table is written with the Lua API directly, so this step needs the interpreter rather
    // than the registry's class builders.
    PushKeyCodes(registry.state());
    // Because PushKeyCodes bypasses those builders, the name is entered in the registry by hand.
    registry.Record("KeyCode", "", luabind::ApiKind::Class, luabind::ApiAccess::None);

    // The phase enum is bound ahead of Touch, which has a field of that type.
    luabind::Enum<TouchPhase>(registry, "TouchPhase",
                              {{"Began", TouchPhase::Began},
                               {"Moved", TouchPhase::Moved},
                               {"Stationary", TouchPhase::Stationary},
                               {"Ended", TouchPhase::Ended},
                               {"Canceled", TouchPhase::Canceled}});
    luabind::Class<Touch>(registry, "Touch")
        .Field("fingerId", &Touch::fingerId)
        .Field("position", &Touch::position)
        .Field("rawPosition", &Touch::rawPosition)
        .Field("deltaPosition", &Touch::deltaPosition)
        .Field("deltaTime", &Touch::deltaTime)
        .Field("tapCount", &Touch::tapCount)
        .Field("phase", &Touch::phase);
    // Scripts may write enabled and updateInterval, but the sensor readings have getters only;
    // they are changed through SimulateGyro. Input.gyro returns the address of the engine's
    // gyroscope rather than a copy, unlike the reading that SimulateGyro prepares.
    luabind::Class<Gyroscope>(registry, "Gyroscope")
        .Field("enabled", &Gyroscope::enabled)
        .Property("attitude", [](const Gyroscope& g) { return g.attitude; })
        .Property("rotationRate", [](const Gyroscope& g) { return g.rotationRate; })
        .Property("rotationRateUnbiased", [](const Gyroscope& g) { return g.rotationRateUnbiased; })
        .Property("gravity", [](const Gyroscope& g) { return g.gravity; })
        .Property("userAcceleration", [](const Gyroscope& g) { return g.userAcceleration; })
        .Field("updateInterval", &Gyroscope::updateInterval);

    // Key functions are bound twice under one name, once for a KeyCode number and once for a key
    // name. The lambdas pick the C++ overload: numbers are cast through Key for reading, and names
    // go to the engine as they are. The Simulate versions route both forms through KeyToSimulate,
    // so SimulateKeyDown throws on a misspelt name. Touch, axis, text and scroll simulation
    // forward their values without a check here.
    luabind::Class<Input>(registry, "Input")
        .StaticMethod("GetKey", [](int code) { return Input::GetKey(Key(code)); })
        .StaticMethod("GetKey", [](std::string name) { return Input::GetKey(name); })
        .StaticMethod("GetKeyDown", [](int code) { return Input::GetKeyDown(Key(code)); })
        .StaticMethod("GetKeyDown", [](std::string name) { return Input::GetKeyDown(name); })
        .StaticMethod("GetKeyUp", [](int code) { return Input::GetKeyUp(Key(code)); })
        .StaticMethod("GetKeyUp", [](std::string name) { return Input::GetKeyUp(name); })
        .StaticProperty("anyKey", &Input::anyKey)
        .StaticProperty("anyKeyDown", &Input::anyKeyDown)
        .StaticProperty("inputString", [] { return Input::inputString(); })
        .StaticMethod("GetAxis", [](std::string name) { return Input::GetAxis(name); })
        .StaticMethod("GetAxisRaw", [](std::string name) { return Input::GetAxisRaw(name); })
        .StaticMethod("ResetInputAxes", &Input::ResetInputAxes)
        .StaticMethod("GetMouseButton", &Input::GetMouseButton)
        .StaticMethod("GetMouseButtonDown", &Input::GetMouseButtonDown)
        .StaticMethod("GetMouseButtonUp", &Input::GetMouseButtonUp)
        .StaticProperty("mousePosition", &Input::mousePosition)
        .StaticProperty("mouseScrollDelta", &Input::mouseScrollDelta)
        .StaticProperty("mousePresent", &Input::mousePresent)
        .StaticProperty("touchCount", &Input::touchCount)
        // Zero-based, as in C++.
        .StaticMethod("GetTouch", &Input::GetTouch)
        .StaticProperty("touchSupported", &Input::touchSupported)
        .StaticProperty("multiTouchEnabled", &Input::multiTouchEnabled, &Input::SetMultiTouchEnabled)
        .StaticProperty("gyro", [] { return &Input::gyro(); })
        .StaticProperty("acceleration", &Input::acceleration)
        // Scripted input (automated play, tests, replays): each call queues a change that takes
        // effect at the start of the next frame, exactly as the player's own device input does, so
        // the UI event system and every reader see it the same way.
        .StaticMethod("SimulateKeyDown", [](int code) { Input::SimulateKeyDown(KeyToSimulate(code)); })
        .StaticMethod("SimulateKeyDown",
                      [](std::string name) { Input::SimulateKeyDown(KeyToSimulate(name)); })
        .StaticMethod("SimulateKeyUp", [](int code) { Input::SimulateKeyUp(KeyToSimulate(code)); })
        .StaticMethod("SimulateKeyUp", [](std::string name) { Input::SimulateKeyUp(KeyToSimulate(name)); })
        .StaticMethod("SimulateAxis", [](std::string name, float value) { Input::SimulateAxis(name, value); })
        .StaticMethod("SimulateText", [](std::string text) { Input::SimulateText(text); })
        .StaticMethod("SimulateGyro", &SimulateGyro)
        .StaticMethod("SimulateMouseMove", [](glm::vec2 position) { Input::SimulateMouseMove(position); })
        .StaticMethod(
            "SimulateMouseDown",
            [](int button, glm::vec2 position) { Input::SimulateMouseDown(MouseButton(button), position); })
        .StaticMethod(
            "SimulateMouseUp",
            [](int button, glm::vec2 position) { Input::SimulateMouseUp(MouseButton(button), position); })
        .StaticMethod("SimulateScroll", [](glm::vec2 delta) { Input::SimulateScroll(delta); })
        .StaticMethod("SimulateTouchBegin",
                      [](int finger, glm::vec2 position) { Input::SimulateTouchBegin(finger, position); })
        .StaticMethod("SimulateTouchMove",
                      [](int finger, glm::vec2 position) { Input::SimulateTouchMove(finger, position); })
        .StaticMethod("SimulateTouchEnd",
                      [](int finger, glm::vec2 position) { Input::SimulateTouchEnd(finger, position); })
        .StaticMethod("SimulateTouchCancel", [](int finger) { Input::SimulateTouchCancel(finger); })
        .StaticProperty("pendingEventCount", &Input::pendingEventCount);
}

}  // namespace luabind

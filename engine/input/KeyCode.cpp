/*
 * Maps key codes to their text names and back through one table. BuildNames fills it from a fixed
 * list plus loops over runs of related keys, Names builds it at first use and keeps it, and both
 * lookups scan it from the front.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct NamedKey {
    KeyCode code;
    std::string name;
};

// Each loop below adds an index to the first code of a run, so the digits, keypad digits, letters,
// function keys and mouse buttons must each have consecutive values in KeyCode.
std::vector<NamedKey> BuildNames() {
    std::vector<NamedKey> names = {
        {KeyCode::Backspace, "backspace"},
        {KeyCode::Tab, "tab"},
        {KeyCode::Return, "return"},
        {KeyCode::Escape, "escape"},
        {KeyCode::Space, "space"},
        {KeyCode::Delete, "delete"},
        {KeyCode::KeypadPeriod, "[.]"},
        {KeyCode::KeypadDivide, "[/]"},
        {KeyCode::KeypadMultiply, "[*]"},
        {KeyCode::KeypadMinus, "[-]"},
        {KeyCode::KeypadPlus, "[+]"},
        {KeyCode::KeypadEnter, "enter"},
        {KeyCode::KeypadEquals, "equals"},
        {KeyCode::UpArrow, "up"},
        {KeyCode::DownArrow, "down"},
        {KeyCode::RightArrow, "right"},
        {KeyCode::LeftArrow, "left"},
        {KeyCode::Insert, "insert"},
        {KeyCode::Home, "home"},
        {KeyCode::End, "end"},
        {KeyCode::PageUp, "page up"},
        {KeyCode::PageDown, "page down"},
        {KeyCode::Numlock, "numlock"},
        {KeyCode::CapsLock, "caps lock"},
        {KeyCode::ScrollLock, "scroll lock"},
        {KeyCode::RightShift, "right shift"},
        {KeyCode::LeftShift, "left shift"},
        {KeyCode::RightControl, "right ctrl"},
        {KeyCode::LeftControl, "left ctrl"},
        {KeyCode::RightAlt, "right alt"},
        {KeyCode::LeftAlt, "left alt"},
    };
    for (int i = 0; i < 10; ++i) {
        names.push_back({static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i),
                         std::string(1, static_cast<char>('0' + i))});
        // Brackets keep the keypad apart from the top row: "5" is Alpha0 + 5, "[5]" is Keypad0 +
        // 5.
        names.push_back(
            {static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + i), "[" + std::to_string(i) + "]"});
    }
    for (int i = 0; i < 26; ++i) {
        names.push_back({static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i),
                         std::string(1, static_cast<char>('a' + i))});
    }
    for (int i = 0; i < 15; ++i) {
        // Names count from 1 and offsets from 0, so i = 0 gives "f1" and i = 14 gives "f15".
        names.push_back(
            {static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i), "f" + std::to_string(i + 1)});
    }
    for (int i = 0; i < 7; ++i) {
        names.push_back(
            {static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + i), "mouse " + std::to_string(i)});
    }
    return names;
}

const std::vector<NamedKey>& Names() {
    static const std::vector<NamedKey> names = BuildNames();
    return names;
}

}  // namespace

// The match is exact and case-sensitive: "a" is found, "A" is not and gives None.
KeyCode KeyCodeFromName(std::string_view name) {
    for (const NamedKey& key : Names()) {
        if (key.name == name) {
            return key.code;
        }
    }
    return KeyCode::None;
}

// The view points into the static table, so it stays valid after the call. A code without an entry
// gives an empty view.
std::string_view KeyCodeName(KeyCode code) {
    for (const NamedKey& key : Names()) {
        if (key.code == code) {
            return key.name;
        }
    }
    return {};
}

}  // namespace engine

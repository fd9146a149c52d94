/*
 * Keeps an animator's parameter values and finds them by the CRC-32 of their names. The values
 * belong to the animator and start from the controller's defaults; Controller() refills them when
 * the resolved controller is no longer the one they came from. The parameter getters and setters
 * reach them through Readable or Writable, which call Controller() first, so they do not see
 * values of a previous controller.
 */
#include "engine/animation/Animator.h"

#include <array>
#include <cstdint>
#include <string>

#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine {

namespace {

// Entry i is what remains of byte i after eight steps of the reflected CRC-32 polynomial. For i =
// 128, seven shifts give 1 and the eighth step gives 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[i] = c;
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();

}  // namespace

// Starts from all ones, takes one table step per byte and inverts at the end. Results with the top
// bit set come out negative: "123456789" gives 0xCBF43926, which is -873187034 as an int.
int Animator::StringToHash(std::string_view name) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : name) {
        crc = kCrcTable[(crc ^ static_cast<uint8_t>(ch)) & 0xFFu] ^ (crc >> 8);
    }
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

// Forgetting where the values came from makes Controller() refill them even when the same
// controller is set again.
void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller) {
    controller_.Set(controller);
    valuesOf_.Reset();
    Controller();
}

// Does not resolve the asset here; the values are refilled at the next call of Controller().
void Animator::SetRuntimeAnimatorControllerRef(const AssetRef& ref) {
    controller_.SetRef(ref);
    valuesOf_.Reset();
}

RuntimeAnimatorController* Animator::Controller() const {
    RuntimeAnimatorController* controller = controller_.Get();
    // When the controller has gone, both sides are null and compare equal, so leftover values are
    // the sign that clearing is still due.
    if (valuesOf_.Get() == controller && (controller != nullptr || values_.empty())) {
        return controller;
    }
    valuesOf_ = controller;
    values_.clear();
    if (controller != nullptr) {
        for (const auto& parameter : controller->parameters()) {
            values_[parameter.nameHash] = {parameter.defaultFloat, parameter.defaultInt,
                                           parameter.defaultBool};
        }
    }
    return controller;
}

// Returns null after a warning when the controller does not declare the hash; nameForMessage only
// shapes that warning. Use the pointer at once, since the next refill clears the map it points
// into.
Animator::ParameterValue* Animator::Writable(int nameHash, std::string_view nameForMessage) {
    const RuntimeAnimatorController* controller = Controller();
    if (controller == nullptr || controller->FindParameter(nameHash) == nullptr) {
        Log::Warning(nameForMessage.empty() ? Concat("Parameter hash ", nameHash, " does not exist.")
                                            : Concat("Parameter '", nameForMessage, "' does not exist."));
        return nullptr;
    }
    return &values_[nameHash];
}

// The same lookup without a warning; null makes the getters return zero or false.
const Animator::ParameterValue* Animator::Readable(int nameHash) const {
    const RuntimeAnimatorController* controller = Controller();
    if (controller == nullptr || controller->FindParameter(nameHash) == nullptr) {
        return nullptr;
    }
    auto it = values_.find(nameHash);
    return it == values_.end() ? nullptr : &it->second;
}

// Float, int and bool are separate fields and the declared type is not consulted, so a value set
// here is seen by GetFloat and not by GetInteger or GetBool.
void Animator::SetFloat(int nameHash, float value) {
    if (auto* p = Writable(nameHash, {})) {
        p->f = value;
    }
}
void Animator::SetFloat(std::string_view name, float value) {
    if (auto* p = Writable(StringToHash(name), name)) {
        p->f = value;
    }
}
float Animator::GetFloat(int nameHash) const {
    const auto* p = Readable(nameHash);
    return p ? p->f : 0.0f;
}
float Animator::GetFloat(std::string_view name) const {
    return GetFloat(StringToHash(name));
}

void Animator::SetInteger(int nameHash, int value) {
    if (auto* p = Writable(nameHash, {})) {
        p->i = value;
    }
}
void Animator::SetInteger(std::string_view name, int value) {
    if (auto* p = Writable(StringToHash(name), name)) {
        p->i = value;
    }
}
int Animator::GetInteger(int nameHash) const {
    const auto* p = Readable(nameHash);
    return p ? p->i : 0;
}
int Animator::GetInteger(std::string_view name) const {
    return GetInteger(StringToHash(name));
}

void Animator::SetBool(int nameHash, bool value) {
    if (auto* p = Writable(nameHash, {})) {
        p->b = value;
    }
}
void Animator::SetBool(std::string_view name, bool value) {
    if (auto* p = Writable(StringToHash(name), name)) {
        p->b = value;
    }
}
bool Animator::GetBool(int nameHash) const {
    const auto* p = Readable(nameHash);
    return p && p->b;
}
bool Animator::GetBool(std::string_view name) const {
    return GetBool(StringToHash(name));
}

}  // namespace engine

using engine::Animator;

TV_REFLECT(Animator, "Animator", engine::Behaviour) {
    // Uses the ref setter, so applying this property stores the reference without looking the
    // controller up.
    type.Property("runtimeAnimatorController", &Animator::runtimeAnimatorControllerRef,
                  &Animator::SetRuntimeAnimatorControllerRef)
        .Property("speed", &Animator::speed, &Animator::SetSpeed);
}

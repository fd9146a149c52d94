#include "engine/animation/AnimatorControllerCodec.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using Json = nlohmann::json;

constexpr std::array<std::pair<AnimatorControllerParameterType, const char*>, 4> kParameterTypes = {{
    {AnimatorControllerParameterType::Float, "float"},
    {AnimatorControllerParameterType::Int, "int"},
    {AnimatorControllerParameterType::Bool, "bool"},
    {AnimatorControllerParameterType::Trigger, "trigger"},
}};

bool OnlyKeys(const Json& object, std::initializer_list<const char*> keys, const std::string& where,
              std::string& error) {
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (std::find_if(keys.begin(), keys.end(), [&key](const char* k) { return key == k; }) ==
            keys.end()) {
            error = Concat(where, ": unknown key \"", key, "\"");
            return false;
        }
    }
    return true;
}

bool ReadParameter(const Json& value, std::size_t i, RuntimeAnimatorController& out, std::string& error) {
    const std::string where = Concat("parameters[", i, "]");
    if (!value.is_object() || !OnlyKeys(value, {"name", "type", "default"}, where, error)) {
        error = error.empty() ? where + " must be an object" : error;
        return false;
    }
    AnimatorControllerParameter parameter;
    if (!value.contains("name") || !value["name"].is_string() || value["name"].get<std::string>().empty()) {
        error = where + " needs a non-empty \"name\"";
        return false;
    }
    parameter.name = value["name"].get<std::string>();
    if (value.contains("type") && !value["type"].is_string()) {
        error = where + ": \"type\" must be one of float, int, bool, trigger";
        return false;
    }
    const std::string type = value.contains("type") ? value["type"].get<std::string>() : "float";
    const auto found = std::find_if(kParameterTypes.begin(), kParameterTypes.end(),
                                    [&](const auto& entry) { return type == entry.second; });
    if (found == kParameterTypes.end()) {
        error = Concat(where, ": type \"", type, "\" is not one of float, int, bool, trigger");
        return false;
    }
    parameter.type = found->first;
    if (value.contains("default")) {
        const Json& d = value["default"];
        if (d.is_boolean()) {
            parameter.defaultBool = d.get<bool>();
        } else if (d.is_number() && std::isfinite(d.get<double>()) && std::fabs(d.get<double>()) < 1e9) {
            parameter.defaultFloat = d.get<float>();
            parameter.defaultInt = static_cast<int>(d.get<double>());
        } else {
            error = where + ": \"default\" must be a number or a boolean";
            return false;
        }
    }
    out.AddParameter(std::move(parameter));
    return true;
}

bool ReadState(const Json& value, std::size_t i, RuntimeAnimatorController& out, std::string& error) {
    const std::string where = Concat("states[", i, "]");
    if (!value.is_object() || !OnlyKeys(value, {"name", "clip", "speed", "loop"}, where, error)) {
        error = error.empty() ? where + " must be an object" : error;
        return false;
    }
    AnimatorState state;
    if (!value.contains("name") || !value["name"].is_string() || value["name"].get<std::string>().empty()) {
        error = where + " needs a non-empty \"name\"";
        return false;
    }
    state.name = value["name"].get<std::string>();
    if (value.contains("clip") && !value["clip"].is_null()) {
        if (!value["clip"].is_string()) {
            error = where + ": \"clip\" must be an asset name";
            return false;
        }
        state.clip.SetRef({value["clip"].get<std::string>()});
    }
    if (value.contains("speed")) {
        if (!value["speed"].is_number() || !std::isfinite(value["speed"].get<double>())) {
            error = where + ": \"speed\" must be a number";
            return false;
        }
        state.speed = value["speed"].get<float>();
    }
    if (value.contains("loop")) {
        if (!value["loop"].is_boolean()) {
            error = where + ": \"loop\" must be true or false";
            return false;
        }
        state.loop = value["loop"].get<bool>();
    }
    out.AddState(std::move(state));
    return true;
}

}  // namespace

std::string AnimatorControllerCodec::Encode(const RuntimeAnimatorController& controller) {
    Json parameters = Json::array();
    for (const AnimatorControllerParameter& p : controller.parameters()) {
        Json entry = {{"name", p.name}, {"type", kParameterTypes[static_cast<int>(p.type)].second}};
        switch (p.type) {
            case AnimatorControllerParameterType::Float:
                entry["default"] = p.defaultFloat;
                break;
            case AnimatorControllerParameterType::Int:
                entry["default"] = p.defaultInt;
                break;
            default:
                entry["default"] = p.defaultBool;
                break;
        }
        parameters.push_back(std::move(entry));
    }
    Json states = Json::array();
    for (const AnimatorState& s : controller.states()) {
        states.push_back(
            {{"name", s.name}, {"clip", s.clip.ref().name}, {"speed", s.speed}, {"loop", s.loop}});
    }
    Json root = {
        {"format", kFormatTag}, {"version", kVersion}, {"parameters", parameters}, {"states", states}};
    if (const AnimatorState* first = controller.defaultState()) {
        root["defaultState"] = first->name;
    }
    return root.dump(1);
}

std::unique_ptr<RuntimeAnimatorController> AnimatorControllerCodec::Decode(const std::string& name,
                                                                           std::string_view json,
                                                                           std::string& error) {
    Json root;
    std::string problem;
    if (!ParseJson(json, root, problem)) {
        error = "the controller is not valid JSON: " + problem;
        return nullptr;
    }
    // value() would throw for a "format" of another type; ask before reading.
    if (!root.is_object() || !root.contains("format") || !root["format"].is_string() ||
        root["format"].get<std::string>() != kFormatTag) {
        error = Concat("not an animator controller (\"format\" must be \"", kFormatTag, "\")");
        return nullptr;
    }
    if (!root.contains("version") || !root["version"].is_number_integer() ||
        root["version"].get<long long>() != kVersion) {
        error =
            Concat("animator controller version ",
                   root.contains("version") ? JsonExcerpt(root["version"]) : "(none)", " is not supported");
        return nullptr;
    }
    if (!OnlyKeys(root, {"format", "version", "parameters", "states", "defaultState"}, "the controller",
                  error)) {
        return nullptr;
    }
    auto controller = std::make_unique<RuntimeAnimatorController>(name);
    for (const char* list : {"parameters", "states"}) {
        if (root.contains(list) && !root[list].is_array()) {
            error = Concat("\"", list, "\" must be an array");
            return nullptr;
        }
    }
    const Json empty = Json::array();
    const Json& parameters = root.contains("parameters") ? root["parameters"] : empty;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (!ReadParameter(parameters[i], i, *controller, error)) {
            return nullptr;
        }
    }
    const Json& states = root.contains("states") ? root["states"] : empty;
    std::set<std::string> names;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (!ReadState(states[i], i, *controller, error)) {
            return nullptr;
        }
        if (!names.insert(controller->states().back().name).second) {
            error =
                Concat("states[", i, "]: a second state named \"", controller->states().back().name, "\"");
            return nullptr;
        }
    }
    if (root.contains("defaultState")) {
        const Json& first = root["defaultState"];
        if (!first.is_string() || names.count(first.get<std::string>()) == 0) {
            error = Concat("\"defaultState\" ", JsonExcerpt(first), " names no state");
            return nullptr;
        }
        controller->SetDefaultState(first.get<std::string>());
    }
    return controller;
}

}  // namespace engine

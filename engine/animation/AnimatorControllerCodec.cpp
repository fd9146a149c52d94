/*
 * Converts an animator controller to JSON text and back. Decode checks the root's format and
 * version, then reads parameters, then states with their transitions and conditions, adding each
 * to the controller being built. Parameters come first because conditions are checked against
 * them; transition targets wait until the state names are all known. A failure returns null with a
 * message, which for a list entry gives its place, such as states[2].transitions[0], so a
 * controller is handed out only when the whole text was accepted.
 */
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

// Searched by text when reading but indexed by enum value when writing, so row n must hold the
// enumerator whose value is n.
constexpr std::array<std::pair<AnimatorControllerParameterType, const char*>, 4> kParameterTypes = {{
    {AnimatorControllerParameterType::Float, "float"},
    {AnimatorControllerParameterType::Int, "int"},
    {AnimatorControllerParameterType::Bool, "bool"},
    {AnimatorControllerParameterType::Trigger, "trigger"},
}};

// Row order must follow the enum here too: ReadCondition searches the names, Encode indexes by
// mode.
constexpr std::array<std::pair<AnimatorConditionMode, const char*>, 6> kConditionModes = {{
    {AnimatorConditionMode::If, "if"},
    {AnimatorConditionMode::IfNot, "ifNot"},
    {AnimatorConditionMode::Greater, "greater"},
    {AnimatorConditionMode::Less, "less"},
    {AnimatorConditionMode::Equals, "equals"},
    {AnimatorConditionMode::NotEqual, "notEqual"},
}};

// Which parameter types a condition mode can read.
bool Suits(AnimatorConditionMode mode, AnimatorControllerParameterType type) {
    using Type = AnimatorControllerParameterType;
    // Triggers are read like bools. Equality is offered for ints alone, so a float can be tested
    // only with greater or less.
    switch (mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            return type == Type::Bool || type == Type::Trigger;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return type == Type::Float || type == Type::Int;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            return type == Type::Int;
    }
    return false;
}

// The type test comes first because get<double>() throws on a value that is neither a number nor a
// boolean.
bool FiniteNumber(const Json& value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

// Refuses keys outside the list, so a misspelt optional key such as "durration" is reported
// instead of silently leaving the default in force. Callers make sure the value is an object
// first.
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
    // A value that is not an object never reaches OnlyKeys, so error is still empty and gets the
    // general message; otherwise the text from OnlyKeys is kept. This needs error to be empty on
    // entry. The other readers follow the same pattern.
    if (!value.is_object() || !OnlyKeys(value, {"name", "type", "default"}, where, error)) {
        error = error.empty() ? where + " must be an object" : error;
        return false;
    }
    AnimatorControllerParameter parameter;
    // contains() has to come first: operator[] on a const JSON object requires the key to exist.
    if (!value.contains("name") || !value["name"].is_string() || value["name"].get<std::string>().empty()) {
        error = where + " needs a non-empty \"name\"";
        return false;
    }
    parameter.name = value["name"].get<std::string>();
    if (value.contains("type") && !value["type"].is_string()) {
        error = where + ": \"type\" must be one of float, int, bool, trigger";
        return false;
    }
    // A parameter without a type is a float.
    const std::string type = value.contains("type") ? value["type"].get<std::string>() : "float";
    const auto found = std::find_if(kParameterTypes.begin(), kParameterTypes.end(),
                                    [&](const auto& entry) { return type == entry.second; });
    if (found == kParameterTypes.end()) {
        error = Concat(where, ": type \"", type, "\" is not one of float, int, bool, trigger");
        return false;
    }
    parameter.type = found->first;
    // The JSON type of the default, not the declared type, picks the fields. A number fills both
    // float and int, the int cut toward zero: 2.7 gives 2.7f and 2. The bound of 1e9 keeps the
    // cast within a 32-bit int.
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

// Needs the parameters to be in `out` already, since the mode is checked against the type of the
// parameter it reads.
bool ReadCondition(const Json& value, const std::string& where, const RuntimeAnimatorController& out,
                   AnimatorCondition& condition, std::string& error) {
    if (!value.is_object() || !OnlyKeys(value, {"parameter", "mode", "threshold"}, where, error)) {
        error = error.empty() ? where + " must be an object" : error;
        return false;
    }
    if (!value.contains("parameter") || !value["parameter"].is_string()) {
        error = where + " needs a \"parameter\"";
        return false;
    }
    condition.parameter = value["parameter"].get<std::string>();
    const AnimatorControllerParameter* parameter = nullptr;
    // Runs to the end of the list, so among equal names the last one counts.
    for (const auto& p : out.parameters()) {
        parameter = p.name == condition.parameter ? &p : parameter;
    }
    if (parameter == nullptr) {
        error = Concat(where, ": parameter \"", condition.parameter, "\" is not declared");
        return false;
    }
    // A missing mode becomes null, matches no row and is reported like a wrong one; there is no
    // default mode.
    const Json mode = value.contains("mode") ? value["mode"] : Json();
    const auto found = std::find_if(kConditionModes.begin(), kConditionModes.end(), [&](const auto& entry) {
        return mode.is_string() && mode.get<std::string>() == entry.second;
    });
    if (found == kConditionModes.end()) {
        error = Concat(where, ": \"mode\" ", JsonExcerpt(mode),
                       " is not one of if, ifNot, greater, less, equals, notEqual");
        return false;
    }
    condition.mode = found->first;
    if (!Suits(condition.mode, parameter->type)) {
        error = Concat(where, ": mode \"", found->second, "\" cannot read the ",
                       kParameterTypes[static_cast<int>(parameter->type)].second, " parameter \"",
                       condition.parameter, "\"");
        return false;
    }
    // Optional in every mode. Encode writes it for if and ifNot as well, so it has to be accepted
    // there too.
    if (value.contains("threshold")) {
        if (!FiniteNumber(value["threshold"])) {
            error = where + ": \"threshold\" must be a number";
            return false;
        }
        condition.threshold = value["threshold"].get<float>();
    }
    return true;
}

// The target is only stored here: it may be a state further down the list, so Decode checks it
// later.
bool ReadTransition(const Json& value, const std::string& where, const RuntimeAnimatorController& out,
                    AnimatorStateTransition& transition, std::string& error) {
    if (!value.is_object() || !OnlyKeys(value, {"to", "conditions", "exitTime", "duration"}, where, error)) {
        error = error.empty() ? where + " must be an object" : error;
        return false;
    }
    if (!value.contains("to") || !value["to"].is_string()) {
        error = where + " needs a \"to\" state";
        return false;
    }
    transition.destination = value["to"].get<std::string>();
    // The key's presence is what turns the exit time on; 0 is a real value and differs from
    // leaving the key out.
    if (value.contains("exitTime")) {
        if (!FiniteNumber(value["exitTime"]) || value["exitTime"].get<double>() < 0.0) {
            error = where + ": \"exitTime\" must be a number from 0";
            return false;
        }
        transition.hasExitTime = true;
        transition.exitTime = value["exitTime"].get<float>();
    }
    if (value.contains("duration")) {
        if (!FiniteNumber(value["duration"]) || value["duration"].get<double>() < 0.0) {
            error = where + ": \"duration\" must be seconds from 0";
            return false;
        }
        transition.duration = value["duration"].get<float>();
    }
    // A missing list counts as an empty one, which is accepted only beside an exitTime.
    const Json conditions = value.contains("conditions") ? value["conditions"] : Json::array();
    if (!conditions.is_array()) {
        error = where + ": \"conditions\" must be an array";
        return false;
    }
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        // The entry is added before it is read; if reading fails it stays half-filled, and Decode
        // then drops the whole controller.
        AnimatorCondition& condition = transition.conditions.emplace_back();
        if (!ReadCondition(conditions[c], Concat(where, ".conditions[", c, "]"), out, condition, error)) {
            return false;
        }
    }
    if (transition.conditions.empty() && !transition.hasExitTime) {
        error = where + " needs conditions or an \"exitTime\"; without either it is taken every frame";
        return false;
    }
    return true;
}

// The state is built on the side and joins the controller only after its transitions have been
// read.
bool ReadState(const Json& value, std::size_t i, RuntimeAnimatorController& out, std::string& error) {
    const std::string where = Concat("states[", i, "]");
    if (!value.is_object() ||
        !OnlyKeys(value, {"name", "clip", "speed", "loop", "transitions"}, where, error)) {
        error = error.empty() ? where + " must be an object" : error;
        return false;
    }
    AnimatorState state;
    if (!value.contains("name") || !value["name"].is_string() || value["name"].get<std::string>().empty()) {
        error = where + " needs a non-empty \"name\"";
        return false;
    }
    state.name = value["name"].get<std::string>();
    // An absent or null clip is allowed and leaves the state's reference untouched. A given name
    // is stored without checking here that such an asset exists.
    if (value.contains("clip") && !value["clip"].is_null()) {
        if (!value["clip"].is_string()) {
            error = where + ": \"clip\" must be an asset name";
            return false;
        }
        state.clip.SetRef({value["clip"].get<std::string>()});
    }
    // Zero and negative speeds are accepted; the test is only for a finite number.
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
    const Json transitions = value.contains("transitions") ? value["transitions"] : Json::array();
    if (!transitions.is_array()) {
        error = where + ": \"transitions\" must be an array";
        return false;
    }
    for (std::size_t t = 0; t < transitions.size(); ++t) {
        AnimatorStateTransition& transition = state.transitions.emplace_back();
        if (!ReadTransition(transitions[t], Concat(where, ".transitions[", t, "]"), out, transition, error)) {
            return false;
        }
    }
    out.AddState(std::move(state));
    return true;
}

}  // namespace

// Writes optional fields even at their default values; only exitTime and defaultState are left out
// when there is none.
std::string AnimatorControllerCodec::Encode(const RuntimeAnimatorController& controller) {
    Json parameters = Json::array();
    for (const AnimatorControllerParameter& p : controller.parameters()) {
        Json entry = {{"name", p.name}, {"type", kParameterTypes[static_cast<int>(p.type)].second}};
        // Writes just the default that suits the type; bools and triggers share the last branch.
        // An Int default of 3 is written as 3 and read back into both number fields.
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
        Json transitions = Json::array();
        for (const AnimatorStateTransition& t : s.transitions) {
            Json conditions = Json::array();
            for (const AnimatorCondition& c : t.conditions) {
                conditions.push_back({{"parameter", c.parameter},
                                      {"mode", kConditionModes[static_cast<int>(c.mode)].second},
                                      {"threshold", c.threshold}});
            }
            Json entry = {{"to", t.destination}, {"conditions", conditions}, {"duration", t.duration}};
            // Omitted when unset, because the reader takes the key's presence as the flag.
            if (t.hasExitTime) {
                entry["exitTime"] = t.exitTime;
            }
            transitions.push_back(std::move(entry));
        }
        states.push_back({{"name", s.name},
                          {"clip", s.clip.ref().name},
                          {"speed", s.speed},
                          {"loop", s.loop},
                          {"transitions", transitions}});
    }
    // nlohmann::json keeps object keys sorted, so the text does not follow the order given here.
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
    // Tested before the key check, so a file of another version is reported as such and not for
    // its unknown keys. A version written with a decimal point parses as floating point and fails
    // is_number_integer().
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
    // Only lists that are present are tested; a controller without parameters or states is
    // accepted.
    for (const char* list : {"parameters", "states"}) {
        if (root.contains(list) && !root[list].is_array()) {
            error = Concat("\"", list, "\" must be an array");
            return nullptr;
        }
    }
    // Used for a missing list, so the references below bind to an existing array without a copy.
    // The contains() tests also matter because operator[] on the non-const root would insert a
    // missing key.
    const Json empty = Json::array();
    const Json& parameters = root.contains("parameters") ? root["parameters"] : empty;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (!ReadParameter(parameters[i], i, *controller, error)) {
            return nullptr;
        }
    }
    const Json& states = root.contains("states") ? root["states"] : empty;
    // Serves three checks: duplicates are refused as states are read, then transition targets and
    // the default state are looked up in it.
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
    // A second pass, because states[0] may lead to states[1], which had not been read when that
    // transition was.
    for (std::size_t i = 0; i < controller->states().size(); ++i) {
        const auto& transitions = controller->states()[i].transitions;
        for (std::size_t t = 0; t < transitions.size(); ++t) {
            if (names.count(transitions[t].destination) == 0) {
                error = Concat("states[", i, "].transitions[", t, "]: \"to\" names no state (\"",
                               transitions[t].destination, "\")");
                return nullptr;
            }
        }
    }
    // Optional: without the key SetDefaultState is not called. An explicit null is refused, since
    // it is not a string.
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

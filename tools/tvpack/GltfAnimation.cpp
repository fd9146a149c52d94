/*
 * Turns glTF skins into engine skeletons and glTF animations into engine clips, mirroring the data
 * on the way. For a clip, ConvertAnimation chooses the property and path of a curve, ReadCurve
 * fills in its keys, and once the length is known ReadEvents adds the events. ConvertSkin works on
 * its own, numbering the joints by node before it builds bones from that table. The helpers return
 * false with a bare reason, and their callers put the place in front of it. Outputs are filled
 * step by step, so after a failure they may be half built and must be dropped.
 */
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Skeleton.h"
#include "engine/core/JsonText.h"
#include "tools/tvpack/GltfAccessors.h"
#include "tools/tvpack/GltfModel.h"

namespace tvpack::gltf {

namespace {

// The most bones a vertex's 16-bit bone index can name.
constexpr std::size_t kMaxJoints = 65535;

// The caller must set curve.property first, as the mirroring below depends on it. Times and values
// are stored once all checks have passed, so a failure changes the interpolation at most.
bool ReadCurve(const tinygltf::Model& model, const tinygltf::AnimationSampler& sampler,
               engine::TransformCurve& curve, std::string& error) {
    if (sampler.interpolation == "LINEAR") {
        curve.interpolation = engine::CurveInterpolation::Linear;
    } else if (sampler.interpolation == "STEP") {
        curve.interpolation = engine::CurveInterpolation::Step;
    } else if (sampler.interpolation == "CUBICSPLINE") {
        curve.interpolation = engine::CurveInterpolation::CubicSpline;
    } else {
        error = "has unknown interpolation '" + sampler.interpolation + "'";
        return false;
    }
    std::vector<float> times, values;
    const int components = curve.components();
    if (!ReadFloats(model, sampler.input, 1, times, error) ||
        !ReadFloats(model, sampler.output, components, values, error)) {
        return false;
    }
    // Asked after the interpolation is set, since glTF stores three values per key for CUBICSPLINE
    // (in-tangent, value, out-tangent) and one otherwise. A cubic rotation with 5 keys thus needs
    // 5 * 3 * 4 = 60 floats.
    const std::size_t perKey = static_cast<std::size_t>(curve.valuesPerKey());
    if (values.size() != times.size() * perKey * components) {
        error = "has " + std::to_string(values.size() / components) + " output values for " +
                std::to_string(times.size()) + " key times";
        return false;
    }
    for (std::size_t k = 0; k < times.size(); ++k) {
        // Two equal neighbouring times pass; a step back, a negative time, NaN or infinity does
        // not. ConvertAnimation relies on this order when it takes the last key as the latest.
        if (!std::isfinite(times[k]) || times[k] < 0.0f || (k > 0 && times[k] < times[k - 1])) {
            error = "has key time " + std::to_string(times[k]) + " out of order";
            return false;
        }
    }
    curve.times = std::move(times);
    // Sized from curve.times because the local vector has just been moved from.
    curve.values.resize(curve.times.size() * perKey);
    for (std::size_t v = 0; v < curve.values.size(); ++v) {
        // v counts whole values, tangents included, so value 5 of a rotation starts at float 20.
        // Three-component properties have no at[3] of their own, and reading it for the last value
        // would run past the end; w becomes 0 instead.
        const float* at = &values[v * components];
        glm::vec4 value(at[0], at[1], at[2], components == 4 ? at[3] : 0.0f);
        switch (curve.property) {
            case engine::TransformProperty::LocalPosition:
                // The mirror plane is x = 0: (1, 2, 3) becomes (-1, 2, 3).
                value.x = -value.x;
                break;
            case engine::TransformProperty::LocalRotation:
                // (x, y, z, w) in the mirror, as MirrorRotation; tangents follow the same map.
                value.y = -value.y;
                // A quarter turn about Y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), the
                // same turn the other way round, while a turn about X is unchanged.
                value.z = -value.z;
                break;
            case engine::TransformProperty::LocalScale:
                // Scale factors along the axes are the same on both sides of the mirror.
                break;
        }
        curve.values[v] = value;
    }
    return true;
}

// One event of an animation's extras.events: {"time", "functionName", "stringParameter",
// "floatParameter", "intParameter"}, the names the clip format uses.
bool ReadEvent(const nlohmann::json& value, float length, engine::AnimationEvent& event, std::string& error) {
    // Expects a fresh event: an optional parameter that is absent leaves its field as it was. A
    // key that is present with a null value is refused, since null has none of the accepted types.
    if (!value.is_object()) {
        error = "is not an object";
        return false;
    }
    // Refusing unknown keys turns a misspelt "functionname" or "floatParam" into an error instead
    // of a silently missing value.
    for (const auto& [key, field] : value.items()) {
        if (key != "time" && key != "functionName" && key != "stringParameter" && key != "floatParameter" &&
            key != "intParameter") {
            error = "has the unknown key '" + key + "'";
            return false;
        }
    }
    const auto time = value.find("time");
    const auto function = value.find("functionName");
    if (time == value.end() || !time->is_number() || function == value.end() || !function->is_string() ||
        function->get<std::string>().empty()) {
        error = "needs a number \"time\" and a non-empty string \"functionName\"";
        return false;
    }
    // Narrowed before the range check so that it compares like with like: 0.7 in the text gives
    // the same float as a last key at 0.7, whereas the double 0.7 is slightly above that float and
    // would be refused. An event exactly at the end is allowed.
    event.time = time->get<float>();
    // Playback never reaches an event outside the clip: it would silently never fire.
    if (!std::isfinite(event.time) || event.time < 0.0f || event.time > length) {
        error = "has time " + time->dump() + " outside the clip (0 to " + std::to_string(length) + " s)";
        return false;
    }
    event.functionName = function->get<std::string>();
    if (const auto text = value.find("stringParameter"); text != value.end()) {
        if (!text->is_string()) {
            error = "has a \"stringParameter\" that is not a string";
            return false;
        }
        event.stringParameter = text->get<std::string>();
    }
    if (const auto number = value.find("floatParameter"); number != value.end()) {
        if (!number->is_number() || !std::isfinite(number->get<float>())) {
            error = "has a \"floatParameter\" that is not a finite 32-bit number";
            return false;
        }
        event.floatParameter = number->get<float>();
    }
    if (const auto integer = value.find("intParameter"); integer != value.end()) {
        // The value is read as 64 bits so that 3000000000 is seen as too large rather than
        // narrowed. 3.0 is refused as well, because the JSON library keeps it as a floating-point
        // number.
        if (!integer->is_number_integer() || integer->get<std::int64_t>() < INT32_MIN ||
            integer->get<std::int64_t>() > INT32_MAX) {
            error = "has an \"intParameter\" that is not a 32-bit integer";
            return false;
        }
        event.intParameter = integer->get<int>();
    }
    return true;
}

// glTF has no animation events; the clip's come from the animation's extras, {"events": [...]}.
// Other extras are the authoring tool's business and left alone. Read from the original text,
// as the parser's own value drops nulls and empty objects and narrows integers without a word.
bool ReadEvents(const tinygltf::Animation& animation, engine::AnimationClip& out, std::string& error) {
    // Must run after the clip's length is set, because event times are checked against it. Missing
    // extras, or extras without "events", mean a clip without events and are no error.
    if (animation.extras_json_string.empty()) {
        return true;
    }
    nlohmann::json extras;
    std::string problem;
    if (!engine::ParseJson(animation.extras_json_string, extras, problem)) {
        error = "extras: " + problem;
        return false;
    }
    if (!extras.is_object() || !extras.contains("events")) {
        return true;
    }
    const nlohmann::json& events = extras["events"];
    if (!events.is_array()) {
        error = "extras.events is not an array";
        return false;
    }
    // Playback of a clip without length never passes a time, so its events would never fire.
    if (!events.empty() && out.length() <= 0.0f) {
        error =
            "extras.events: the clip has no length (no keys after time 0), so its events could never fire";
        return false;
    }
    for (std::size_t e = 0; e < events.size(); ++e) {
        engine::AnimationEvent event;
        if (!ReadEvent(events[e], out.length(), event, error)) {
            error = "extras.events[" + std::to_string(e) + "] " + error;
            return false;
        }
        out.AddEvent(std::move(event));
    }
    return true;
}

}  // namespace

bool ConvertSkin(const tinygltf::Model& model, int skinIndex, const NodeTree& tree, engine::Skeleton& out,
                 std::string& error) {
    const tinygltf::Skin& skin = model.skins[skinIndex];
    const std::string where = "skin " + std::to_string(skinIndex) + " ('" + skin.name + "')";
    // An empty skin is refused here, so a matrix count that matches the joints below also means
    // that the matrices are not empty.
    if (skin.joints.empty() || skin.joints.size() > kMaxJoints) {
        error = where + " has " + std::to_string(skin.joints.size()) + " joints (1 to 65535 allowed)";
        return false;
    }
    std::vector<float> matrices;
    if (skin.inverseBindMatrices >= 0) {
        if (!ReadFloats(model, skin.inverseBindMatrices, 16, matrices, error)) {
            error = where + " inverseBindMatrices: " + error;
            return false;
        }
        if (matrices.size() != skin.joints.size() * 16) {
            error = where + " has " + std::to_string(matrices.size() / 16) + " inverse bind matrices for " +
                    std::to_string(skin.joints.size()) + " joints";
            return false;
        }
    }
    // Maps a node index to its joint index, with -1 for nodes that are not joints. It also exposes
    // duplicates: an entry already filled means that the skin names the node twice.
    std::vector<int> jointOf(model.nodes.size(), -1);
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const int node = skin.joints[j];
        if (node < 0 || static_cast<std::size_t>(node) >= model.nodes.size() || jointOf[node] != -1) {
            error =
                where + " joint " + std::to_string(j) + " names node " + std::to_string(node) +
                (node >= 0 && static_cast<std::size_t>(node) < model.nodes.size() ? " twice"
                                                                                  : ", which does not exist");
            return false;
        }
        jointOf[node] = static_cast<int>(j);
    }
    std::vector<engine::SkeletonBone> bones(skin.joints.size());
    // A second pass, because a joint's parent may stand later in the list than the joint itself
    // and the table must be complete to find it.
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        const int node = skin.joints[j];
        engine::SkeletonBone& bone = bones[j];
        bone.name = tree.names[node];
        // Rest pose relative to the nearest joint above: nodes between two joints fold in.
        glm::mat4 local = LocalMatrix(model.nodes[node]);
        int above = tree.parents[node];
        // Say joint node 4 hangs under plain node 3, which hangs under joint node 2: local becomes
        // L3 * L4 and the parent is the joint of node 2. With no joint above, the walk folds in
        // everything up to the root and the bone gets parent -1.
        while (above != -1 && jointOf[above] == -1) {
            local = LocalMatrix(model.nodes[above]) * local;
            above = tree.parents[above];
        }
        bone.parent = above == -1 ? -1 : jointOf[above];
        Decompose(MirrorMatrix(local), bone.localPosition, bone.localRotation, bone.localScale);
        // Without inverse bind matrices the bone keeps the bindpose it was constructed with.
        if (!matrices.empty()) {
            glm::mat4 inverseBind;
            for (int i = 0; i < 16; ++i) {
                // Both glTF and glm store matrices by column, so i / 4 is the column and i % 4 the
                // row: float 13 goes to column 3, row 1, the y translation.
                inverseBind[i / 4][i % 4] = matrices[j * 16 + i];
            }
            bone.bindpose = MirrorMatrix(inverseBind);
        }
    }
    out.SetBones(std::move(bones));
    std::string problem;
    if (!out.Validate(problem)) {
        error = where + ": " + problem;
        return false;
    }
    return true;
}

// Adds to skipped without resetting it, so the caller starts it at zero.
bool ConvertAnimation(const tinygltf::Model& model, int animationIndex, const NodeTree& tree,
                      engine::AnimationClip& out, int& skipped, std::string& error) {
    const tinygltf::Animation& animation = model.animations[animationIndex];
    float length = 0.0f;
    for (std::size_t c = 0; c < animation.channels.size(); ++c) {
        const tinygltf::AnimationChannel& channel = animation.channels[c];
        const std::string where = "animation " + std::to_string(animationIndex) + " ('" + animation.name +
                                  "') channel " + std::to_string(c) + " ";
        engine::TransformCurve curve;
        if (channel.target_path == "translation") {
            curve.property = engine::TransformProperty::LocalPosition;
        } else if (channel.target_path == "rotation") {
            curve.property = engine::TransformProperty::LocalRotation;
        } else if (channel.target_path == "scale") {
            curve.property = engine::TransformProperty::LocalScale;
        } else if (channel.target_path == "weights") {
            // Skipped before the node and sampler checks and before the length is updated: if
            // weights run to 5 s and the rotations end at 2 s, the clip is 2 s long and an event
            // at 3 s is refused.
            ++skipped;
            continue;
        } else {
            error = where + "targets unknown path '" + channel.target_path + "'";
            return false;
        }
        if (channel.target_node < 0 || static_cast<std::size_t>(channel.target_node) >= model.nodes.size()) {
            error = where + "targets node " + std::to_string(channel.target_node) + ", which does not exist";
            return false;
        }
        if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= animation.samplers.size()) {
            error = where + "names sampler " + std::to_string(channel.sampler) + " of " +
                    std::to_string(animation.samplers.size());
            return false;
        }
        curve.path = tree.paths[channel.target_node];
        if (!ReadCurve(model, animation.samplers[channel.sampler], curve, error)) {
            error = where + error;
            return false;
        }
        if (!curve.times.empty()) {
            // The length is the latest key of the converted channels, counted from time 0 and not
            // from the first key: keys from 1 s to 3 s give 3 s.
            length = std::max(length, curve.times.back());
        }
        out.AddCurve(std::move(curve));
    }
    // Has to come before ReadEvents, which reads the length back from the clip.
    out.SetLength(length);
    if (!ReadEvents(animation, out, error)) {
        error = "animation " + std::to_string(animationIndex) + " ('" + animation.name + "') " + error;
        return false;
    }
    std::string problem;
    if (!out.Validate(problem)) {
        error = "animation " + std::to_string(animationIndex) + ": " + problem;
        return false;
    }
    return true;
}

}  // namespace tvpack::gltf

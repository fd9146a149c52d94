/*
 * Turns material JSON into a Material, strictly: an unknown key or a value of the wrong shape
 * stops the decode with a message in error, while a texture that cannot be found merely logs a
 * warning. Decode checks format, version and top-level keys before it creates the material, then
 * applies properties, render queue and keywords. ReadProperty picks the meaning of a property from
 * its JSON shape (number, array, object) and hands objects to ReadTexture. The helpers write into
 * the material as they go; on failure Decode drops the half-filled material and returns null.
 */
#include "engine/render/MaterialCodec.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetLookup.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// The limit lies just below the largest float, about 3.4e38, so a later get<float>() cannot
// overflow: 1e39 is a finite double but is refused. is_number() comes first because get<double>()
// throws on a string.
bool Finite(const Json& value) {
    return value.is_number() && std::isfinite(value.get<double>()) && std::fabs(value.get<double>()) < 3.0e38;
}

// out needs room for size floats; callers pass the first component of a glm vector. Entries before
// a bad one are already written when this returns false, so out has meaning after true alone.
bool Vector(const Json& value, std::size_t size, float* out) {
    if (!value.is_array() || value.size() != size) {
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (!Finite(value[i])) {
            return false;
        }
        out[i] = value[i].get<float>();
    }
    return true;
}

bool ReadTexture(Material& material, const std::string& property, const Json& value, std::string& error) {
    // Keys are checked first, so a misspelt one such as "tiling" is reported before this property
    // sets anything.
    for (const auto& [key, item] : value.items()) {
        if (key != "texture" && key != "scale" && key != "offset") {
            error = Concat("properties.", property, ": unknown key \"", key, "\" (texture, scale, offset)");
            return false;
        }
    }
    const int id = Shader::PropertyToID(property);
    // A null texture counts as left out, and scale and offset are still read.
    if (value.contains("texture") && !value["texture"].is_null()) {
        if (!value["texture"].is_string()) {
            error = Concat("properties.", property, ".texture must be an asset name");
            return false;
        }
        const AssetRef ref{value["texture"].get<std::string>()};
        // A failed lookup is not an error: null is stored, the property reads as none, and the
        // material still loads.
        Asset* texture = AssetLookup::Find(ref, AssetType::Texture);
        if (texture == nullptr) {
            Log::Warning(
                Concat("Material '", material.name(), "': no texture named '", ref.name, "' for ", property));
        }
        material.SetTexture(id, texture);
    }
    // Shared by scale and offset; a successful Vector call overwrites both components, so nothing
    // carries over.
    glm::vec2 v(0.0f);
    if (value.contains("scale")) {
        if (!Vector(value["scale"], 2, &v.x)) {
            error = Concat("properties.", property, ".scale must be [x, y]");
            return false;
        }
        material.SetTextureScale(id, v);
    }
    if (value.contains("offset")) {
        if (!Vector(value["offset"], 2, &v.x)) {
            error = Concat("properties.", property, ".offset must be [x, y]");
            return false;
        }
        material.SetTextureOffset(id, v);
    }
    return true;
}

bool ReadProperty(Material& material, const std::string& property, const Json& value, std::string& error) {
    if (Finite(value)) {
        material.SetFloat(property, value.get<float>());
        return true;
    }
    // w starts at 1 and Vector fills as many components as were given: [1, 0.5, 0] becomes (1,
    // 0.5, 0, 1), while a fourth number replaces w. Two numbers, or an array holding a string,
    // fall through to the error at the end.
    glm::vec4 v(0.0f, 0.0f, 0.0f, 1.0f);
    if (value.is_array() && (value.size() == 3 || value.size() == 4) && Vector(value, value.size(), &v.x)) {
        // Colours and vectors share their storage; three numbers are a colour with alpha 1.
        material.SetVector(property, v);
        return true;
    }
    if (value.is_object()) {
        return ReadTexture(material, property, value, error);
    }
    error = Concat("properties.", property, ": ", JsonExcerpt(value),
                   " is not a number, [r, g, b(, a)], [x, y, z, w] or {\"texture\": name}");
    return false;
}

}  // namespace

// The name comes from the caller; the JSON has no key for it.
std::unique_ptr<Material> MaterialCodec::Decode(const std::string& name, std::string_view json,
                                                std::string& error) {
    Json root;
    std::string problem;
    if (!ParseJson(json, root, problem)) {
        error = "the material is not valid JSON: " + problem;
        return nullptr;
    }
    // value() would throw for a "format" of another type; ask before reading.
    if (!root.is_object() || !root.contains("format") || !root["format"].is_string() ||
        root["format"].get<std::string>() != kFormatTag) {
        error = Concat("not a material (\"format\" must be \"", kFormatTag, "\")");
        return nullptr;
    }
    // The integer test refuses 1.0 and "1" too. contains() is asked before root["version"] because
    // indexing a missing key would insert a null entry.
    if (!root.contains("version") || !root["version"].is_number_integer() ||
        root["version"].get<long long>() != kVersion) {
        error =
            Concat("material version ", root.contains("version") ? JsonExcerpt(root["version"]) : "(none)",
                   " is not supported");
        return nullptr;
    }
    for (const auto& [key, value] : root.items()) {
        if (key != "format" && key != "version" && key != "shader" && key != "properties" &&
            key != "keywords" && key != "renderQueue") {
            error = Concat("unknown key \"", key,
                           "\" (format, version, shader, properties, keywords, renderQueue)");
            return nullptr;
        }
    }
    if (!root.contains("shader") || !root["shader"].is_string()) {
        error = "\"shader\" must name a shader";
        return nullptr;
    }
    // A shader not defined yet (its bundle's source loads later) is held by name and defined in
    // place when its source arrives.
    const std::string shaderName = root["shader"].get<std::string>();
    Shader* shader = Shader::Find(shaderName);
    auto material =
        std::make_unique<Material>(shader != nullptr ? shader : Shader::Register(shaderName), name);
    if (root.contains("properties")) {
        if (!root["properties"].is_object()) {
            error = "\"properties\" must be an object of property name -> value";
            return nullptr;
        }
        // nlohmann::json keeps object keys sorted, so with two bad properties the first in sorted
        // order is reported, whatever their order in the text.
        for (const auto& [property, value] : root["properties"].items()) {
            if (!ReadProperty(*material, property, value, error)) {
                return nullptr;
            }
        }
    }
    if (root.contains("renderQueue")) {
        // -1 keeps the shader's queue; read wide so that 4294967396 is not taken for 100.
        const Json& queue = root["renderQueue"];
        // The parser stores non-negative integers as unsigned and negative ones as signed, so the
        // value is compared in its own type. 18446744073709551615 read as int64 would become -1
        // and pass; as uint64 it exceeds 5000 and is refused. 5000.0 fails the integer test.
        const bool valid = queue.is_number_integer() &&
                           (queue.is_number_unsigned()
                                ? queue.get<std::uint64_t>() <= 5000
                                : queue.get<std::int64_t>() >= -1 && queue.get<std::int64_t>() <= 5000);
        if (!valid) {
            error = Concat("\"renderQueue\" ", JsonExcerpt(queue),
                           " must be a queue 0..5000, or -1 for the shader's");
            return nullptr;
        }
        material->SetRenderQueue(static_cast<int>(queue.get<std::int64_t>()));
    }
    if (root.contains("keywords")) {
        if (!root["keywords"].is_array()) {
            error = "\"keywords\" must be an array of names";
            return nullptr;
        }
        // Repeated names collapse in the material's keyword set.
        for (const Json& keyword : root["keywords"]) {
            if (!keyword.is_string()) {
                error = "\"keywords\" must be an array of names";
                return nullptr;
            }
            material->EnableKeyword(keyword.get<std::string>());
        }
    }
    return material;
}

}  // namespace engine

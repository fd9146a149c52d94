/*
 * Reads a bundle's JSON settings into a BundleConfig and rejects whatever it does not recognise.
 * ReadConfig loads and parses the file, then handles each top-level key by its own branch, passing
 * sprite entries to ParseSprite, which uses ReadFloats for number lists. The first problem ends
 * the reading: the function returns false and error holds a message, built by FieldError where a
 * field is to blame. All three top-level keys are optional, so an empty object is a valid config.
 */
#include "tools/tvpack/BundleConfig.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "tools/tvpack/PackProducer.h"

namespace tvpack {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string FieldError(const fs::path& file, const std::string& field, const std::string& problem) {
    return file.string() + ": field '" + field + "': " + problem;
}

namespace {

// The array must have exactly count elements, and out must have room for that many floats. Values
// are stored as they are checked, so on false the leading ones may already be overwritten: [1,
// "a"] stores 1 and then fails. Callers give up on the target when this fails.
bool ReadFloats(const Json& value, size_t count, float* out) {
    if (!value.is_array() || value.size() != count) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            return false;
        }
        out[i] = value[i].get<float>();
    }
    return true;
}

// Only name and rect are required. For pivot, pixelsPerUnit and border an absent key leaves the
// value that sprite came in with, so the defaults are those of BundleSpriteInfo.
bool ParseSprite(const Json& value, const fs::path& file, const std::string& field,
                 engine::BundleSpriteInfo& sprite, std::string& error) {
    if (!value.is_object()) {
        error = FieldError(file, field, "expects a sprite object {\"name\", \"rect\", ...}");
        return false;
    }
    // Unknown keys are refused before any value is read, so a misspelled optional key such as
    // "pivots" gives an error instead of a silently kept default.
    for (const auto& [key, item] : value.items()) {
        if (key != "name" && key != "rect" && key != "pivot" && key != "pixelsPerUnit" && key != "border") {
            error = FieldError(file, field + "." + key, "unknown key");
            return false;
        }
    }
    // contains() has to come first: operator[] on a const Json must not be used with a key that is
    // absent.
    if (!value.contains("name") || !value["name"].is_string() || value["name"].get<std::string>().empty()) {
        error = FieldError(file, field + ".name", "expects a non-empty string");
        return false;
    }
    sprite.name = value["name"].get<std::string>();
    float rect[4];
    // Zero is accepted for all four numbers, so an empty rect passes here. No comparison with the
    // image size is made at this point.
    if (!value.contains("rect") || !ReadFloats(value["rect"], 4, rect) || rect[0] < 0 || rect[1] < 0 ||
        rect[2] < 0 || rect[3] < 0) {
        error = FieldError(file, field + ".rect", "expects [x, y, width, height], none negative");
        return false;
    }
    sprite.rect = engine::Rect(rect[0], rect[1], rect[2], rect[3]);
    // ReadFloats writes two floats starting at pivot.x, so y must directly follow x in memory. The
    // border below relies on the same layout with four floats.
    if (value.contains("pivot") && !ReadFloats(value["pivot"], 2, &sprite.pivot.x)) {
        error = FieldError(file, field + ".pivot", "expects [x, y]");
        return false;
    }
    if (value.contains("pixelsPerUnit")) {
        const Json& ppu = value["pixelsPerUnit"];
        // The sign is tested after conversion to float, so a positive number too small for a float
        // becomes 0 and is refused as well.
        if (!ppu.is_number() || ppu.get<float>() <= 0) {
            error = FieldError(file, field + ".pixelsPerUnit", "expects a positive number");
            return false;
        }
        sprite.pixelsPerUnit = ppu.get<float>();
    }
    if (value.contains("border") && !ReadFloats(value["border"], 4, &sprite.border.x)) {
        error = FieldError(file, field + ".border", "expects [left, bottom, right, top]");
        return false;
    }
    return true;
}

}  // namespace

// Results are added to config, which is not cleared first, so pass a fresh one. After false it may
// hold the entries read before the problem.
bool ReadConfig(const fs::path& file, BundleConfig& config, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes, error)) {
        return false;
    }
    Json doc;
    std::string problem;
    if (!engine::ParseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), doc,
                           problem)) {
        error = file.string() + ": bad JSON: " + problem;
        return false;
    }
    if (!doc.is_object()) {
        error = file.string() + ": expects a JSON object {\"dependencies\", \"types\", \"sprites\"}";
        return false;
    }
    // Json keeps object keys sorted, so with several mistakes the one reported is the first in key
    // order, not in file order.
    for (const auto& [key, value] : doc.items()) {
        if (key == "dependencies") {
            if (!value.is_array()) {
                error = FieldError(file, key, "expects an array of bundle names");
                return false;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                const std::string field = key + "[" + std::to_string(i) + "]";
                if (!value[i].is_string() || value[i].get<std::string>().empty()) {
                    error = FieldError(file, field, "expects a bundle name");
                    return false;
                }
                // Lowering comes before the duplicate search, so ["UI", "ui"] fails at
                // dependencies[1] with 'ui' listed twice.
                const std::string name = engine::ToLowerAscii(value[i].get<std::string>());
                if (std::find(config.dependencies.begin(), config.dependencies.end(), name) !=
                    config.dependencies.end()) {
                    error = FieldError(file, field, "bundle '" + name + "' is listed twice");
                    return false;
                }
                config.dependencies.push_back(name);
            }
        } else if (key == "types") {
            if (!value.is_object()) {
                error = FieldError(file, key, "expects an object of file path -> asset type");
                return false;
            }
            for (const auto& [path, type] : value.items()) {
                engine::AssetType parsed;
                // The order of the tests matters: parsed has no value until ParseAssetType
                // succeeds. Any and Manifest are refused even when their names parse, since
                // neither is a kind a file in a bundle can have.
                if (!type.is_string() || !engine::ParseAssetType(type.get<std::string>(), parsed) ||
                    parsed == engine::AssetType::Any || parsed == engine::AssetType::Manifest) {
                    error = FieldError(file, key + "." + path,
                                       "unknown asset kind " + engine::JsonExcerpt(type) +
                                           " (text, template, scene, texture, sprite, mesh, material, font, "
                                           "skeleton, clip, controller)");
                    return false;
                }
                config.types[path] = parsed;
            }
        } else if (key == "sprites") {
            if (!value.is_object()) {
                error = FieldError(file, key, "expects an object of image path -> list of sprites");
                return false;
            }
            for (const auto& [path, list] : value.items()) {
                if (!list.is_array()) {
                    error = FieldError(file, key + "." + path, "expects an array of sprites");
                    return false;
                }
                // The entry is created before the list is walked, so an image with an empty list
                // still gets a key, with no sprites under it.
                auto& sprites = config.sprites[path];
                for (size_t i = 0; i < list.size(); ++i) {
                    engine::BundleSpriteInfo sprite;
                    // The index goes into the field path, so a bad rect in the first sprite of
                    // a.png is reported as sprites.a.png[0].rect.
                    if (!ParseSprite(list[i], file, key + "." + path + "[" + std::to_string(i) + "]", sprite,
                                     error)) {
                        return false;
                    }
                    sprites.push_back(std::move(sprite));
                }
            }
        } else {
            error = FieldError(file, key, "unknown key (dependencies, types, sprites)");
            return false;
        }
    }
    return true;
}

}  // namespace tvpack

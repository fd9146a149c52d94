/*
 * Turns a bundle index into JSON text and back. Parse checks the root fields, then hands each
 * asset to ParseEntry, which hands each sprite to ParseSprite; the first problem stops it, and
 * each level puts its own context before the message from below. The result is built in a local
 * index and moved out at the end, so a failed parse leaves the caller's index as it was. ToJson
 * checks nothing, so an index that breaks the rules is written and then refused on reading.
 */
#include "engine/assets/BundleIndex.h"

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <unordered_set>

namespace engine {

namespace {

using nlohmann::json;

// Needs an array of exactly count numbers. On failure the output may be half written: with count
// 3, [1, 2, "x"] stores 1 and 2 and then returns false, so callers use it only after true.
bool ReadNumbers(const json& value, float* out, std::size_t count) {
    if (!value.is_array() || value.size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            return false;
        }
        const double number = value[i].get<double>();
        // Tested as a double, before narrowing: 1e300 is finite here but does not fit a float. A
        // value of 1e9 itself still passes.
        if (!std::isfinite(number) || std::fabs(number) > 1e9) {
            return false;
        }
        out[i] = static_cast<float>(number);
    }
    return true;
}

// Name and rect are required; a missing pivot, pixelsPerUnit or border keeps the default of
// BundleSpriteInfo. The problem is only a sentence ending, which ParseEntry completes.
bool ParseSprite(const json& value, BundleSpriteInfo& sprite, std::string& problem) {
    // The order of these tests matters here and below: looking up a missing key in a const json
    // object is undefined, so contains comes before every lookup.
    if (!value.is_object() || !value.contains("name") || !value["name"].is_string() ||
        value["name"].get<std::string>().empty()) {
        problem = "needs a non-empty \"name\"";
        return false;
    }
    sprite.name = value["name"].get<std::string>();
    float rect[4];
    if (!value.contains("rect") || !ReadNumbers(value["rect"], rect, 4) || rect[0] < 0 || rect[1] < 0 ||
        rect[2] < 0 || rect[3] < 0) {
        problem = "\"rect\" must be [x, y, width, height] with no negative number";
        return false;
    }
    sprite.rect = Rect(rect[0], rect[1], rect[2], rect[3]);
    float pair[2];
    if (value.contains("pivot")) {
        if (!ReadNumbers(value["pivot"], pair, 2)) {
            problem = "\"pivot\" must be [x, y]";
            return false;
        }
        sprite.pivot = glm::vec2(pair[0], pair[1]);
    }
    if (value.contains("pixelsPerUnit")) {
        // Written as a negated comparison so that NaN fails along with zero and negative numbers.
        if (!value["pixelsPerUnit"].is_number() || !(value["pixelsPerUnit"].get<double>() > 0.0) ||
            !std::isfinite(value["pixelsPerUnit"].get<double>())) {
            problem = "\"pixelsPerUnit\" must be a positive number";
            return false;
        }
        sprite.pixelsPerUnit = value["pixelsPerUnit"].get<float>();
    }
    float border[4];
    if (value.contains("border")) {
        if (!ReadNumbers(value["border"], border, 4)) {
            problem = "\"border\" must be [left, bottom, right, top]";
            return false;
        }
        sprite.border = glm::vec4(border[0], border[1], border[2], border[3]);
    }
    return true;
}

bool ParseEntry(const json& value, BundleAssetEntry& entry, std::string& problem) {
    if (!value.is_object()) {
        problem = "is not an object";
        return false;
    }
    if (!value.contains("name") || !value["name"].is_string() || value["name"].get<std::string>().empty()) {
        problem = "needs a non-empty \"name\"";
        return false;
    }
    entry.name = value["name"].get<std::string>();
    // Any is refused even if the name parses, since an entry must have one concrete type.
    if (!value.contains("type") || !value["type"].is_string() ||
        !ParseAssetType(value["type"].get<std::string>(), entry.type) || entry.type == AssetType::Any) {
        problem = Concat("\"", entry.name, "\" has an unknown \"type\"");
        return false;
    }
    // A name must equal its own lower-cased form: "assets/ui/a.png" passes and "assets/UI/a.png"
    // does not. Scenes are exempt because they keep their case.
    if (entry.type != AssetType::Scene && ToLowerAscii(entry.name) != entry.name) {
        problem = Concat("\"", entry.name, "\": asset names are stored in lower case");
        return false;
    }
    // The payload may not be the index entry itself. Whether the archive holds the named entry is
    // not checked here.
    if (!value.contains("payload") || !value["payload"].is_string() ||
        value["payload"].get<std::string>().empty() ||
        value["payload"].get<std::string>() == BundleIndex::kEntryName) {
        problem = Concat("\"", entry.name, "\" needs a \"payload\" entry name");
        return false;
    }
    entry.payload = value["payload"].get<std::string>();
    if (value.contains("sprites")) {
        // The key alone is refused on other types, even with an empty array.
        if (entry.type != AssetType::Texture && entry.type != AssetType::Sprite) {
            problem = Concat("\"", entry.name, "\": only texture and sprite assets have \"sprites\"");
            return false;
        }
        if (!value["sprites"].is_array()) {
            problem = Concat("\"", entry.name, "\": \"sprites\" must be an array");
            return false;
        }
        for (const json& spriteValue : value["sprites"]) {
            BundleSpriteInfo sprite;
            if (!ParseSprite(spriteValue, sprite, problem)) {
                problem = Concat("\"", entry.name, "\": a sprite ", problem);
                return false;
            }
            entry.sprites.push_back(std::move(sprite));
        }
    }
    return true;
}

// The inner number lists become JSON arrays, the form ReadNumbers expects. A zero border is left
// out, and reading restores it from the default.
json SpriteToJson(const BundleSpriteInfo& sprite) {
    json value = {
        {"name", sprite.name},
        {"rect", {sprite.rect.x, sprite.rect.y, sprite.rect.width, sprite.rect.height}},
        {"pivot", {sprite.pivot.x, sprite.pivot.y}},
        {"pixelsPerUnit", sprite.pixelsPerUnit},
    };
    if (sprite.border != glm::vec4(0.0f)) {
        value["border"] = {sprite.border.x, sprite.border.y, sprite.border.z, sprite.border.w};
    }
    return value;
}

}  // namespace

// Works byte by byte without the locale: 'Q' becomes 'q', while the bytes of multi-byte UTF-8
// characters stay as they are, so the length never changes.
std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string BundleIndex::ToJson() const {
    json assetList = json::array();
    for (const BundleAssetEntry& entry : assets) {
        json value = {{"name", entry.name}, {"type", AssetTypeName(entry.type)}, {"payload", entry.payload}};
        // Left out when empty, because ParseEntry refuses the key on anything but textures and
        // sprites.
        if (!entry.sprites.empty()) {
            json sprites = json::array();
            for (const BundleSpriteInfo& sprite : entry.sprites) {
                sprites.push_back(SpriteToJson(sprite));
            }
            value["sprites"] = std::move(sprites);
        }
        assetList.push_back(std::move(value));
    }
    json root = {{"format", kFormatTag},
                 {"version", kFormatVersion},
                 {"name", name},
                 {"assets", std::move(assetList)}};
    // Indents by one space. dump throws on strings that are not valid UTF-8.
    return root.dump(1);
}

bool BundleIndex::Parse(std::string_view text, BundleIndex& out, std::string& error) {
    json root;
    std::string problem;
    if (!ParseJson(text, root, problem)) {
        error = Concat("the index is not valid JSON: ", problem);
        return false;
    }
    if (!root.is_object() || !root.contains("format") || root["format"] != kFormatTag) {
        error = Concat("the index is not a \"", kFormatTag, "\" index");
        return false;
    }
    // Only a JSON integer passes; 1.0 is a floating-point number to the parser and is refused.
    if (!root.contains("version") || !root["version"].is_number_integer()) {
        error = "the index has no integer \"version\"";
        return false;
    }
    // Read as 64 bits so that a large number cannot pass by truncation: 4294967297 would become 1
    // in 32 bits.
    const auto version = root["version"].get<std::int64_t>();
    if (version < 1 || version > kFormatVersion) {
        error = Concat("bundle format version ", version, " is not supported (this reader knows 1 to ",
                       kFormatVersion, ")");
        return false;
    }
    if (!root.contains("name") || !root["name"].is_string() || root["name"].get<std::string>().empty()) {
        error = "the index has no bundle \"name\"";
        return false;
    }
    if (!root.contains("assets") || !root["assets"].is_array()) {
        error = "the index has no \"assets\" array";
        return false;
    }
    BundleIndex index;
    index.name = root["name"].get<std::string>();
    std::unordered_set<std::string> names;
    std::size_t position = 0;
    for (const json& value : root["assets"]) {
        BundleAssetEntry entry;
        std::string problem;
        if (!ParseEntry(value, entry, problem)) {
            error = Concat("asset ", position, " ", problem);
            return false;
        }
        // Compared in lower case for scenes too, so "Game/Main" and "game/main" clash, as do a
        // scene and an asset whose names differ only in case.
        if (!names.insert(ToLowerAscii(entry.name)).second) {
            error = Concat("asset \"", entry.name, "\" is listed twice");
            return false;
        }
        index.assets.push_back(std::move(entry));
        // Counts from 0, so a problem in the third entry is reported as "asset 2".
        ++position;
    }
    out = std::move(index);
    return true;
}

}  // namespace engine

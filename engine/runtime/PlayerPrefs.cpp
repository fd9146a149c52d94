/*
 * Keeps typed key-value settings in memory and persists them as one JSON file. Getters, setters,
 * deletes and Save all go through Prefs, which loads the file for the current data directory on
 * first use and again when that path changes. Getters look up through Find and setters store
 * through Put; a change only marks the store dirty. Changes reach disk in Save, which writes a
 * temporary file and renames it over the target.
 */
#include "engine/runtime/PlayerPrefs.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <system_error>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/runtime/Runtime.h"

namespace engine {
namespace {

using PrefValue = std::variant<int, float, std::string>;

constexpr const char* kFormat = "tv-playerprefs";
// CheckDocument accepts exactly this number, so raising it makes existing files be set aside
// unless reading of the old version is added.
constexpr int kVersion = 1;

// `path` names the file that `values` was loaded for, and `dirty` means `values` has changes that
// file lacks.
struct Store {
    bool loaded = false;
    bool dirty = false;
    std::string path;
    std::map<std::string, PrefValue, std::less<>> values;
};

Store& RawStore() {
    static Store store;
    // The static initializer registers the reset handler once, on the first call. A reset replaces
    // the store with an unloaded one, which discards unsaved changes and makes the next access
    // read the file again.
    static const bool resetInstalled = [] {
        Runtime::AddResetHandler([] { RawStore() = Store(); });
        return true;
    }();
    (void)resetInstalled;
    return store;
}

// An entry is an object with a single member whose key is the type, such as {"int": 5}. The tag
// keeps a float of 5 apart from an int of 5 across a save and load. On false, `out` is untouched.
bool ReadEntry(const std::string& key, const nlohmann::json& entry, PrefValue& out) {
    if (!entry.is_object() || entry.size() != 1) {
        return false;
    }
    if (auto it = entry.find("int"); it != entry.end()) {
        if (!it->is_number_integer()) {
            return false;
        }
        // Read as 64 bits first so the range can be checked: 3000000000 is refused instead of
        // wrapping to a negative int.
        const auto value = it->get<std::int64_t>();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            return false;
        }
        out = static_cast<int>(value);
        return true;
    }
    if (auto it = entry.find("float"); it != entry.end()) {
        // Integer numbers are accepted too, so {"float": 2} reads as 2.0.
        if (!it->is_number()) {
            return false;
        }
        out = it->get<float>();
        return true;
    }
    if (auto it = entry.find("string"); it != entry.end()) {
        if (!it->is_string()) {
            return false;
        }
        out = it->get<std::string>();
        return true;
    }
    (void)key;
    return false;
}

// A file that is not a store is moved aside, so the next save does not overwrite what may
// still be recovered by hand, and the game starts with an empty store.
void SetAside(const std::string& path, std::string_view why) {
    // A file already kept under this name is replaced by the rename.
    const std::string aside = path + ".bad";
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        Log::Warning(Concat("PlayerPrefs: '", path, "' ", why,
                            "; starting with no stored settings (it could not be ", "kept as '", aside,
                            "': ", ec.message(), ")."));
        return;
    }
    Log::Warning(Concat("PlayerPrefs: '", path, "' ", why, "; starting with no stored settings (kept as '",
                        aside, "')."));
}

// Why the document is not a store of this build, or empty when it is one.
std::string CheckDocument(const nlohmann::json& root) {
    // The checks run from the outside in, and passing them guarantees that "values" is an object,
    // which ReadFile relies on when it iterates. The returned text completes a sentence that
    // starts with the file path in SetAside's warning.
    if (!root.is_object()) {
        return "is not a settings file";
    }
    const auto format = root.find("format");
    if (format == root.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormat) {
        return "is not a settings file";
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<std::int64_t>() != kVersion) {
        return "has a version this build does not read";
    }
    const auto entries = root.find("values");
    if (entries == root.end() || !entries->is_object()) {
        return "has no values";
    }
    return {};
}

// Fills `values` from the file; a file that is not a store leaves them empty.
void ReadFile(const std::string& path, std::map<std::string, PrefValue, std::less<>>& values) {
    std::error_code ec;
    // A missing file is the normal first run and gives no warning.
    if (!std::filesystem::exists(path, ec)) {
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that cannot be read stays where it is; only one whose content was read and rejected
    // is moved aside.
    if (!in) {
        Log::Warning(Concat("PlayerPrefs: can not read '", path, "'; starting with no stored settings."));
        return;
    }
    nlohmann::json root;
    std::string problem;
    if (!ParseJson(text.str(), root, problem)) {
        return SetAside(path, Concat("is not valid JSON (", problem, ")"));
    }
    if (std::string why = CheckDocument(root); !why.empty()) {
        return SetAside(path, why);
    }
    for (const auto& [key, entry] : root["values"].items()) {
        PrefValue value;
        // One bad entry costs only that key; the rest of the file still loads.
        if (ReadEntry(key, entry, value)) {
            values.emplace(key, std::move(value));
        } else {
            Log::Warning(
                Concat("PlayerPrefs: '", path, "': the value of '", key, "' is damaged and was skipped."));
        }
    }
}

// The store for the current data directory, loaded on first use (and again should the directory
// change, as when a test or the player installs another platform).
Store& Prefs() {
    Store& store = RawStore();
    const std::string path = PlayerPrefs::FilePath();
    // Switching paths drops the old path's unsaved changes, so Save must come before the data
    // directory changes.
    if (!store.loaded || store.path != path) {
        store.values.clear();
        store.dirty = false;
        store.path = path;
        // Set even when the file is missing or rejected, so the disk is not checked again on each
        // access.
        store.loaded = true;
        if (!path.empty()) {
            ReadFile(path, store.values);
        }
    }
    return store;
}

// Null both for an absent key and for one stored as another type, so GetFloat on an int setting
// gives the caller's default. The pointer refers into the store and is good only until that entry
// is replaced or removed.
template <typename T>
const T* Find(std::string_view key) {
    Store& store = Prefs();
    auto it = store.values.find(key);
    return it == store.values.end() ? nullptr : std::get_if<T>(&it->second);
}

void Put(std::string_view key, PrefValue value) {
    Store& store = Prefs();
    auto it = store.values.find(key);
    if (it == store.values.end()) {
        store.values.emplace(std::string(key), std::move(value));
    } else if (it->second != value) {
        it->second = std::move(value);
    } else {
        return;
    }
    store.dirty = true;
}

}  // namespace

// Empty when the platform has no persistent directory; settings then live in memory only.
std::string PlayerPrefs::FilePath() {
    const std::string& directory = Platform::Current().persistentDataPath;
    return directory.empty() ? std::string() : directory + "/" + kFileName;
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const int* value = Find<int>(key);
    return value != nullptr ? *value : defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Put(key, value);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const float* value = Find<float>(key);
    return value != nullptr ? *value : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Put(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* value = Find<std::string>(key);
    return value != nullptr ? *value : std::string(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    // The view is copied into an owned string, so the caller's text need not outlive the call.
    Put(key, std::string(value));
}

// True for a value of any type, so a typed getter may still return its default.
bool PlayerPrefs::HasKey(std::string_view key) {
    Store& store = Prefs();
    return store.values.find(key) != store.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& store = Prefs();
    if (auto it = store.values.find(key); it != store.values.end()) {
        store.values.erase(it);
        store.dirty = true;
    }
}

void PlayerPrefs::DeleteAll() {
    Store& store = Prefs();
    // Worked out before the clear, while it is still known whether there was anything to delete.
    // An earlier unsaved change keeps the flag set even if the store is now empty.
    store.dirty = store.dirty || !store.values.empty();
    store.values.clear();
}

bool PlayerPrefs::Save() {
    Store& store = Prefs();
    // Comes before the path check, so saving with no changes succeeds even without a data
    // directory.
    if (!store.dirty) {
        return true;
    }
    if (store.path.empty()) {
        Log::Error("PlayerPrefs: can not save: there is no writable data directory.");
        return false;
    }
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, value] : store.values) {
        if (const int* i = std::get_if<int>(&value)) {
            values[key] = {{"int", *i}};
        } else if (const float* f = std::get_if<float>(&value)) {
            values[key] = {{"float", *f}};
        } else {
            values[key] = {{"string", std::get<std::string>(value)}};
        }
    }
    const nlohmann::json root = {{"format", kFormat}, {"version", kVersion}, {"values", std::move(values)}};
    // Invalid UTF-8 in a stored string is replaced rather than failing the whole save.
    const std::string text = root.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);

    const std::filesystem::path target(store.path);
    // Placed beside the target so the rename stays within one file system.
    const std::filesystem::path temporary(store.path + ".tmp");
    std::error_code ec;
    // A failure here is not checked, because opening the temporary file then fails and is reported
    // below.
    std::filesystem::create_directories(target.parent_path(), ec);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing brings out late write errors, such as a full disk, before the stream is tested.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            Log::Error(Concat("PlayerPrefs: can not write '", temporary.string(), "'."));
            return false;
        }
    }
    // The inner scope has closed the stream by now. Until this rename succeeds the previous
    // settings file is intact, so a failed write cannot damage it.
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        // A separate error code keeps the rename's reason for the message.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        Log::Error(Concat("PlayerPrefs: can not replace '", target.string(), "': ", ec.message()));
        return false;
    }
    // Cleared only after the rename, so a failed Save can be tried again.
    store.dirty = false;
    return true;
}

}  // namespace engine

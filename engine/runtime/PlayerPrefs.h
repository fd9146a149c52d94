#pragma once

#include <string>
#include <string_view>

namespace engine {

// Small persistent settings by key: an int, a float or a string per key (setting a key replaces
// whatever it held, of any kind). Getters of a missing key, or of a key holding another kind,
// return the default.
//
// The store is the file "PlayerPrefs.json" in the writable data directory
// (Platform::persistentDataPath), read on first use. Save writes it atomically (a temporary file
// renamed over the old one), so a crash mid-write leaves the previous settings; nothing is written
// when nothing changed. A file that cannot be read as a store is reported as a warning and the
// store starts empty (the bad file is left until the next Save replaces it). Changes live in
// memory until Save; the player saves when it stops. Runtime::Reset forgets the store without
// saving, so the next use reads the file again (what a restart sees).
//
// Format: {"format": "tv-playerprefs", "version": 1, "values": {"<key>": {"int": 3} | {"float": 0.5}
// | {"string": "text"}}}.
class PlayerPrefs {
  public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // False (error logged) when the file cannot be written; the values stay in memory.
    static bool Save();

    // The file behind the store: "<persistentDataPath>/PlayerPrefs.json".
    static std::string FilePath();
    static constexpr const char* kFileName = "PlayerPrefs.json";
};

}  // namespace engine

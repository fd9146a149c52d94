// "PlayerPrefs.json" with arbitrary content: the store loads what is good, sets aside what is not,
// and a save afterwards writes a file that loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/Platform.h"
#include "engine/runtime/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = tvfuzz::FreshDirectory("prefs");
    engine::Platform platform = engine::Platform::Current();
    platform.persistentDataPath = dir.string();
    engine::Platform::SetCurrent(platform);
    engine::Runtime::Reset();
    tvfuzz::WriteBytes(dir / engine::PlayerPrefs::kFileName, data, size);

    (void)engine::PlayerPrefs::GetInt("a");
    (void)engine::PlayerPrefs::GetFloat("b");
    (void)engine::PlayerPrefs::GetString("c");
    engine::PlayerPrefs::SetInt("fuzz", 1);
    if (!engine::PlayerPrefs::Save()) {
        std::abort();
    }
    engine::Runtime::Reset();
    if (engine::PlayerPrefs::GetInt("fuzz") != 1) {
        std::abort();  // what was saved must read back
    }
    return 0;
}

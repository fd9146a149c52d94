// A URL fetch's response body, whatever it holds, as every kind of result a script may ask for:
// bytes, text, a texture, an asset bundle. Fetched from a file:// URL so the real fetch path
// (work thread, completion on the main thread) carries it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Texture2D.h"
#include "engine/assets/UrlFetch.h"
#include "engine/runtime/Runtime.h"
#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = tvfuzz::Scratch() / "response.bin";
    tvfuzz::WriteBytes(file, data, size);
    auto request = engine::UrlRequest::Get("file://" + file.string());
    if (!request->WaitBlocking(10.0)) {
        std::abort();
    }
    if (request->error().empty()) {
        if (request->data().size() != size) {
            std::abort();
        }
        (void)request->text();
        (void)request->texture();
        if (engine::AssetBundle* bundle = request->assetBundle()) {
            bundle->LoadAllAssets();
            bundle->Unload(true);
        }
    }
    request->Dispose();
    engine::Runtime::Reset();
    return 0;
}

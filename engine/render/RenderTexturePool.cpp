/*
 * Lends out render targets from one list that owns them. Get() marks a matching free entry as
 * taken or adds one, Release() marks it free again, and EndFrame() ages the free entries and
 * erases those idle for too long. A pointer from Get() stays good while its entry is in the list,
 * however the list grows or shifts, because each entry holds its target through a unique_ptr.
 */
#include "engine/render/RenderTexturePool.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"

namespace engine {

namespace {

struct Entry {
    std::unique_ptr<RenderTexture> target;
    bool taken = false;
    // EndFrame() calls since the last release; it does not advance while the target is taken.
    int idleFrames = 0;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

RenderTexture* RenderTexturePool::Get(int width, int height, int depth) {
    auto& entries = Entries();
    for (Entry& entry : entries) {
        RenderTexture& target = *entry.target;
        // Only an exact match is reused; a larger free target is passed over.
        if (!entry.taken && target.width() == width && target.height() == height && target.depth() == depth) {
            entry.taken = true;
            entry.idleFrames = 0;
            return &target;
        }
    }
    Entry entry;
    entry.target =
        std::make_unique<RenderTexture>(width, height, depth, "TempBuffer " + std::to_string(entries.size()));
    entry.taken = true;
    entries.push_back(std::move(entry));
    // The local entry was moved from, so the pointer is read from the list.
    return entries.back().target.get();
}

void RenderTexturePool::Release(RenderTexture* target) {
    if (target == nullptr) {
        return;
    }
    for (Entry& entry : Entries()) {
        if (entry.target.get() == target) {
            // A repeated release warns, yet still restarts the idle count below.
            if (!entry.taken) {
                Log::Warning("RenderTexture.ReleaseTemporary: \"" + target->name() +
                             "\" was already released");
            }
            entry.taken = false;
            entry.idleFrames = 0;
            return;
        }
    }
    // The name is read here, so even a foreign target must still be alive.
    Log::Warning("RenderTexture.ReleaseTemporary: \"" + target->name() +
                 "\" is not a temporary render texture");
}

void RenderTexturePool::EndFrame() {
    auto& entries = Entries();
    for (Entry& entry : entries) {
        if (!entry.taken) {
            ++entry.idleFrames;
        }
    }
    // With kFramesKept at 3, a released target survives two calls and is freed by the third,
    // unless Get() takes it in between.
    std::erase_if(entries,
                  [](const Entry& entry) { return !entry.taken && entry.idleFrames >= kFramesKept; });
}

void RenderTexturePool::Clear() {
    // Pointers from Get() are dead after this, those of taken targets included.
    Entries().clear();
}

int RenderTexturePool::takenCount() {
    const auto& entries = Entries();
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.taken; }));
}

int RenderTexturePool::freeCount() {
    return static_cast<int>(Entries().size()) - takenCount();
}

}  // namespace engine

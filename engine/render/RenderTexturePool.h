#pragma once

namespace engine {

class RenderTexture;

// The temporary render targets behind RenderTexture::GetTemporary: released targets wait in the
// pool and are handed out again for the same width, height and depth; one left unused for
// kFramesKept frames is freed. The render stage ends the pool's frame once per frame.
class RenderTexturePool {
  public:
    static constexpr int kFramesKept = 3;

    static RenderTexture* Get(int width, int height, int depth);
    // Targets that are not the pool's are refused with a warning.
    static void Release(RenderTexture* target);
    // Frees targets released kFramesKept or more frames ago.
    static void EndFrame();
    // Destroys every pooled target, taken or not (Runtime reset, shutdown).
    static void Clear();

    // Targets handed out and not given back.
    static int takenCount();
    // Targets waiting in the pool.
    static int freeCount();
};

}  // namespace engine

// A 720x1280 UI frame of 2,000 images from one sprite atlas, 500 of them moving each frame: the
// engine's frame (UI rebuild, batching, drawing, glFinish) against a hand-written GLES 3 program
// drawing the same 2,000 textured quads from one vertex buffer in one draw call, on the same kind
// of context (headless EGL) into the same kind of target (a 720x1280 RGBA8 framebuffer with a
// 24-bit depth and 8-bit stencil buffer, cleared as the engine's camera clears the screen).
#include "bench/engine/HeadlessDevice.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderStage.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/EglContext.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Screen.h"
#include "engine/scene/Node.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasDrawer.h"
#include "engine/ui/Image.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr int kImages = 2000;
// The moving images are the first ones in the list, so this must not exceed kImages.
constexpr int kMoving = 500;
constexpr int kCells = 8;  // the atlas is 8 x 8 sprites of 32 x 32
// Side of each square quad. In the baseline it is in pixels, so a 32-texel sprite is stretched by
// 1.25 and the linear filter has real work to do.
constexpr float kQuad = 40.0f;

// Both benchmarks take their texels from here. The atlas is 256 pixels a side, so x and y fit a
// byte without wrapping, and alpha is 255 throughout.
std::unique_ptr<engine::Texture2D> MakeAtlas() {
    // A UI atlas without mipmaps, as the baseline samples it.
    auto atlas = std::make_unique<engine::Texture2D>(kCells * 32, kCells * 32, engine::TextureFormat::RGBA32,
                                                     false, "atlas");
    for (int y = 0; y < atlas->height(); ++y) {
        for (int x = 0; x < atlas->width(); ++x) {
            // Colour follows position, which makes the cells differ: pixel (200, 100) gets red
            // 200, green 100 and blue 200 ^ 100 = 172.
            atlas->SetPixel32(x, y,
                              engine::Color32(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                              static_cast<std::uint8_t>((x ^ y) & 0xff), 255));
        }
    }
    atlas->Apply();
    return atlas;
}

// Where quad i starts and how it moves: the same walk for both sides.
struct Walk {
    std::vector<glm::vec2> position;
    std::vector<glm::vec2> velocity;
    explicit Walk(int count) {
        // The fixed seed gives both benchmarks the same starting places and speeds. The order of
        // the draws counts too: the braces below evaluate left to right, so x is drawn before y.
        std::mt19937 random(7);
        // The upper limits leave room for a whole quad, so positions start within 0 to 680 across
        // and 0 to 1240 up.
        std::uniform_real_distribution<float> x(0.0f, kWidth - kQuad), y(0.0f, kHeight - kQuad),
            v(-3.0f, 3.0f);
        for (int i = 0; i < count; ++i) {
            position.push_back({x(random), y(random)});
            velocity.push_back({v(random), v(random)});
        }
    }
    // Moves first, then turns the velocity round if the quad has left the screen. The position is
    // not clamped, so a quad can overshoot for a frame: from x = 679 at speed 2.5 it reaches
    // 681.5, and the next step brings it back to 679.
    void Step(int i) {
        position[i] += velocity[i];
        if (position[i].x < 0.0f || position[i].x > kWidth - kQuad)
            velocity[i].x = -velocity[i].x;
        if (position[i].y < 0.0f || position[i].y > kHeight - kQuad)
            velocity[i].y = -velocity[i].y;
    }
};

// Builds the whole scene untimed, then times moving the images, one engine step and the wait for
// the GPU. The atlas and sprites are locals passed on as raw pointers, so they have to outlive
// their use by the nodes; the closing Runtime::Reset runs while they still exist.
void BM_UiFrameEngine(benchmark::State& state) {
    if (!bench::EnsureHeadlessDevice()) {
        state.SkipWithError("no EGL");
        return;
    }
    engine::Runtime::Reset();
    engine::Screen::SetResolution(kWidth, kHeight);
    engine::RenderStage::Install();
    auto atlas = MakeAtlas();
    std::vector<std::unique_ptr<engine::Sprite>> sprites;
    // One sprite per cell, row by row. The expressions group from the left, so sprite 10 starts at
    // (10 % 8) * 32 = 64 and (10 / 8) * 32 = 32.
    for (int i = 0; i < kCells * kCells; ++i) {
        sprites.push_back(std::make_unique<engine::Sprite>(
            atlas.get(),
            engine::Rect(static_cast<float>(i % kCells * 32), static_cast<float>(i / kCells * 32), 32, 32),
            glm::vec2(0.5f)));
    }
    auto* camera = engine::Node::Create("Camera")->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    // An empty mask selects no layers, leaving the camera with just the clear to do.
    camera->SetCullingMask(0);
    engine::Node* canvasNode = engine::Node::Create("Canvas");
    canvasNode->AddComponent<engine::Canvas>();
    Walk walk(kImages);
    std::vector<engine::RectTransform*> rects;
    for (int i = 0; i < kImages; ++i) {
        engine::Node* node = engine::Node::Create("image");
        auto* rect = node->AddComponent<engine::RectTransform>();
        rect->SetParent(canvasNode->transform(), false);
        // With both anchors and the pivot at zero, the size delta is the full size and the walk's
        // position is a corner of the image, the same meaning it has in the baseline's place.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({kQuad, kQuad});
        rect->SetAnchoredPosition(walk.position[i]);
        // Sprites repeat after 64 images, so image 64 shows sprite 0 again; the baseline picks its
        // cells by the same rule.
        node->AddComponent<engine::Image>()->SetSprite(
            sprites[static_cast<std::size_t>(i % sprites.size())].get());
        rects.push_back(rect);
    }
    // An untimed first frame, so the initial build of all 2,000 images does not count towards the
    // measured ones.
    engine::Runtime::Step(1.0 / 60.0);
    int drawCalls = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMoving; ++i) {
            walk.Step(i);
            rects[static_cast<std::size_t>(i)]->SetAnchoredPosition(walk.position[i]);
        }
        engine::Runtime::Step(1.0 / 60.0);
        engine::gl::Device::Finish();
        // Overwritten each frame, so the reported counter is that of the last one.
        drawCalls = engine::CanvasDrawer::drawCallsThisFrame();
    }
    state.counters["ui_draw_calls"] = drawCalls;
    state.counters["frame_draw_calls"] = engine::RenderStage::lastFrameDrawCalls();
    engine::RenderStage::Uninstall();
    engine::Runtime::Reset();
}
BENCHMARK(BM_UiFrameEngine)->Unit(benchmark::kMillisecond);

// The null length array tells GL that the source is one null-terminated string.
GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Eight floats, 32 bytes, uploaded as they are. The attribute offsets 0, 8 and 24 below follow
// this field order, so any change here must be made there as well.
struct Vertex {
    float x, y;
    float r, g, b, a;
    float u, v;
};

void BM_UiFrameBaseline(benchmark::State& state) {
    if (!bench::EnsureHeadlessDevice()) {
        state.SkipWithError("no EGL");
        return;
    }
    // The GL calls from here on go directly to the driver and not through engine::gl::Device, so
    // its state is invalidated now and once more at the end.
    engine::gl::Device::InvalidateState();
    GLuint colour = 0, depth = 0, framebuffer = 0, texture = 0, program = 0, vbo = 0, ibo = 0, vao = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    // Reserves storage without contents; each frame clears the target before drawing.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    auto atlas = MakeAtlas();
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps. Only level 0 is uploaded, so without this line
    // the texture would be incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas->width(), atlas->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas->pixels().data());
    program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, R"(#version 300 es
        in vec2 a_Position; in vec4 a_Color; in vec2 a_TexCoord0;
        uniform vec2 u_Size; out vec4 v_color; out vec2 v_uv;
        void main() { v_color = a_Color; v_uv = a_TexCoord0;
                      gl_Position = vec4(a_Position / u_Size * 2.0 - 1.0, 0.0, 1.0); })"));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, R"(#version 300 es
        precision mediump float; uniform sampler2D u_Texture; in vec4 v_color; in vec2 v_uv; out vec4 o;
        void main() { o = texture(u_Texture, v_uv) * v_color; })"));
    // Attribute locations take effect at the next link, so these calls have to come before
    // glLinkProgram. The numbers 0, 1 and 2 are the ones used for the attribute pointers.
    glBindAttribLocation(program, 0, "a_Position");
    glBindAttribLocation(program, 1, "a_Color");
    glBindAttribLocation(program, 2, "a_TexCoord0");
    glLinkProgram(program);
    std::vector<std::uint32_t> indices;
    // Two triangles per quad sharing the diagonal from corner 0 to corner 2. Quad 3 owns vertices
    // 12 to 15 and gets indices 12, 13, 14, 14, 15, 12.
    for (std::uint32_t q = 0; q < kImages; ++q) {
        for (std::uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) {
            indices.push_back(q * 4 + k);
        }
    }
    glGenVertexArrays(1, &vao);
    // Bound before the buffers are set up because the vertex array records the index buffer
    // binding and the attribute pointers; the draw call relies on both.
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                 GL_STATIC_DRAW);
    // The attribute pointers refer to whichever array buffer is bound when they are set, and their
    // last argument is then a byte offset into it. The buffer stays bound for the uploads in the
    // timed loop.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(a);
    }
    Walk walk(kImages);
    std::vector<Vertex> vertices(static_cast<std::size_t>(kImages) * 4);
    // Rewrites the four corners of quad i from its current walk position; it changes only CPU
    // memory, and the upload comes later.
    auto place = [&](int i) {
        // Quad 75 uses cell 75 % 64 = 11, which is column 3 and row 1, so u0 = 0.375 and v0 =
        // 0.125. A cell spans 1/8 of the atlas each way.
        const float u0 = static_cast<float>(i % (kCells * kCells) % kCells) / kCells;
        const float v0 = static_cast<float>(i % (kCells * kCells) / kCells) / kCells;
        const float s = 1.0f / kCells;
        const glm::vec2 p = walk.position[i];
        Vertex* q = &vertices[static_cast<std::size_t>(i) * 4];
        // The corners go round the quad in order, as the index pattern requires. The white, opaque
        // vertex colour leaves the texel unchanged in the shader's multiplication.
        q[0] = {p.x, p.y, 1, 1, 1, 1, u0, v0};
        q[1] = {p.x, p.y + kQuad, 1, 1, 1, 1, u0, v0 + s};
        q[2] = {p.x + kQuad, p.y + kQuad, 1, 1, 1, 1, u0 + s, v0 + s};
        q[3] = {p.x + kQuad, p.y, 1, 1, 1, 1, u0 + s, v0};
    };
    // Places every quad once; the timed loop then refreshes only the first kMoving.
    for (int i = 0; i < kImages; ++i) {
        place(i);
    }
    // Uniforms are set on the program in use, so this must come first. The shader uses u_Size to
    // turn pixels into clip space: (360, 640) becomes (0, 0), the centre.
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "u_Size"), kWidth, kHeight);
    glUniform1i(glGetUniformLocation(program, "u_Texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glViewport(0, 0, kWidth, kHeight);
    // Without a depth test, overlapping quads blend in index order, later ones on top.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state) {
        for (int i = 0; i < kMoving; ++i) {
            walk.Step(i);
            place(i);
        }
        // Uploads all 8,000 vertices, 256,000 bytes, though only 500 quads moved: quads share one
        // buffer and its whole store is replaced each frame.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_DYNAMIC_DRAW);
        glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
        // Blocks until the GPU is done, so an iteration covers the drawing as well as the
        // submission, as in the engine's benchmark.
        glFinish();
    }
    // A constant, since the loop above issues exactly one glDrawElements per frame.
    state.counters["draw_calls"] = 1;
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteProgram(program);
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &colour);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &depth);
    engine::gl::Device::InvalidateState();
}
BENCHMARK(BM_UiFrameBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

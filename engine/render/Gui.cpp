/*
 * Queues box and label calls during the frame and draws them together when Draw runs. Box and
 * Label copy the current colours and font size into a command, so later style changes affect only
 * later calls. Draw batches the boxes into one vertex buffer, hands non-empty texts to the
 * installed drawer, then empties the queue. Styles last from frame to frame until set again or
 * reset by Clear.
 */
#include "engine/render/Gui.h"

#include <vector>

#include "engine/render/RenderStage.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderPrograms.h"
#include "engine/render/gl/Buffer.h"
#include "engine/render/gl/Device.h"
#include "engine/render/gl/VertexArray.h"

namespace engine {

namespace {

struct Command {
    Rect rect;
    std::string text;
    Color color;
    Color background;
    int fontSize = 14;
    bool box = false;
};

// Shared by all the methods here: the queue, the current style, the text drawer, and the device
// objects with the generation they were made for.
struct GuiState {
    std::vector<Command> commands;
    Color color = Color::white();
    Color background{0.0f, 0.0f, 0.0f, 0.6f};
    int fontSize = 14;
    Gui::TextDrawer textDrawer;
    gl::Buffer vertices{gl::BufferKind::Vertex};
    gl::VertexArray vertexArray;
    std::uint32_t generation = 0;
};

GuiState& State() {
    static GuiState state;
    return state;
}

// The vertex array definition in DrawBoxes relies on this layout: position at byte 0, colour from
// r onwards, 28 bytes in all.
struct Vertex {
    float x, y, z;
    float r, g, b, a;
};

// Builds six vertices per box in call order and draws them all at once, so where boxes overlap the
// later call comes out on top.
void DrawBoxes(const CameraView& view) {
    GuiState& s = State();
    std::vector<Vertex> vertices;
    const float height = static_cast<float>(view.targetHeight);
    for (const Command& command : s.commands) {
        if (!command.box) {
            continue;
        }
        // The background is tinted by the general colour, so with the default white it is used
        // unchanged.
        const Color c = command.background * command.color;
        const float x0 = command.rect.x;
        const float x1 = command.rect.x + command.rect.width;
        // Flips from y down to y up. With a target 600 high, a rect at y 10 and height 20 spans
        // 570 to 590.
        const float y0 = height - command.rect.y - command.rect.height;
        const float y1 = height - command.rect.y;
        const Vertex quad[6] = {{x0, y0, 0, c.r, c.g, c.b, c.a}, {x0, y1, 0, c.r, c.g, c.b, c.a},
                                {x1, y1, 0, c.r, c.g, c.b, c.a}, {x0, y0, 0, c.r, c.g, c.b, c.a},
                                {x1, y1, 0, c.r, c.g, c.b, c.a}, {x1, y0, 0, c.r, c.g, c.b, c.a}};
        vertices.insert(vertices.end(), std::begin(quad), std::end(quad));
    }
    if (vertices.empty()) {
        return;
    }
    const Shader* shader = Shader::Find("Hidden/Internal-GUI");
    const CompiledPass* pass = ShaderPrograms::Get(shader, 0, nullptr, 0);
    // Without the shader pass the boxes are lost for this frame, but Draw still goes on to the
    // texts.
    if (pass == nullptr) {
        return;
    }
    // Fresh wrappers are needed for a new device context. The new vertex array is not yet valid,
    // so it is defined again below.
    if (s.generation != gl::Device::generation()) {
        s.vertices = gl::Buffer(gl::BufferKind::Vertex);
        s.vertexArray = gl::VertexArray();
        s.generation = gl::Device::generation();
    }
    s.vertices.Upload(vertices.data(), vertices.size() * sizeof(Vertex), true);
    // Defined once per generation: only the buffer's contents change between frames, not the
    // layout.
    if (!s.vertexArray.valid()) {
        const gl::Buffer* buffers[] = {&s.vertices};
        const gl::VertexAttribute attributes[] = {
            {gl::kAttribPosition, 3, gl::AttributeType::Float, false, sizeof(Vertex), 0, 0},
            {gl::kAttribColor, 4, gl::AttributeType::Float, false, sizeof(Vertex), offsetof(Vertex, r), 0}};
        s.vertexArray.Define(buffers, attributes, nullptr);
    }
    DrawUniforms uniforms;
    uniforms.projection = glm::ortho(0.0f, static_cast<float>(view.targetWidth), 0.0f, height, -1.0f, 1.0f);
    uniforms.targetSize = {static_cast<float>(view.targetWidth), height};
    gl::Device::ApplyState(pass->state());
    pass->Apply(nullptr, uniforms);
    gl::Device::DrawArrays(s.vertexArray, gl::Topology::Triangles, 0, static_cast<int>(vertices.size()));
}

}  // namespace

// Without a render stage nothing would ever draw (and forget) the calls.
void Gui::Box(const Rect& rect, const std::string& text) {
    if (!RenderStage::installed()) {
        return;
    }
    GuiState& s = State();
    s.commands.push_back({rect, text, s.color, s.background, s.fontSize, true});
}

void Gui::Label(const Rect& rect, const std::string& text) {
    if (!RenderStage::installed()) {
        return;
    }
    GuiState& s = State();
    s.commands.push_back({rect, text, s.color, s.background, s.fontSize, false});
}

Color Gui::color() {
    return State().color;
}
void Gui::SetColor(const Color& color) {
    State().color = color;
}
Color Gui::backgroundColor() {
    return State().background;
}
void Gui::SetBackgroundColor(const Color& color) {
    State().background = color;
}
int Gui::fontSize() {
    return State().fontSize;
}
void Gui::SetFontSize(int size) {
    // Zero or a negative size restores the default of 14.
    State().fontSize = size > 0 ? size : 14;
}

void Gui::SetTextDrawer(TextDrawer drawer) {
    // An empty function removes the drawer; Draw then skips the texts.
    State().textDrawer = std::move(drawer);
}

void Gui::Draw(const CameraView& view) {
    GuiState& s = State();
    if (s.commands.empty()) {
        return;
    }
    // All boxes go first, so no box covers a text, even one queued before it.
    DrawBoxes(view);
    if (s.textDrawer) {
        const float height = static_cast<float>(view.targetHeight);
        // The drawer must not call Box or Label: adding to the queue could move the commands this
        // loop is reading.
        for (const Command& command : s.commands) {
            if (command.text.empty()) {
                continue;
            }
            // The same flip as in DrawBoxes, since the drawer expects the rect's bottom-left
            // corner with y up.
            const Rect rect(command.rect.x, height - command.rect.y - command.rect.height, command.rect.width,
                            command.rect.height);
            s.textDrawer(view, rect, command.text, command.color, command.fontSize, command.box);
        }
    }
    // Runs whether or not anything could be drawn, so commands do not pile up over frames.
    s.commands.clear();
}

// Restores the same defaults GuiState starts with. The text drawer and the device objects are
// kept.
void Gui::Clear() {
    GuiState& s = State();
    s.commands.clear();
    s.color = Color::white();
    s.background = Color(0.0f, 0.0f, 0.0f, 0.6f);
    s.fontSize = 14;
}

int Gui::pendingCount() {
    return static_cast<int>(State().commands.size());
}

}  // namespace engine

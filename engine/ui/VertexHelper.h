#pragma once

#include "engine/math/Color.h"
#include "engine/math/Glm.h"

#include <cstdint>
#include <vector>

namespace engine {

// One corner of UI geometry: a position in the graphic's local space, its colour and texture
// coordinate (0..1 across the texture, y up).
struct UIVertex {
    glm::vec3 position{0.0f};
    Color color = Color::white();
    glm::vec2 uv0{0.0f};
};

// Builds a graphic's mesh: vertices and triangles (three indices each, clockwise seen from the
// screen with y up, as lower-left, upper-left, upper-right of a quad).
class VertexHelper {
  public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void AddVert(const glm::vec3& position, const Color& color, const glm::vec2& uv) {
        vertices_.push_back({position, color, uv});
    }
    void AddVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
    void AddTriangle(int a, int b, int c) {
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
    }
    // Corners in the order lower-left, upper-left, upper-right, lower-right.
    void AddUIVertexQuad(const UIVertex quad[4]) {
        const int start = currentVertCount();
        for (int i = 0; i < 4; ++i) {
            AddVert(quad[i]);
        }
        AddTriangle(start, start + 1, start + 2);
        AddTriangle(start + 2, start + 3, start);
    }
    // An axis-aligned quad from min to max with uv from uvMin to uvMax.
    void AddRect(glm::vec2 min, glm::vec2 max, const Color& color, glm::vec2 uvMin, glm::vec2 uvMax) {
        const UIVertex quad[4] = {{{min.x, min.y, 0.0f}, color, {uvMin.x, uvMin.y}},
                                  {{min.x, max.y, 0.0f}, color, {uvMin.x, uvMax.y}},
                                  {{max.x, max.y, 0.0f}, color, {uvMax.x, uvMax.y}},
                                  {{max.x, min.y, 0.0f}, color, {uvMax.x, uvMin.y}}};
        AddUIVertexQuad(quad);
    }

    UIVertex& vertex(int index) { return vertices_[static_cast<std::size_t>(index)]; }
    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    std::vector<UIVertex>& mutableVertices() { return vertices_; }

  private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine

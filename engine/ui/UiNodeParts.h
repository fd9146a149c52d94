#pragma once

namespace engine {

class Canvas;
class CanvasGroup;
class CanvasRenderer;
class Graphic;
class Mask;
class Node;
class RectMask2D;

// The UI components of one node, found in one pass over its components: the per-frame walks
// over every UI node (draw order, batching) ask for all of them, and one lookup each would cost a
// failed dynamic_cast per component per question.
struct UiNodeParts {
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
    CanvasRenderer* renderer = nullptr;
    Graphic* graphic = nullptr;
    Mask* mask = nullptr;
    RectMask2D* rectMask = nullptr;

    // The first of each kind, as GetComponent would find it.
    static UiNodeParts Of(const Node& node);
};

}  // namespace engine

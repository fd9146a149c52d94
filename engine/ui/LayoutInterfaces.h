#pragma once

namespace engine {

// A UI element that reports sizes to layout: the horizontal inputs are calculated (children first)
// before any horizontal layout is set, the vertical ones after, since heights often follow widths.
// -1 means "no opinion" for any of the sizes.
class ILayoutElement {
  public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const = 0;
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const = 0;
    // Among several layout elements on one node, the highest priority answers.
    virtual int layoutPriority() const = 0;
};

// Something that sets rects during layout (parents first): groups place children, self
// controllers size their own rect.
class ILayoutController {
  public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// A controller that places its children: a layout root extends upwards through nodes with one.
class ILayoutGroup : public ILayoutController {};

// A controller that sizes its own rect; on one node these run before the groups.
class ILayoutSelfController : public ILayoutController {};

// An element that asks layout groups to leave it alone.
class ILayoutIgnorer {
  public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

}  // namespace engine

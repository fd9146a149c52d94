#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Glm.h"
#include "engine/scene/Behaviour.h"

namespace luabind {
class Registry;
}

// Classes the binding tests register: a value class with overloads, properties, statics and a
// base; an engine component with reflected fields; an enum.
namespace binding_test {

enum class Mood { Calm = 0, Angry = 2, Sleepy = 5 };

class Counter {
  public:
    Counter() = default;
    explicit Counter(int start) : value_(start) {}
    virtual ~Counter() = default;

    int value() const { return value_; }
    int step() const { return step_; }
    void SetStep(int step) { step_ = step; }

    int Add() { return value_ += step_; }
    int Add(int amount) { return value_ += amount; }
    int Add(int a, int b) { return value_ += a + b; }
    // Overloads by type: the integer form wins for integral numbers.
    std::string Describe(int n) const { return "int:" + std::to_string(n); }
    std::string Describe(double n) const { return "double:" + std::to_string(n); }
    std::string Describe(const std::string& text) const { return "string:" + text; }
    void Fail(const std::string& why) const { throw std::runtime_error("Counter failed: " + why); }
    std::vector<int> History(int count) const;
    std::optional<std::string> Maybe(bool give) const {
        return give ? std::optional<std::string>("here") : std::nullopt;
    }
    std::tuple<int, std::string> Pair() const { return {value_, "pair"}; }
    Mood mood = Mood::Calm;
    static int created;
    static std::string Version() { return "1.0"; }

  private:
    int value_ = 0;
    int step_ = 1;
};

class LabeledCounter : public Counter {
  public:
    LabeledCounter() = default;
    explicit LabeledCounter(std::string label) : label(std::move(label)) {}
    std::string label;
    std::string Label() const { return label + "=" + std::to_string(value()); }
};

// A component with reflected fields and methods.
class Gadget : public engine::Behaviour {
    ENGINE_COMPONENT(Gadget)
  public:
    float speed = 1.5f;
    int level = 3;
    std::string title = "gadget";
    glm::vec3 offset{1, 2, 3};
    engine::Color tint{1, 0, 0, 1};
    engine::Node* target = nullptr;
    int Computed() const { return level * 10; }

    int Twice(int x) const { return x * 2; }
    std::string NodeName() const;
    engine::Node* Owner() const { return node(); }
    glm::vec3 Offset() const { return offset; }
    void SetOffset(glm::vec3 v) { offset = v; }
};

class SpecialGadget : public Gadget {
    ENGINE_COMPONENT(SpecialGadget)
  public:
    bool special = true;
    std::string Special() const { return "special " + title; }
};

// Static probes of the engine's math, for comparing the Lua value types with it.
struct MathProbe {};

// Registers the classes above (and engine::Node as "Node") into the interpreter.
void RegisterTestClasses(luabind::Registry& registry);
// Registers the reflected types once.
void RegisterTestTypes();

}  // namespace binding_test

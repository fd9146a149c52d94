#pragma once

namespace engine {
class TypeRegistry;
}

// The curves library's types for templates, scenes and the packer: Curve, CurvePoint and the
// CurveConfig record.
void RegisterCurvesTypes(engine::TypeRegistry& registry);

/*
 * Describes CurvePoint to the reflection system with no fields, as it holds no data.
 */
#include "cinematics/curves/CurvePoint.h"

#include "engine/reflect/Reflect.h"

TV_REFLECT(CurvePoint, "CurvePoint", engine::Behaviour) {}

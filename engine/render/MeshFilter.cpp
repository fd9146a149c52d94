/*
 * Registers MeshFilter for reflection, exposing its mesh by reference as the property
 * "sharedMesh".
 */
#include "engine/render/MeshFilter.h"

#include "engine/reflect/Reflect.h"

using engine::MeshFilter;

TV_REFLECT(MeshFilter, "MeshFilter", engine::Component) {
    type.Property("sharedMesh", &MeshFilter::sharedMeshRef, &MeshFilter::SetSharedMeshRef);
}

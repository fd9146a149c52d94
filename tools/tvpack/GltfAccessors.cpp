#include "tools/tvpack/GltfAccessors.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>

namespace tvpack::gltf {

namespace {

struct Layout {
    const unsigned char* base = nullptr;  // null: all zeros (an accessor without a buffer view)
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int componentSize = 0;
    bool normalized = false;
};

std::string Where(int index) {
    return "accessor " + std::to_string(index);
}

bool Locate(const tinygltf::Model& model, int index, int components, Layout& layout, std::string& error) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
        error = Where(index) + " does not exist (" + std::to_string(model.accessors.size()) + " accessors)";
        return false;
    }
    const tinygltf::Accessor& accessor = model.accessors[index];
    if (accessor.sparse.isSparse) {
        error = Where(index) + ": sparse accessors are not supported";
        return false;
    }
    const int found = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
    if (found != components) {
        error = Where(index) + " has " + std::to_string(found) + " components per element, " +
                std::to_string(components) + " expected";
        return false;
    }
    layout.componentType = accessor.componentType;
    layout.componentSize =
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
    if (layout.componentSize <= 0) {
        error = Where(index) + " has unknown component type " + std::to_string(accessor.componentType);
        return false;
    }
    layout.normalized = accessor.normalized;
    layout.count = accessor.count;
    const std::uint64_t element = static_cast<std::uint64_t>(layout.componentSize) * components;
    if (accessor.bufferView < 0) {
        if (layout.count > (1u << 24)) {
            error = Where(index) + " has " + std::to_string(layout.count) + " elements and no data";
            return false;
        }
        return true;
    }
    if (static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size()) {
        error = Where(index) + " names buffer view " + std::to_string(accessor.bufferView) + " of " +
                std::to_string(model.bufferViews.size());
        return false;
    }
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
        error = "buffer view " + std::to_string(accessor.bufferView) + " names buffer " +
                std::to_string(view.buffer) + " of " + std::to_string(model.buffers.size());
        return false;
    }
    const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
        error = "buffer view " + std::to_string(accessor.bufferView) + " reaches past the end of buffer " +
                std::to_string(view.buffer) + " (" + std::to_string(data.size()) + " bytes)";
        return false;
    }
    layout.stride = view.byteStride != 0 ? view.byteStride : static_cast<std::size_t>(element);
    if (layout.stride < element) {
        error =
            Where(index) + ": byte stride " + std::to_string(view.byteStride) + " is shorter than an element";
        return false;
    }
    if (layout.count > 0) {
        // The last element must end inside the view; each product is bounded by the view's size.
        const std::uint64_t last = accessor.byteOffset + element;
        if (accessor.byteOffset > view.byteLength || last > view.byteLength ||
            layout.count - 1 > (view.byteLength - last) / layout.stride) {
            error = Where(index) + " of " + std::to_string(layout.count) +
                    " elements reaches past the end of buffer view " + std::to_string(accessor.bufferView) +
                    " (" + std::to_string(view.byteLength) + " bytes)";
            return false;
        }
    }
    layout.base = data.data() + view.byteOffset + accessor.byteOffset;
    return true;
}

template <typename T>
T Load(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

}  // namespace

long long AccessorCount(const tinygltf::Model& model, int index, std::string& error) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
        error = Where(index) + " does not exist (" + std::to_string(model.accessors.size()) + " accessors)";
        return -1;
    }
    return static_cast<long long>(model.accessors[index].count);
}

bool ReadFloats(const tinygltf::Model& model, int index, int components, std::vector<float>& out,
                std::string& error) {
    Layout layout;
    if (!Locate(model, index, components, layout, error)) {
        return false;
    }
    if (layout.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !layout.normalized) {
        error = Where(index) + " holds integers that are not normalized; floats expected";
        return false;
    }
    out.assign(layout.count * components, 0.0f);
    if (layout.base == nullptr) {
        return true;
    }
    for (std::size_t i = 0; i < layout.count; ++i) {
        const unsigned char* row = layout.base + i * layout.stride;
        for (int c = 0; c < components; ++c) {
            const unsigned char* at = row + static_cast<std::size_t>(c) * layout.componentSize;
            float value = 0.0f;
            switch (layout.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    value = Load<float>(at);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    value = Load<std::uint8_t>(at) / 255.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    value = std::max(Load<std::int8_t>(at) / 127.0f, -1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                    value = Load<std::uint16_t>(at) / 65535.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_SHORT:
                    value = std::max(Load<std::int16_t>(at) / 32767.0f, -1.0f);
                    break;
                default:
                    error = Where(index) + " has component type " + std::to_string(layout.componentType) +
                            ", which cannot be normalized";
                    return false;
            }
            out[i * components + c] = value;
        }
    }
    return true;
}

bool ReadUints(const tinygltf::Model& model, int index, int components, std::vector<std::uint32_t>& out,
               std::string& error) {
    Layout layout;
    if (!Locate(model, index, components, layout, error)) {
        return false;
    }
    out.assign(layout.count * components, 0u);
    if (layout.base == nullptr) {
        return true;
    }
    for (std::size_t i = 0; i < layout.count; ++i) {
        const unsigned char* row = layout.base + i * layout.stride;
        for (int c = 0; c < components; ++c) {
            const unsigned char* at = row + static_cast<std::size_t>(c) * layout.componentSize;
            switch (layout.componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    out[i * components + c] = Load<std::uint8_t>(at);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                    out[i * components + c] = Load<std::uint16_t>(at);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    out[i * components + c] = Load<std::uint32_t>(at);
                    break;
                default:
                    error = Where(index) + " has component type " + std::to_string(layout.componentType) +
                            "; unsigned integers expected";
                    return false;
            }
        }
    }
    return true;
}

}  // namespace tvpack::gltf

/*
 * Copies the elements of a glTF accessor into a flat vector of floats or unsigned integers. Find
 * checks the index and the element's shape, Locate works out a Layout and proves that the elements
 * lie inside their view and buffer, and LoadFloats or LoadUints then converts them without further
 * bounds tests. ApplySparse runs last and overwrites single elements, with its indices and values
 * read through the same steps. The functions that can fail set `error`, and after a failure the
 * output may be partly filled.
 */
#include "tools/tvpack/GltfAccessors.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>

namespace tvpack::gltf {

namespace {

// Where the elements of an accessor (or of a sparse accessor's indices or values) lie.
struct Layout {
    const unsigned char* base = nullptr;  // null: all zeros (an accessor without a buffer view)
    // Bytes from the start of one element to the start of the next; larger than the element itself
    // when several attributes are interleaved in one view.
    std::size_t stride = 0;
    std::size_t count = 0;
    // Has to be set before LocateView is called, which derives componentSize from it.
    int componentType = 0;
    int componentSize = 0;
    // Tells LoadFloats that integers stand for fractions, to be scaled into 0 to 1 or -1 to 1.
    bool normalized = false;
};

std::string Where(int index) {
    return "accessor " + std::to_string(index);
}

// Checks that `count` elements of `components` components from `byteOffset` into the buffer view
// lie inside it, and the view inside its buffer. Sparse data is tightly packed (useViewStride
// false); accessors use the view's stride.
bool LocateView(const tinygltf::Model& model, int viewIndex, std::size_t byteOffset, std::size_t count,
                int components, bool useViewStride, const std::string& where, Layout& layout,
                std::string& error) {
    layout.count = count;
    layout.componentSize =
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(layout.componentType));
    if (layout.componentSize <= 0) {
        error = where + " has unknown component type " + std::to_string(layout.componentType);
        return false;
    }
    // Bytes of one element: three float components give 4 * 3 = 12.
    const std::uint64_t element = static_cast<std::uint64_t>(layout.componentSize) * components;
    if (viewIndex < 0 || static_cast<std::size_t>(viewIndex) >= model.bufferViews.size()) {
        error = where + " names buffer view " + std::to_string(viewIndex) + " of " +
                std::to_string(model.bufferViews.size());
        return false;
    }
    const tinygltf::BufferView& view = model.bufferViews[viewIndex];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) {
        error = "buffer view " + std::to_string(viewIndex) + " names buffer " + std::to_string(view.buffer) +
                " of " + std::to_string(model.buffers.size());
        return false;
    }
    const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
    // The offset is tested first, so the subtraction cannot wrap below zero. Adding offset and
    // length instead could overflow and let a bad view through.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
        error = "buffer view " + std::to_string(viewIndex) + " reaches past the end of buffer " +
                std::to_string(view.buffer) + " (" + std::to_string(data.size()) + " bytes)";
        return false;
    }
    // A view stride of 0 means tightly packed, so the element size stands in: 12 for three floats.
    layout.stride =
        useViewStride && view.byteStride != 0 ? view.byteStride : static_cast<std::size_t>(element);
    // With a shorter stride, neighbouring elements would overlap.
    if (layout.stride < element) {
        error = where + ": byte stride " + std::to_string(view.byteStride) + " is shorter than an element";
        return false;
    }
    // The last element needs only its own bytes, not a full stride. With 12-byte elements, stride
    // 16 and a view of 60 bytes, last is 12 and (60 - 12) / 16 is 3, so 4 elements fit although 4
    // * 16 is 64; a fifth fails. Dividing avoids a product of count and stride that could
    // overflow, and byteOffset is tested by itself first because the sum in `last` could wrap.
    if (count > 0) {
        // The last element must end inside the view; each product is bounded by the view's size.
        const std::uint64_t last = byteOffset + element;
        if (byteOffset > view.byteLength || last > view.byteLength ||
            count - 1 > (view.byteLength - last) / layout.stride) {
            error = where + " of " + std::to_string(count) +
                    " elements reaches past the end of buffer view " + std::to_string(viewIndex) + " (" +
                    std::to_string(view.byteLength) + " bytes)";
            return false;
        }
    }
    // Points into the model's own buffer, so a Layout is usable only while the model is alive and
    // unchanged.
    layout.base = data.data() + view.byteOffset + byteOffset;
    return true;
}

// Returns a pointer into the model, or null with `error` set. The component count must match
// exactly, since the callers size and index their output by the number they asked for, not by the
// accessor's own.
const tinygltf::Accessor* Find(const tinygltf::Model& model, int index, int components, std::string& error) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) {
        error = Where(index) + " does not exist (" + std::to_string(model.accessors.size()) + " accessors)";
        return nullptr;
    }
    const tinygltf::Accessor& accessor = model.accessors[index];
    const int found = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
    if (found != components) {
        error = Where(index) + " has " + std::to_string(found) + " components per element, " +
                std::to_string(components) + " expected";
        return nullptr;
    }
    return &accessor;
}

// Fills the layout for the accessor's base data. Without a buffer view it succeeds with a null
// base, which the load functions take as "leave the zeros alone".
bool Locate(const tinygltf::Model& model, int index, const tinygltf::Accessor& accessor, int components,
            Layout& layout, std::string& error) {
    layout.componentType = accessor.componentType;
    layout.normalized = accessor.normalized;
    if (accessor.bufferView < 0) {
        // All zeros (a sparse accessor's base): no bytes bound the count, so a limit does.
        layout.count = accessor.count;
        layout.componentSize =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
        // The limit is 16777216 values in total, so three components allow 5592405 elements. It
        // keeps a tiny file with a huge count from causing a huge allocation in ReadFloats or
        // ReadUints.
        if (layout.componentSize <= 0 || layout.count > (std::size_t{1} << 24) / components) {
            error = Where(index) + " has " + std::to_string(layout.count) + " elements of component type " +
                    std::to_string(accessor.componentType) + " and no data";
            return false;
        }
        return true;
    }
    return LocateView(model, accessor.bufferView, accessor.byteOffset, accessor.count, components, true,
                      Where(index), layout, error);
}

template <typename T>
T Load(const unsigned char* at) {
    // The bytes are copied because a component may lie at an address not aligned for T, where
    // reading through a cast pointer would be undefined. They are taken in the machine's byte
    // order, which has to be little-endian as glTF data is.
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// `out` must have room for count * components values and already hold zeros, because nothing is
// written when the base is null.
bool LoadFloats(const Layout& layout, int components, float* out, const std::string& where,
                std::string& error) {
    // Plain integers are refused, not converted, so a wrong accessor is reported instead of giving
    // values like 200 where a fraction is expected.
    if (layout.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !layout.normalized) {
        error = where + " holds integers that are not normalized; floats expected";
        return false;
    }
    for (std::size_t i = 0; i < layout.count && layout.base != nullptr; ++i) {
        const unsigned char* row = layout.base + i * layout.stride;
        for (int c = 0; c < components; ++c) {
            const unsigned char* at = row + static_cast<std::size_t>(c) * layout.componentSize;
            float value = 0.0f;
            switch (layout.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    value = Load<float>(at);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    // 255 becomes 1 and 51 becomes 0.2.
                    value = Load<std::uint8_t>(at) / 255.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    // Signed bytes reach one step further down than up: -128 / 127 is about
                    // -1.008, so it is clamped to -1, the same result as for -127.
                    value = std::max(Load<std::int8_t>(at) / 127.0f, -1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                    value = Load<std::uint16_t>(at) / 65535.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_SHORT:
                    // Clamped for the same reason: -32768 / 32767 lies just below -1.
                    value = std::max(Load<std::int16_t>(at) / 32767.0f, -1.0f);
                    break;
                // Normalized 32-bit integers end up here.
                default:
                    error = where + " has component type " + std::to_string(layout.componentType) +
                            ", which cannot be normalized";
                    return false;
            }
            out[i * components + c] = value;
        }
    }
    return true;
}

// Widens 8-bit and 16-bit values to 32 bits without scaling; the normalized flag is not looked at.
// Signed and float components are refused. As in LoadFloats, a null base leaves the caller's zeros
// in place.
bool LoadUints(const Layout& layout, int components, std::uint32_t* out, const std::string& where,
               std::string& error) {
    for (std::size_t i = 0; i < layout.count && layout.base != nullptr; ++i) {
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
                    error = where + " has component type " + std::to_string(layout.componentType) +
                            "; unsigned integers expected";
                    return false;
            }
        }
    }
    return true;
}

// A sparse accessor replaces some elements of its base: `count` indices (unsigned, tightly
// packed) name the elements, and as many values replace them.
template <typename T, typename LoadFn>
bool ApplySparse(const tinygltf::Model& model, int index, const tinygltf::Accessor& accessor, int components,
                 std::vector<T>& out, LoadFn load, std::string& error) {
    // `out` already holds the base elements at this point, so an accessor that is not sparse is
    // finished.
    if (!accessor.sparse.isSparse) {
        return true;
    }
    const std::string where = Where(index) + " sparse";
    // The sign is tested before the cast, which would turn a negative count into a huge one.
    if (accessor.sparse.count < 0 || static_cast<std::size_t>(accessor.sparse.count) > accessor.count) {
        error = where + " count " + std::to_string(accessor.sparse.count) + " exceeds the accessor's " +
                std::to_string(accessor.count) + " elements";
        return false;
    }
    const auto count = static_cast<std::size_t>(accessor.sparse.count);
    Layout indices;
    indices.componentType = accessor.sparse.indices.componentType;
    std::vector<std::uint32_t> targets(count);
    // Each index is a single component and the data has no stride. LocateView has to succeed
    // before LoadUints reads anything, which the order of the two conditions ensures. A negative
    // offset counts as 0.
    if (!LocateView(model, accessor.sparse.indices.bufferView,
                    static_cast<std::size_t>(std::max(accessor.sparse.indices.byteOffset, 0)), count, 1,
                    false, where + " indices", indices, error) ||
        !LoadUints(indices, 1, targets.data(), where + " indices", error)) {
        return false;
    }
    // The values have the accessor's own component type and normalization, so the same `load`
    // converts them exactly like the base data. T has to be the type that `load` writes.
    Layout values;
    values.componentType = accessor.componentType;
    values.normalized = accessor.normalized;
    std::vector<T> replaced(count * components);
    if (!LocateView(model, accessor.sparse.values.bufferView,
                    static_cast<std::size_t>(std::max(accessor.sparse.values.byteOffset, 0)), count,
                    components, false, where + " values", values, error) ||
        !load(values, components, replaced.data(), where + " values", error)) {
        return false;
    }
    // Each target is checked before its write, because it comes from the file and would otherwise
    // index past `out`. With 3 components, target 5 replaces out[15] to out[17]. If a target
    // occurs twice, the later value stays.
    for (std::size_t i = 0; i < count; ++i) {
        if (targets[i] >= accessor.count) {
            error = where + " index " + std::to_string(targets[i]) + " is past its " +
                    std::to_string(accessor.count) + " elements";
            return false;
        }
        std::copy_n(replaced.begin() + static_cast<std::ptrdiff_t>(i * components), components,
                    out.begin() + static_cast<std::ptrdiff_t>(targets[i] * components));
    }
    return true;
}

}  // namespace

// Reads float components or normalized integers. `out` is left alone if the accessor cannot be
// found or located, and replaced otherwise.
bool ReadFloats(const tinygltf::Model& model, int index, int components, std::vector<float>& out,
                std::string& error) {
    const tinygltf::Accessor* accessor = Find(model, index, components, error);
    Layout layout;
    // The null test comes first, so Locate is not handed a missing accessor.
    if (accessor == nullptr || !Locate(model, index, *accessor, components, layout, error)) {
        return false;
    }
    // Zeros are the result for an accessor without a buffer view, and the full size is what lets
    // the load functions write by index: 4 elements of 3 components give 12 floats.
    out.assign(layout.count * components, 0.0f);
    // The base has to be loaded before the sparse values, or it would overwrite them.
    return LoadFloats(layout, components, out.data(), Where(index), error) &&
           ApplySparse(model, index, *accessor, components, out, LoadFloats, error);
}

// Takes the same path as ReadFloats, but with LoadUints for both the base and the sparse values,
// so float or signed data fails.
bool ReadUints(const tinygltf::Model& model, int index, int components, std::vector<std::uint32_t>& out,
               std::string& error) {
    const tinygltf::Accessor* accessor = Find(model, index, components, error);
    Layout layout;
    if (accessor == nullptr || !Locate(model, index, *accessor, components, layout, error)) {
        return false;
    }
    // Sized and zeroed for the same reasons as in ReadFloats; a null base leaves these zeros for
    // ApplySparse to fill in.
    out.assign(layout.count * components, 0u);
    return LoadUints(layout, components, out.data(), Where(index), error) &&
           ApplySparse(model, index, *accessor, components, out, LoadUints, error);
}

}  // namespace tvpack::gltf

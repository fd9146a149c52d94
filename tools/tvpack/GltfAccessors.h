#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace tvpack::gltf {

// Reads accessor `index` as rows of `components` numbers, refusing any other element type and
// any offset, stride or count that reaches outside its buffer view or buffer (the parser does
// not check those). Floats take float components, or normalized integer ones scaled to 0..1 /
// -1..1 as glTF defines.
bool ReadFloats(const tinygltf::Model& model, int index, int components, std::vector<float>& out,
                std::string& error);
// Unsigned integer components (indices, joints): unsigned byte, short or int.
bool ReadUints(const tinygltf::Model& model, int index, int components, std::vector<std::uint32_t>& out,
               std::string& error);
// The accessor's element count, or -1 with an error for an index out of range.
long long AccessorCount(const tinygltf::Model& model, int index, std::string& error);

}  // namespace tvpack::gltf

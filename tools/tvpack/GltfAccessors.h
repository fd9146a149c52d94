#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tinygltf {
class Model;
}

namespace tvpack::gltf {

// Reads accessor `index` as rows of `components` numbers, with its sparse replacements applied,
// refusing any other element type and any offset, stride, count or sparse index that reaches
// outside its data (the parser does not check those). Floats take float components, or normalized integer
// ones scaled to 0..1 / -1..1 as glTF defines.
bool ReadFloats(const tinygltf::Model& model, int index, int components, std::vector<float>& out,
                std::string& error);
// Unsigned integer components (indices, joints): unsigned byte, short or int.
bool ReadUints(const tinygltf::Model& model, int index, int components, std::vector<std::uint32_t>& out,
               std::string& error);

}  // namespace tvpack::gltf

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Mesh;

// The engine's own mesh payload inside asset bundles (docs/formats.md, "Mesh asset"): what the
// packer writes from glTF and the player reads without parsing glTF. The reader checks every
// count against the bytes left before it allocates, and the decoded arrays with
// Mesh::Validate, so a damaged payload is a clear error and never a crash.
class MeshCodec {
  public:
    static constexpr std::uint32_t kVersion = 1;

    static std::vector<std::uint8_t> Encode(const Mesh& mesh);
    // Null, with the problem in `error`, for anything this version does not read exactly.
    static std::unique_ptr<Mesh> Decode(const std::string& name, std::span<const std::uint8_t> bytes,
                                        std::string& error);
};

}  // namespace engine

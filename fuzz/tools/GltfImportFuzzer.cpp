// Models are authored by hand or by any exporter; the packer must refuse a broken one with a
// reason and never crash, hang on it or read outside its bundle folder. The first byte picks the
// container (.gltf text or .glb binary); the folder is empty, so external files never resolve.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/tvpack/GltfImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const std::filesystem::path folder = [] {
        const auto dir = std::filesystem::temp_directory_path() / "tv-gltf-fuzz";
        std::filesystem::create_directories(dir);
        return dir;
    }();
    const bool binary = (data[0] & 1) != 0;
    const std::filesystem::path file = folder / (binary ? "model.glb" : "model.gltf");
    tvpack::GltfImport imported;
    std::string error;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    if (!tvpack::ImportGltf(file, "model", bytes, folder, imported, error) && error.empty()) {
        std::abort();  // refused without a reason
    }
    tvpack::GltfBufferFiles(file, bytes, folder);
    return 0;
}

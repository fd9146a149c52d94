#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gl {

enum class UniformType : std::uint8_t { Float, Vec2, Vec3, Vec4, Mat3, Mat4, Int, Sampler2D, Other };

struct UniformInfo {
    std::string name;  // without a trailing "[0]"
    int location = -1;
    UniformType type = UniformType::Other;
    int arraySize = 1;
    // The texture unit a sampler reads (fixed at link, in declaration order); -1 otherwise.
    int unit = -1;
};

// A linked vertex + fragment program. Attributes are bound to the fixed locations of
// VertexArray.h before linking, so any mesh layout fits any program.
class Program {
  public:
    Program() = default;
    Program(Program&& other) noexcept { *this = static_cast<Program&&>(other); }
    Program& operator=(Program&& other) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() { Release(); }

    // Compiles and links. On failure returns false with `stage` ("vertex", "fragment" or "link")
    // and the driver's message in `log`, and the program stays invalid.
    bool Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& stage,
               std::string& log);
    void Release();

    bool valid() const { return id_ != 0; }
    std::uint32_t id() const { return id_; }
    const std::vector<UniformInfo>& uniforms() const { return uniforms_; }
    // -1 when the program has no active uniform of that name.
    int Location(std::string_view name) const;

  private:
    std::uint32_t id_ = 0;
    std::uint32_t generation_ = 0;
    std::vector<UniformInfo> uniforms_;
};

}  // namespace engine::gl

/*
 * Turns a pair of shader sources into a linked GL program and a table of its active uniforms.
 * Build compiles both stages, fixes the attribute locations, links, then walks the uniforms and
 * gives each 2D sampler uniform its texture unit. Location and `uniforms()` read that table
 * afterwards without asking GL. Release clears the table together with the program name.
 */
#include "engine/render/gl/Program.h"

#include <string>

#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/VertexArray.h"

namespace engine::gl {

namespace {

// A shader's or program's info log, without the trailing NULs and newlines drivers add.
template <typename GetLength, typename GetLog>
std::string InfoLog(GLuint object, GetLength getLength, GetLog getLog) {
    // GL counts the terminating NUL in this length, so a log of "abc" reports 4, and 0 means there
    // is no log. The string is sized to hold the NUL, which the loop below trims off.
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        getLog(object, length, nullptr, log.data());
    }
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) {
        log.pop_back();
    }
    return log;
}

std::string ShaderLog(GLuint shader) {
    return InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string ProgramLog(GLuint program) {
    return InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

// Returns a shader the caller must delete, or 0 with the driver's message in `log`; a failed
// shader is already deleted here.
GLuint CompileStage(GLenum kind, const std::string& source, std::string& log) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        log = ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

UniformType UniformTypeOf(GLenum type) {
    switch (type) {
        case GL_FLOAT:
            return UniformType::Float;
        case GL_FLOAT_VEC2:
            return UniformType::Vec2;
        case GL_FLOAT_VEC3:
            return UniformType::Vec3;
        case GL_FLOAT_VEC4:
            return UniformType::Vec4;
        case GL_FLOAT_MAT3:
            return UniformType::Mat3;
        case GL_FLOAT_MAT4:
            return UniformType::Mat4;
        case GL_INT:
        // Booleans share Int because GL lets glUniform1i set them.
        case GL_BOOL:
            return UniformType::Int;
        case GL_SAMPLER_2D:
            return UniformType::Sampler2D;
        default:
            return UniformType::Other;
    }
}

}  // namespace

Program& Program::operator=(Program&& other) noexcept {
    if (this != &other) {
        Release();
        id_ = other.id_;
        generation_ = other.generation_;
        uniforms_ = std::move(other.uniforms_);
        other.id_ = 0;
        other.generation_ = 0;
    }
    return *this;
}

// The previous program is released first, so a failed rebuild leaves no program rather than the
// old one.
bool Program::Build(const std::string& vertexSource, const std::string& fragmentSource, std::string& stage,
                    std::string& log) {
    Release();
    if (!Device::available()) {
        stage = "link";
        log = "no graphics device";
        return false;
    }
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, log);
    if (vertex == 0) {
        stage = "vertex";
        return false;
    }
    GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (fragment == 0) {
        glDeleteShader(vertex);
        stage = "fragment";
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations take effect only at the next link, so they are bound before glLinkProgram. Binding
    // a name the shader does not declare is harmless.
    for (std::uint32_t location = 0; location < kAttributeCount; ++location) {
        glBindAttribLocation(program, location, AttributeName(location));
    }
    glLinkProgram(program);
    // The linked program no longer needs the shader objects. GL only flags them while they are
    // attached and frees them along with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        stage = "link";
        log = ProgramLog(program);
        glDeleteProgram(program);
        return false;
    }
    // The members are set before the uniform walk because UseProgram takes this object and the
    // failure path below relies on Release to delete the program.
    id_ = program;
    generation_ = Device::generation();

    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::string name(static_cast<std::size_t>(maxLength > 0 ? maxLength : 1), '\0');
    // glUniform1i writes to the program in use, so this one must be current before the sampler
    // units are assigned.
    Device::UseProgram(*this);
    int sampler = 0;
    for (GLint index = 0; index < count; ++index) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(index), maxLength, &length, &size, &type,
                           name.data());
        UniformInfo info;
        info.name.assign(name.data(), static_cast<std::size_t>(length));
        info.location = glGetUniformLocation(program, info.name.c_str());
        // GL reports arrays by their first element: "u_Lights[0]" has 11 characters and is cut to
        // the 8 of "u_Lights", the form Location compares against.
        if (info.name.size() > 3 && info.name.ends_with("[0]")) {
            info.name.resize(info.name.size() - 3);
        }
        info.type = UniformTypeOf(type);
        info.arraySize = size;
        if (info.location < 0) {
            continue;  // a member of a uniform block
        }
        if (info.type == UniformType::Sampler2D) {
            // Units run from 0 to kSamplerUnits - 1. One sampler more fails the whole build, and
            // Release also clears the uniforms collected so far.
            if (sampler == Device::kSamplerUnits) {
                stage = "link";
                log = "more than " + std::to_string(Device::kSamplerUnits) + " textures";
                Release();
                return false;
            }
            // Each sampler gets its own unit for good, in declaration order.
            info.unit = sampler++;
            glUniform1i(info.location, info.unit);
        }
        uniforms_.push_back(std::move(info));
    }
    return true;
}

int Program::Location(std::string_view name) const {
    for (const UniformInfo& uniform : uniforms_) {
        if (uniform.name == name) {
            return uniform.location;
        }
    }
    return -1;
}

void Program::Release() {
    // With its context gone the program no longer exists, so the name is just forgotten.
    if (id_ != 0 && detail::ContextAlive(generation_)) {
        glDeleteProgram(id_);
    }
    id_ = 0;
    generation_ = 0;
    uniforms_.clear();
}

}  // namespace engine::gl

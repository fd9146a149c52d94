/*
 * Builds shaders on the device and judges them by the log and by the pixels they leave. The source
 * goes through ParseShaderFile and Shader::Define into a Material, and a Blit without source or
 * destination draws that material over the screen. ShaderPrograms::Builds asks for the same build
 * without drawing, for a pass and, if a material is given, for the variant its keywords select.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderParser.h"
#include "engine/render/ShaderPrograms.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

using ShaderCompileTest = RenderFixture;

TEST_F(ShaderCompileTest, CompileErrorNamesShaderPassAndFileLineAndDrawsMagenta) {
    const char* source =
        R"({"name": "Test/Broken", "passes": [{"name": "Main", "vertex": "v", "fragment": "f"}]}
--- v
in vec3 a_Position;
void main() { gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0); }
--- f
out vec4 fragColor;
void main() {
    fragColor = undeclaredThing;
}
)";
    Shader::Definition definition;
    std::string error;
    ASSERT_TRUE(ParseShaderFile(source, "broken.shader", definition, error)) << error;
    Material material(Shader::Define(std::move(definition)));
    // The capture starts before the first draw because the compile error is reported when the pass
    // is first needed, not by the parser, which accepts this file.
    ScopedLogCapture log;
    Graphics::Blit(nullptr, nullptr, &material);
    // The second draw gives a repeated error the chance to show; the count below must still be
    // one.
    Graphics::Blit(nullptr, nullptr, &material);
    const auto errors = log->Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << "said once, not every draw";
    EXPECT_NE(errors[0].find("Shader error in 'Test/Broken' pass 0 (Main), fragment stage [broken.shader]"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("0:8("), std::string::npos) << "the file's line of the error: " << errors[0];
    EXPECT_NE(errors[0].find("undeclaredThing"), std::string::npos) << errors[0];
    EXPECT_FALSE(ShaderPrograms::Builds(material.shader(), 0));
    const auto pixels = Screen();
    // The first and the last pixel are opposite corners, so the magenta has to cover the whole
    // screen.
    EXPECT_EQ(pixels[0], Color32(255, 0, 255, 255));
    EXPECT_EQ(pixels[kSize * kSize - 1], Color32(255, 0, 255, 255));
}

TEST_F(ShaderCompileTest, BuiltinShadersAllBuild) {
    for (const char* name : {"Unlit/Texture", "Unlit/Color", "UI/Default", "UI/Text", "Sprites/Default",
                             "Simple/Lit", "Hidden/BlitCopy", "Hidden/Internal-GUI"}) {
        const Shader* shader = Shader::Find(name);
        ASSERT_NE(shader, nullptr) << name;
        for (int pass = 0; pass < shader->passCount(); ++pass) {
            EXPECT_TRUE(ShaderPrograms::Builds(shader, pass)) << name << " pass " << pass;
        }
    }
    // Keyword variants build too.
    Material lit(Shader::Find("Simple/Lit"));
    lit.EnableKeyword("UNLIT");
    // The material is passed along for its keywords; without it the plain variant would be checked
    // a second time.
    EXPECT_TRUE(ShaderPrograms::Builds(lit.shader(), 0, &lit));
    Material ui(Shader::Find("UI/Default"));
    ui.EnableKeyword("UI_CLIP_RECT");
    EXPECT_TRUE(ShaderPrograms::Builds(ui.shader(), 0, &ui));
}

TEST_F(ShaderCompileTest, MaterialValuesReachTheUniforms) {
    const char* source = R"({"name": "Test/Uniforms",
  "properties": [{"name": "_Tint", "type": "color", "default": [0, 0, 0, 1]},
                 {"name": "_Gain", "type": "range", "range": [0, 4], "default": 1},
                 {"name": "_Offset", "type": "vector"},
                 {"name": "_Swap", "type": "matrix"}],
  "keywords": ["USE_GAIN"],
  "passes": [{"vertex": "v", "fragment": "f"}]}
--- v
in vec3 a_Position;
void main() { gl_Position = tv_MatrixMVP * vec4(a_Position, 1.0); }
--- f
uniform vec4 _Tint;
uniform float _Gain;
uniform vec4 _Offset;
uniform mat4 _Swap;
out vec4 fragColor;
void main() {
    vec4 c = _Swap * _Tint + _Offset;
#ifdef USE_GAIN
    c.rgb *= _Gain;
#endif
    fragColor = vec4(c.rgb, 1.0);
}
)";
    Shader::Definition definition;
    std::string error;
    ASSERT_TRUE(ParseShaderFile(source, "uniforms.shader", definition, error)) << error;
    Material material(Shader::Define(std::move(definition)));
    material.SetColor("_Tint", Color(0.2f, 0.0f, 0.0f, 1.0f));
    material.SetFloat("_Gain", 2.0f);
    material.SetVector("_Offset", glm::vec4(0.0f, 0.0f, 0.25f, 0.0f));
    glm::mat4 swap(0.0f);  // red into green
    // glm indexes by column first, so [0][1] takes the input's x to the output's y. The tint's red
    // of 0.2 thus arrives as green.
    swap[0][1] = 1.0f;
    swap[3][3] = 1.0f;
    material.SetMatrix("_Swap", swap);
    Graphics::Blit(nullptr, nullptr, &material);
    // Green is 0.2 * 255 = 51 and blue comes from the offset alone, 0.25 * 255 = 64 rounded. The
    // gain of 2 is already set but must not count while its keyword is off.
    EXPECT_NEAR(Screen()[0].g, 51, 1);
    EXPECT_NEAR(Screen()[0].b, 64, 1);
    // The keyword switches to another variant of the program, which must receive the same values
    // without their being set again.
    material.EnableKeyword("USE_GAIN");
    Graphics::Blit(nullptr, nullptr, &material);
    // Both channels double with the gain: 51 becomes 102, and 0.5 * 255 = 127.5 comes out near
    // 128.
    EXPECT_NEAR(Screen()[0].g, 102, 1);
    EXPECT_NEAR(Screen()[0].b, 128, 1);
}

}  // namespace
}  // namespace engine::test

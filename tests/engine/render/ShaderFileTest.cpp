/*
 * Covers the shader file format, a JSON header followed by named source sections, and its way
 * through an asset bundle. The first two tests call ParseShaderFile directly: one checks what a
 * good header turns into, the other that bad files are refused with a short reason and leave the
 * output alone. The last goes the whole way, from a material that names a shader not yet loaded to
 * the bundle that supplies it, and checks that both end up with the same Shader object. These
 * tests draw nothing, so the section bodies are empty functions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialCodec.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderAsset.h"
#include "engine/render/ShaderParser.h"
#include "engine/runtime/Runtime.h"

namespace engine {
namespace {

// The leading newline ends the header's last line, so the first marker starts a line of its own.
constexpr const char* kSections = "\n--- v\nvoid main() {}\n--- f\nvoid main() {}\n";

// Appends the sections v and f, so a header given here should name these two in its passes, unless
// a missing section is what the case is about.
std::string File(const std::string& header) {
    return header + kSections;
}

TEST(ShaderFile, HeaderPropertiesPassesAndSectionLines) {
    const std::string text = R"({"name": "Test/Parsed", "queue": "Transparent+5", "keywords": ["A"],
 "properties": [{"name": "_Tint", "type": "color", "default": [1, 0, 0, 1]},
                {"name": "_Amount", "type": "range", "range": [0, 2], "default": 0.5},
                {"name": "_Bump", "type": "texture", "default": "bump"}, {"name": "_M", "type": "matrix"}],
 "passes": [{"name": "Base", "vertex": "v", "fragment": "f", "blend": ["One", "One"], "zWrite": false,
             "zTest": "Always", "cull": "Off", "colorMask": "RGB",
             "stencil": {"ref": 2, "comp": "Equal", "pass": "Keep"}}]})";
    Shader::Definition definition;
    std::string error;
    ASSERT_TRUE(ParseShaderFile(File(text), "parsed.shader", definition, error)) << error;
    EXPECT_EQ(definition.name, "Test/Parsed");
    // A queue may be a named base plus an offset: Transparent is 3000, and +5 makes 3005.
    EXPECT_EQ(definition.renderQueue, 3005);
    ASSERT_EQ(definition.properties.size(), 4u);
    EXPECT_EQ(definition.properties[0].defaultValue, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(definition.properties[1].range, glm::vec2(0, 2));
    // A single number is kept in the x of the same four-part value that holds a colour's default.
    EXPECT_FLOAT_EQ(definition.properties[1].defaultValue.x, 0.5f);
    EXPECT_EQ(definition.properties[2].textureDefault, "bump");
    EXPECT_EQ(definition.properties[3].type, ShaderPropertyType::Matrix);
    ASSERT_EQ(definition.passes.size(), 1u);
    const Shader::Pass& pass = definition.passes[0];
    EXPECT_TRUE(pass.state.blend);
    EXPECT_EQ(pass.state.dstColor, gl::BlendFactor::One);
    EXPECT_FALSE(pass.state.depthWrite);
    EXPECT_EQ(pass.state.depthTest, gl::CompareFunction::Always);
    EXPECT_EQ(pass.state.cull, gl::CullMode::Off);
    // The mask lists the channels that are written, so RGB leaves alpha out.
    EXPECT_EQ(pass.state.colorMask, gl::kWriteR | gl::kWriteG | gl::kWriteB);
    // The header has no switch for this: giving a stencil block at all turns the test on.
    EXPECT_TRUE(pass.state.stencil.enabled);
    EXPECT_EQ(pass.state.stencil.reference, 2);
    EXPECT_EQ(pass.state.stencil.compare, gl::CompareFunction::Equal);
    // The header takes 7 lines; "--- v" is line 8, so the vertex source starts on line 9.
    EXPECT_EQ(pass.vertexLine, 9);
    EXPECT_EQ(pass.fragmentLine, 11);
    // The marker lines belong to neither source, while the newline at the end is kept.
    EXPECT_EQ(pass.vertexSource, "void main() {}\n");
}

TEST(ShaderFile, MalformedFilesAreRefusedWithTheReason) {
    // Each case pairs a file with a piece of the reason expected for it, so the rest of the
    // wording can change freely. Several numbers sit where a careless conversion would let them
    // through: 4294967396 is 2^32 + 100 and would wrap to a valid 100 in 32 bits,
    // Overlay+2147483647 overflows an int once the base is added, Background-1001 lands below
    // zero, and 1e300 does not fit a float.
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"not json" + std::string(kSections), "not valid JSON"},
        {File("[1, 2]"), "must be a JSON object"},
        {File(R"({"passes": [{"vertex": "v", "fragment": "f"}]})"), "non-empty \"name\""},
        {File(R"({"name": "X"})"), "at least one pass"},
        {File(R"({"name": "X", "passes": [{"vertex": "nope", "fragment": "f"}]})"), "section \"nope\""},
        {File(R"({"name": "X", "passes": [{"vertex": "v"}]})"), "needs \"fragment\""},
        {File(R"({"name": "X", "passes": [{"vertex": "v", "fragment": "f", "blend": ["One", "Two"]}]})"),
         "blend factor must be one of"},
        {File(R"({"name": "X", "passes": [{"vertex": "v", "fragment": "f", "zTest": "Sometimes"}]})"),
         "zTest"},
        {File(R"({"name": "X", "passes": [{"vertex": "v", "fragment": "f", "colorMask": "RRG"}]})"),
         "at most once"},
        {File(R"({"name": "X", "queue": 9000, "passes": [{"vertex": "v", "fragment": "f"}]})"), "0..5000"},
        {File(R"({"name": "X", "queue": "Geometry+x", "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "bad offset"},
        {File(R"({"name": "X", "colour": 1, "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "unknown field \"colour\""},
        {File(
             R"({"name": "X", "properties": [{"name": "_C", "type": "colour"}], "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "type must be one of"},
        {File(
             R"({"name": "X", "properties": [{"name": "_C", "type": "color", "default": [1, 2]}], "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "array of 4 numbers"},
        {File(
             R"({"name": "X", "properties": [{"name": "_T", "type": "texture", "default": "pink"}], "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "\"white\", \"black\""},
        {File(R"({"name": "X", "passes": [{"vertex": "v", "fragment": "f", "stencil": {"ref": 300}}]})"),
         "0..255"},
        {"{\"name\": \"X\", \"passes\": []}\n--- v\n--- v\n", "appears twice"},
        // A header nested far deeper than any shader needs is refused while it is read.
        {std::string(100000, '[') + std::string(kSections), "nested deeper"},
        // The reason quotes a bounded excerpt of a bad value, never the whole of it.
        {File(R"({"name": "X", "passes": [{"vertex": "v", "fragment": "f", "blend": [")" +
              std::string(100000, 'x') + R"(", "One"]}]})"),
         "blend factor must be one of"},
        {File(R"({"name": "X", "queue": 4294967396, "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "0..5000"},
        {File(
             R"({"name": "X", "queue": "Overlay+2147483647", "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "0..5000"},
        {File(R"({"name": "X", "queue": "Background-1001", "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "0..5000"},
        {File(
             R"({"name": "X", "properties": [{"name": "_F", "type": "float", "default": 1e300}], "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "must be a number"},
        {File(
             R"({"name": "X", "properties": [{"name": "_R", "type": "range", "range": [1, 0]}], "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "min <= max"},
        {File(
             R"({"name": "X", "properties": [{"name": "_C", "type": "color"}, {"name": "_C", "type": "float"}], "passes": [{"vertex": "v", "fragment": "f"}]})"),
         "declares \"_C\" a second time"},
    };
    for (const auto& c : cases) {
        Shader::Definition definition;
        // A marker value: a parser that filled in the definition while reading would overwrite it
        // before reaching the error.
        definition.name = "untouched";
        std::string error;
        EXPECT_FALSE(ParseShaderFile(c.text, "bad.shader", definition, error)) << c.says;
        // The file name leads the reason, so a message in a log full of assets still tells which
        // file is meant.
        EXPECT_NE(error.find("bad.shader: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << "expected \"" << c.says << "\" in: " << error;
        // Holds for the cases with 100000 characters of input too, so the reason can't simply
        // repeat the text it was given.
        EXPECT_LT(error.size(), 400u);
        EXPECT_EQ(definition.name, "untouched");
    }
}

TEST(ShaderFile, ABundleShaderIsFoundAndMaterialsNamingItBeforeItLoadsGetIt) {
    TypeRegistry::Global();  // the engine's decoders, shaders among them
    // This is a plain TEST without a fixture, so it resets the runtime itself, here and at the
    // end.
    Runtime::Reset();
    // A material decoded before its shader's source loads holds the shader by name...
    const std::string materialJson = R"({"format": "tv-material", "version": 1, "shader": "Bundle/Glow"})";
    std::string error;
    auto material = MaterialCodec::Decode("glow.mat", materialJson, error);
    ASSERT_NE(material, nullptr) << error;
    ASSERT_NE(material->shader(), nullptr);
    // The material already has a Shader object to point to, but one without any source, so it
    // reports itself as unsupported until the bundle's shader is loaded.
    EXPECT_FALSE(material->shader()->isSupported());

    AssetBundleWriter writer("shaders");
    const std::string source =
        File(R"({"name": "Bundle/Glow", "queue": "Overlay", "passes": [{"vertex": "v", "fragment": "f"}]})");
    ASSERT_TRUE(writer.AddEncoded("assets/glow.shader", AssetType::Shader,
                                  std::vector<std::uint8_t>(source.begin(), source.end())));
    // The JSON breaks off after the name's colon. The writer takes the bytes as they are, so the
    // fault comes to light only when the asset is loaded.
    const std::string broken = "{\"name\": ";
    ASSERT_TRUE(writer.AddEncoded("assets/broken.shader", AssetType::Shader,
                                  std::vector<std::uint8_t>(broken.begin(), broken.end())));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writer.Write(bytes, error)) << error;
    // Opening the bundle succeeds despite the broken shader in it; one bad asset does not cost the
    // others.
    AssetBundle* bundle = AssetBundle::LoadFromMemory(bytes, &error);
    ASSERT_NE(bundle, nullptr) << error;
    auto* asset = bundle->LoadAsset<ShaderAsset>("assets/glow.shader", AssetType::Shader);
    ASSERT_NE(asset, nullptr);
    // ...and draws with it once it has.
    EXPECT_EQ(asset->shader(), material->shader());
    // Lookup by name, the asset and the material must agree on one object. A second Shader of the
    // same name would leave the material with the empty one.
    EXPECT_EQ(Shader::Find("Bundle/Glow"), asset->shader());
    // The material's JSON sets no queue, so Overlay has to come from the shader, although the
    // material was decoded before that was known.
    EXPECT_EQ(material->renderQueue(), kRenderQueueOverlay);
    {
        // The capture covers the broken asset alone, so the message found can't come from an
        // earlier step.
        ScopedLogCapture log;
        EXPECT_EQ(bundle->LoadAsset("assets/broken.shader", AssetType::Shader), nullptr);
        EXPECT_TRUE(log->Contains("not valid JSON")) << "the reason reaches the log";
    }
    bundle->Unload(true);
    // Even with true, which takes the loaded assets along, the Shader stays registered, so the
    // pointer held by the material remains good.
    EXPECT_EQ(Shader::Find("Bundle/Glow"), material->shader()) << "shaders outlive their bundle";
    Runtime::Reset();
}

}  // namespace
}  // namespace engine

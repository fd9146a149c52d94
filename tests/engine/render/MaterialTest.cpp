/*
 * Checks the shader registry and the values a material lays over its shader: a read gives the
 * material's own value, else the shader's default, else zero. There is no fixture, so the
 * registry's contents carry over between tests; they can share one shader because registering a
 * name again returns the first registration.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/TextAsset.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

// The first call registers the shader and later calls get the same pointer. The defaults given
// here, red for _RimColor and 2.5 for _RimPower, are what the test of unset properties expects.
Shader* RimShader() {
    return Shader::Register("Test/MaterialRim",
                            {ShaderColor("_Color", {1, 1, 1, 1}), ShaderColor("_RimColor", {1, 0, 0, 1}),
                             ShaderFloat("_RimPower", 2.5f), ShaderTexture("_MainTex")});
}

TEST(Shader, RegistryFindsByNameAndKeepsTheFirstRegistration) {
    Shader* shader = RimShader();
    EXPECT_EQ(Shader::Find("Test/MaterialRim"), shader);
    EXPECT_EQ(Shader::Register("Test/MaterialRim", {}), shader);
    EXPECT_TRUE(shader->HasProperty("_RimPower"));  // not replaced by the empty list
    EXPECT_EQ(shader->name(), "Test/MaterialRim");
    EXPECT_EQ(Shader::Find("Test/NoSuchShader"), nullptr);
}

TEST(Shader, PropertyIdsAreStableAndReversible) {
    const int id = Shader::PropertyToID("_TestStableId");
    EXPECT_EQ(Shader::PropertyToID("_TestStableId"), id);
    EXPECT_NE(Shader::PropertyToID("_TestOtherId"), id);
    EXPECT_EQ(Shader::PropertyName(id), "_TestStableId");
    // An id that belongs to no name, negative or very large, gives an empty name.
    EXPECT_EQ(Shader::PropertyName(-1), "");
    EXPECT_EQ(Shader::PropertyName(1 << 30), "");
}

TEST(Material, UnsetPropertiesReadTheShaderDefaultOrZero) {
    Material material(RimShader(), "rim");
    EXPECT_EQ(material.GetColor("_RimColor"), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(material.GetFloat("_RimPower"), 2.5f);
    // Reading a name that neither the material nor the shader knows is no error: it gives zero,
    // which for a colour includes alpha 0.
    EXPECT_EQ(material.GetColor("_Undeclared"), Color(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(material.GetFloat("_Undeclared"), 0.0f);
    EXPECT_EQ(material.color(), Color(1, 1, 1, 1));
    // An unset texture transform is the identity, scale 1 and offset 0, not zero like other unset
    // values.
    EXPECT_EQ(material.GetTextureScale(Shader::PropertyToID("_MainTex")), glm::vec2(1.0f));
    EXPECT_EQ(material.GetTextureOffset(Shader::PropertyToID("_MainTex")), glm::vec2(0.0f));
}

TEST(Material, HasPropertyFollowsTheShader) {
    Material material(RimShader());
    material.SetFloat("_Extra", 3.0f);
    EXPECT_TRUE(material.HasProperty("_RimColor"));
    EXPECT_FALSE(material.HasProperty("_Extra"));  // stored, but the shader lacks it
    EXPECT_FLOAT_EQ(material.GetFloat("_Extra"), 3.0f);
    // HasProperty asks the shader alone, so with none set it is false even for names that were
    // declared a moment ago.
    material.SetShader(nullptr);
    EXPECT_FALSE(material.HasProperty("_RimColor"));
}

TEST(Material, ColoursAndVectorsShareStorage) {
    Material material(RimShader());
    material.SetColor("_RimColor", Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(material.GetVector("_RimColor"), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    // r, g, b and a map to x, y, z and w, and values above 1 come back unclamped.
    material.SetVector("_RimColor", glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(material.GetColor("_RimColor"), Color(1, 2, 3, 4));
}

TEST(Material, InstantiateCopiesEverythingAndThenStandsAlone) {
    Material source(RimShader(), "skin");
    // A text asset serves as the texture, so the test needs no image data.
    TextAsset texture("tex", std::string_view("pixels"));
    source.SetColor("_RimColor", Color(0, 1, 0, 1));
    source.SetMainTexture(&texture);
    source.SetTextureScale(Shader::PropertyToID("_MainTex"), {2, 3});
    source.EnableKeyword("RIM_ON");

    auto copy = Material::Instantiate(source);
    EXPECT_EQ(copy->name(), "skin (Instance)");
    EXPECT_EQ(copy->shader(), source.shader());
    EXPECT_EQ(copy->GetColor("_RimColor"), Color(0, 1, 0, 1));
    EXPECT_EQ(copy->mainTexture(), &texture);
    EXPECT_EQ(copy->GetTextureScale(Shader::PropertyToID("_MainTex")), glm::vec2(2, 3));
    EXPECT_TRUE(copy->IsKeywordEnabled("RIM_ON"));

    // The copy has its own property values, so this write must not reach the source. The texture
    // is the same object in both.
    copy->SetColor("_RimColor", Color(0, 0, 1, 1));
    EXPECT_EQ(source.GetColor("_RimColor"), Color(0, 1, 0, 1));
}

TEST(Material, TexturesAreHeldWeakly) {
    Material material(RimShader());
    auto texture = std::make_unique<TextAsset>("tex", std::string_view("pixels"));
    material.SetMainTexture(texture.get());
    EXPECT_EQ(material.mainTexture(), texture.get());
    // This frees the texture through its only owner. The material must then read null, not a
    // dangling pointer, without being told.
    texture.reset();
    EXPECT_EQ(material.mainTexture(), nullptr);
}

}  // namespace
}  // namespace engine

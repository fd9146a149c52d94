// Util and Tools as a script sees them: bytes as Lua strings, nil versus the empty text, which
// failures raise and which only log, the includer of FindAllFile, and the scene helpers on node
// trees a script built itself.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/assets/TextAsset.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"
#include "tests/luabridge/api/ScriptApiFixture.h"

namespace api_test {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory, known as dir both to the C++ code and to the scripts. The
// path ends in a slash, so relative names are simply appended to it.
class UtilToolsLuaTest : public ScriptApiFixture {
  protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        // One directory per test and process: ctest runs the cases of this suite side by side, and
        // other builds on the machine may run them at the same time.
        dir = ::testing::TempDir() + "util_tools_lua_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        // This needs the running interpreter, so it comes after the base SetUp. The path goes into
        // a quoted Lua string and therefore must not contain a quote or a backslash.
        Run("dir = '" + dir + "'");
    }
    void TearDown() override {
        fs::remove_all(dir);
        ScriptApiFixture::TearDown();
    }
    void Write(const std::string& relative, const std::string& content) {
        fs::create_directories(fs::path(dir + relative).parent_path());
        // Binary mode keeps the content byte for byte, which the hash and archive comparisons
        // depend on.
        std::ofstream(dir + relative, std::ios::binary) << content;
    }
    std::string dir;
};

TEST_F(UtilToolsLuaTest, BytesTravelAsLuaStringsAndMissingThingsAreNil) {
    // The length 3 is given explicitly because the data begins with a zero byte. Built from the
    // pointer alone, the string would be empty.
    Write("src/bin/blob.dat", std::string("\0\1\xff", 3));
    Write("src/readme.txt", "hi");
    // Entry names in the archive are relative to the compressed directory, so 'bin/blob.dat' has
    // no 'src' in front. WriteAllBytes has to create 'made/here' itself, since nothing else does.
    Run(R"(
        Tools.Compress(dir .. 'src', dir .. 'out.zip')
        blob = Util.ReadZipBytes(dir .. 'out.zip', 'bin/blob.dat')
        Tools.WriteAllBytes(dir .. 'made/here/copy.dat', blob)
    )");
    struct Case {
        const char* expression;
        bool expected;
    };
    // What is missing shows in a different way for each call: a zip entry, an archive or a
    // searched directory gives nil, a text file gives '', a bad archive gives false, and
    // CopyDirectory returns no value at all. None of these raise, because Bool runs them through
    // Run, where an error fails the test.
    const Case cases[] = {
        {"blob == '\\0\\1\\255'", true},
        {"Tools.ReadAllText(dir .. 'made/here/copy.dat') == blob", true},
        {"Util.md5Byte(blob) == Util.md5file(dir .. 'src/bin/blob.dat')", true},
        {"Util.GetMD5('hi') == Util.md5Byte('hi') and Util.md5('hi') == '49f68a5c8493ec2c0bf489821c21fc3b'",
         true},
        {"Util.ReadZipBytes(dir .. 'out.zip', 'nope') == nil", true},
        {"Util.ReadZipBytes(dir .. 'missing.zip', 'readme.txt') == nil", true},
        {"Tools.FindAllFile(dir .. 'missing', nil, true) == nil", true},
        {"Tools.ReadAllText(dir .. 'missing.txt') == ''", true},
        {"Tools.Decompress(dir .. 'out.zip', dir .. 'unpacked') == true", true},
        {"Tools.ReadAllText(dir .. 'unpacked/bin/blob.dat') == blob", true},
        {"Tools.Decompress(dir .. 'src/readme.txt', dir .. 'x') == false", true},
        {"select('#', Tools.CopyDirectory(dir .. 'missing', dir .. 'y', false)) == 0", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bool(c.expression), c.expected) << c.expression;
    }
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "decompress error:"));
}

// What a script still reaches holds its asset; what it dropped goes with ClearMemory.
TEST_F(UtilToolsLuaTest, ClearMemoryKeepsTheTexturesAScriptStillReaches) {
    // The do block ends the scope of dropped, so the collector can take that texture, while the
    // global kept still holds the other. The unload operation is already done when it is returned,
    // with no frame stepped.
    Run(R"(
        kept = Texture2D.New(2, 2)
        do
            local dropped = Texture2D.New(2, 2)
            dropped.name = 'dropped'
        end
        Util.ClearMemory()
        op = Resources.UnloadUnusedAssets()
    )");
    EXPECT_TRUE(Bool("not IsNull(kept) and op.isDone"));
    // The registry counts live assets on the engine's side: two were made and one is left.
    // Clearing kept and collecting again brings the count to 0.
    size_t live = engine::AssetRegistry::Count();
    EXPECT_EQ(live, 1u);
    Run("kept = nil; Util.ClearMemory()");
    EXPECT_EQ(engine::AssetRegistry::Count(), 0u);
}

TEST_F(UtilToolsLuaTest, FailuresOfTheScriptsOwnCallsRaiseWithTheirMessages) {
    Write("there.txt", "x");
    struct Case {
        std::string code;
        std::string error;
    };
    // These calls raise, unlike the lookups that answer with nil or false. CopyFile gets false as
    // its last argument and so refuses a target that exists, here the source itself. Util.Int
    // refuses the text '3.5' although it accepts a fractional number.
    const Case cases[] = {
        {"Util.md5file(dir .. 'missing.txt')", "md5file() fail, error:"},
        {"Util.GetFileText(dir .. 'missing.txt')", "missing.txt"},
        {"Tools.CopyFile(dir .. 'there.txt', dir .. 'there.txt', false)", "already exists"},
        {"Tools.DeleteDirectory(dir .. 'missing')", "no such directory"},
        {"Tools.Decode('not base64!')", "Base64"},
        {"Util.Int('3.5')", "not an integer"},
    };
    for (const Case& c : cases) {
        // The code runs a second time to build the failure text, so a case must fail in the same
        // way when repeated.
        EXPECT_NE(Error(c.code).find(c.error), std::string::npos) << c.code << " -> " << Error(c.code);
    }
}

TEST_F(UtilToolsLuaTest, TheIncludersErrorReachesTheScriptAndItsResultCountsByLuaTruth) {
    Write("tree/a.lua", "");
    Write("tree/b.txt", "");
    // The error raised in the includer passes through the C++ call unchanged: the marker table
    // arrives as the same object, not as text. Lua puts the position in front of a string error,
    // so that one is searched for and not compared. The last includer returns 1 for a.lua, which
    // counts as true, and nothing for b.txt, which counts as false.
    Run(R"(
        local marker = { code = 7 }
        ok, err = pcall(Tools.FindAllFile, dir .. 'tree', function(path) error(marker) end, true)
        sameValue = err == marker
        ok2, err2 = pcall(Tools.FindAllFile, dir .. 'tree', function(path) error('bad includer') end, true)
        truthy = Tools.FindAllFile(dir .. 'tree', function(path) if path:find('%.lua$') then return 1 end end, true)
    )");
    EXPECT_TRUE(Bool("ok == false and sameValue"));
    EXPECT_TRUE(Bool("ok2 == false and err2:find('bad includer') ~= nil"));
    EXPECT_TRUE(Bool("#truthy == 1 and truthy[1] == dir .. 'tree/a.lua'"));
    EXPECT_NE(Error("Tools.FindAllFile(dir, 5, true)").find("function expected"), std::string::npos);
}

TEST_F(UtilToolsLuaTest, GetStringFromAssetIsNilForEveryOtherValue) {
    engine::TextAsset text("config", std::string_view("{\"a\":1}"));
    SetGlobal("config", &text);
    EXPECT_EQ(String("Tools.getStringFromAsset(config)"), "{\"a\":1}");
    // The values are Lua source, so "'text'" is a string and Node.New('n') a real engine object of
    // another class. Neither that nor a plain value raises.
    for (const char* value : {"nil", "'text'", "{}", "42", "Node.New('n')"}) {
        EXPECT_TRUE(Bool(std::string("Tools.getStringFromAsset(") + value + ") == nil")) << value;
    }
}

// root ── body (skinned) ── hidden (inactive, skinned)
//      └─ prop (mesh)
TEST_F(UtilToolsLuaTest, SceneHelpersWorkOnATreeTheScriptBuilt) {
    engine::Shader::Register("LuaTest/Lit", {engine::ShaderColor("_Color")});
    engine::Shader::Register("LuaTest/Unlit", {engine::ShaderColor("_Color")});
    engine::RuntimeAnimatorController controller("hero");
    // Two clips share the name 'run', with lengths 0.5 and 9. The lookup further down expects 0.5,
    // so the clip added first must win.
    engine::AnimationClip idle("idle", 1.25f), run("run", 0.5f), runAgain("run", 9.0f);
    for (engine::AnimationClip* clip : {&idle, &run, &runAgain}) {
        controller.AddClip(clip);
    }
    // All three renderers start with one shared material, which makes it visible later whether a
    // helper changed that material or gave a renderer its own. The names are globals because the
    // following chunks and the table of cases use them.
    Run(R"(
        lit, unlit = Shader.Find('LuaTest/Lit'), Shader.Find('LuaTest/Unlit')
        colour = Shader.PropertyToID('_Color')
        root = Node.New('root')
        local function under(parent, name) local n = Node.New(name); n.transform:SetParent(parent.transform); return n end
        body, prop = under(root, 'body'), under(root, 'prop')
        hidden = under(body, 'hidden'); hidden:SetActive(false)
        shared = Material.New(lit)
        shared:SetColor(colour, Color.New(0.5, 0.5, 0.5, 1))
        skin, hiddenSkin = body:AddComponent('SkinnedMeshRenderer'), hidden:AddComponent('SkinnedMeshRenderer')
        mesh = prop:AddComponent('MeshRenderer')
        skin.sharedMaterial, hiddenSkin.sharedMaterial, mesh.sharedMaterial = shared, shared, shared
    )");
    engine::Node* body = engine::Node::Find("root/body");
    ASSERT_NE(body, nullptr);
    auto* animator = body->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(&controller);
    SetGlobal("animator", animator);

    // The order matters: the skinned material is replaced after the shader change, so body ends
    // with other whatever the earlier steps gave it. root has no renderer of its own, so the
    // colour calls on it have to find one further down.
    Run(R"(
        Tools.ChangeMaterialColor(root.transform, colour, 1, 0, 0, 1)
        changed = { Tools.GetMaterialColor(root.transform, colour) }
        propColour = { Tools.GetMaterialColor(prop.transform, colour) }
        Tools.setShaderInChildren(root.transform, unlit)
        other = Material.New(unlit)
        Tools.setSkinnedMeshRendererMatieralInChildren(root, other)
        Tools.setLayerInChildren(body.transform, 7)
        Tools.SetLocalPosition(root, 10, 0, 0)
        Tools.SetLocalPosition(body, 1, 2, 3)
        world = { Tools.GetPosition(body) }
    )");
    struct Case {
        const char* expression;
        bool expected;
    };
    // The colour change reached one renderer through a copy, so shared and prop still read 0.5.
    // The inactive hidden node is skipped by the shader and material helpers and keeps shared, but
    // it does receive layer 7. The position adds up along the parents, 10 + 1 = 11. Peer searches
    // from the node's parent, which is why prop finds 'body/hidden' and root, having no parent,
    // gets nil. An unknown clip or a nil animator gives -1.
    const Case cases[] = {
        {"#changed == 4 and changed[1] == 1 and changed[2] == 0 and changed[4] == 1", true},
        {"propColour[1] == 0.5 and shared:GetColor(colour).r == 0.5", true},
        {"mesh.sharedMaterial.shader == unlit and mesh.sharedMaterial ~= shared", true},
        {"hiddenSkin.sharedMaterial == shared and shared.shader == lit", true},
        {"skin.sharedMaterial == other and mesh.sharedMaterial ~= other", true},
        {"root.layer == 0 and body.layer == 7 and hidden.layer == 7 and prop.layer == 0", true},
        {"world[1] == 11 and world[2] == 2 and world[3] == 3", true},
        {"Util.Child(root, 'body/hidden') == hidden and Util.Child(root.transform, 'prop') == prop", true},
        {"Util.Peer(prop, 'body/hidden') == hidden and Util.Peer(root, 'body') == nil", true},
        {"Tools.GetAnimClipLenght(animator, 'run') == 0.5 and Tools.GetAnimClipLenght(animator, 'walk') == "
         "-1",
         true},
        {"Tools.GetAnimClipLenght(nil, 'run') == -1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bool(c.expression), c.expected) << c.expression;
    }

    // Only body and prop are direct children, hence the count of 2 until the step below carries
    // out the destruction.
    Run("Util.ClearChild(root.transform)");
    EXPECT_EQ(Number("root.transform.childCount"), 2);  // destruction waits for the frame's end
    engine::Runtime::Step(0.02);
    EXPECT_TRUE(Bool("root.transform.childCount == 0 and Util.Child(root, 'body') == nil"));
}

}  // namespace
}  // namespace api_test

// Where scripts come from: the base loader's search patterns, require and dofile through it, the
// bundle branch for subclasses, and what disposing does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/TextAsset.h"
#include "tests/luabind/BindingFixture.h"

namespace binding_test {
namespace {

// Gives each test a directory of its own. The constructor creates it under the system's temporary
// directory and the destructor removes it with all its contents; the random suffix keeps runs that
// overlap from sharing files.
class ScriptDir {
  public:
    ScriptDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("tv_loader_test_" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~ScriptDir() {
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument. The throwing
        // overload would let an exception out of a destructor, which ends the process.
        std::filesystem::remove_all(path_, ignored);
    }
    void Write(const std::string& relative, const std::string& text) const {
        // Nested names need their directory first: for "Game/Main.lua" this creates Game. A
        // directory that already exists is no error.
        std::filesystem::create_directories((path_ / relative).parent_path());
        // Binary mode writes the bytes unchanged, so they can be compared with what ReadFile
        // returns. The stream is a temporary that closes at the end of the statement, so the text
        // is on disk before a loader looks for it.
        std::ofstream(path_ / relative, std::ios::binary) << text;
    }
    std::string String() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

class Loader : public BindingFixture {
  protected:
    void SetUp() override {
        BindingFixture::SetUp();
        // The pattern test expects this directory at the front of the search list, and expects the
        // trailing slash given here to yield "/?.lua" with a single slash.
        loader->AddSearchPath(scripts.String() + "/", true);
    }
    // A member rather than a local of SetUp, so the directory exists before SetUp runs and lasts
    // until TearDown is over.
    ScriptDir scripts;
};

TEST_F(Loader, PatternsFindScriptsWithOrWithoutTheirExtension) {
    scripts.Write("Game/Main.lua", "return 1");
    EXPECT_EQ(loader->searchPaths().front(), scripts.String() + "/?.lua");
    EXPECT_EQ(loader->FindFile("Game/Main"), scripts.String() + "/Game/Main.lua");
    EXPECT_EQ(loader->FindFile("Game/Main.lua"), scripts.String() + "/Game/Main.lua");
    // A miss is an empty string, not an error; callers tell the two cases apart by that.
    EXPECT_EQ(loader->FindFile("Game/Other"), "");
    auto bytes = loader->ReadFile("Game/Main");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "return 1");
    // Adding a directory twice keeps one pattern.
    size_t count = loader->searchPaths().size();
    // The first call in SetUp passed the path with a trailing slash and this one passes it
    // without, yet both must come down to the same pattern for the count to stay equal.
    loader->AddSearchPath(scripts.String());
    EXPECT_EQ(loader->searchPaths().size(), count);
}

TEST_F(Loader, RequireDofileAndLoadfileGoThroughTheLoader) {
    // Each run of this chunk adds one to loads, so the counter tells a fresh run from a cached
    // result.
    scripts.Write("Game/Config.lua", "loads = (loads or 0) + 1; return { speed = 3 }");
    // The three ways to load each yield speed 3, so started is 3 + 3 + 3 = 9. require takes the
    // dotted name, the others take a path with or without the extension.
    scripts.Write("GameMain.lua",
                  "started = require('Game.Config').speed + dofile('Game/Config').speed + "
                  "loadfile('Game/Config.lua')().speed");
    EXPECT_TRUE(interpreter->DoFile("GameMain"));
    EXPECT_EQ(Number("started"), 9);
    // require runs the chunk first (1), then dofile (2) and the function from loadfile (3) each
    // run it again instead of taking the value require cached.
    EXPECT_EQ(Number("loads"), 3) << "require caches, dofile and loadfile read it again";
    // loadfile does not raise for a missing script: it returns nil and a message, and select(2,
    // ...) picks the message.
    EXPECT_NE(String("select(2, loadfile('Game/Missing'))").find("cannot open Game/Missing"),
              std::string::npos);
    // require does raise, hence the pcall. The message shows the name after its dot has become a
    // slash.
    EXPECT_NE(String("select(2, pcall(require, 'Game.Missing'))")
                  .find("no script 'Game/Missing' through the script loader"),
              std::string::npos);
}

TEST_F(Loader, MissingAndBrokenScriptsAreReported) {
    scripts.Write("Broken.lua", "this is not lua");
    log->Clear();
    EXPECT_FALSE(interpreter->DoFile("Nowhere"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "cannot open Nowhere"));
    EXPECT_FALSE(interpreter->DoFile("Broken"));
    // The syntax error carries the script's name and line, so the chunk must have been loaded
    // under its file name.
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "Broken.lua:1"));
    // The error is raised two calls deep while the chunk runs, so it takes the run-time path
    // rather than the compile path checked above.
    scripts.Write("Fails.lua", "local function deep() error('at run time') end deep()");
    EXPECT_FALSE(interpreter->DoFile("Fails.lua"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "at run time"));
    EXPECT_TRUE(log->Contains(engine::LogLevel::Error, "stack traceback"));
}

// What the game's LuaLoader does on top of the base: in bundle mode, scripts come from a bundle.
class BundleLoader : public luabind::LuaFileLoader {
  protected:
    // Takes the script out of the bundle registered as "scripts". With no such bundle, or no such
    // asset in it, the result is nullopt, meaning not found. find is used rather than operator[]
    // so that a lookup never adds an empty entry to zipMap.
    std::optional<std::vector<std::uint8_t>> ReadZipFile(const std::string& fileName) override {
        auto found = zipMap.find("scripts");
        engine::AssetBundle* bundle = found != zipMap.end() ? found->second.Get() : nullptr;
        if (bundle == nullptr) {
            return std::nullopt;
        }
        // The extension is stripped because the asset is stored under its bare name, as "hello" is
        // in the test below.
        auto* text = bundle->LoadAsset<engine::TextAsset>(luabind::StripLuaExtension(fileName),
                                                          engine::AssetType::Text);
        if (text == nullptr) {
            return std::nullopt;
        }
        return text->bytes();
    }
};

TEST(LoaderBundle, BundleModeReadsThroughTheSubclassAndDisposeUnloadsItsBundles) {
    // This test has no fixture, so it resets the runtime itself, here and at the end, to share no
    // engine objects with other tests.
    engine::Runtime::Reset();
    engine::AssetBundleWriter writer("scripts");
    ASSERT_TRUE(writer.AddText("hello", "greeting = 'from the bundle'"));
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Write(bytes, error)) << error;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bytes, &error);
    ASSERT_NE(bundle, nullptr) << error;
    // Close is expected to unload the bundle, after which the raw pointer may dangle. The weak
    // reference can still be asked.
    engine::WeakRef<engine::AssetBundle> weak(bundle);

    auto loader = std::make_unique<BundleLoader>();
    // Constructing a loader makes it the current instance. The interpreter below is given no
    // loader, so this has to come before it is used.
    EXPECT_EQ(luabind::LuaFileLoader::Instance(), loader.get());
    loader->beZip = true;
    loader->zipMap["scripts"] = bundle;
    // The directory does not exist, so the script cannot come from disk. It also gives Close a
    // search path to clear.
    loader->AddSearchPath("/nonexistent");
    {
        luabind::Interpreter interpreter;
        ASSERT_TRUE(interpreter.DoFile("hello"));
        lua_getglobal(interpreter.state(), "greeting");
        EXPECT_STREQ(lua_tostring(interpreter.state(), -1), "from the bundle");
        lua_pop(interpreter.state(), 1);
        // Loaded before Close so that there is a live object whose disappearance can be observed
        // afterwards.
        engine::Asset* asset = bundle->LoadAsset("hello");
        ASSERT_NE(asset, nullptr);
        engine::WeakRef<engine::Asset> loadedAsset(asset);
        // Closing the interpreter also disposes the loader: its paths and its map are emptied and
        // its bundles unloaded. From here on bundle and asset must not be dereferenced.
        interpreter.Close();
        EXPECT_TRUE(loader->searchPaths().empty());
        EXPECT_TRUE(loader->zipMap.empty());
        // Both outcomes pass: the bundle object is gone, or it remains but is no longer loaded.
        EXPECT_FALSE(weak.Get() != nullptr && weak->isLoaded());
        EXPECT_EQ(engine::AssetBundle::FindLoaded("scripts"), nullptr) << "the name is free again";
        EXPECT_EQ(loadedAsset.Get(), nullptr) << "objects loaded from it are gone";
    }
    loader.reset();
    // Destroying the loader withdraws it as the instance, so no dangling pointer is left for the
    // next test.
    EXPECT_EQ(luabind::LuaFileLoader::Instance(), nullptr);
    engine::Runtime::Reset();
}

}  // namespace
}  // namespace binding_test

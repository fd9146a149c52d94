#pragma once

#include <filesystem>

namespace engine {
class AssetBundle;
class Node;
}  // namespace engine

namespace character_test {

// The sample game's character bundle as the player gets it: its folder copied under `work`,
// packed by tvpack and loaded back. Null, with a test failure saying why, when that fails.
engine::AssetBundle* PackSampleCharacter(const std::filesystem::path& work);

// The prototype of a template in the bundle; null, with a test failure, when it has none.
engine::Node* TemplateOf(engine::AssetBundle& bundle, const char* name);

}  // namespace character_test

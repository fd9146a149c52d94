#pragma once

#include "engine/assets/Font.h"
#include "engine/assets/Resources.h"

#include <gtest/gtest.h>

// The built-in font of the player's built-in resources (assembled in the build tree).
namespace engine::test {

inline Font* BuiltinFont() {
    if (Resources::root() != TV_BUILTIN_RESOURCES_DIR) {
        Resources::SetRoot(TV_BUILTIN_RESOURCES_DIR);
    }
    return Font::builtin();
}

}  // namespace engine::test

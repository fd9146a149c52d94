// Fonts arrive in bundles from downloads and patches. Whatever the bytes, opening must give a font
// or refuse it cleanly, and laying out and rasterising text with a font that opens must not crash.

#include "engine/assets/Font.h"
#include "engine/ui/TextGenerator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::unique_ptr<engine::Font> font =
        engine::Font::FromBytes("fuzz", std::vector<std::uint8_t>(data, data + size), error);
    if (!font) {
        return 0;
    }
    engine::TextSettings settings;
    settings.font = font.get();
    settings.fontSize = 24;
    settings.fontStyle = engine::FontStyle::BoldAndItalic;
    engine::TextGenerator::Generate("Ag 正在<color=#ff0000>准备</color>\n游戏", settings,
                                    engine::Rect(0, 0, 120, 80));
    return 0;
}

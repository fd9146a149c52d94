// The device's binding cache against the texture calls that fill and change textures: they act on
// the active unit, which must hold the texture they mean.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/render/gl/Device.h"
#include "engine/render/gl/Framebuffer.h"
#include "engine/render/gl/Texture.h"
#include "tests/engine/render/RenderFixture.h"

namespace engine::test {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

class TextureBindingTest : public RenderFixture {
  protected:
    static Rgba Read(const gl::Texture& texture) {
        gl::Framebuffer framebuffer;
        std::string error;
        EXPECT_TRUE(framebuffer.Create(texture, 0, error)) << error;
        gl::Device::BindFramebuffer(&framebuffer);
        Rgba pixel{};
        EXPECT_TRUE(gl::Device::ReadPixels(0, 0, 1, 1, pixel.data()));
        gl::Device::BindFramebuffer(nullptr);
        return pixel;
    }
};

TEST_F(TextureBindingTest, AnUpdateAfterAnotherUnitWasMadeActiveFillsItsOwnTexture) {
    const Rgba red = {255, 0, 0, 255};
    const Rgba green = {0, 255, 0, 255};
    gl::Texture sampled;
    gl::Texture edited;
    ASSERT_TRUE(sampled.Create(1, 1, gl::PixelFormat::RGBA8, red.data()));
    ASSERT_TRUE(edited.Create(1, 1, gl::PixelFormat::RGBA8, red.data()));
    gl::Device::BindTexture(2, &sampled);  // another unit active, the edited texture still cached
    edited.Update(0, 0, 1, 1, green.data());
    EXPECT_EQ(Read(edited), green);
    EXPECT_EQ(Read(sampled), red);
}

}  // namespace
}  // namespace engine::test

#include "gfx/texture.h"

#include <SDL_image.h>

#include "core/error.h"
#include "gfx/atlas.h"
#include "gfx/gfx_fixture.h"
#include "gfx/window.h"
#include "script/paths.h"
#include "support/fatal.h"

namespace qm::test {
namespace {

class TextureTest : public GraphicsTest {
  protected:
    // A 2 x 2 picture: red green / blue white.
    TextureRef quad(uint8_t transform = 0) {
        if (!quadSet_) {
            quadSet_ = textureSetCreate(4);
            textureSetAdd(*quadSet_, kUnspecifiedSize, kUnspecifiedSize,
                          writePng("quad.png", 2, 2, {kRed, kGreen, kBlue, kWhite}).c_str());
        }
        return TextureRef{quadSet_.get(), 0, transform};
    }
    void fullViewport() { pushViewport(this, FrameEdges{0, 0, 768, 672}); }

    std::unique_ptr<TextureSet> quadSet_;
};

// Corners of a 2 x 2 picture drawn at (0, 0) with scale 3: each game pixel is 3 x 3.
TEST_F(TextureTest, TransformsFlipAndTurnThePicture) {
    struct {
        uint8_t transform;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    } const cases[] = {
        {0, kRed, kGreen, kBlue, kWhite},
        {TRANSFORM_FLIP_VERTICAL, kBlue, kWhite, kRed, kGreen},
        {TRANSFORM_FLIP_HORIZONTAL, kGreen, kRed, kWhite, kBlue},
        // Both flips asked for: only the vertical one is made.
        {TRANSFORM_FLIP_VERTICAL | TRANSFORM_FLIP_HORIZONTAL, kBlue, kWhite, kRed, kGreen},
        {TRANSFORM_ROTATE_90, kBlue, kRed, kWhite, kGreen},
        {TRANSFORM_ROTATE_180, kWhite, kBlue, kGreen, kRed},
        {TRANSFORM_ROTATE_270, kGreen, kWhite, kRed, kBlue},
    };
    fullViewport();
    for (const auto& c : cases) {
        clear();
        drawTextureFrame(quad(c.transform), nullptr, 0, 0, 1.0);
        EXPECT_EQ(pixelAt(1, 1), c.topLeft) << int(c.transform);
        EXPECT_EQ(pixelAt(4, 1), c.topRight) << int(c.transform);
        EXPECT_EQ(pixelAt(1, 4), c.bottomLeft) << int(c.transform);
        EXPECT_EQ(pixelAt(4, 4), c.bottomRight) << int(c.transform);
    }
}

TEST_F(TextureTest, QuarterTurnsOfWidePicturesKeepTheirTopLeftCorner) {
    auto set = textureSetCreate(1);
    // 4 x 1 game pixels: red red green green, drawn 12 x 3 at (12, 12).
    textureSetAdd(*set, kUnspecifiedSize, kUnspecifiedSize,
                  writePng("wide.png", 4, 1, {kRed, kRed, kGreen, kGreen}).c_str());
    fullViewport();
    drawTextureFrame(TextureRef{set.get(), 0, TRANSFORM_ROTATE_90}, nullptr, 4, 4, 1.0);
    // Turned about (1, 1) (half the height), the picture stands on the column at x 12:
    // red over green, from y 12 down to y 24.
    EXPECT_EQ(pixelAt(12, 13), kRed);
    EXPECT_EQ(pixelAt(12, 22), kGreen);
    EXPECT_EQ(pixelAt(16, 13), kBlack);
    clear();
    drawTextureFrame(TextureRef{set.get(), 0, TRANSFORM_ROTATE_270}, nullptr, 4, 4, 1.0);
    // Turned about (6, 6) (half the width): green over red, from y 12 down to y 24.
    EXPECT_EQ(pixelAt(14, 13), kGreen);
    EXPECT_EQ(pixelAt(14, 22), kRed);
    EXPECT_EQ(pixelAt(20, 13), kBlack);
}

TEST_F(TextureTest, ParallaxWeighsTheCameraOffset) {
    graphicsState().camera.x = 30;
    fullViewport();
    // 20 game pixels = 60 window pixels, minus trunc(30 x 0.5) = 45.
    drawTextureFrame(quad(), nullptr, 20, 0, 0.5);
    EXPECT_EQ(pixelAt(44, 1), kBlack);
    EXPECT_EQ(pixelAt(45, 1), kRed);
}

TEST_F(TextureTest, PixelCamerasSnapToTheScaleGrid) {
    GraphicsState& g = graphicsState();
    g.camera.x = 31;
    g.camera.resolution = CAMERA_PIXELS;
    fullViewport();
    // 60 - 31 = 29, snapped down to 27.
    drawTextureFrame(quad(), nullptr, 20, 0, 1.0);
    EXPECT_EQ(pixelAt(26, 1), kBlack);
    EXPECT_EQ(pixelAt(27, 1), kRed);
}

TEST_F(TextureTest, TintModulatesOnlyThatDraw) {
    fullViewport();
    DrawOptions tint;
    tint.tint = Color{true, 0, 255, 0, 255};
    drawTextureFrame(quad(), &tint, 0, 0, 1.0);
    EXPECT_EQ(pixelAt(4, 4), kGreen); // white x green
    EXPECT_EQ(pixelAt(1, 1), kBlack); // red x green
    drawTextureFrame(quad(), nullptr, 2, 0, 1.0);
    EXPECT_EQ(pixelAt(10, 4), kWhite);
}

TEST_F(TextureTest, EmptyFrameWithBackgroundFillsItsSize) {
    auto set = textureSetCreate(2);
    textureSetAdd(*set, 2, 1, nullptr);
    fullViewport();
    DrawOptions options;
    options.background = Color{true, 0, 0, 255, 255};
    drawTextureFrame(TextureRef{set.get(), 0, 0}, &options, 1, 1, 1.0);
    EXPECT_EQ(pixelAt(3, 3), kBlue);
    EXPECT_EQ(pixelAt(8, 5), kBlue);
    EXPECT_EQ(pixelAt(9, 5), kBlack);
    EXPECT_EQ(pixelAt(8, 6), kBlack);
}

TEST_F(TextureTest, RepeatCountDrawsTranslucentCopiesOverEachOther) {
    auto set = textureSetCreate(1);
    textureSetAdd(*set, kUnspecifiedSize, kUnspecifiedSize,
                  writePng("half.png", 1, 1, {0x80FFFFFF}).c_str());
    fullViewport();
    drawTextureFrame(TextureRef{set.get(), 0, 0}, nullptr, 0, 0, 1.0);
    DrawOptions twice;
    twice.repeat = 2;
    drawTextureFrame(TextureRef{set.get(), 0, 0}, &twice, 1, 0, 1.0);
    uint32_t once = pixelAt(1, 1) & 0xFF, doubled = pixelAt(4, 1) & 0xFF;
    EXPECT_GT(once, 0x70u);
    EXPECT_LT(once, 0x90u);
    EXPECT_GT(doubled, 0xB0u);
}

// Pictures loaded one after the other share a page, each in its own rectangle with a gutter
// between them, and each draws its own pixels.
TEST_F(TextureTest, PicturesShareAnAtlasPageEachInItsOwnRectangle) {
    TextureRef first = quad();
    auto set = textureSetCreate(1);
    textureSetAdd(*set, kUnspecifiedSize, kUnspecifiedSize,
                  writePng("wide.png", 4, 1, {kBlue, kBlue, kWhite, kWhite}).c_str());
    const TextureFrame& a = first.set->frames[0];
    const TextureFrame& b = set->frames[0];
    EXPECT_EQ(a.texture, b.texture);
    SDL_Rect gapped{a.source.x, a.source.y, a.source.w + 1, a.source.h + 1};
    EXPECT_FALSE(SDL_HasIntersection(&gapped, &b.source));
    EXPECT_EQ(b.source.w, 4);
    EXPECT_EQ(b.source.h, 1);
    fullViewport();
    drawTextureFrame(TextureRef{set.get(), 0, 0}, nullptr, 0, 0, 1.0);
    drawTextureFrame(first, nullptr, 0, 1, 1.0);
    EXPECT_EQ(pixelAt(1, 1), kBlue);
    EXPECT_EQ(pixelAt(10, 1), kWhite);
    EXPECT_EQ(pixelAt(12, 1), kBlack); // nothing of the gutter or the next picture
    EXPECT_EQ(pixelAt(1, 4), kRed);
    EXPECT_EQ(pixelAt(4, 7), kWhite);
}

// A fully opaque picture goes to a page drawn without blending, which draws the same
// pixels; a picture with any transparent pixel keeps a blended page and shows what is
// behind it there.
TEST_F(TextureTest, OpaquePicturesShareAPageDrawnWithoutBlending) {
    TextureRef opaque = quad();
    auto set = textureSetCreate(1);
    textureSetAdd(*set, kUnspecifiedSize, kUnspecifiedSize,
                  writePng("holed.png", 2, 1, {kGreen, 0x00000000u}).c_str());
    SDL_Texture* opaquePage = opaque.set->frames[0].texture;
    SDL_Texture* holedPage = set->frames[0].texture;
    ASSERT_NE(opaquePage, holedPage);
    SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
    SDL_GetTextureBlendMode(opaquePage, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
    SDL_GetTextureBlendMode(holedPage, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
    fullViewport();
    drawTextureFrame(opaque, nullptr, 0, 0, 1.0);
    drawTextureFrame(TextureRef{set.get(), 0, 0}, nullptr, 0, 0, 1.0);
    EXPECT_EQ(pixelAt(1, 1), kGreen); // the holed picture's opaque pixel over red
    EXPECT_EQ(pixelAt(4, 1), kGreen); // its transparent pixel shows the quad's green
    EXPECT_EQ(pixelAt(1, 4), kBlue);
    EXPECT_EQ(pixelAt(4, 4), kWhite);
}

// A picture wider than a page keeps a texture of its own and still draws whole.
TEST_F(TextureTest, APictureLargerThanAPageHasItsOwnTexture) {
    TextureRef small = quad();
    int side = atlasPageSize(graphicsState().renderer);
    std::vector<uint32_t> row(static_cast<size_t>(side + 1), kGreen);
    row.front() = kRed;
    row.back() = kBlue;
    auto set = textureSetCreate(1);
    textureSetAdd(*set, kUnspecifiedSize, kUnspecifiedSize,
                  writePng("long.png", side + 1, 1, row).c_str());
    const TextureFrame& frame = set->frames[0];
    EXPECT_NE(frame.texture, small.set->frames[0].texture);
    EXPECT_EQ(frame.source.x, 0);
    EXPECT_EQ(frame.source.w, side + 1);
    fullViewport();
    // Drawn from (-side + 2) game pixels, its last three pixels show at 0 to 2.
    drawTextureFrame(TextureRef{set.get(), 0, 0}, nullptr, 1 - side, 0, 1.0);
    EXPECT_EQ(pixelAt(1, 1), kGreen);
    EXPECT_EQ(pixelAt(4, 1), kBlue);
    EXPECT_EQ(pixelAt(7, 1), kBlack);
}

// A page lives while the packing scope keeps it open or a frame draws from it; closing the
// scope sends the next picture to a fresh page.
TEST_F(TextureTest, APageGoesWithItsLastFrameOnceThePackingScopeIsClosed) {
    auto set = textureSetCreate(1);
    textureSetAdd(*set, kUnspecifiedSize, kUnspecifiedSize,
                  writePng("one.png", 1, 1, {kRed}).c_str());
    std::weak_ptr<void> page = set->frames[0].holder;
    set.reset();
    EXPECT_FALSE(page.expired());
    texturePackingClose();
    EXPECT_TRUE(page.expired());
    auto next = textureSetCreate(2);
    textureSetAdd(*next, kUnspecifiedSize, kUnspecifiedSize,
                  writePng("two.png", 1, 1, {kGreen}).c_str());
    std::weak_ptr<void> kept = next->frames[0].holder;
    texturePackingClose();
    EXPECT_FALSE(kept.expired());
    textureSetAdd(*next, kUnspecifiedSize, kUnspecifiedSize,
                  writePng("three.png", 1, 1, {kBlue}).c_str());
    EXPECT_NE(next->frames[1].texture, next->frames[0].texture);
}

TEST_F(TextureTest, FillAreaCoversTheClipAndKeepsTheDrawColor) {
    SDL_Renderer* renderer = graphicsState().renderer;
    pushViewport(this, FrameEdges{3, 3, 6, 9});
    SDL_SetRenderDrawColor(renderer, 1, 2, 3, 4);
    fillArea(Color{true, 255, 0, 0, 255});
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(pixelAt(3, 3), kRed);
    EXPECT_EQ(pixelAt(5, 8), kRed);
    EXPECT_EQ(pixelAt(6, 8), kBlack);
    EXPECT_EQ(pixelAt(2, 3), kBlack);
}

TEST_F(TextureTest, MisuseIsFatal) {
    struct {
        const char* what;
        std::function<void()> work;
        const char* check;   // the line of texture.cpp that must fire
        const char* message; // what it reports
    } const cases[] = {
        {"capacity", [] { textureSetCreate(256); },
         "if (capacity < 0 || capacity > most) FATAL_BARE();", ""},
        {"capacity of a set of cells",
         [] { textureSetCreate(kMaxSheetFrames + 1, kMaxSheetFrames); },
         "if (capacity < 0 || capacity > most) FATAL_BARE();", ""},
        {"a cut outside the picture",
         [] {
             TextureFrame picture;
             picture.width = 4;
             picture.height = 4;
             textureSetAddCut(*textureSetCreate(1), picture, SDL_Rect{2, 0, 3, 4});
         },
         "|| !inside) FATAL_BARE();", ""},
        {"zero width", [] { textureSetAdd(*textureSetCreate(1), 0, 4, nullptr); },
         "FATAL(\"Invalid texture width or height\");", "Invalid texture width or height"},
        {"empty without size",
         [] { textureSetAdd(*textureSetCreate(1), kUnspecifiedSize, 4, nullptr); },
         "FATAL(\"Empty texture not provided dimensions\");",
         "Empty texture not provided dimensions"},
        {"full set",
         [] {
             auto set = textureSetCreate(1);
             textureSetAdd(*set, 1, 1, nullptr);
             textureSetAdd(*set, 1, 1, nullptr);
         },
         ">= set.capacity) FATAL_BARE();", ""},
        {"frame out of range",
         [] {
             auto set = textureSetCreate(1);
             drawTextureFrame(TextureRef{set.get(), 0, 0}, nullptr, 0, 0, 1.0);
         },
         "        FATAL_BARE();", ""},
    };
    for (const auto& c : cases) {
        auto report = captureFatal(c.work);
        ASSERT_TRUE(report) << c.what;
        EXPECT_EQ(*report, fatalReportAt("gfx/texture.cpp", c.check, c.message)) << c.what;
    }
}

TEST_F(TextureTest, UnreadableImageIsFatalWithSdlsMessage) {
    auto report = captureFatal([this] {
        auto set = textureSetCreate(1);
        textureSetAdd(*set, kUnspecifiedSize, kUnspecifiedSize,
                      (folderName_ + "/none.png").c_str());
    });
    ASSERT_TRUE(report);
    // SDL_image's own message for the same file, asked for directly.
    std::string path = resolvePath((folderName_ + "/none.png").c_str());
    ASSERT_EQ(IMG_Load(path.c_str()), nullptr);
    EXPECT_EQ(*report, fatalReportAt(
                           "gfx/texture.cpp",
                           "if (!surface) FATAL(\"%s%s\", SDL_GetError(), siteLine(site).c_str());",
                           SDL_GetError()));
}

} // namespace
} // namespace qm::test

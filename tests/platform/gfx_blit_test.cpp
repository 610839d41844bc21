// Block copies with the three raster operations, and stretching images.
#include <gtest/gtest.h>

#include "gfx_pixels.h"

using namespace platform::gfx;
using namespace gfxtest;

namespace {

// Checks block copies between surfaces, masks and a context's own surface under the three raster
// operations, and nearest-pixel stretching of images. Each test builds small surfaces from
// character pictures through kLegend or MaskFrom, and draws through a DrawContext whose origin and
// clip map logical to device coordinates. Results are compared pixel by pixel with Matches or
// SameSurfaces, often together with the damage rectangle the drawing marked. Rects are left, top,
// right, bottom and half open, so {2, 2, 2, 4} is empty.
const Color kRed{255, 0, 0};
const Color kGreen{0, 255, 0};
const Color kBlue{0, 0, 255};
const Legend kLegend{{'.', kBlack}, {'#', kWhite}, {'r', kRed}, {'g', kGreen}, {'b', kBlue}};

// Sets a bit where the picture has '#' and clears it elsewhere; the width comes from the first
// row, so the picture needs at least one row and rows of equal length.
std::unique_ptr<Mask> MaskFrom(const Picture& p) {
    auto m = Mask::Create(static_cast<int>(p[0].size()), static_cast<int>(p.size()));
    for (int y = 0; y < m->height(); ++y)
        for (int x = 0; x < m->width(); ++x) m->row(y)[x] = p[y][x] == '#';
    return m;
}

}  // namespace

TEST(GfxBlit, CopyBetweenSurfacesUsesTheSourceOrigin) {
    auto src = FromPicture({"rgb", "b#r"}, kLegend);
    DrawContext sdc(*src);
    sdc.SetOrigin({-1, 0});  // logical (1,0) is device (0,0)
    auto dst = Surface::Create(4, 3);
    DrawContext ddc(*dst);
    ddc.SetOrigin({1, 1});
    // The destination origin {1, 1} moves the logical rectangle {0, 0, 3, 2} to device {1, 1, 4,
    // 3}, while the source point (1, 0) is device (0, 0) through the source's own origin, so the
    // whole 3 x 2 source lands one pixel right and down, and that device rectangle is exactly the
    // damage.
    ddc.Blit({0, 0, 3, 2}, sdc, {1, 0}, RasterOp::Copy);
    EXPECT_TRUE(Matches(TestName(), *dst, {"....", ".rgb", ".b#r"}, kLegend));
    EXPECT_EQ(dst->damage(), (Rect{1, 1, 4, 3}));
}

TEST(GfxBlit, CopyConvertsBetweenMasksAndSurfacesByTheWhiteRule) {
    auto mask = MaskFrom({"#.#"});
    auto surf = Surface::Create(3, 1, kRed);
    DrawContext sdc(*surf);
    sdc.Blit({0, 0, 3, 1}, *mask, {0, 0}, RasterOp::Copy);
    EXPECT_TRUE(Matches(TestName() + ".to surface", *surf, {"#.#"}, kLegend));

    auto colours = FromPicture({"#rg#b"}, kLegend);
    auto out = Mask::Create(5, 1, true);
    DrawContext mdc(*out);
    // The mask starts all set; only the white source pixels keep their bit, and red, green and
    // blue all clear it.
    mdc.Blit({0, 0, 5, 1}, *colours, {0, 0}, RasterOp::Copy);
    EXPECT_TRUE(Matches(TestName() + ".to mask", *out, {"#..#."}));
}

TEST(GfxBlit, DestinationAndNotSource) {
    auto dst = Surface::Create(2, 1, Color{0x00, 0xFF, 0x80});
    auto src = Surface::Create(2, 1, Color{0x0F, 0x0F, 0x0F});
    DrawContext dc(*dst);
    // Only the first pixel is inside the rectangle: each channel is ANDed with the inverted
    // source, so 0xFF becomes 0xF0 and 0x80 stays 0x80, while the second pixel keeps its colour.
    dc.Blit({0, 0, 1, 1}, *src, {0, 0}, RasterOp::DestAndNotSource);
    EXPECT_EQ(dst->At(0, 0), (Color{0x00, 0xF0, 0x80}));
    EXPECT_EQ(dst->At(1, 0), (Color{0x00, 0xFF, 0x80}));

    // A set mask bit clears a surface pixel to black and a mask bit to 0.
    auto protect = MaskFrom({".##."});
    auto colours = FromPicture({"rgbr"}, kLegend);
    DrawContext cdc(*colours);
    cdc.Blit({0, 0, 4, 1}, *protect, {0, 0}, RasterOp::DestAndNotSource);
    EXPECT_TRUE(Matches(TestName() + ".surface", *colours, {"r..r"}, kLegend));
    auto scratch = MaskFrom({"####"});
    DrawContext mdc(*scratch);
    mdc.Blit({0, 0, 4, 1}, *protect, {0, 0}, RasterOp::DestAndNotSource);
    EXPECT_TRUE(Matches(TestName() + ".mask", *scratch, {"#..#"}));
}

TEST(GfxBlit, BrushWhereTheSourceIsSet) {
    auto through = MaskFrom({"#..#", ".##."});
    auto dst = FromPicture({"gggg", "gggg"}, kLegend);
    DrawContext dc(*dst);
    dc.SetBrush(Brush::Solid(kRed));
    // Red lands only where the mask bit is set; clear bits leave the green as it was, not
    // blackened.
    dc.Blit({0, 0, 4, 2}, *through, {0, 0}, RasterOp::BrushWhereSourceSet);
    EXPECT_TRUE(Matches(TestName() + ".solid", *dst, {"rggr", "grrg"}, kLegend));

    dc.SetBrush(Brush::Pattern8x8({0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F}, kWhite, kBlue));
    auto all = MaskFrom({"####", "####"});
    dc.Blit({0, 0, 4, 2}, *all, {0, 0}, RasterOp::BrushWhereSourceSet);
    EXPECT_TRUE(Matches(TestName() + ".pattern", *dst, {"####", "bbbb"}, kLegend));

    dc.SetBrush(Brush::Hollow());
    dc.ClearDamage();
    dc.Blit({0, 0, 4, 2}, *all, {0, 0}, RasterOp::BrushWhereSourceSet);
    EXPECT_TRUE(dst->damage().empty());

    // A colour source counts as set where it is white.
    auto colours = FromPicture({"#r#g"}, kLegend);
    auto target = Surface::Create(4, 1);
    DrawContext tdc(*target);
    tdc.SetBrush(Brush::Solid(kBlue));
    // The target starts black; only the two white source pixels let the blue brush through, and
    // red or green do not.
    tdc.Blit({0, 0, 4, 1}, *colours, {0, 0}, RasterOp::BrushWhereSourceSet);
    EXPECT_TRUE(Matches(TestName() + ".colour source", *target, {"b.b."}, kLegend));
}

TEST(GfxBlit, PaintingThroughAScratchMaskSparesProtectedPixels) {
    // A disc is set in a scratch mask, protected pixels are cleared from it, and
    // the brush is painted through it: nothing protected changes.
    auto protect = MaskFrom({"......", "..##..", "..##..", "......", "......", "......"});
    auto screen = Surface::Create(6, 6, kGreen);
    auto scratch = Mask::Create(6, 6);
    DrawContext sdc(*scratch);
    sdc.SetPen(Pen::Solid(kWhite));
    sdc.SetBrush(Brush::Solid(kWhite));
    sdc.Ellipse({0, 0, 6, 6});
    // The protected block has to be cleared from the scratch mask before the brush pass, or the
    // red would reach it; the disc already leaves the four corners clear, so they stay green too.
    sdc.Blit({0, 0, 6, 6}, *protect, {0, 0}, RasterOp::DestAndNotSource);
    DrawContext dc(*screen);
    dc.SetBrush(Brush::Solid(kRed));
    dc.Blit({0, 0, 6, 6}, *scratch, {0, 0}, RasterOp::BrushWhereSourceSet);
    EXPECT_TRUE(Matches(TestName(), *screen, {"grrrrg", "rrggrr", "rrggrr", "rrrrrr", "rrrrrr", "grrrrg"}, kLegend));
}

struct EdgeCase {
    const char* name;
    Rect dest;
    Point from;
    Picture expected;
};

TEST(GfxBlit, CopiesNearEdgesClip) {
    auto src = FromPicture({"rg", "b#"}, kLegend);
    // In "source starts before the source", destination (0, 0) reads source (-1, -1), which is
    // outside, so pixels arrive only from (1, 1) on. In "source runs past the source", reading
    // starts at (1, 1), so only '#' exists to copy and it lands at (0, 0). Pixels with no source
    // pixel behind them stay black.
    const EdgeCase cases[] = {
        {"inside", {1, 1, 3, 3}, {0, 0}, {"....", ".rg.", ".b#.", "...."}},
        {"past the target's left and top", {-1, -1, 1, 1}, {0, 0}, {"#...", "....", "....", "...."}},
        {"past the target's right and bottom", {3, 3, 5, 5}, {0, 0}, {"....", "....", "....", "...r"}},
        {"source starts before the source", {0, 0, 3, 3}, {-1, -1}, {"....", ".rg.", ".b#.", "...."}},
        {"source runs past the source", {0, 0, 4, 4}, {1, 1}, {"#...", "....", "....", "...."}},
        {"source entirely outside", {0, 0, 4, 4}, {5, 0}, {"....", "....", "....", "...."}},
        {"empty destination", {2, 2, 2, 4}, {0, 0}, {"....", "....", "....", "...."}},
    };
    for (const auto& c : cases) {
        auto dst = Surface::Create(4, 4);
        DrawContext dc(*dst);
        dc.Blit(c.dest, *src, c.from, RasterOp::Copy);
        EXPECT_TRUE(Matches(TestName() + "." + c.name, *dst, c.expected, kLegend));
    }
}

TEST(GfxBlit, OverlappingCopyWithinOneSurface) {
    auto s = FromPicture({"rgb#", "...."}, kLegend);
    DrawContext dc(*s);
    // The source is the destination's own context: "rgb" moves one pixel right and reads as if
    // taken before any write, giving "rrgb" rather than a smeared "rrrr"; the next copy then reads
    // that changed row.
    dc.Blit({1, 0, 4, 1}, dc, {0, 0}, RasterOp::Copy);
    dc.Blit({0, 1, 3, 2}, *s, {1, 0}, RasterOp::Copy);
    EXPECT_TRUE(Matches(TestName(), *s, {"rrgb", "rgb."}, kLegend));
}

TEST(GfxBlit, ClipRegionLimitsCopies) {
    auto src = Surface::Create(4, 4, kRed);
    auto dst = Surface::Create(4, 4);
    DrawContext dc(*dst);
    const Point tri[] = {{0, 0}, {4, 0}, {0, 4}};
    // Pixels whose centres are inside the triangle pass. In the first row the centre (3.5, 0.5)
    // lies on the slanted edge and is left out, which leaves three red pixels.
    dc.SetClip(tri);
    dc.Blit({0, 0, 4, 4}, *src, {0, 0}, RasterOp::Copy);
    EXPECT_TRUE(Matches(TestName(), *dst, {"rrr.", "rr..", "r...", "...."}, kLegend));
}

TEST(GfxStretch, NearestPixelCentres) {
    auto img = FromPicture({"rg", "b#"}, kLegend);
    auto up = Surface::Create(4, 4);
    DrawContext dc(*up);
    dc.StretchImage({0, 0, 4, 4}, *img, img->bounds());
    EXPECT_TRUE(Matches(TestName() + ".up", *up, {"rrgg", "rrgg", "bb##", "bb##"}, kLegend));

    auto row = FromPicture({"rgb#"}, kLegend);
    auto down = Surface::Create(2, 1);
    DrawContext ddc(*down);
    // Halving: destination centre 0.5 maps to source x 1.0 and centre 1.5 to 3.0, taking pixels 1
    // and 3 ("g" and "#"); a centre that falls on a pixel boundary takes the pixel to its right.
    ddc.StretchImage({0, 0, 2, 1}, *row, row->bounds());
    EXPECT_TRUE(Matches(TestName() + ".down", *down, {"g#"}, kLegend));

    auto part = Surface::Create(3, 2);
    DrawContext pdc(*part);
    // The origin moves logical destination {0, 0, 2, 2} to device {1, 0, 3, 2}. At one to one,
    // device column 1 takes image column 1, and device column 2 falls beyond the image and stays
    // black.
    pdc.SetOrigin({1, 0});
    pdc.StretchImage({0, 0, 2, 2}, *img, {1, 0, 3, 2});  // the right column, and beyond the image
    EXPECT_TRUE(Matches(TestName() + ".part", *part, {".g.", ".#."}, kLegend));

    // One to one under a clip: the copy keeps the clip, the origin and the image's edge.
    auto wide = FromPicture({"rgb", "b#r"}, kLegend);
    auto same = Surface::Create(4, 3);
    DrawContext sdc(*same);
    // The clip is set before the origin moves, so it covers device columns 0 to 2; device column 3
    // is beyond both the image and the clip.
    sdc.SetClip(Rect{0, 0, 3, 3});
    sdc.SetOrigin({1, 0});
    sdc.StretchImage({0, 0, 3, 2}, *wide, {1, 0, 4, 2});
    EXPECT_TRUE(Matches(TestName() + ".same", *same, {".gb.", ".#r.", "...."}, kLegend));
    EXPECT_EQ(same->damage(), (Rect{1, 0, 3, 2}));

    auto mask = Mask::Create(2, 2);
    DrawContext mdc(*mask);
    mdc.StretchImage({0, 0, 2, 2}, *img, img->bounds());
    EXPECT_TRUE(Matches(TestName() + ".mask", *mask, {"..", ".#"}));

    dc.ClearDamage();
    // An empty source rectangle and an inverted destination (right 1 left of left 3) both draw
    // nothing, which the cleared damage confirms.
    dc.StretchImage({0, 0, 4, 4}, *img, {0, 0, 0, 2});
    dc.StretchImage({3, 0, 1, 4}, *img, img->bounds());
    EXPECT_TRUE(up->damage().empty());
}

// Rectangles copied back together leave what copying each leaves: overlapping,
// nested, touching, apart, partly outside the source, empty, and many; under
// an excluded box and with the origins of both contexts moved.
TEST(GfxBlit, RectanglesCopiedTogetherAreTheRectanglesCopiedOneByOne) {
    auto source = Surface::Create(36, 28);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 36; ++x) source->row(y)[x] = Color{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 9), 77}.value();
    std::vector<Rect> many;
    for (int k = 0; k < 50; ++k) {
        // For k = 1 this gives x = 10, y = 8, s = 6, the square {4, 2, 17, 15}. Centres run from
        // -3 to 36 and from -3 to 26, so some squares reach outside the source.
        const int x = (k * 13) % 40 - 3, y = (k * 11) % 30 - 3, s = 1 + (k * 5) % 9;
        many.push_back({x - s, y - s, x + s + 1, y + s + 1});
    }
    struct Case {
        const char* name;
        std::vector<Rect> rects;
    };
    const std::vector<Case> cases = {
        {"one", {{3, 4, 10, 9}}},
        {"overlapping", {{3, 4, 20, 18}, {10, 10, 30, 25}}},
        {"nested", {{2, 2, 30, 24}, {8, 8, 12, 12}}},
        {"touching", {{2, 2, 10, 10}, {10, 2, 18, 10}, {2, 10, 10, 18}}},
        {"apart", {{1, 1, 5, 5}, {20, 1, 30, 5}, {8, 20, 12, 26}}},
        {"outside the source", {{-6, -4, 8, 6}, {30, 22, 50, 40}}},
        {"empty", {{4, 4, 4, 9}, {9, 9, 3, 3}}},
        {"many", many},
    };
    for (const Case& c : cases)
        for (const bool moved : {false, true}) {
            DrawContext from(*source);
            auto oneByOne = Surface::Create(36, 28, kBlue);
            auto together = Surface::Create(36, 28, kBlue);
            DrawContext a(*oneByOne), b(*together);
            if (moved) {
                // In the moved case both origins shift and the destinations exclude a box, so
                // CopyRects must map each rectangle through both origins and keep to the clip as
                // Blit does.
                from.SetOrigin({2, -1});
                for (DrawContext* dc : {&a, &b}) {
                    dc->ExcludeClip({12, 6, 20, 14});
                    dc->SetOrigin({-3, 4});
                }
            }
            for (const Rect& r : c.rects) a.Blit(r, from, r.topLeft(), RasterOp::Copy);
            b.CopyRects(c.rects, from);
            SCOPED_TRACE(::testing::Message() << c.name << (moved ? ", moved" : ""));
            EXPECT_TRUE(SameSurfaces(TestName(), *together, *oneByOne));
        }
}

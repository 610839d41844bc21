// Lines, shapes, brushes, clipping, origin and state on tiny surfaces, pixel
// for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx_pixels.h"
#include "platform/gfx/raster.h"

using namespace platform::gfx;
using namespace gfxtest;

namespace {

// Checks the DrawContext primitives pixel for pixel on tiny surfaces: thin, dotted and wide lines,
// polylines, rectangles, ellipses and polygons with pens and brushes, masks under the white rule,
// clipping, origins and saved state. It also tests the raster helpers in the detail namespace
// against reference computations. Most tests draw on a Canvas, which starts with a white pen and a
// red brush, and compare the result with a character picture through Matches, or draw one scene
// two ways and require identical pixels and damage. Rects are half open, so right and bottom lie
// outside.
const Color kRed{255, 0, 0};
const Legend kLegend{{'.', kBlack}, {'#', kWhite}, {'r', kRed}};

// Owns a surface and a context drawing on it. Members are built in declaration order, so surface
// must stay declared before dc, or the context would be bound to a surface not yet created.
struct Canvas {
    std::unique_ptr<Surface> surface;
    DrawContext dc;
    Canvas(int w, int h, Color fill = kBlack) : surface(Surface::Create(w, h, fill)), dc(*surface) {
        dc.SetPen(Pen::Solid(kWhite));
        dc.SetBrush(Brush::Solid(kRed));
    }
};

}  // namespace

struct LineCase {
    const char* name;
    Point from, to;
    Picture expected;
};

// A line starts at its from pixel and stops one short of its to pixel, so right from 0 to 5 sets x
// 0 to 4, and left from 5 to 0 sets x 5 down to 1. The pen position ends at the end point, and a
// zero-length line sets nothing.
TEST(GfxLine, DrawsFromTheStartAndLeavesOutTheEnd) {
    const LineCase cases[] = {
        {"right", {0, 1}, {5, 1}, {"......", "#####.", "......"}},
        {"left", {5, 1}, {0, 1}, {"......", ".#####", "......"}},
        {"down", {1, 0}, {1, 3}, {".#.", ".#.", ".#.", "..."}},
        {"shallow", {0, 0}, {6, 2}, {"##.....", "..###..", ".....#."}},
        {"shallow back", {6, 2}, {0, 0}, {".#.....", "..###..", ".....##"}},
        {"steep", {0, 0}, {2, 5}, {"#..", "#..", ".#.", ".#.", "..#", "..."}},
        {"diagonal", {3, 0}, {0, 3}, {"...#", "..#.", ".#..", "...."}},
        {"zero length", {1, 1}, {1, 1}, {"...", "...", "..."}},
    };
    for (const auto& c : cases) {
        Canvas cv(static_cast<int>(c.expected[0].size()), static_cast<int>(c.expected.size()));
        cv.dc.MoveTo(c.from);
        cv.dc.LineTo(c.to);
        EXPECT_TRUE(Matches(TestName() + "." + c.name, *cv.surface, c.expected, kLegend));
        EXPECT_EQ(cv.dc.position(), c.to) << c.name;
    }
}

TEST(GfxLine, ClippingKeepsTheUnclippedPixels) {
    // The same long lines drawn on a surface that holds them whole, seen through
    // a window at an origin, and on a small surface that clips them.
    const Point ends[][2] = {{{-1000, -300}, {1000, 307}}, {{900, -5}, {-900, 13}}, {{3, -700}, {11, 700}}};
    // The lines run far outside the 20 x 10 view, up to 1000 away horizontally and 700 vertically,
    // so the clipped drawing must still pick the pixels the whole line passes through.
    for (const auto& e : ends) {
        auto big = Surface::Create(2100, 1500);
        DrawContext bdc(*big);
        bdc.SetPen(Pen::Solid(kWhite));
        // Logical (0, 0) sits at device (1000, 720), where the 2100 x 1500 surface holds each line
        // whole; the window then copies from device (1000, 720), the same logical 20 x 10 area the
        // small canvas clips to.
        bdc.SetOrigin({1000, 720});
        bdc.MoveTo(e[0]);
        bdc.LineTo(e[1]);
        Canvas small(20, 10);
        small.dc.MoveTo(e[0]);
        small.dc.LineTo(e[1]);
        auto window = Surface::Create(20, 10);
        DrawContext wdc(*window);
        wdc.Blit({0, 0, 20, 10}, *big, {1000, 720}, RasterOp::Copy);
        EXPECT_TRUE(SameSurfaces(TestName(), *small.surface, *window));
    }
}

TEST(GfxLine, DottedPenAlternatesAndContinuesAlongAPolyline) {
    Canvas opaque(9, 1, kRed);
    opaque.dc.SetPen(Pen::Dotted(kWhite));
    // In opaque mode the gaps take the back colour, black; in transparent mode below they leave
    // the red fill.
    opaque.dc.SetBackColor(kBlack);
    opaque.dc.MoveTo({0, 0});
    opaque.dc.LineTo({9, 0});
    EXPECT_TRUE(Matches(TestName() + ".opaque", *opaque.surface, {"#.#.#.#.#"}, kLegend));

    Canvas clear(9, 1, kRed);
    clear.dc.SetPen(Pen::Dotted(kWhite));
    clear.dc.SetBackMode(BackMode::Transparent);
    clear.dc.MoveTo({0, 0});
    clear.dc.LineTo({9, 0});
    EXPECT_TRUE(Matches(TestName() + ".transparent", *clear.surface, {"#r#r#r#r#"}, kLegend));

    Canvas poly(7, 1, kRed);
    poly.dc.SetPen(Pen::Dotted(kWhite));
    poly.dc.SetBackColor(kBlack);
    const Point pts[] = {{0, 0}, {3, 0}, {6, 0}};
    // The dot pattern runs on across the joint: x 0 to 2 read "#.#", and the second segment goes
    // on at x 3 with a gap instead of restarting, giving ".#."; the last point, x 6, is left out
    // and stays red.
    poly.dc.Polyline(pts);
    EXPECT_TRUE(Matches(TestName() + ".polyline", *poly.surface, {"#.#.#.r"}, kLegend));
}

TEST(GfxLine, WidePenHasRoundCapsOnBothEnds) {
    Canvas cv(11, 7);
    cv.dc.SetPen(Pen::Solid(kWhite, 5));
    cv.dc.MoveTo({3, 3});
    // A pen of width 5 sweeps a radius 2 disc from x 3 to x 7, so the band spans x 1 to 9 and rows
    // 1 to 5, with corners cut by the round caps; unlike a thin line, the end point is covered.
    cv.dc.LineTo({7, 3});
    EXPECT_TRUE(Matches(TestName(), *cv.surface,
                        {"...........",
                         "..#######..",
                         ".#########.",
                         ".#########.",
                         ".#########.",
                         "..#######..",
                         "..........."},
                        kLegend));
}

TEST(GfxLine, WidePenClipsLikeTheWholeLine) {
    auto whole = Surface::Create(40, 40);
    DrawContext wdc(*whole);
    wdc.SetPen(Pen::Solid(kWhite, 4));
    const Point pts[] = {{-3, 5}, {30, 22}, {12, 38}};
    wdc.Polyline(pts);
    Canvas clipped(40, 40);
    clipped.dc.SetPen(Pen::Solid(kWhite, 4));
    clipped.dc.SetClip(Rect{10, 10, 28, 30});
    clipped.dc.Polyline(pts);
    auto expected = Surface::Create(40, 40);
    DrawContext edc(*expected);
    // The expected surface is the unclipped drawing copied through the same rectangle, so the wide
    // pen must set the same pixels with or without the clip.
    edc.Blit({10, 10, 28, 30}, *whole, {10, 10}, RasterOp::Copy);
    EXPECT_TRUE(SameSurfaces(TestName(), *clipped.surface, *expected));
}

TEST(GfxPolyline, JoinsWithoutGapsAndLeavesOutTheLastPoint) {
    Canvas cv(5, 4);
    const Point pts[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    // Each segment leaves out its end, but the next starts there, so every corner is drawn; only
    // the final point (0, 3) is missing.
    cv.dc.Polyline(pts);
    EXPECT_TRUE(Matches(TestName(), *cv.surface, {"#####", "....#", "....#", ".####"}, kLegend));
    Canvas one(3, 3);
    const Point single[] = {{1, 1}};
    // A single point makes no segment and damages nothing.
    one.dc.Polyline(single);
    EXPECT_TRUE(one.surface->damage().empty());
}

TEST(GfxRectangle, PenOnTheEdgePixelsBrushInsideHalfOpen) {
    Canvas cv(6, 5);
    // Box {1, 1, 5, 4} covers columns 1 to 4 and rows 1 to 3; the pen takes its edge pixels and
    // the brush the 2 x 1 inside.
    cv.dc.Rectangle({1, 1, 5, 4});
    EXPECT_TRUE(Matches(TestName() + ".pen", *cv.surface, {"......", ".####.", ".#rr#.", ".####.", "......"}, kLegend));

    Canvas nopen(6, 5);
    nopen.dc.SetPen(Pen::None());
    // Without a pen the brush fills the whole box, edge pixels included.
    nopen.dc.Rectangle({1, 1, 5, 4});
    EXPECT_TRUE(
        Matches(TestName() + ".no pen", *nopen.surface, {"......", ".rrrr.", ".rrrr.", ".rrrr.", "......"}, kLegend));

    Canvas hollow(4, 4);
    hollow.dc.SetBrush(Brush::Hollow());
    hollow.dc.Rectangle({0, 0, 4, 3});
    // A one-pixel box still draws its single outline pixel.
    hollow.dc.Rectangle({3, 3, 4, 4});
    EXPECT_TRUE(Matches(TestName() + ".hollow", *hollow.surface, {"####", "#..#", "####", "...#"}, kLegend));
}

TEST(GfxRectangle, WidePenIsCentredOnTheEdge) {
    Canvas cv(11, 10);
    cv.dc.SetPen(Pen::Solid(kWhite, 3));
    // The width 3 pen covers one pixel either side of each edge line, columns 1 to 9 and rows 1 to
    // 8, which leaves the brush only columns 4 to 6 of rows 4 and 5.
    cv.dc.Rectangle({2, 2, 9, 8});
    EXPECT_TRUE(Matches(TestName(), *cv.surface,
                        {"...........",
                         ".#########.",
                         ".#########.",
                         ".#########.",
                         ".###rrr###.",
                         ".###rrr###.",
                         ".#########.",
                         ".#########.",
                         ".#########.",
                         "..........."},
                        kLegend));
}

TEST(GfxShapes, EmptyOrInvertedBoxesDrawNothing) {
    // An inverted box is what a negative radius gives: (x - r, y - r, x + r, y + r).
    const Rect boxes[] = {{2, 2, 2, 5}, {2, 2, 5, 2}, {4, 4, 1, 1}, {5, 1, 1, 5}};
    // Two boxes have zero width or height, {4, 4, 1, 1} is inverted both ways and {5, 1, 1, 5}
    // only across; none of the three calls may mark damage.
    for (const Rect& box : boxes) {
        Canvas cv(6, 6);
        cv.dc.Rectangle(box);
        cv.dc.Ellipse(box);
        cv.dc.FillRect(box, Brush::Solid(kWhite));
        EXPECT_TRUE(cv.surface->damage().empty());
    }
}

TEST(GfxEllipse, CircleOutlineAndFill) {
    Canvas cv(6, 6);
    // The pen draws one ring at the edge and the brush fills inside it; the four corner pixels lie
    // outside the circle.
    cv.dc.Ellipse({0, 0, 6, 6});
    EXPECT_TRUE(Matches(TestName() + ".filled", *cv.surface,
                        {".####.", "#rrrr#", "#rrrr#", "#rrrr#", "#rrrr#", ".####."}, kLegend));
    Canvas flat(7, 3);
    flat.dc.SetPen(Pen::None());
    flat.dc.Ellipse({0, 0, 7, 3});
    EXPECT_TRUE(Matches(TestName() + ".flat", *flat.surface, {".rrrrr.", "rrrrrrr", ".rrrrr."}, kLegend));
    Canvas small(4, 4);
    small.dc.SetBrush(Brush::Hollow());
    // A 4 x 4 ring alone leaves the middle 2 x 2 and the corners black.
    small.dc.Ellipse({0, 0, 4, 4});
    EXPECT_TRUE(Matches(TestName() + ".r2 ring", *small.surface, {".##.", "#..#", "#..#", ".##."}, kLegend));
}

TEST(GfxEllipse, OutlineIsClosedAndSymmetric) {
    for (int d : {3, 8, 13, 30}) {
        Canvas cv(d, d);
        cv.dc.SetBrush(Brush::Hollow());
        cv.dc.Ellipse({0, 0, d, d});
        const Surface& s = *cv.surface;
        for (int y = 0; y < d; ++y) {
            for (int x = 0; x < d; ++x) {
                // Each outline must match its mirror across the vertical axis and across the
                // diagonal, which a square box makes possible.
                ASSERT_EQ(s.At(x, y), s.At(d - 1 - x, y)) << d;
                ASSERT_EQ(s.At(x, y), s.At(y, x)) << d;
            }
        }
        // Every outline pixel has an outline neighbour on each side of it along the ring.
        for (int y = 0; y < d; ++y) {
            for (int x = 0; x < d; ++x) {
                if (s.At(x, y) != kWhite) continue;
                // Pixel gives no value off the surface, so edge pixels count only neighbours that
                // exist; a gap in the ring would leave a pixel with fewer than two.
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dx || dy) && s.Pixel({x + dx, y + dy}) == kWhite) ++n;
                EXPECT_GE(n, 2) << "diameter " << d << " at " << x << "," << y;
            }
        }
    }
}

TEST(GfxPolygon, FillsPixelCentresInsideThenOutlinesTheVertices) {
    const Point square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    Canvas filled(6, 6);
    filled.dc.SetPen(Pen::None());
    filled.dc.Polygon(square);
    // Only pixels whose centres lie inside the square are filled, 4 x 4 rather than 5 x 5.
    EXPECT_TRUE(Matches(TestName() + ".fill", *filled.surface,
                        {"rrrr..", "rrrr..", "rrrr..", "rrrr..", "......", "......"}, kLegend));
    Canvas outlined(6, 6);
    outlined.dc.Polygon(square);
    // The pen joins the vertices in a closed outline that includes (4, 4), so the square grows to
    // 5 x 5 with the fill inside.
    EXPECT_TRUE(Matches(TestName() + ".outline", *outlined.surface,
                        {"#####.", "#rrr#.", "#rrr#.", "#rrr#.", "#####.", "......"}, kLegend));
    const Point triangle[] = {{0, 0}, {4, 4}, {0, 4}};
    Canvas tri(4, 4);
    tri.dc.SetPen(Pen::None());
    tri.dc.Polygon(triangle);
    // Centres on the slanted edge are outside: in row 1 the centre y is 1.5 and the edge is at x =
    // 1.5, so only x 0 is filled.
    EXPECT_TRUE(Matches(TestName() + ".triangle", *tri.surface, {"....", "r...", "rr..", "rrr."}, kLegend));
}

TEST(GfxPolygon, AlternateRuleLeavesEvenCrossingsEmpty) {
    const Point twice[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
    Canvas doubled(4, 4);
    doubled.dc.SetPen(Pen::None());
    // Tracing the square twice gives every centre two crossings on each side, an even count, so
    // nothing is filled.
    doubled.dc.Polygon(twice);
    EXPECT_TRUE(doubled.surface->damage().empty());
    const Point holed[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}};
    Canvas ring(6, 6);
    ring.dc.SetPen(Pen::None());
    // Outer square, an edge in to (2, 2), the inner square, and the closing edge back out. The two
    // connecting edges cancel, and centres in the inner square have an even count of crossings,
    // which leaves the hole.
    ring.dc.Polygon(holed);
    EXPECT_TRUE(Matches(TestName(), *ring.surface,
                        {"rrrrrr", "rrrrrr", "rr..rr", "rr..rr", "rrrrrr", "rrrrrr"}, kLegend));
}

TEST(GfxBrush, PatternTilesFromTheDeviceOrigin) {
    Canvas cv(5, 2);
    cv.dc.SetOrigin({1, 0});
    // The origin moves the filled area but not the tiling: the tile stays anchored at device (0,
    // 0), and device column 0 lies outside the fill and stays black.
    cv.dc.FillRect({0, 0, 4, 2}, Brush::Pattern8x8({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, kWhite, kRed));
    EXPECT_TRUE(Matches(TestName(), *cv.surface, {".r#r#", ".#r#r"}, kLegend));
    // A pattern brush made from no pattern becomes hollow.
    EXPECT_EQ(Brush::Pattern(nullptr).style(), BrushStyle::Hollow);
}

TEST(GfxMask, WhiteSetsABitEveryOtherColourClearsIt) {
    const struct {
        Color color;
        bool bit;
    } cases[] = {{kWhite, true}, {Color{254, 255, 255}, false}, {Color{255, 255, 254}, false},
                 {kBlack, false}, {kRed, false}};
    for (const auto& c : cases) {
        for (bool start : {false, true}) {
            auto m = Mask::Create(3, 1, start);
            DrawContext dc(*m);
            // Only exact white sets a bit; a colour one step off in red or blue clears it from
            // either starting state, and reading the bit back yields white or black.
            dc.SetPixel({1, 0}, c.color);
            EXPECT_EQ(m->At(1, 0), c.bit) << c.color.value();
            EXPECT_EQ(dc.Pixel({1, 0}), c.bit ? kWhite : kBlack);
            // The neighbour keeps its starting bit, so the write touched one pixel only.
            EXPECT_EQ(m->At(0, 0), start);
        }
    }
}

TEST(GfxMask, ShapesAndPatternsFollowTheSameRule) {
    auto m = Mask::Create(6, 3);
    DrawContext dc(*m);
    dc.SetPen(Pen::Solid(kWhite));
    dc.SetBrush(Brush::Solid(kRed));  // not white: clears
    dc.FillRect({0, 0, 6, 3}, Brush::Solid(kWhite));
    // The white pen sets the rectangle's edge bits, while the red brush clears the 2 x 1 inside
    // that the white fill had set.
    dc.Rectangle({0, 0, 4, 3});
    // The pattern's white pixels set mask bits and its black pixels clear them.
    dc.FillRect({4, 0, 6, 3}, Brush::Pattern8x8({0x08, 0x04, 0x0C, 0, 0, 0, 0, 0}, kWhite, kBlack));
    EXPECT_TRUE(Matches(TestName(), *m, {"#####.", "#..#.#", "######"}));
}

TEST(GfxClip, RectanglePolygonAndExclusion) {
    Canvas cv(6, 6);
    cv.dc.SetClip(Rect{1, 1, 4, 3});
    cv.dc.FillRect({0, 0, 6, 6}, Brush::Solid(kWhite));
    EXPECT_TRUE(Matches(TestName() + ".rect", *cv.surface,
                        {"......", ".###..", ".###..", "......", "......", "......"}, kLegend));

    Canvas poly(6, 6);
    const Point triangle[] = {{0, 0}, {6, 6}, {0, 6}};
    // The triangle keeps pixels with x < y; the excluded box then removes columns 0 and 1 of rows
    // 4 and 5.
    poly.dc.SetClip(triangle);
    poly.dc.ExcludeClip({0, 4, 2, 6});
    poly.dc.FillRect({0, 0, 6, 6}, Brush::Solid(kWhite));
    EXPECT_TRUE(Matches(TestName() + ".polygon", *poly.surface,
                        {"......", "#.....", "##....", "###...", "..##..", "..###."}, kLegend));
    // The bounds are those of what remains: row 0 has nothing, and the furthest column reached is
    // 4, in row 5, hence {0, 1, 5, 6}.
    EXPECT_EQ(poly.dc.clipBounds(), (Rect{0, 1, 5, 6}));
    EXPECT_FALSE(poly.dc.InClip({1, 4}));
    EXPECT_TRUE(poly.dc.InClip({2, 4}));
    // A pixel outside the clip reads as no value even though it is on the surface.
    EXPECT_EQ(poly.dc.Pixel({1, 4}), std::nullopt);

    Canvas intersect(6, 2);
    intersect.dc.SetClip(Rect{0, 0, 4, 2});
    intersect.dc.IntersectClip({2, 1, 6, 2});
    intersect.dc.FillRect({0, 0, 6, 2}, Brush::Solid(kWhite));
    EXPECT_TRUE(Matches(TestName() + ".intersect", *intersect.surface, {"......", "..##.."}, kLegend));
    // ResetClip goes back to the whole surface.
    intersect.dc.ResetClip();
    EXPECT_EQ(intersect.dc.clipBounds(), (Rect{0, 0, 6, 2}));
}

TEST(GfxClip, IsSetAtTheOriginOfTheMomentAndStaysPut) {
    Canvas cv(6, 3);
    cv.dc.SetOrigin({2, 1});
    cv.dc.SetClip(Rect{0, 0, 2, 1});  // device (2,1)-(4,2)
    EXPECT_EQ(cv.dc.clipBounds(), (Rect{0, 0, 2, 1}));
    cv.dc.SetOrigin({0, 0});
    // The clip is kept in device coordinates, so with the origin back at 0 its bounds read {2, 1,
    // 4, 2}, and the fill lands there.
    EXPECT_EQ(cv.dc.clipBounds(), (Rect{2, 1, 4, 2}));
    cv.dc.FillRect({0, 0, 6, 3}, Brush::Solid(kWhite));
    EXPECT_TRUE(Matches(TestName(), *cv.surface, {"......", "..##..", "......"}, kLegend));
}

TEST(GfxOrigin, MovesEveryPrimitive) {
    Canvas cv(7, 5);
    // Origin {3, 2} adds (3, 2) to every logical point: the pixel at (0, 0) lands on device (3,
    // 2), the line from (-3, -2) to (0, -2) on device row 0 columns 0 to 2, and the triangle on
    // device (4, 3), (6, 3) and (6, 5).
    cv.dc.SetOrigin({3, 2});
    cv.dc.SetPixel({0, 0}, kRed);
    cv.dc.MoveTo({-3, -2});
    cv.dc.LineTo({0, -2});
    const Point tri[] = {{1, 1}, {3, 1}, {3, 3}};
    cv.dc.SetPen(Pen::None());
    cv.dc.Polygon(tri);
    // Reading back goes through the same origin.
    EXPECT_EQ(cv.dc.Pixel({0, 0}), kRed);
    EXPECT_TRUE(Matches(TestName(), *cv.surface, {"###....", ".......", "...r...", "....rr.", ".....r."}, kLegend));
}

TEST(GfxState, SaverRestoresEverything) {
    Canvas cv(8, 8);
    auto font = Font::FromFile(kPinnedFont, -12);
    ASSERT_NE(font, nullptr);
    {
        // Every setting below changes inside the saver's scope; leaving it must return each one to
        // the canvas's pen and brush or to the context's defaults, which the checks after the
        // scope spell out.
        StateSaver saver(cv.dc);
        cv.dc.SetPen(Pen::Dotted(kRed));
        cv.dc.SetBrush(Brush::Hollow());
        cv.dc.SetFont(font);
        cv.dc.SetTextColor(kRed);
        cv.dc.SetBackColor(kRed);
        cv.dc.SetBackMode(BackMode::Transparent);
        cv.dc.SetTextAlign(HAlign::Right, VAlign::Bottom);
        cv.dc.SetOrigin({3, 3});
        cv.dc.SetClip(Rect{0, 0, 1, 1});
        cv.dc.MoveTo({5, 5});
        {
            StateSaver inner(cv.dc);
            cv.dc.SetOrigin({7, 7});
            // Savers nest: the depth counts the saves still open, and leaving the inner scope
            // undoes only the origin set since it began.
            EXPECT_EQ(cv.dc.saveDepth(), 2);
        }
        EXPECT_EQ(cv.dc.origin(), (Point{3, 3}));
    }
    EXPECT_EQ(cv.dc.saveDepth(), 0);
    EXPECT_EQ(cv.dc.pen().style, PenStyle::Solid);
    EXPECT_EQ(cv.dc.pen().color, kWhite);
    EXPECT_EQ(cv.dc.brush().style(), BrushStyle::Solid);
    EXPECT_EQ(cv.dc.font(), Font::System());
    EXPECT_EQ(cv.dc.textColor(), kBlack);
    EXPECT_EQ(cv.dc.backColor(), kWhite);
    EXPECT_EQ(cv.dc.backMode(), BackMode::Opaque);
    EXPECT_EQ(cv.dc.hAlign(), HAlign::Left);
    EXPECT_EQ(cv.dc.vAlign(), VAlign::Top);
    EXPECT_EQ(cv.dc.origin(), (Point{0, 0}));
    EXPECT_EQ(cv.dc.position(), (Point{0, 0}));
    EXPECT_EQ(cv.dc.clipBounds(), (Rect{0, 0, 8, 8}));
    cv.dc.Restore();  // unmatched: nothing happens
    EXPECT_EQ(cv.dc.saveDepth(), 0);
}

TEST(GfxPixel, SetAndGetClipToSurfaceAndClip) {
    Canvas cv(3, 3);
    cv.dc.SetPixel({-1, 0}, kWhite);
    cv.dc.SetPixel({3, 3}, kWhite);
    // Pixels off the surface are dropped and mark no damage.
    EXPECT_TRUE(cv.surface->damage().empty());
    cv.dc.SetPixel({2, 2}, kRed);
    EXPECT_EQ(cv.dc.Pixel({2, 2}), kRed);
    EXPECT_EQ(cv.dc.Pixel({3, 2}), std::nullopt);
    cv.dc.SetClip(Rect{0, 0, 1, 1});
    cv.dc.SetPixel({1, 1}, kWhite);
    // The clip blocks SetPixel too, so the surface stays black there.
    EXPECT_EQ(cv.surface->At(1, 1), kBlack);
}

// Small boxes take their rows from a table made at the origin; anywhere else,
// odd or even, negative or near the coordinate limit, they must be the rows
// worked out for the box where it stands.
TEST(GfxEllipse, TabledRowsMatchTheExactRowsWhereverTheBoxStands) {
    using platform::gfx::detail::EllipseRow;
    using platform::gfx::detail::EllipseRowExact;
    // The places cover the origin, odd and even corners, negative ones, and a corner 70 below 1 <<
    // 29, where the far edge of a 66-wide box stays below that value.
    const Point places[] = {{0, 0}, {1, 1}, {-7, 3}, {-1000001, -999}, {4096, -4095}, {(1 << 29) - 70, 5}};
    for (const Point at : places) {
        for (int w = 1; w <= 66; ++w) {
            // The height step (w % 7) + 1 runs from 1 to 7, so each width samples different
            // heights and the loop stays small.
            for (int h = 1; h <= 66; h += (w % 7) + 1) {
                const Rect box{at.x, at.y, at.x + w, at.y + h};
                // The row above the box and the row at its bottom edge are both outside the
                // half-open box, so empty rows must agree too.
                for (int y = box.top - 1; y <= box.bottom; ++y) {
                    const auto want = EllipseRowExact(box, y), got = EllipseRow(box, y);
                    ASSERT_TRUE(got.x0 == want.x0 && got.x1 == want.x1)
                        << w << "x" << h << " at " << at.x << "," << at.y << " row " << y << ": " << got.x0 << ".."
                        << got.x1 << " instead of " << want.x0 << ".." << want.x1;
                }
            }
        }
    }
}

// The walk along a line steps by remainders; it lands where the closed form
// puts every step, for every slope, direction and starting step.
TEST(GfxLine, SteppedWalkMatchesTheClosedForm) {
    using platform::gfx::detail::LineSteps;
    // The third start lies near 1 << 29 on both axes, and offsets of at most 37 keep the end
    // inside.
    const Point starts[] = {{0, 0}, {-5, 7}, {(1 << 29) - 40, -(1 << 29) + 40}};
    for (const Point a : starts) {
        for (int dx = -37; dx <= 37; dx += 3) {
            for (int dy = -37; dy <= 37; dy += 4) {
                const LineSteps steps(a, {a.x + dx, a.y + dy});
                // ForEach visits steps from first through count, so the counter must end at count
                // + 1, or stay at first when first is already past count.
                for (int first : {0, 1, 5}) {
                    int at = first;
                    steps.ForEach(first, steps.count() + 1, [&](int i, Point p) {
                        ASSERT_EQ(i, at++);
                        // Each visited point must equal the closed form At for its step, whatever
                        // the slope and starting step.
                        ASSERT_EQ(p, steps.At(i)) << dx << "," << dy << " step " << i;
                    });
                    EXPECT_EQ(at, std::max(first, steps.count() + 1));
                }
            }
        }
    }
}

// Row spans of small polygons (edges kept inline, stepped row to row) and
// large ones (on the heap) are the pixel centres inside by the alternate rule,
// counted crossing by crossing.
TEST(GfxPolygon, ScannedRowsAreTheCentresInsideForFewAndManyEdges) {
    using platform::gfx::detail::PolygonScan;
    using platform::gfx::detail::Span;
    // Toggles inside for each edge whose ends lie on opposite sides of the centre row, one with y
    // at most the centre's and one greater, and whose crossing lies at or left of the centre.
    auto inside = [](const std::vector<Point>& poly, int x, int y) {
        // Doubled coordinates: the centre of pixel (x, y) is (2x + 1, 2y + 1).
        const long long cx = 2LL * x + 1, cy = 2LL * y + 1;
        bool in = false;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Point p = poly[i], q = poly[(i + 1) % poly.size()];
            const long long py = 2LL * p.y, qy = 2LL * q.y;
            if ((py <= cy) == (qy <= cy)) continue;
            // x of the crossing, doubled, is num / den: a crossing at or left of the centre counts.
            const long long num = 2LL * p.x * (qy - py) + (cy - py) * (2LL * q.x - 2LL * p.x);
            const long long den = qy - py;
            // Multiplying by a negative den flips the inequality, so both branches test that the
            // crossing x is at most cx.
            if (den > 0 ? num <= cx * den : num >= cx * den) in = !in;
        }
        return in;
    };
    std::vector<std::vector<Point>> shapes = {{{3, 1}, {12, 9}, {0, 11}}, {{0, 0}, {7, 2}, {13, 13}, {2, 9}}};
    std::vector<Point> star;
    for (int k = 0; k < 14; ++k) {
        // Fourteen points alternate between radius 15 and 6 around (16, 16), making a
        // seven-pointed star whose edges cross many rows at once.
        const double a = k * 3.14159265358979 / 7, r = k % 2 ? 6 : 15;
        star.push_back({16 + static_cast<int>(std::lround(r * std::cos(a))), 16 + static_cast<int>(std::lround(r * std::sin(a)))});
    }
    shapes.push_back(star);
    for (const auto& poly : shapes) {
        // Row is asked first for consecutive rows, then for rows 33 down to -1 in steps of 2,
        // which are the two paths the comment below names; rows and columns run from -1 to 33.
        const PolygonScan scan(poly);
        // Rows in order (each steps from the last) and out of order (each worked out afresh).
        std::vector<int> rows;
        for (int y = -1; y < 34; ++y) rows.push_back(y);
        for (int y = 33; y >= -1; y -= 2) rows.push_back(y);
        for (const int y : rows) {
            std::vector<Span> spans;
            scan.Row(y, spans);
            for (int x = -1; x < 34; ++x) {
                const bool got = std::any_of(spans.begin(), spans.end(), [x](Span s) { return s.x0 <= x && x < s.x1; });
                ASSERT_EQ(got, inside(poly, x, y)) << poly.size() << " points, pixel " << x << "," << y;
            }
        }
    }
}

// A pen of the brush's colour draws nothing the fill has not drawn, and marks
// no other damage, whatever the shape, size, clip and pen: the same shape drawn
// as its fill and then its outline must leave the same pixels and damage.
TEST(GfxShapes, PenOfTheFillsColourAddsNothingToTheFill) {
    const Color ink = Color::FromValue(0x3070D0);
    struct Case {
        Rect box;
        Pen pen;
        bool shapedClip;
    };
    const std::vector<Case> cases = {
        {{2, 2, 3, 3}, Pen::Solid(ink), false},     {{2, 2, 4, 9}, Pen::Solid(ink), false},
        {{1, 3, 18, 12}, Pen::Solid(ink), false},   {{-4, -3, 9, 7}, Pen::Solid(ink), false},
        {{3, 2, 16, 15}, Pen::Solid(ink), true},    {{3, 2, 16, 15}, Pen::Solid(ink, 3), false},
        {{3, 2, 16, 15}, Pen::Dotted(ink), false},  {{5, 5, 5, 9}, Pen::Solid(ink), false},
    };
    for (const Case& c : cases)
        for (bool ellipse : {false, true}) {
            auto draw = [&](DrawContext& dc, const Pen& pen, const Brush& brush) {
                dc.SetPen(pen);
                dc.SetBrush(brush);
                if (ellipse) dc.Ellipse(c.box);
                else dc.Rectangle(c.box);
            };
            auto once = Surface::Create(20, 16);
            auto twice = Surface::Create(20, 16);
            DrawContext a(*once), b(*twice);
            const Point diamond[] = {{10, 0}, {19, 8}, {10, 15}, {1, 8}};
            // Both contexts get the diamond clip, so the two drawings are clipped alike.
            if (c.shapedClip)
                for (DrawContext* dc : {&a, &b}) dc->SetClip(diamond);
            // Drawn once, the shape has outline and fill together; drawn twice, it is filled
            // without a pen and then outlined with a hollow brush. Equal pixels and damage show
            // that a pen of the fill's colour adds nothing.
            draw(a, c.pen, Brush::Solid(ink));
            draw(b, Pen::None(), Brush::Solid(ink));
            draw(b, c.pen, Brush::Hollow());
            SCOPED_TRACE(::testing::Message() << (ellipse ? "ellipse " : "rectangle ") << c.box.left << "," << c.box.top
                                              << " " << c.box.right << "," << c.box.bottom << " pen " << c.pen.width);
            EXPECT_EQ(once->damage(), twice->damage());
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 20; ++x) ASSERT_EQ(once->At(x, y), twice->At(x, y)) << x << "," << y;
        }
}

// Dots of one colour painted together leave what painting them one by one as
// ellipses leaves, pixel for pixel and in damage: overlapping, nested,
// touching, apart on one row, off the edges, far larger than the target, and
// many to a row; under a plain clip, a polygon clip, an excluded box and a
// moved origin.
TEST(GfxEllipse, DotsPaintedTogetherAreTheDotsPaintedOneByOne) {
    const Color ink = Color::FromValue(0x808080);
    struct Case {
        const char* name;
        std::vector<Rect> boxes;
    };
    std::vector<Rect> many;
    // Enough that rows hold dozens of spans each.
    for (int k = 0; k < 240; ++k) {
        // For k = 1 this gives x = 35, y = 21, r = 8, the box {27, 13, 43, 29}. Centres run from
        // -2 to 41 and from -2 to 31 with radii 1 to 13, so rows hold many dots.
        const int x = (k * 37) % 44 - 2, y = (k * 23) % 34 - 2, r = 1 + (k * 7) % 13;
        many.push_back({x - r, y - r, x + r, y + r});
    }
    const std::vector<Case> cases = {
        {"one", {{4, 4, 14, 14}}},
        {"overlapping", {{4, 4, 20, 20}, {12, 8, 30, 26}}},
        {"nested", {{2, 2, 28, 28}, {10, 10, 20, 20}, {14, 14, 16, 16}}},
        {"apart on one row", {{1, 5, 9, 13}, {20, 3, 32, 15}}},
        {"touching", {{2, 2, 12, 12}, {12, 2, 22, 12}, {2, 12, 12, 22}}},
        {"off the edges", {{-8, -6, 10, 12}, {30, 20, 52, 44}, {-20, 10, 4, 34}}},
        {"far larger than the target", {{-300, -280, 320, 340}, {5, 5, 9, 9}}},
        {"at the coordinate limit", {{-2000000000, -2000000000, 2000000000, 2000000000}}},
        {"empty and inverted among them", {{5, 5, 5, 9}, {9, 9, 3, 3}, {6, 6, 16, 16}}},
        {"many to a row", many},
    };
    enum class Clip { kNone, kPolygon, kExcluded, kOrigin };
    for (const Case& c : cases)
        for (const Clip clip : {Clip::kNone, Clip::kPolygon, Clip::kExcluded, Clip::kOrigin}) {
            auto oneByOne = Surface::Create(40, 30, kRed);
            auto together = Surface::Create(40, 30, kRed);
            DrawContext a(*oneByOne), b(*together);
            for (DrawContext* dc : {&a, &b}) {
                const Point diamond[] = {{20, 0}, {39, 15}, {20, 29}, {1, 15}};
                if (clip == Clip::kPolygon) dc->SetClip(diamond);
                if (clip == Clip::kExcluded) dc->ExcludeClip({14, 10, 26, 19});
                if (clip == Clip::kOrigin) dc->SetOrigin({-5, 3});
            }
            // Damage is cleared after the clip and origin are set, so only what the drawing marks
            // is compared.
            oneByOne->ClearDamage();
            together->ClearDamage();
            // Pen and brush share the ink, so each ellipse is its fill plus an outline of the same
            // colour, which FillEllipses must match without a pen.
            a.SetPen(Pen::Solid(ink));
            a.SetBrush(Brush::Solid(ink));
            for (const Rect& box : c.boxes) a.Ellipse(box);
            // All boxes go in one call; empty and inverted ones must draw nothing there too.
            b.FillEllipses(c.boxes, ink);
            SCOPED_TRACE(::testing::Message() << c.name << ", clip " << static_cast<int>(clip));
            EXPECT_EQ(oneByOne->damage(), together->damage());
            EXPECT_TRUE(SameSurfaces(TestName(), *together, *oneByOne));
        }
}

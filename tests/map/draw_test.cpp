/*
 * Exercises the map drawing helpers by painting into small in-memory surfaces through a
 * DrawContext and reading the pixels back. The local helpers do the reading: SamePixels checks
 * whole-image equality, Inked gives the bounding box of everything that is not background, and
 * Count tallies one colour. Several tests draw the same thing two ways, once through the helper
 * under test and once through plain context calls or a simpler style, and require identical
 * output. The Extremes tests push coordinates, radii and band widths to the ends of the int range
 * and check only what lands on the surface.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "map/draw.h"

namespace gfx = platform::gfx;

namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;

// Font for the text tests, read from a fixed system path with the given height.
std::shared_ptr<const gfx::Font> TestFont(int height = -12) {
    return gfx::Font::FromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", height);
}

// Every pixel starts as c, black by default, and that is the background most tests count against.
std::unique_ptr<gfx::Surface> Blank(int w, int h, Color c = gfx::kBlack) { return gfx::Surface::Create(w, h, c); }

// Surfaces of different sizes never match. Otherwise every pixel is compared, and the first
// difference returns false.
bool SamePixels(const gfx::Surface& a, const gfx::Surface& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// The pixels that differ from the background, as a box (empty when none).
Rect Inked(const gfx::Surface& s, Color background) {
    // Starts as an empty Rect and grows by one-pixel rectangles, so a single inked pixel at (4,7)
    // yields {4,7,5,8}.
    Rect r;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.At(x, y) != background) r = r.united({x, y, x + 1, y + 1});
    return r;
}

// The bool comparison adds 0 or 1 for each pixel.
int Count(const gfx::Surface& s, Color c) {
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) n += s.At(x, y) == c;
    return n;
}

}  // namespace

// ColorOf clamps its index into the table: -5 gives entry 0 and 400 gives entry 19, the last of
// twenty.
TEST(ColorTable, TwentyFixedColoursAndClamping) {
    EXPECT_EQ(gColorTable[1], Color(0, 0, 192));
    EXPECT_EQ(gColorTable[7], Color(192, 192, 192));
    EXPECT_EQ(gColorTable[15], gfx::kWhite);
    EXPECT_EQ(gColorTable[17], Color(210, 199, 150));
    EXPECT_EQ(gColorTable[18], Color(176, 142, 2));
    EXPECT_EQ(gColorTable[kGridColor], Color(60, 65, 100));
    EXPECT_EQ(ColorOf(-5), gColorTable[0]);
    EXPECT_EQ(ColorOf(400), gColorTable[19]);
}

TEST(Primitives, LineToMovesWithColourZero) {
    auto s = Blank(10, 10, gfx::kWhite);
    gfx::DrawContext dc(*s);
    dc.SetPen(gfx::Pen::Solid(gColorTable[4], 3));
    DrawLineTo(dc, 2, 2, 0, 1);       // a move: nothing drawn
    DrawLineTo(dc, 8, 2, 12, 1);      // light red
    DrawLineTo(dc, 8, 8, 0, 1);       // black cannot be drawn: a move again
    DrawLineTo(dc, 2, 8, 14, 1);
    // No black pixel appears anywhere, so colour 0 never paints. The skipped vertical at x=8 stays
    // white, as (8,5) shows.
    EXPECT_EQ(Count(*s, gfx::kBlack), 0);
    // The segment from (2,2) to (8,2) lights x=2..7, and the one from (8,8) back to (2,8) lights
    // x=3..8: the start point is drawn and the end point is not.
    for (int x = 2; x < 8; ++x) EXPECT_EQ(s->At(x, 2), gColorTable[12]) << x;
    for (int x = 3; x <= 8; ++x) EXPECT_EQ(s->At(x, 8), gColorTable[14]) << x;
    EXPECT_EQ(s->At(8, 5), gfx::kWhite);
    EXPECT_EQ(dc.pen().width, 3);  // the caller's pen is back
    // The current position follows every call, moves included, and ends at the last target (2,8).
    EXPECT_EQ(dc.position(), (Point{2, 8}));
}

TEST(Primitives, PolygonPolylineAndPixels) {
    auto s = Blank(8, 8);
    gfx::DrawContext dc(*s);
    const Point square[] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
    // Colour 15 is the outline and colour 2 the fill. The corner (1,1) is white, the inner (3,3)
    // takes entry 2, and (0,0) outside stays black.
    DrawPolygon(dc, square, 15, 2);
    EXPECT_EQ(s->At(1, 1), gfx::kWhite);  // outline
    EXPECT_EQ(s->At(3, 3), gColorTable[2]);
    EXPECT_EQ(s->At(0, 0), gfx::kBlack);
    const Point line[] = {{0, 7}, {7, 7}};
    DrawPolyline(dc, line, 9, 1);
    EXPECT_EQ(s->At(0, 7), gColorTable[9]);
    SetPixelColour(dc, 7, 0, 13);
    EXPECT_EQ(s->At(7, 0), gColorTable[13]);
    SetPixelColour(dc, 70, 0, 13);  // outside: ignored
}

// The clip made of rectangles paints what the region with a hole paints: every
// placement of a small triangle against the hole, at the edges, with an origin.
TEST(Primitives, PolygonWithinALessAHoleMatchesTheRegionClip) {
    // Each case's hole is placed against this area: inside it, across its edge, beyond it, across
    // all of it, or empty.
    const Rect within{2, 3, 58, 45};
    struct Case {
        const char* name;
        std::vector<Point> points;
        Rect hole;
    } cases[] = {
        {"far from the hole", {{10, 4}, {20, 14}, {0, 14}}, {40, 30, 50, 40}},
        {"cut by the hole's corner", {{40, 22}, {52, 34}, {28, 34}}, {40, 30, 50, 40}},
        {"inside the hole", {{45, 32}, {47, 36}, {43, 36}}, {40, 30, 50, 40}},
        {"around the hole", {{30, 5}, {70, 60}, {-10, 60}}, {25, 30, 35, 36}},
        {"over the edge of the area", {{55, 0}, {66, 20}, {44, 20}}, {50, 10, 70, 12}},
        {"no hole", {{30, 10}, {40, 20}, {20, 20}}, {}},
        {"a hole beyond the area", {{30, 10}, {40, 20}, {20, 20}}, {70, 0, 80, 60}},
        {"a hole across the whole area", {{30, 10}, {40, 30}, {20, 30}}, {0, 15, 80, 18}},
        {"a flat triangle", {{10, 40}, {30, 40}, {20, 40}}, {15, 38, 18, 50}},
        {"nine corners, crossing itself",
         {{5, 5}, {50, 8}, {12, 30}, {40, 2}, {55, 40}, {30, 44}, {8, 38}, {45, 20}, {3, 20}},
         {20, 15, 30, 25}},
        {"far off the surface", {{-3000, -3000}, {4000, 10}, {10, 5000}}, {10, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto expected = Blank(64, 50), actual = Blank(64, 50);
        gfx::DrawContext e(*expected), a(*actual);
        // Both contexts get the same origin, pen and brush, so the only difference is how the clip
        // is built.
        for (gfx::DrawContext* dc : {&e, &a}) {
            dc->SetOrigin({3, 2});
            dc->SetPen(gfx::Pen::Solid(gfx::kWhite, 1));
            dc->SetBrush(gfx::Brush::Solid(ColorOf(kYellowColor)));
        }
        // The reference clips with the context's own region arithmetic, the area less the hole,
        // while PolygonWithin gets the two rectangles as arguments.
        e.SetClip(within);
        e.ExcludeClip(c.hole);
        e.Polygon(c.points);
        PolygonWithin(a, c.points, within, c.hole);
        EXPECT_TRUE(SamePixels(*expected, *actual));

        // Copying back through the polygon less the hole, as an erase does.
        if (c.points.size() > 8) continue;  // the copy takes symbols only
        auto source = Blank(64, 50, ColorOf(kBlueColor));
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 64; ++x) source->row(y)[x] = static_cast<std::uint32_t>(x * 977 + y * 131) & 0xFFFFFF;
        // The copy runs for the whole area and then for a smaller box. Both surfaces keep
        // accumulating, so each comparison covers every earlier draw and copy.
        for (const Rect box : {within, Rect{20, 10, 45, 40}}) {
            e.SetClip(c.points);
            e.ExcludeClip(c.hole);
            // The source point is the box corner shifted by the same {3,2} used as the origin.
            e.Blit(box, *source, box.topLeft() + Point{3, 2}, gfx::RasterOp::Copy);
            // If CopyInsidePolygon reports failure, the case stops here rather than comparing the
            // pixels.
            ASSERT_TRUE(CopyInsidePolygon(a, *source, box.topLeft() + Point{3, 2}, c.points, box, c.hole));
            EXPECT_TRUE(SamePixels(*expected, *actual));
        }
        // Every case but "inside the hole" must leave something on the reference surface. The
        // nine-corner case never gets here because of the continue above.
        EXPECT_FALSE(Inked(*expected, gfx::kBlack).empty() && std::string(c.name) != "inside the hole");
    }
}

TEST(Dots, RadiusStyleAndNegativeRadius) {
    auto s = Blank(21, 21);
    gfx::DrawContext dc(*s);
    // Radius 0 puts one pixel of the outline colour, entry 14, at the centre and nothing else.
    DrawDot(dc, nullptr, 10, 10, 0, gColorTable[14], gColorTable[12], 1);
    EXPECT_EQ(Count(*s, gColorTable[14]), 1);
    EXPECT_EQ(s->At(10, 10), gColorTable[14]);

    auto filled = Blank(21, 21), ring = Blank(21, 21);
    gfx::DrawContext f(*filled), r(*ring);
    // Style 1 fills the centre with entry 12 and style 3 leaves it untouched. Both draw the same
    // outline.
    DrawDot(f, nullptr, 10, 10, 6, gColorTable[14], gColorTable[12], 1);
    DrawDot(r, nullptr, 10, 10, 6, gColorTable[14], gColorTable[12], 3);
    EXPECT_EQ(filled->At(10, 10), gColorTable[12]);
    EXPECT_EQ(ring->At(10, 10), gfx::kBlack);
    EXPECT_EQ(Count(*ring, gColorTable[14]), Count(*filled, gColorTable[14]));  // the same outline
    // Radius 6 about (10,10) spans pixels 4..15 on each axis, hence the box {4,4,16,16}.
    EXPECT_EQ(Inked(*filled, gfx::kBlack), (Rect{4, 4, 16, 16}));

    auto none = Blank(21, 21);
    gfx::DrawContext n(*none);
    // A negative radius draws nothing, so all 441 pixels stay black.
    DrawDot(n, nullptr, 10, 10, -3, gColorTable[14], gColorTable[12], 2);
    EXPECT_EQ(Count(*none, gfx::kBlack), 21 * 21);
}

TEST(Dots, ProtectionMaskIsNeverPaintedOver) {
    auto plain = Blank(30, 30);
    gfx::DrawContext p(*plain);
    // Reference dot of style 2 with no mask. Its outline pixels in the right half must reappear in
    // each masked dot.
    DrawDot(p, nullptr, 15, 15, 8, gColorTable[14], gColorTable[12], 2);

    for (int style : {1, 2, 3}) {
        SCOPED_TRACE(style);
        auto s = Blank(30, 30);
        auto m = gfx::Mask::Create(30, 30);
        gfx::DrawContext dc(*s), mdc(*m);
        // White in the mask marks where painting is forbidden: columns 0..14.
        mdc.FillRect({0, 0, 15, 30}, gfx::Brush::Solid(gfx::kWhite));  // the left half holds a label
        DrawDot(dc, &mdc, 15, 15, 8, gColorTable[14], gColorTable[12], style);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 15; ++x) ASSERT_EQ(s->At(x, y), gfx::kBlack) << x << "," << y;
        // Outside the protected half: the outline, and the fill only for style 2.
        EXPECT_EQ(s->At(20, 15), style == 2 ? gColorTable[12] : gfx::kBlack);
        for (int y = 0; y < 30; ++y)
            for (int x = 15; x < 30; ++x)
                if (plain->At(x, y) == gColorTable[14]) {
                    EXPECT_EQ(s->At(x, y), gColorTable[14]) << x << "," << y;
                }
    }
}

TEST(Text, MeasuringLeavesTheSurfaceAlone) {
    auto font = TestFont();
    ASSERT_NE(font, nullptr);
    auto s = Blank(200, 80);
    gfx::DrawContext dc(*s);
    // With kNoColor for both text and background, the call only measures. The surface stays all
    // black, yet the returned box equals the one a real draw returns.
    Rect measured = DrawJustifiedText(dc, 100, 40, font, "Kobe 1995", kNoColor, kNoColor, HJust::Center, VJust::Center);
    EXPECT_EQ(Count(*s, gfx::kBlack), 200 * 80);
    EXPECT_FALSE(measured.empty());
    Rect drawn = DrawJustifiedText(dc, 100, 40, font, "Kobe 1995", 15, kNoColor, HJust::Center, VJust::Center);
    EXPECT_EQ(measured, drawn);
}

TEST(Text, EveryJustificationInkStaysNearItsBox) {
    auto font = TestFont();
    const int a = font->metrics().ascent;
    for (int h = 0; h < 3; ++h) {
        for (int v = 0; v < 3; ++v) {
            for (int shadow : {0, 2}) {
                SCOPED_TRACE(testing::Message() << "h " << h << " v " << v << " shadow " << shadow);
                auto s = Blank(240, 120);
                gfx::DrawContext dc(*s);
                // HJust(h) and VJust(v) walk all nine justifications through the enum values 0 to
                // 2, each with shadow 0 and shadow 2.
                Rect box = DrawJustifiedText(dc, 120, 60, font, "Mw 9.1\\nSumatra", 14, kNoColor, HJust(h), VJust(v),
                                             shadow, 4);
                Rect ink = Inked(*s, gfx::kBlack);
                ASSERT_FALSE(ink.empty());
                // The box is the measured cells less a/8 on every side; the left
                // edge of left-justified text sits half a character in.
                Rect allowed = box.inflated(a / 8 + 1, a / 8 + 1);
                // The extra average character width on the right allows for the half-character
                // indent.
                allowed.right += font->metrics().aveCharWidth;
                EXPECT_GE(ink.left, allowed.left);
                EXPECT_GE(ink.top, allowed.top);
                EXPECT_LE(ink.right, allowed.right);
                EXPECT_LE(ink.bottom, allowed.bottom);
                // Justification moves the text the right way.
                if (h == 0) {
                    // With h 0 all ink lies at or right of the anchor x=120, and with h 2 at or
                    // left of it with one pixel of slack. With v 2 it lies at or below y=60, and
                    // with v 0 it starts above.
                    EXPECT_GE(ink.left, 120);
                }
                if (h == 2) {
                    EXPECT_LE(ink.right, 121);
                }
                if (v == 2) {
                    EXPECT_GE(ink.top, 60);
                }
                if (v == 0) {
                    EXPECT_LT(ink.top, 60);  // the first line ends at y
                }
            }
        }
    }
}

TEST(Text, TypedNewlineBreaksLines) {
    auto font = TestFont();
    auto s = Blank(100, 100);
    gfx::DrawContext dc(*s);
    Rect one = DrawJustifiedText(dc, 10, 10, font, "A", kNoColor, kNoColor, HJust::Left, VJust::Top);
    Rect two = DrawJustifiedText(dc, 10, 10, font, "A\\nB", kNoColor, kNoColor, HJust::Left, VJust::Top);
    const gfx::TextMetrics m = font->metrics();
    EXPECT_EQ(two.top, one.top);
    // A second line adds exactly one line pitch, height plus external leading, and leaves the top
    // where it was.
    EXPECT_EQ(two.bottom - one.bottom, m.height + m.externalLeading);
    // A real newline character is not a break.
    Rect real = DrawJustifiedText(dc, 10, 10, font, "A\nB", kNoColor, kNoColor, HJust::Left, VJust::Top);
    EXPECT_EQ(real.bottom, one.bottom);
}

TEST(Text, OpaqueBackgroundAndStateRestored) {
    auto font = TestFont();
    auto s = Blank(120, 40);
    gfx::DrawContext dc(*s);
    dc.SetTextColor(gColorTable[3]);
    dc.SetBackMode(gfx::BackMode::Transparent);
    // Text colour 15 on background colour 4: the background is painted even though the context was
    // in transparent mode.
    DrawJustifiedText(dc, 5, 5, font, "On red", 15, 4, HJust::Left, VJust::Top);
    EXPECT_GT(Count(*s, gColorTable[4]), 0);
    // The caller's text colour and back mode come back after the call.
    EXPECT_EQ(dc.textColor(), gColorTable[3]);
    EXPECT_EQ(dc.backMode(), gfx::BackMode::Transparent);
    EXPECT_EQ(dc.font(), gfx::Font::System());  // no font given: the stock font stays
}

TEST(Text, LabelsFormatTheirNumbers) {
    auto font = TestFont();
    struct Case {
        double value;
        bool latitude;
        const char* text;
    } cases[] = {{-12.5, true, "12.5S"}, {0, false, "0"}, {140, false, "140E"}, {-75.25, false, "75.25W"},
                 {45, true, "45N"}};
    // A negative latitude gets S and a negative longitude W, positive ones get N and E, and zero
    // gets no suffix. Each label must match plain text drawn with the same arguments.
    for (const Case& c : cases) {
        auto got = Blank(120, 30), want = Blank(120, 30);
        gfx::DrawContext g(*got), w(*want);
        DrawLatLonLabel(g, 60, 15, font, c.value, HJust::Center, VJust::Center, 15, c.latitude);
        DrawJustifiedText(w, 60, 15, font, c.text, 15, kNoColor, HJust::Center, VJust::Center);
        EXPECT_TRUE(SamePixels(*got, *want)) << c.text;
    }
    auto got = Blank(120, 30), want = Blank(120, 30);
    gfx::DrawContext g(*got), w(*want);
    // A tiny value is written in exponent form, "2.5e-07", with a two-digit exponent.
    DrawNumberLabel(g, 5, 5, font, 2.5e-7, HJust::Left, VJust::Top, 15);
    DrawJustifiedText(w, 5, 5, font, "2.5e-07", 15, kNoColor, HJust::Left, VJust::Top);
    EXPECT_TRUE(SamePixels(*got, *want));
}

TEST(Clipping, ClipToRectAndSavedOrigin) {
    auto s = Blank(20, 20);
    gfx::DrawContext dc(*s);
    dc.SetOrigin({3, 3});
    // The clip lands on surface pixels 5..14 whatever the earlier origin was, and the origin moves
    // to the clip's corner (5,5).
    ClipToRect(dc, 5, 5, 15, 15, true);
    EXPECT_EQ(dc.origin(), (Point{5, 5}));
    dc.FillRect({-10, -10, 50, 50}, gfx::Brush::Solid(gfx::kWhite));
    EXPECT_EQ(Inked(*s, gfx::kBlack), (Rect{5, 5, 15, 15}));
    SaveViewportOrigin(dc);
    // With the last argument false, the origin still moves to the given corner (1,2), and the
    // saved (5,5) comes back on restore.
    ClipToRect(dc, 1, 2, 3, 4, false);
    EXPECT_EQ(dc.origin(), (Point{1, 2}));
    RestoreViewportOrigin(dc);
    EXPECT_EQ(dc.origin(), (Point{5, 5}));
}

TEST(Bevels, RaisedSunkenAndBands) {
    auto s = Blank(20, 20, gColorTable[1]);
    gfx::DrawContext dc(*s);
    // A raised bevel two pixels wide: columns 0 and 1 are white at the upper left, 18 and 19 are
    // entry 8 at the lower right, and the inside takes entry 7.
    DrawBevelFrame(dc, {0, 0, 20, 20}, kLightGrayColor, false, 2, 0);
    EXPECT_EQ(s->At(0, 0), gfx::kWhite);
    EXPECT_EQ(s->At(1, 10), gfx::kWhite);
    EXPECT_EQ(s->At(19, 19), gColorTable[8]);
    EXPECT_EQ(s->At(18, 10), gColorTable[8]);
    EXPECT_EQ(s->At(10, 10), gColorTable[7]);

    auto t = Blank(20, 20, gColorTable[1]);
    gfx::DrawContext tc(*t);
    // Sunken swaps light and dark. The band of width 3 in colour 12 sits just inside the bevel, at
    // x=2..4 and x=15..17.
    DrawBevelFrame(tc, {0, 0, 20, 20}, 12, true, 2, 3);
    EXPECT_EQ(t->At(1, 10), gColorTable[8]);   // sunken: dark at the upper left
    EXPECT_EQ(t->At(18, 10), gfx::kWhite);
    EXPECT_EQ(t->At(2, 10), gColorTable[12]);  // the band inside the bevel
    EXPECT_EQ(t->At(16, 10), gColorTable[12]);
    EXPECT_EQ(t->At(10, 10), gColorTable[1]);  // with a band the inside is not filled

    auto u = Blank(30, 30, gColorTable[1]);
    gfx::DrawContext uc(*u);
    // With these arguments, x=3 shows entry 7 between the frames and x=5 shows the dark upper-left
    // edge of the inner, sunken frame. The centre keeps the background.
    DrawDoubleBevelFrame(uc, {0, 0, 30, 30}, 2, 3);
    EXPECT_EQ(u->At(3, 15), gColorTable[7]);
    EXPECT_EQ(u->At(5, 15), gColorTable[8]);   // inner frame sunken
    EXPECT_EQ(u->At(15, 15), gColorTable[1]);
}

TEST(Extremes, MaskedDotsDrawTheirVisiblePartAsUnmaskedOnesDo) {
    // With nothing protected, a masked style 2 dot is the filled dot with its outline.
    struct Case {
        int x, y, r;
    } cases[] = {
        {15, 15, 8},   {0, 0, 20},      {-100, 15, 110},     {15, 15, 8000},
        {15, 15, 8192}, {15, 15, 1 << 20}, {INT_MAX, 0, INT_MAX}, {INT_MIN, INT_MIN, INT_MAX},
    };
    // The cases run from an ordinary dot to radii far beyond the surface and centres at the int
    // limits, where sums such as x+r leave the int range.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.r);
        auto plain = Blank(30, 30), masked = Blank(30, 30);
        auto m = gfx::Mask::Create(30, 30);
        gfx::DrawContext p(*plain), dc(*masked), mdc(*m);
        DrawDot(p, nullptr, c.x, c.y, c.r, gColorTable[14], gColorTable[12], 1);
        // With an empty mask nothing is protected, so the masked style 2 dot must equal the
        // unmasked style 1 dot pixel for pixel.
        DrawDot(dc, &mdc, c.x, c.y, c.r, gColorTable[14], gColorTable[12], 2);
        EXPECT_TRUE(SamePixels(*plain, *masked));
    }
    auto s = Blank(30, 30);
    gfx::DrawContext dc(*s);
    // Radius 8192 about (15,15) reaches every corner of the 30x30 surface, so all 900 pixels take
    // the fill.
    DrawDot(dc, nullptr, 15, 15, 8192, gColorTable[14], gColorTable[12], 1);
    EXPECT_EQ(Count(*s, gColorTable[12]), 30 * 30);  // the surface lies inside the disc
}

TEST(Extremes, TextBoxesFarAwaySaturate) {
    auto font = TestFont();
    auto s = Blank(40, 40);
    gfx::DrawContext dc(*s);
    const long long anchors[][2] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX, INT_MIN}, {INT_MIN, 0}};
    // Clamps a 64-bit sum to the int range, giving the expected edge when the near box is shifted
    // by an anchor at an int limit.
    auto sat = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    for (int h = 0; h < 3; ++h) {
        for (int v = 0; v < 3; ++v) {
            // The box moves with its anchor, held to the int range where it leaves it.
            const Rect near = DrawJustifiedText(dc, 0, 0, font, "Mw 9.1\\nSumatra", kNoColor, kNoColor, HJust(h),
                                                VJust(v), 3, 4);
            // The reference box is measured at (0,0) without drawing. Each far anchor must return
            // it shifted by the anchor, with each edge saturated separately.
            for (const auto& a : anchors) {
                SCOPED_TRACE(testing::Message() << "h " << h << " v " << v << " at " << a[0] << "," << a[1]);
                const Rect want{sat(near.left + a[0]), sat(near.top + a[1]), sat(near.right + a[0]),
                                sat(near.bottom + a[1])};
                // Drawn with real colours 15 and 2 this time, yet nothing reaches the 40x40
                // surface.
                EXPECT_EQ(DrawJustifiedText(dc, int(a[0]), int(a[1]), font, "Mw 9.1\\nSumatra", 15, 2, HJust(h),
                                            VJust(v), 3, 4),
                          want);
            }
        }
    }
    EXPECT_EQ(Count(*s, gfx::kBlack), 40 * 40);  // nothing of it lands here
}

TEST(Extremes, BevelFramesWithHugeBandsOrEdges) {
    // A band wider than the frame fills all inside the bevel.
    auto s = Blank(20, 20, gColorTable[1]);
    gfx::DrawContext dc(*s);
    // Frame {2,2,18,18} less a two-pixel bevel leaves a 12x12 inside, and the INT_MAX band fills
    // all 144 pixels with colour 12.
    DrawBevelFrame(dc, {2, 2, 18, 18}, 12, false, 2, INT_MAX);
    EXPECT_EQ(Inked(*s, gColorTable[1]), (Rect{2, 2, 18, 18}));
    EXPECT_EQ(Count(*s, gColorTable[12]), 12 * 12);

    // Frames whose edges lie at the ends of the int range draw only what lies here.
    auto t = Blank(20, 20, gColorTable[1]);
    gfx::DrawContext tc(*t);
    // This frame sits near y=INT_MAX, far below the surface, so all 400 background pixels survive.
    DrawBevelFrame(tc, {-10, INT_MAX - 10, 30, INT_MAX}, 12, true, 4, 8);
    EXPECT_EQ(Count(*t, gColorTable[1]), 20 * 20);
    // Frames at INT_MIN with INT_MAX bevels and bands likewise leave every surface pixel
    // untouched.
    DrawBevelFrame(tc, {INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 3}, 12, false, INT_MAX, INT_MAX);
    EXPECT_EQ(Count(*t, gColorTable[1]), 20 * 20);
    DrawDoubleBevelFrame(tc, {INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10}, INT_MAX, INT_MAX);
    EXPECT_EQ(Count(*t, gColorTable[1]), 20 * 20);
    // Bevels wider than their frame reach far out; the sanitizer build checks the arithmetic.
    DrawDoubleBevelFrame(tc, {INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX}, INT_MAX, INT_MAX);
}

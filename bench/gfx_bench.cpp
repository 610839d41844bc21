// The drawing layer on a full-HD back buffer: filling, lines, shapes, copies, text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/draw_context.h"

using namespace platform::gfx;

namespace {

constexpr int kW = 1920, kH = 1080;

// Deterministic points spread over the surface and a little beyond it.
Point Scatter(std::uint32_t& seed) {
    // Each call advances the seed twice, once per coordinate, with a linear congruential step. The
    // low 8 bits are dropped, which leaves at most 2^24 - 1, so the int stays non-negative. The
    // modulo then gives 0..2119 for x, and subtracting 100 yields -100..2019, about 100 pixels
    // past each edge, so some points fall outside the surface. The sequence depends only on the
    // starting seed, so every run draws the same points.
    seed = seed * 1664525u + 1013904223u;
    int x = static_cast<int>(seed >> 8) % (kW + 200) - 100;
    seed = seed * 1664525u + 1013904223u;
    int y = static_cast<int>(seed >> 8) % (kH + 200) - 100;
    return {x, y};
}

}  // namespace

static void BM_FillSolid(benchmark::State& state) {
    auto s = Surface::Create(kW, kH);
    DrawContext dc(*s);
    // Items are counted as pixels, one full-surface fill per iteration.
    for (auto _ : state) dc.FillRect({0, 0, kW, kH}, Brush::Solid(Color{10, 20, 30}));
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_FillSolid);

static void BM_FillPattern(benchmark::State& state) {
    auto s = Surface::Create(kW, kH);
    DrawContext dc(*s);
    // 0xAA and 0x55 are bit-complements, so each row's set bits sit over the next row's clear
    // bits.
    Brush b = Brush::Pattern8x8({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, kWhite, kBlack);
    for (auto _ : state) dc.FillRect({0, 0, kW, kH}, b);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_FillPattern);

static void BM_Lines(benchmark::State& state) {
    auto s = Surface::Create(kW, kH);
    DrawContext dc(*s);
    // The argument is the pen width (1, 3 or 7), so thin and wide lines are compared over the same
    // endpoints.
    dc.SetPen(Pen::Solid(kWhite, static_cast<int>(state.range(0))));
    std::uint32_t seed = 1;
    for (auto _ : state) {
        // The seed is carried across iterations, so every line gets fresh endpoints and some of
        // them need clipping.
        dc.MoveTo(Scatter(seed));
        dc.LineTo(Scatter(seed));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Lines)->Arg(1)->Arg(3)->Arg(7);

// A coastline-like polyline of short segments, as the map draws them.
static void BM_Polyline(benchmark::State& state) {
    auto s = Surface::Create(kW, kH);
    DrawContext dc(*s);
    dc.SetPen(Pen::Solid(kWhite, static_cast<int>(state.range(0))));
    std::vector<Point> pts;
    // x steps 7 pixels and wraps at kW: i = 274 gives 1918 and i = 275 gives 5, a long jump back
    // across the surface. y jitters 500 ± 11 and drops 60 pixels every 300 points, up to 500 + 360
    // + 11 = 871 at i = 1999.
    for (int i = 0; i < 2000; ++i) pts.push_back({(i * 7) % kW, 500 + ((i * 37) % 23) - 11 + (i / 300) * 60});
    for (auto _ : state) dc.Polyline(pts);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(pts.size()));
}
BENCHMARK(BM_Polyline)->Arg(1)->Arg(2);

static void BM_Dots(benchmark::State& state) {
    auto s = Surface::Create(kW, kH);
    DrawContext dc(*s);
    dc.SetPen(Pen::Solid(kWhite));
    // Each 12 x 12 ellipse is outlined with the pen and filled with the brush, and some lie partly
    // off the surface.
    dc.SetBrush(Brush::Solid(Color{255, 0, 0}));
    std::uint32_t seed = 7;
    for (auto _ : state) {
        Point p = Scatter(seed);
        dc.Ellipse({p.x - 6, p.y - 6, p.x + 6, p.y + 6});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dots);

static void BM_PolygonFill(benchmark::State& state) {
    auto s = Surface::Create(kW, kH);
    DrawContext dc(*s);
    std::vector<Point> star;
    // k visits corners 0, 2, 4, 1, 3, so the polygon is a self-crossing five-pointed star.
    for (int i = 0; i < 5; ++i) {
        int k = (i * 2) % 5;
        const Point corners[5] = {{960, 40}, {1580, 500}, {1340, 1040}, {580, 1040}, {340, 500}};
        star.push_back(corners[k]);
    }
    for (auto _ : state) dc.Polygon(star);
}
BENCHMARK(BM_PolygonFill);

static void BM_BlitFrame(benchmark::State& state) {
    auto a = Surface::Create(kW, kH);
    auto b = Surface::Create(kW, kH);
    DrawContext dc(*b);
    // Surface a is never drawn on; only the copy of whatever Create leaves in it is timed.
    for (auto _ : state) dc.Blit({0, 0, kW, kH}, *a, {0, 0}, RasterOp::Copy);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_BlitFrame);

static void BM_Text(benchmark::State& state) {
    auto s = Surface::Create(kW, kH);
    DrawContext dc(*s);
    // Argument 0 picks the small 7-size font and argument 1 picks Arial at -24. Positions come
    // from Scatter, so some strings start off the surface.
    dc.SetFont(state.range(0) ? Font::Create("Arial", -24) : Font::Create("MS Sans Serif", 7));
    dc.SetBackMode(BackMode::Transparent);
    dc.SetTextColor(kWhite);
    const char* text = "M 6.4  Near coast of central Chile  1985-03-03 22:47";
    std::uint32_t seed = 3;
    for (auto _ : state) dc.TextOut(Scatter(seed), text);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Text)->Arg(0)->Arg(1);

static void BM_TextWrapped(benchmark::State& state) {
    auto s = Surface::Create(kW, kH);
    DrawContext dc(*s);
    dc.SetFont(Font::Create("Arial", -16));
    dc.SetBackMode(BackMode::Transparent);
    std::string para;
    // Forty copies of the sentence give about 2,200 characters to wrap into an 800 x 900 box.
    for (int i = 0; i < 40; ++i) para += "The catalogue is replayed as an animation on the map. ";
    for (auto _ : state) dc.DrawWrapped({100, 100, 900, 1000}, para, HAlign::Left);
}
BENCHMARK(BM_TextWrapped);

// A trail of large dots in one colour, as the shrinking marks of a replay at
// the largest dot size leave: drawn one by one (0) and together (1), the same
// boxes and the same picture.
static void BM_TrailOfLargeDots(benchmark::State& state) {
    auto s = Surface::Create(kW, kH);
    DrawContext dc(*s);
    const Color grey{192, 192, 192};
    dc.SetPen(Pen::Solid(grey));
    dc.SetBrush(Brush::Solid(grey));
    std::vector<Rect> boxes;
    std::uint32_t seed = 11;
    for (int k = 0; k < 200; ++k) {
        const Point p = Scatter(seed);
        // Radii run from 40 to 459 (k = 1 gives 77), so boxes span up to 918 pixels and overlap
        // heavily.
        const int r = 40 + (k * 37) % 420;
        boxes.push_back({p.x - r, p.y - r, p.x + r, p.y + r});
    }
    for (auto _ : state) {
        if (state.range(0) == 0) {
            // Pen and brush are both grey, so the outlined ellipses and FillEllipses should give
            // one picture.
            for (const Rect& b : boxes) dc.Ellipse(b);
        } else {
            dc.FillEllipses(boxes, grey);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(boxes.size()));
}
BENCHMARK(BM_TrailOfLargeDots)->Arg(0)->Arg(1);

// The marks of a busy replay at the usual dot sizes copied back from the clean
// map: many small squares, few overlapping. One by one (0) and together (1),
// the same squares and the same picture.
static void BM_SmallMarksCopiedBack(benchmark::State& state) {
    auto clean = Surface::Create(kW, kH, Color{10, 20, 30});
    auto shown = Surface::Create(kW, kH);
    DrawContext from(*clean), dc(*shown);
    std::vector<Rect> squares;
    std::uint32_t seed = 7;
    for (int k = 0; k < 2000; ++k) {
        const Point p = Scatter(seed);
        // Half-sizes run from 2 to 13, giving squares of 5 to 27 pixels centred on p.
        const int s = 2 + k % 12;
        squares.push_back({p.x - s, p.y - s, p.x + s + 1, p.y + s + 1});
    }
    for (auto _ : state) {
        if (state.range(0) == 0) {
            // The source point equals the destination corner, so each square is copied back in
            // place from the clean surface.
            for (const Rect& r : squares) dc.Blit(r, from, r.topLeft(), RasterOp::Copy);
        } else {
            dc.CopyRects(squares, from);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(squares.size()));
}
BENCHMARK(BM_SmallMarksCopiedBack)->Arg(0)->Arg(1);

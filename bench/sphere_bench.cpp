// The sphere display's frame, written at every animation tick (50 ms) under
// SCIENCE ON A SPHERE: the colour-to-alpha pass and the whole PNG write of a
// full-size sphere image with a little on it, whole, after a small change and
// unchanged.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "map/child_map.h"
#include "map/image_files.h"
#include "platform/gfx/draw_context.h"

namespace gfx = platform::gfx;

namespace {

std::unique_ptr<gfx::Surface> SphereImage() {
    auto s = gfx::Surface::Create(gSphereImageSize.width, gSphereImageSize.height, gfx::kBlack);
    gfx::DrawContext dc(*s);
    for (int i = 0; i < 200; ++i) dc.SetPixel({(i * 97) % s->width(), (i * 53) % s->height()}, gfx::Color{255, 255, 0});
    dc.FillRect({100, 100, 400, 300}, gfx::Brush::Solid(gfx::Color{200, 30, 30}));
    return s;
}

}  // namespace

static void BM_SphereFrameImage(benchmark::State& state) {
    const auto s = SphereImage();
    for (auto _ : state) benchmark::DoNotOptimize(SphereFrameImage(*s));
}
BENCHMARK(BM_SphereFrameImage)->Unit(benchmark::kMillisecond);

// Frames are written in turn from two images that differ in every piece of
// every row: the whole frame is compressed each time, as the first frame is.
static void BM_WriteSphereFrame(benchmark::State& state) {
    const auto s = SphereImage();
    auto other = SphereImage();
    gfx::DrawContext dc(*other);
    for (int y = 0; y < other->height(); ++y)
        for (int x = y % 7; x < other->width(); x += 64) dc.SetPixel({x, y}, gfx::Color{0, 90, 255});
    const std::string name = (std::filesystem::temp_directory_path() / "kestrune-bench-frame.png").string();
    bool odd = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteRgbaPng(odd ? *other : *s, name));
        odd = !odd;
    }
    std::filesystem::remove(name);
}
BENCHMARK(BM_WriteSphereFrame)->Unit(benchmark::kMillisecond);

// A replay tick: a dot drawn, then a frame, the rest of the picture as it was.
static void BM_WriteSphereFrameOneDotMore(benchmark::State& state) {
    const auto s = SphereImage();
    gfx::DrawContext dc(*s);
    const std::string name = (std::filesystem::temp_directory_path() / "kestrune-bench-frame.png").string();
    int i = 0;
    for (auto _ : state) {
        ++i;
        const int x = (i * 193) % (s->width() - 8), y = (i * 71) % (s->height() - 8);
        dc.FillRect({x, y, x + 8, y + 8}, gfx::Brush::Solid(gfx::Color{static_cast<std::uint8_t>(i), 200, 0}));
        benchmark::DoNotOptimize(WriteRgbaPng(*s, name));
    }
    std::filesystem::remove(name);
}
BENCHMARK(BM_WriteSphereFrameOneDotMore)->Unit(benchmark::kMillisecond);

// A paused replay: every frame as the last.
static void BM_WriteSphereFrameUnchanged(benchmark::State& state) {
    const auto s = SphereImage();
    const std::string name = (std::filesystem::temp_directory_path() / "kestrune-bench-frame.png").string();
    for (auto _ : state) benchmark::DoNotOptimize(WriteRgbaPng(*s, name));
    std::filesystem::remove(name);
}
BENCHMARK(BM_WriteSphereFrameUnchanged)->Unit(benchmark::kMillisecond);

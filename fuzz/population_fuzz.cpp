// The population grid as the overlay draws it: one byte per cell, rows from
// a north edge. The input is a byte of options, the view's box, a piece of
// the grid's layout (cell sizes, columns, north edge) and the grid. Drawn
// both as the pane draws POPULATION FILE and with the layout given.
// Contract: drawing stays inside the rectangle it is given, in the three
// population colours only, and ends however short or long the file is.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/config.h"
#include "core/view.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/map_support.h"
#include "map/population.h"
#include "map/proj.h"
#include "platform/gfx/draw_context.h"
#include "platform/gfx/surface.h"
#include "platform/ui/headless/headless.h"

namespace gfx = platform::gfx;

namespace {

constexpr int kPaneW = 120, kPaneH = 90, kMargin = 5;
const gfx::Color kBorder{1, 2, 3};

gfx::Color PopulationColor(int i) {
    return {static_cast<std::uint8_t>(gPopulationColors[i][0]), static_cast<std::uint8_t>(gPopulationColors[i][1]),
            static_cast<std::uint8_t>(gPopulationColors[i][2])};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PrepareMap();
    fuzz::Taker take(data, size);
    const std::uint8_t options = take.Byte();
    const double south = take.Between(-89, 89);
    const double north = take.Between(south, 89.5);
    const double west = take.Between(-180, 180);
    const double east = take.Between(-180, 180);
    const double cx = take.Between(0.5, 7200), cy = take.Between(0.5, 7200);
    const double gridNorth = take.Between(-90, 90), westOffset = take.Between(-360, 360);
    const int columns = 1 + take.Byte() * 170;
    const int x0 = take.Byte() % 40, x1 = x0 + take.Byte() % 80, y0 = take.Byte() % 30, y1 = y0 + take.Byte() % 60;
    const std::string_view grid = take.Rest();

    fuzz::EnterCleanFolder();
    platform::headless::Reset();
    fuzz::WriteFile("FUZZ.POP", grid);
    ResetConfigValues();
    (void)ReadConfigFile();  // no file: the defaults
    ResetViewSettings();
    if (options & 1) gPopulationLevels[0] = 0;  // every non-zero cell drawn
    fuzz::SetMapBox(south, north, west, east);

    auto pane = gfx::Surface::Create(kPaneW, kPaneH, kBorder);
    FUZZ_CHECK(pane != nullptr, "a pane");
    gMapRect = {kMargin, kMargin, kPaneW - kMargin, kPaneH - kMargin};
    gMapWidth = gMapRect.right - gMapRect.left;
    gMapHeight = gMapRect.bottom - gMapRect.top;
    Proj proj;
    if (proj.SetMapScale(&gLonSpan, &gMapHeight, &gMapWidth, gMapSouth, gMapNorth, &gMapRect.left, &gMapRect.top,
                         &gMapRect.right, &gMapRect.bottom, &proj.xScale, &proj.yScale)) {
        auto drawnOnly = [&](int left, int top, int right, int bottom, const char* how) {
            for (int y = 0; y < kPaneH; ++y)
                for (int x = 0; x < kPaneW; ++x) {
                    const gfx::Color c = pane->At(x, y);
                    const bool inside = x >= left && x < right && y >= top && y < bottom;
                    if (!inside)
                        FUZZ_CHECK(c == kBorder, std::string(how) + ": drawn outside at " + std::to_string(x) + "," +
                                                     std::to_string(y));
                    else
                        FUZZ_CHECK(c == kBorder || c == PopulationColor(0) || c == PopulationColor(1) ||
                                       c == PopulationColor(2),
                                   std::string(how) + ": a colour that is no level's");
                }
            for (int y = 0; y < kPaneH; ++y) std::fill(pane->row(y), pane->row(y) + kPaneW, kBorder.value());
        };
        gfx::DrawContext dc(*pane);
        dc.SetOrigin({gMapRect.left, gMapRect.top});
        DrawPopulation(dc, proj, "FUZZ.POP");
        drawnOnly(gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, "the pane's drawing");
        DrawPopulationGrid(dc, proj, "FUZZ.POP", x0, x1, y0, y1, westOffset, gridNorth, cx, cy, columns);
        drawnOnly(gMapRect.left + x0, gMapRect.top + y0, gMapRect.left + x1, gMapRect.top + y1, "a grid drawn");
    }
    ResetViewSettings();
    ResetConfigValues();
    return 0;
}

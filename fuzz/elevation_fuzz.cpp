// Elevation grids as the terrain renderer reads them: a row-major tile of
// 16-bit cells and a column-major one, with the map's "baseelev.txt" water
// boxes and a hue file. The input is a byte of options, the view's box, the
// grid's cell sizes and columns, then the grid, its base boxes and its hue
// file, parted by separator lines. Contract: whatever the grid holds, its
// size or the boxes, drawing stays inside the map area and ends.
#include <cstdint>
#include <string>

#include "core/config.h"
#include "core/view.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/map_support.h"
#include "map/draw.h"
#include "map/proj.h"
#include "map/terrain.h"
#include "platform/gfx/draw_context.h"
#include "platform/gfx/surface.h"
#include "platform/ui/headless/headless.h"

namespace gfx = platform::gfx;

namespace {

constexpr int kPaneW = 120, kPaneH = 90, kMargin = 5;
const gfx::Color kBorder{1, 2, 3};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PrepareMap();
    fuzz::Taker take(data, size);
    const std::uint8_t options = take.Byte();
    const double south = take.Between(-89, 89);
    const double north = take.Between(south, 89.5);
    const double west = take.Between(-180, 180);
    const double east = take.Between(-180, 180);
    // Cells of 0.5" to 2 degrees, tiles anywhere on the globe.
    const double cx = take.Between(0.5, 7200), cy = take.Between(0.5, 7200);
    const double tileNorth = take.Between(-90, 90), tileWest = take.Between(-180, 180);
    const int columns = 1 + take.Byte() * 8;
    const int rows = 1 + take.Byte() * 8;
    const auto parts = fuzz::Split(take.Rest(), kFuzzPartSeparator, 3);

    fuzz::EnterCleanFolder();
    platform::headless::Reset();
    fuzz::WriteFile("GRID.BIN", parts[0]);
    if (parts.size() > 1) fuzz::WriteFile("baseelev.txt", parts[1]);
    ResetConfigValues();
    (void)ReadConfigFile();  // no file: the defaults
    ResetViewSettings();
    gTopoHueFile = "FUZZ.HUE";
    if (parts.size() > 2) fuzz::WriteFile(gTopoHueFile, parts[2]);
    gDisplayColors = options & 1 ? 16 : 1 << 16;
    fuzz::SetMapBox(south, north, west, east);

    auto pane = gfx::Surface::Create(kPaneW, kPaneH, kBorder);
    FUZZ_CHECK(pane != nullptr, "a pane");
    gMapRect = {kMargin, kMargin, kPaneW - kMargin, kPaneH - kMargin};
    gMapWidth = gMapRect.right - gMapRect.left;
    gMapHeight = gMapRect.bottom - gMapRect.top;
    Proj proj;
    if (proj.SetMapScale(&gLonSpan, &gMapHeight, &gMapWidth, gMapSouth, gMapNorth, &gMapRect.left, &gMapRect.top,
                         &gMapRect.right, &gMapRect.bottom, &proj.xScale, &proj.yScale)) {
        gfx::DrawContext dc(*pane);
        dc.SetOrigin({gMapRect.left, gMapRect.top});
        PrepareTerrainPalette();
        gfx::StateSaver keep(dc);
        dc.IntersectClip({0, 0, gMapWidth, gMapHeight});
        TerrainRenderer renderer(dc, proj, nullptr);
        ReadBaseElevations(proj);
        renderer.DrawGridTile("GRID.BIN", tileNorth, tileWest, cx, cy, columns, rows, (options & 2) != 0,
                              (options & 4) != 0, (options & 8) != 0);
        (void)renderer.DrawColumnTile("GRID.BIN", tileNorth, tileWest, cx, cy, columns, rows);
        gBaseElevations.clear();
        for (int y = 0; y < kPaneH; ++y)
            for (int x = 0; x < kPaneW; ++x) {
                const bool inside = x >= gMapRect.left && x < gMapRect.right && y >= gMapRect.top && y < gMapRect.bottom;
                if (!inside)
                    FUZZ_CHECK(pane->At(x, y) == kBorder,
                               "drawn outside the map area at " + std::to_string(x) + "," + std::to_string(y));
            }
    }
    gTerrainPalette.reset();
    gDisplayColors = 1 << 16;
    ResetViewSettings();
    ResetConfigValues();
    return 0;
}

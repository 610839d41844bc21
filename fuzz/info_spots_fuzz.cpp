// A view's information spots: its INFORMATION SPOT lines read, placed and
// drawn on a small pane with their titles, their rooms kept from labels, and
// found under the mouse. The input is a byte of options, the view's box and
// then the view file. Contracts: a file the writer refuses holds no view and
// is left as it was; the spots write back as they were read; a
// spot is found only where it was drawn and only inside its hit box; each
// drawn spot's room covers its icon.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "core/config.h"
#include "core/view.h"
#include "core/view_parts.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/map_support.h"
#include "map/info_spots.h"
#include "map/label_box.h"
#include "map/proj.h"
#include "platform/gfx/draw_context.h"
#include "platform/gfx/surface.h"
#include "platform/ui/headless/headless.h"

namespace gfx = platform::gfx;

namespace {

constexpr const char* kView = "FUZZ";

// Nullopt when the writer refused the file, which it does only to one that
// holds no view, and leaves as it was.
std::optional<std::string> SpotLines() {
    const std::string before = fuzz::ReadFile(kView);
    if (!WriteViewFile()) {
        FUZZ_CHECK(!view_parts::MayHoldAView(kView), "a writable folder");
        FUZZ_CHECK(fuzz::ReadFile(kView) == before, "a refused file left as it was");
        return std::nullopt;
    }
    std::string lines;
    const std::string text = fuzz::ReadFile(kView);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (line.rfind("INFORMATION SPOT", 0) == 0) lines += line + "\n";
        at = end + 1;
    }
    return lines;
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
    fuzz::EnterCleanFolder();
    platform::headless::Reset();
    fuzz::WriteFile(kView, take.Rest());

    ResetConfigValues();
    (void)ReadConfigFile();  // no file: the defaults
    ResetViewSettings();
    FUZZ_CHECK(ReadViewFile(kView) == 0, "the view is there");
    const std::optional<std::string> first = SpotLines();
    if (!first) {
        ResetViewSettings();
        ResetConfigValues();
        return 0;
    }
    ResetViewSettings();
    FUZZ_CHECK(ReadViewFile(kView) == 0, "the view is there");
    const std::optional<std::string> second = SpotLines();
    FUZZ_CHECK(second.has_value(), "a view it wrote is a view");
    FUZZ_CHECK(*second == *first, "spots written, read back and written again: " + fuzz::FirstDifferingLine(*first, *second));
    for (const InfoSpot& s : gInfoSpots) {
        FUZZ_CHECK(std::memchr(s.file, '\0', sizeof s.file) != nullptr, "a spot's file name ends in its field");
        FUZZ_CHECK(std::memchr(s.title, '\0', sizeof s.title) != nullptr, "a spot's title ends in its field");
    }

    gControls[kControlShowInfoSpots] = 1;
    gMapView = true;
    g3DView = gCrossSectionView = false;
    fuzz::SetMapBox(south, north, west, east);
    constexpr int kPaneW = 200, kPaneH = 140;
    auto pane = gfx::Surface::Create(kPaneW, kPaneH, gfx::kBlack);
    auto mask = gfx::Mask::Create(kPaneW, kPaneH);
    FUZZ_CHECK(pane && mask, "a pane and its mask");
    gMapRect = {0, 0, kPaneW, kPaneH};
    gMapWidth = kPaneW;
    gMapHeight = kPaneH;
    Proj proj;
    if (proj.SetMapScale(&gLonSpan, &gMapHeight, &gMapWidth, gMapSouth, gMapNorth, &gMapRect.left, &gMapRect.top,
                         &gMapRect.right, &gMapRect.bottom, &proj.xScale, &proj.yScale)) {
        gfx::DrawContext screen(*pane);
        gfx::DrawContext maskDc(*mask);
        ClearLabelBoxes();
        for (InfoSpot& s : gInfoSpots) {
            UpdatePosition(s, proj);
            DrawSpot(s, screen, &maskDc, (options & 1) != 0);
        }
        ReserveSpotRooms(screen);
        std::size_t rooms = 0;
        for (const InfoSpot& s : gInfoSpots) {
            if (!s.drawn) continue;
            FUZZ_CHECK(rooms < gLabelBoxes.size(), "a room for every drawn spot");
            const gfx::Rect& room = gLabelBoxes[rooms++]->box;
            FUZZ_CHECK(room.left <= s.box[0] && room.top <= s.box[1] && room.right >= s.box[2] &&
                           room.bottom >= s.box[3],
                       "a spot's room covers its icon");
        }
        // The mouse over a stretch of the pane and just outside it.
        for (int k = 0; k < 64; ++k) {
            const platform::gfx::Point p{take.Byte() % (kPaneW + 20) - 10, (k * 37) % (kPaneH + 20) - 10};
            const int i = SpotAtPoint(p);
            if (i < 0) continue;
            const InfoSpot* s = gInfoSpots.At(i);
            FUZZ_CHECK(s && s->drawn, "only a drawn spot is found");
            FUZZ_CHECK(s->hitBox[0] <= p.x && p.x < s->hitBox[2] && s->hitBox[1] <= p.y && p.y < s->hitBox[3],
                       "a spot is found inside its hit box");
        }
        ClearLabelBoxes();
    }
    ResetViewSettings();
    ResetConfigValues();
    return 0;
}

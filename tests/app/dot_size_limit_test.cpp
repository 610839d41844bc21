// The largest dot the Event Sizes dialog takes, drawn at the screen's scale on
// the bundled WORLD view: the map and the side legend still show. A view file
// holding a larger size is drawn as that largest one and is not rewritten.
#include <string>
#include <utility>
#include <vector>

#include "app/event_sizes_dialog.h"
#include "app/layout.h"
#include "app/legend.h"
#include "core/quake.h"
#include "map/draw.h"
#include "map/proj.h"
#include "tests/app/app_fixture.h"

namespace {

namespace gfx = platform::gfx;
namespace hl = platform::headless;
namespace ui = platform::ui;

struct Screen {
    int width, height;
};

class LargestDot : public apptest::AppTest, public testing::WithParamInterface<Screen> {
protected:
    LargestDot() { apptest::UseBundledData(); }
    ~LargestDot() override { SetMapPaneMaker(nullptr); }

    myLayoutWindow* OpenWorld(Screen screen) {
        hl::SetScreenSize({screen.width, screen.height});
        MeasureScreen();  // as the program's start does
        myFrame* frame = Start();
        if (!frame) return nullptr;
        frame->OpenView("WORLD");
        return frame->viewOpen() ? frame->layout() : nullptr;
    }

    // A quake of the largest magnitude in the middle of the map, flashed as the replay flashes it.
    static void FlashLargestQuake(childMap& pane) {
        gSymbolStyle = 1;  // WHITE
        QuakeDisplayRecord r;
        r.quake.latitude = static_cast<std::int32_t>((gMapNorth + gMapSouth) / 2 * 3600000.0);
        r.quake.longitude = static_cast<std::int32_t>((gMapWest + gMapEast) / 2 * 3600000.0);
        r.quake.depth = 1000000;  // 10 km
        r.quake.magnitude = static_cast<std::uint8_t>(gMaxMagnitude * 10);
        pane.DrawEventDot(r, false);
    }

    // Share of a surface's pixels inside r that are not white.
    static double NotWhite(const gfx::Surface& s, ui::Rect r) {
        long long all = 0, other = 0;
        for (int y = std::max(r.top, 0); y < std::min(r.bottom, s.height()); ++y)
            for (int x = std::max(r.left, 0); x < std::min(r.right, s.width()); ++x) {
                ++all;
                other += s.At(x, y) != gfx::kWhite;
            }
        return all ? static_cast<double>(other) / static_cast<double>(all) : 0.0;
    }

    static long long Count(const gfx::Surface& s, gfx::Color c) {
        long long n = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) n += s.At(x, y) == c;
        return n;
    }

    // How many of the ten depth colours the legend's key still shows.
    static int DepthColoursShown(const gfx::Surface& legend) {
        int shown = 0;
        for (int i = 0; i < 10; ++i) {
            const gfx::Color c = ColorOf(gDepthColors[i]);
            bool found = false;
            for (int y = 0; y < legend.height() && !found; ++y)
                for (int x = 0; x < legend.width() && !found; ++x) found = legend.At(x, y) == c;
            shown += found;
        }
        return shown;
    }
};

// The largest size's dot, 2r + 1 pixels across at the screen's scale, fits
// the map's height and the next size's does not; before a map has been
// drawn the size still fits the map the screen leaves below its panels.
TEST(DotSizeLimitRule, TheLargestSizeIsTheLastWhoseDotFitsTheMap) {
    struct Case {
        int map, screen, fitsIn;
    } const cases[] = {
        {925, 1080, 925}, {546, 720, 546}, {951, 1080, 951}, {591, 720, 591}, {480, 480, 480},
        {9, 1080, 9},     {0, 1080, 810},  {0, 720, 540},    {0, 0, 360},
    };
    const auto across = [](int size, int screen) { return 2 * (size * (screen > 0 ? screen : 480) / 480) + 1; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.map) + " of " + std::to_string(c.screen));
        const int largest = DotSizeLimit(c.map, c.screen);
        EXPECT_GE(largest, 1);
        EXPECT_LE(across(largest, c.screen), c.fitsIn);
        EXPECT_GT(across(largest + 1, c.screen), c.fitsIn - 3) << "no smaller than it must be";
    }
}

// Earthquakes > Magnitude/Depth Scale refuses a size past the one that fits,
// naming that size in the dialog's own unit, and takes it: drawn, its flash
// fits the map's height and the map around it shows; the legend keeps its
// counter, and its depth colours while the smallest quakes stay small (its
// key draws each magnitude's dot at its real size).
TEST_P(LargestDot, TheLargestSizeTakenFitsTheMapAndLeavesTheLegend) {
    myLayoutWindow* layout = OpenWorld(GetParam());
    ASSERT_NE(layout, nullptr);
    childMap* pane = layout->mapPane();
    childLegend* legend = layout->legend();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(legend, nullptr);
    ASSERT_GT(gMapHeight, 0);
    const int largest = DotSizeLimit();
    // Typed into Max. (109) and Min. dot size (110); OK pressed.
    const auto typeSizes = [](std::string maxDot, std::string minDot) {
        hl::ScriptDialog(kEventSizesTemplate, [maxDot, minDot](ui::Dialog& d) {
            for (const auto& [id, typed] : {std::pair{109, maxDot}, std::pair{110, minDot}}) {
                auto* e = d.Item<ui::Edit>(id);
                e->SetSelection(0, e->text().size());
                e->UserType(typed);
            }
            return ui::IdOk;
        });
    };

    const std::string past = std::to_string(largest + 1), at = std::to_string(largest);
    struct Refused {
        std::string maxDot, minDot;
        const char* field;
    } const refused[] = {{past, "1", "Max. dot size"}, {at, past, "Min. dot size"}};
    for (const Refused& r : refused) {
        typeSizes(r.maxDot, r.minDot);
        hl::ScriptDialogAnswer(kEventSizesTemplate, ui::IdCancel);  // still open: give up
        const std::size_t boxes = hl::MessageBoxCalls().size();
        gMainFrame->SendCommand(kCmMagnitudeDepthScale);
        ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1) << r.maxDot << " " << r.minDot;
        EXPECT_EQ(hl::MessageBoxCalls().back().text,
                  std::string(r.field) + " must be between 1 and " + at +
                      ", the largest radius on a 640x480 screen whose dot still fits the map.");
    }

    struct Taken {
        const char* name;
        std::string minDot;
        bool depthColours;  // the key leaves the depth swatches beside it
    } const taken[] = {{"the largest for the largest quakes", "1", true}, {"the largest for all", at, false}};
    for (const Taken& t : taken) {
        SCOPED_TRACE(t.name);
        typeSizes(at, t.minDot);
        gMainFrame->SendCommand(kCmMagnitudeDepthScale);
        ASSERT_EQ(gMaxDotSize, largest);
        ASSERT_EQ(gMinDotSize, std::stoi(t.minDot));
        const int radius = static_cast<int>(DotRadius(gMaxMagnitude));
        EXPECT_LE(2 * radius + 1, gMapHeight) << "the dot's diameter fits the map";

        pane->Invalidate();
        legend->Invalidate();
        hl::PaintAll();
        FlashLargestQuake(*pane);
        EXPECT_GT(NotWhite(pane->backBuffer(), pane->clientRect()), 0.4) << "the map shows around the flash";
        EXPECT_GT(Count(legend->backBuffer(), ColorOf(kWhiteColor)), 0) << "the counter box shows";
        if (t.depthColours) {
            EXPECT_EQ(DepthColoursShown(legend->backBuffer()), 10);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LargestDot, testing::Values(Screen{1920, 1080}, Screen{1280, 720}),
                         [](const testing::TestParamInfo<Screen>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

// A view file that already holds sizes past the largest (written before the
// limit, or by hand), opened on the running program, has its dots drawn at
// the largest: the flash of its largest quake fits the map, and the file
// keeps what it held.
TEST_P(LargestDot, AViewHoldingALargerSizeIsDrawnAsTheLargestAndKept) {
    myLayoutWindow* layout = OpenWorld(GetParam());
    ASSERT_NE(layout, nullptr);
    const int held = 925;  // the map's height, as the dialog once took it
    std::string world = TempDir::Read("WORLD");
    for (const char* key : {"MAX DOT SIZE: ", "MIN DOT SIZE: "}) {
        const std::size_t at = world.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        world.replace(at, world.find('\n', at) - at, key + std::to_string(held));
    }
    TempDir::Write("WORLD", world);
    gMainFrame->OpenView("WORLD");
    EXPECT_EQ(gMaxDotSize, held);
    const int radius = static_cast<int>(DotRadius(gMaxMagnitude));
    EXPECT_EQ(radius, DotSizeLimit() * gScreenHeight / 480) << "drawn as the largest the dialog takes";
    EXPECT_LE(2 * radius + 1, gMapHeight);
    hl::PaintAll();
    FlashLargestQuake(*layout->mapPane());
    EXPECT_GT(NotWhite(layout->mapPane()->backBuffer(), layout->mapPane()->clientRect()), 0.4);
    const std::string kept = TempDir::Read("WORLD");
    EXPECT_NE(kept.find("MAX DOT SIZE: 925\nMIN DOT SIZE: 925\n"), std::string::npos) << kept;
}

}  // namespace

/*
 * Tests the floating legend of a map pane: the pure placement rules first, then the live child
 * window in a headless top-level window. LegendDragPosition moves a legend by the mouse's offset
 * from its press point and clamps it to the map, and LegendPlace turns a stored position into a
 * place inside the pane. The FloatingLegend fixture sets the global view, font and map-rectangle
 * state that ShowFloatingLegend reads. Its tests then drive mouse capture, hiding, painting
 * against golden images and the pane seams.
 */
#include "app/floating_legend.h"

#include <gtest/gtest.h>

#include <string>

#include "app/control_panel.h"
#include "app/event_step.h"
#include "app/globals.h"
#include "app/view_open.h"
#include "core/config.h"
#include "core/missing_seam.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/draw.h"
#include "map/proj.h"
#include "platform/gfx/font.h"
#include "platform/ui/headless/headless.h"
#include "tests/app/app_fixture.h"
#include "tests/support/golden_png.h"
#include "tests/support/pane_seams.h"
#include "tests/support/temp_dir.h"

namespace gfx = platform::gfx;
namespace ui = platform::ui;
namespace hl = platform::headless;

namespace {

// A fixed TrueType face keeps the golden-image comparisons independent of the host's default
// fonts.
constexpr const char* kFace = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

TEST(FloatingLegendDrag, StaysInTheMapAndOffItsTopBand) {
    // A 400 x 100 legend over a map from (20, 30) to (620, 400) in a pane 450 high; cw 7.
    const MapRect map{20, 30, 620, 400};
    // Top-left (100, 200) and 400 x 100, so the right clamp is 620 - 400 = 220 and the bottom
    // clamp is 400 - 100 = 300.
    const ui::Rect legend = ui::Rect::FromSize(100, 200, 400, 100);
    struct Case {
        const char* name;
        ui::Point p, anchor, expected;
    } cases[] = {
        {"free", {60, 40}, {50, 30}, {110, 210}},
        {"leftEdge", {-500, 10}, {10, 10}, {20, 200}},
        {"rightEdge", {900, 10}, {10, 10}, {220, 200}},
        {"topKeepsThreeCharacters", {10, -500}, {10, 10}, {100, 51}},
        // The map's bottom: the pane's strip below it holds the axis labels.
        {"bottomIsTheMaps", {10, 900}, {10, 10}, {100, 300}},
        // An anchor at the legend's corner is a drag like any other.
        {"anchorAtTheCorner", {5, 5}, {0, 0}, {105, 205}},
    };
    for (const Case& c : cases) {
        // The result is the legend's top-left plus (p - anchor); for "free" that is (100 + 10, 200
        // + 10). It is clamped to the map's left, to its right less the width, to its top plus
        // three character widths (30 + 3 * 7 = 51) and to its bottom less the height.
        const ui::Point at = LegendDragPosition(legend, map, c.p, c.anchor, 7, 450);
        EXPECT_EQ(at, c.expected) << c.name << ": " << at.x << "," << at.y;
    }
}

TEST(FloatingLegendDrag, WiderThanTheMapKeepsTheMapsLeftAndTop) {
    // The map is 300 wide and the legend 455, so no x fits and the left edge 20 is kept whatever
    // the mouse does.
    const MapRect map{20, 30, 320, 400};
    const ui::Rect wide = ui::Rect::FromSize(100, 200, 455, 144);
    for (ui::Point p : {ui::Point{-300, 0}, ui::Point{300, 0}, ui::Point{0, 0}})
        EXPECT_EQ(LegendDragPosition(wide, map, p, {0, 0}, 7, 160).x, 20) << p.x;
    // Taller than the pane allows: the top band wins as well.
    EXPECT_EQ(LegendDragPosition(wide, map, {0, 300}, {0, 0}, 7, 160).y, 51);
}

// With pane 800 x 600 and legend 455 x 144, a zero x centres it at (800 - 455) / 2 = 172 and a
// zero y puts it at 600 - 144 = 456. Those same values are the limits that "offThePane" is clamped
// to (345 = 800 - 455), and negatives clamp to 0.
TEST(FloatingLegendPlace, ZeroMeansCentredOnTheBottomAndTheLegendStaysInThePane) {
    const ui::Size pane{800, 600}, legend{455, 144};
    struct Case {
        const char* name;
        int x, y;
        ui::Point expected;
    } cases[] = {
        {"default", 0, 0, {172, 456}},
        {"stored", 40, 60, {40, 60}},
        {"onlyY", 0, 60, {172, 60}},
        {"offThePane", 2000, 5000, {345, 456}},
        {"negative", -30, -2, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(LegendPlace(pane, legend, c.x, c.y), c.expected) << c.name;
    // When the legend is larger than the pane, both coordinates fall back to 0 rather than going
    // negative.
    EXPECT_EQ(LegendPlace({300, 100}, legend, 0, 0), (ui::Point{0, 0})) << "a pane smaller than the legend";
}

// A map pane in a top-level window with the WORLD view's legend settings.
class FloatingLegend : public testing::Test {
protected:
    // Sets, before any legend exists, the globals that placement and painting read: character
    // width 7, the map rectangle from (20, 30) to (780, 560), the 800 x 600 pane and the view name
    // the drop is saved under.
    FloatingLegend() {
        ResetConfigValues();
        ResetViewSettings();
        gControls[kControlQmxLegend] = 1;
        gFloatingLegend = true;
        apptest::WorldLegendSettings();
        gMinMagnitude = 3;  // these tests' own range, below the view's 5
        gScaleInKm = true;
        apptest::ScaleDots(480);
        font_ = gfx::Font::FromFile(kFace, 20);
        gScreenMetrics = gfx::Font::FromFile(kFace, 16)->metrics();
        gTextHeight = 16;
        gAveCharWidth = 7;
        gMapRect = {20, 30, 780, 560};
        gPaneHeight = 590;
        gMapName = "TESTVIEW";
        top_.MoveWindow({0, 0, 800, 600});
        pane_ = new childMap(&top_);
        pane_->MoveWindow({0, 0, 800, 600});
        top_.Create();
        // Any pane step that reaches no installed seam fails the test instead of passing silently.
        SetMissingSeamHandler([](const std::string& step) { ADD_FAILURE() << "missing seam: " << step; });
    }
    ~FloatingLegend() override {
        SetMissingSeamHandler(nullptr);
        ResetConfigValues();
        ResetViewSettings();
    }

    // Setting the fixed font after ShowFloatingLegend makes each painted legend use kFace at size
    // 20.
    childQMXControl* Show() {
        ShowFloatingLegend(*pane_);
        childQMXControl* legend = FloatingLegendOf(*pane_);
        if (legend) legend->SetLegendFont(font_);
        return legend;
    }

    // The temporary directory receives the TESTVIEW file the drop writes.
    TempDir dir_;
    std::shared_ptr<const gfx::Font> font_;
    ui::Window top_{nullptr};
    childMap* pane_ = nullptr;
};

TEST_F(FloatingLegend, MadeOnceAtTheStoredPlaceAndShownByTheViewsSwitch) {
    gLegendPosition = {0, 100};
    childQMXControl* legend = Show();
    ASSERT_NE(legend, nullptr);
    // A stored x of 0 is centred (172), and the stored y of 100 is used as it stands.
    EXPECT_EQ(legend->rect(), ui::Rect::FromSize(172, 100, 455, 144));
    gfx::Rect box;
    ASSERT_TRUE(FloatingLegendBox(*pane_, &box));
    EXPECT_EQ(box, legend->rect());

    gFloatingLegend = false;
    EXPECT_EQ(Show(), legend) << "the pane keeps its one legend";
    EXPECT_FALSE(legend->visible());
    // FloatingLegendBox reports a box only while the legend is visible.
    EXPECT_FALSE(FloatingLegendBox(*pane_, &box)) << "a hidden legend keeps no dot off the map";

    gControls[kControlQmxLegend] = 0;
    auto* other = new childMap(&top_);
    ShowFloatingLegend(*other);
    EXPECT_EQ(FloatingLegendOf(*other), nullptr) << "without QMX LEGEND no legend is made";
    other->Destroy();
}

TEST_F(FloatingLegend, ADragHoldsTheMouseMovesWithinTheMapAndTheDropIsStored) {
    childQMXControl* legend = Show();
    ASSERT_NE(legend, nullptr);
    const ui::Point start = legend->rect().topLeft();
    // A left press starts a drag and takes the mouse capture, so later moves reach the legend even
    // off its rectangle.
    hl::Mouse(*legend, ui::MouseAction::LeftDown, {0, 0});
    EXPECT_TRUE(legend->dragging());
    EXPECT_EQ(ui::Window::CaptureWindow(), legend);

    hl::Mouse(*legend, ui::MouseAction::Move, {-30, -40});
    EXPECT_EQ(legend->rect().topLeft(), (start + ui::Point{-30, -40}));
    hl::Mouse(*legend, ui::MouseAction::Move, {-5000, -5000});
    // (20, 51) is the map's left edge and its top plus 3 * 7. The size stays 455 x 144, and each
    // move already updates gLegendPosition.
    EXPECT_EQ(legend->rect().topLeft(), (ui::Point{20, 51}));
    EXPECT_EQ(legend->rect().size(), (ui::Size{455, 144}));
    EXPECT_EQ(gLegendPosition.x, 20);
    EXPECT_EQ(gLegendPosition.y, 51);

    hl::Mouse(*legend, ui::MouseAction::LeftUp, {0, 0});
    EXPECT_FALSE(legend->dragging());
    EXPECT_EQ(ui::Window::CaptureWindow(), nullptr);
    // Releasing the button ends the drag, gives up capture and saves the position into the view
    // file.
    EXPECT_NE(TempDir::Read("TESTVIEW").find("LEGEND POSITION: 20 51"), std::string::npos) << TempDir::Read("TESTVIEW");

    // Without a press the mouse only passes over it.
    hl::Mouse(*legend, ui::MouseAction::Move, {300, 300});
    EXPECT_EQ(legend->rect().topLeft(), (ui::Point{20, 51}));
}

TEST_F(FloatingLegend, EveryWayOutOfADragGivesTheMouseBack) {
    childQMXControl* legend = Show();
    ASSERT_NE(legend, nullptr);
    hl::Mouse(*legend, ui::MouseAction::LeftDown, {10, 10});
    // Hiding a legend mid-drag must end the drag and release capture.
    legend->Show(ui::ShowCommand::Hide);  // as Back and Redraw hide it
    EXPECT_FALSE(legend->dragging());
    EXPECT_EQ(ui::Window::CaptureWindow(), nullptr);

    legend->Show(ui::ShowCommand::Show);
    hl::Mouse(*legend, ui::MouseAction::LeftDown, {10, 10});
    const ui::Point before = legend->rect().topLeft();
    // Someone else took the mouse and gave it up before the button came up here.
    pane_->SetCapture();
    pane_->ReleaseCapture();
    // The legend lost capture to another window, so this move is not treated as a drag and the
    // legend stays put.
    hl::Mouse(*legend, ui::MouseAction::Move, {-40, 10});
    EXPECT_FALSE(legend->dragging());
    EXPECT_EQ(legend->rect().topLeft(), before);

    hl::Mouse(*legend, ui::MouseAction::LeftDown, {10, 10});
    // Destroying a dragging legend releases capture and detaches it from the pane.
    legend->Destroy();
    EXPECT_EQ(ui::Window::CaptureWindow(), nullptr);
    EXPECT_EQ(FloatingLegendOf(*pane_), nullptr);
}

// The legend as it paints itself, with a read-out copied in.
TEST_F(FloatingLegend, PaintsTheDotsTheDepthsAndTheReadout) {
    childQMXControl* legend = Show();
    ASSERT_NE(legend, nullptr);
    auto panel = gfx::Surface::Create(200, 40, gfx::kWhite);
    {
        gfx::DrawContext dc(*panel);
        dc.FillRect({20, 8, 140, 30}, gfx::Brush::Solid(ColorOf(14)));
        DrawJustifiedText(dc, 22, 19, font_, "1995 Jan 17", 0, kNoColor, HJust::Left, VJust::Center);
    }
    // The panel's date readout area is copied into the legend before painting, so it appears in
    // the golden image.
    legend->CopyDateReadout(*panel, {20, 8, 140, 30});
    hl::PaintAll();
    EXPECT_TRUE(testsupport::MatchesGolden(legend->backBuffer(), "legend/floating_km.png"));

    // Switching to miles changes only the depth labels, which is why there is a second golden
    // image.
    gScaleInKm = false;
    legend->Invalidate();
    hl::PaintAll();
    EXPECT_TRUE(testsupport::MatchesGolden(legend->backBuffer(), "legend/floating_miles.png"));
}

TEST_F(FloatingLegend, WithoutQmxLegendOnlyTheFrameIsDrawn) {
    childQMXControl* legend = Show();
    ASSERT_NE(legend, nullptr);
    // With QMX LEGEND off after creation, painting keeps the frame and leaves the interior as
    // plain light grey.
    gControls[kControlQmxLegend] = 0;
    hl::PaintAll();
    const gfx::Surface& s = legend->backBuffer();
    // Inside the double frame (bevels and band of 2) every pixel is the fill.
    for (int y = 6; y < s.height() - 6; ++y)
        for (int x = 6; x < s.width() - 6; ++x) ASSERT_EQ(s.At(x, y), ColorOf(kLightGrayColor)) << x << "," << y;
}

TEST_F(FloatingLegend, WithoutAFrameThePanelsCallsReachNoLegend) {
    childQMXControl* legend = Show();
    ASSERT_NE(legend, nullptr);
    // The panel reaches the legend of the frame's view; a pane of no frame keeps its own.
    auto panel = gfx::Surface::Create(50, 20, gfx::kWhite);
    // The pane sits in a plain window, not a frame, so neither call reaches its legend and it
    // stays visible.
    CopyDateReadoutToLegend(*panel, {0, 0, 50, 20});
    HideFloatingLegend();
    EXPECT_TRUE(legend->visible());
}

TEST_F(FloatingLegend, TheApplicationsPaneSeamsFillTheLegend) {
    // Installing the application's seams routes the pane's legend steps through ShowFloatingLegend
    // and FloatingLegendBox.
    AppPaneSeams seams;
    testsupport::ScopedPaneSeams installed(seams);
    PaneSeams().FloatingLegend(*pane_);
    ASSERT_NE(FloatingLegendOf(*pane_), nullptr);
    gfx::Rect box;
    EXPECT_TRUE(PaneSeams().FloatingLegendBox(*pane_, &box));
    EXPECT_EQ(box, FloatingLegendOf(*pane_)->rect());
}

}  // namespace

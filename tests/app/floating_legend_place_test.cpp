// Where the floating legend goes when the bundled WORLD view is rendered in
// panes of the sizes a window gives it: inside the map, off the scale box, and
// back in sight after the pane shrinks or the view is opened again.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/event_step.h"
#include "app/floating_legend.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/proj.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/window.h"
#include "tests/support/pane_seams.h"
#include "tests/support/temp_dir.h"

namespace ui = platform::ui;
namespace fs = std::filesystem;

namespace {

fs::path DataDir() { return fs::weakly_canonical(fs::path(KESTRUNE_FIXTURES) / ".." / ".." / "data"); }

// The application's legend step, and nothing else of it.
struct LegendSeams : testsupport::QuietPaneSeams {
    void FloatingLegend(childMap& pane) override { ShowFloatingLegend(pane); }
    void InformationButton(childMap& pane) override { AppPaneSeams().InformationButton(pane); }
};

class LegendPlacement : public testing::Test {
protected:
    void SetUp() override {
        platform::headless::Reset();
        for (const char* f : {"QUORVEL.INI", "WORLD"})
            fs::copy_file(DataDir() / f, f, fs::copy_options::overwrite_existing);
        ASSERT_EQ(ReadConfigFile(), 0);
        gProgramDir = DataDir().string();
        BuildMercatorTable();
        gControls[kControlQmxLegend] = 1;
        gControls[kControlShowInformationButton] = 1;
    }
    void TearDown() override {
        owner_.reset();
        ResetConfigValues();
        ResetViewSettings();
        gProgramDir.clear();
    }

    // The view read afresh, as opening it does, with the legend at the stored place.
    childMap& Open(ui::Size size, ui::Point stored) {
        owner_.reset();
        EXPECT_EQ(ReadViewFile("WORLD"), 0);
        gFloatingLegend = true;
        gShowMapScale = true;
        gLegendPosition = {stored.x, stored.y};
        owner_ = std::make_unique<ui::Window>(nullptr, "layout");
        owner_->MoveWindow(ui::Rect::FromSize(0, 0, size.width, size.height));
        pane_ = new childMap(owner_.get());
        pane_->MoveWindow(ui::Rect::FromSize(0, 0, size.width, size.height));
        EXPECT_TRUE(owner_->Create());
        pane_->RenderView();
        return *pane_;
    }

    // Inside the pane and the map, as a drag would hold it; off the scale box
    // when a coordinate is the default.
    ::testing::AssertionResult WellPlaced(bool defaultCoordinate) const {
        const childQMXControl* legend = FloatingLegendOf(*pane_);
        if (!legend) return ::testing::AssertionFailure() << "no legend";
        if (!legend->visible()) return ::testing::AssertionFailure() << "hidden";
        const ui::Rect r = legend->rect();
        const ui::Rect pane = pane_->clientRect();
        auto text = [&] {
            return " legend " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                   std::to_string(r.width()) + "x" + std::to_string(r.height()) + " map " +
                   std::to_string(gMapRect.left) + "," + std::to_string(gMapRect.top) + "-" +
                   std::to_string(gMapRect.right) + "," + std::to_string(gMapRect.bottom);
        };
        if (r.intersected(pane) != r) return ::testing::AssertionFailure() << "outside the pane" << text();
        const bool fitsAcross = r.width() <= gMapRect.right - gMapRect.left;
        if (r.left < gMapRect.left || (fitsAcross && r.right > gMapRect.right))
            return ::testing::AssertionFailure() << "off the map" << text();
        const bool fitsDown = r.height() <= gMapRect.bottom - gMapRect.top - 3 * gAveCharWidth;
        if (fitsDown && r.bottom > gMapRect.bottom) return ::testing::AssertionFailure() << "over the axis labels" << text();
        for (const ui::Window* child : pane_->children())
            if (child != legend && child->visible() && r.intersects(child->rect()))
                return ::testing::AssertionFailure() << "over the pane's button \"" << child->caption() << "\"" << text();
        if (defaultCoordinate && pane_->scaleBox()) {
            const ui::Rect scale = pane_->scaleBoxRect().translated({gMapRect.left, gMapRect.top});
            if (!r.intersected(scale).empty())
                return ::testing::AssertionFailure()
                       << "over the scale box " << scale.left << "," << scale.top << "-" << scale.right << ","
                       << scale.bottom << text();
        }
        return ::testing::AssertionSuccess();
    }

    TempDir dir_;
    LegendSeams seams_;
    testsupport::ScopedPaneSeams installed_{seams_};
    std::unique_ptr<ui::Window> owner_;
    childMap* pane_ = nullptr;
};

// The map panes of full HD, 1280 x 720, 1024 x 600 and 800 x 600 windows
// (the panel and the title take the rest), each with every kind of stored place.
TEST_F(LegendPlacement, EveryPaneSizeAndStoredPlaceKeepsItInTheMapAndOffTheScale) {
    const ui::Size panes[] = {{1920, 930}, {1280, 570}, {1024, 450}, {800, 450}, {640, 360}};
    // Only the default place must leave the scale box free: a coordinate the
    // user chose stays, even where the other cannot get the legend clear.
    struct Stored {
        const char* name;
        ui::Point at;
        bool offTheScale;
    } stored[] = {
        {"default", {0, 0}, true},         {"defaultX", {0, 120}, false},       {"defaultY", {300, 0}, false},
        {"lowerRight", {1500, 850}, false}, {"farOff", {50000, 50000}, false}, {"negative", {-40, -40}, false},
        {"topLeft", {1, 1}, false},
    };
    for (ui::Size size : panes)
        for (const Stored& s : stored) {
            Open(size, s.at);
            EXPECT_TRUE(WellPlaced(s.offTheScale)) << size.width << "x" << size.height << " " << s.name;
            EXPECT_EQ(gLegendPosition.x, s.at.x) << "placing never rewrites the stored place";
            EXPECT_EQ(gLegendPosition.y, s.at.y);
        }
}

TEST_F(LegendPlacement, DraggedToTheLowerRightItStaysInSightWhenThePaneShrinksAndComesBackAfter) {
    Open({1600, 900}, {0, 0});
    childQMXControl* legend = FloatingLegendOf(*pane_);
    ASSERT_NE(legend, nullptr);
    // Dragged as far to the lower right as the map allows.
    platform::headless::Mouse(*legend, ui::MouseAction::LeftDown, {5, 5});
    platform::headless::Mouse(*legend, ui::MouseAction::Move, {5000, 5000});
    platform::headless::Mouse(*legend, ui::MouseAction::LeftUp, {5000, 5000});
    const ui::Point dropped = legend->rect().topLeft();
    EXPECT_EQ(gLegendPosition.x, dropped.x);
    EXPECT_GT(dropped.x, 900);

    pane_->MoveWindow(ui::Rect::FromSize(0, 0, 900, 500));  // the window made smaller
    EXPECT_EQ(FloatingLegendOf(*pane_), legend);
    EXPECT_TRUE(WellPlaced(false)) << "after the shrink";

    Open({900, 500}, dropped);  // the view opened again in the small window
    EXPECT_TRUE(WellPlaced(false)) << "after reopening";

    pane_->MoveWindow(ui::Rect::FromSize(0, 0, 1600, 900));  // and made large again
    EXPECT_EQ(FloatingLegendOf(*pane_)->rect().topLeft(), dropped) << "back where it was dropped";
}

}  // namespace

// The interactive 3-D adjuster's live redraw against a full rendering of the
// same camera: the plate boundaries and the shown eruptions stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/config.h"
#include "core/eruption.h"
#include "core/helpers.h"
#include "core/quake_record.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/eruption_symbols.h"
#include "map/quake_symbols.h"
#include "map/section3d.h"
#include "map/segments.h"
#include "platform/gfx/surface.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/window.h"
#include "tests/support/temp_dir.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {

namespace fs = std::filesystem;

// The bundled data folder, two levels above the fixtures folder. weakly_canonical resolves the
// ".." parts even if part of the path does not exist yet.
fs::path DataDir() { return fs::weakly_canonical(fs::path(KESTRUNE_FIXTURES) / ".." / ".." / "data"); }

// Builds an eruption whose id and name are the same text, with the given type, size and position,
// lasting from one day to the next. snprintf cuts the name to each field's size.
std::unique_ptr<EruptionEvent> Eruption(const char* name, char type, int size, double lat, double lon) {
    EruptionRecord r;
    std::snprintf(r.id, sizeof r.id, "%s", name);
    std::snprintf(r.name, sizeof r.name, "%s", name);
    r.type = type;
    r.size = static_cast<std::uint8_t>(size);
    r.latitude = lat;
    r.longitude = lon;
    r.start = PackedDate{2000, 1, 1};
    r.stop = PackedDate{2000, 1, 2};
    auto e = std::make_unique<EruptionEvent>();
    e->SetRecord(r);
    return e;
}

// What a redraw is judged by: the pixels of the plate classes' colours in the
// map area, and the fill of each shown eruption in its symbol box.
struct Counts {
    // Pixels anywhere in the map area whose colour belongs to one of the plate classes.
    int plates = 0;
    // One count per displayed eruption, in the order of gDisplayedEruptions, so two Counts compare
    // eruption by eruption.
    std::vector<int> eruptions;
    bool operator==(const Counts&) const = default;
};

class Live3D : public ::testing::Test {
protected:
    // The config and the 3-D view are copied into the working folder so the run reads and writes
    // only copies. The Mercator table is built and old 3-D points are cleared before the view is
    // read and first rendered.
    void SetUp() override {
        platform::headless::Reset();
        for (const char* f : {"QUORVEL.INI", "JAPAN-3D"})
            fs::copy_file(DataDir() / f, f, fs::copy_options::overwrite_existing);
        ASSERT_EQ(ReadConfigFile(), 0);
        gProgramDir = DataDir().string();
        BuildMercatorTable();
        Clear3DPoints();
        ASSERT_EQ(ReadViewFile("JAPAN-3D"), 0);
        ASSERT_TRUE(gShowPlates) << "the bundled 3-D view shows the plates";
        // The pane is a child of owner_, both 1280 by 800. The fixture never deletes pane_ itself;
        // TearDown releases only owner_.
        owner_ = std::make_unique<ui::Window>(nullptr, "layout");
        owner_->MoveWindow({0, 0, 1280, 800});
        pane_ = new childMap(owner_.get());
        pane_->MoveWindow({0, 0, 1280, 800});
        ASSERT_TRUE(owner_->Create());
        // The first full rendering must leave a valid 3-D camera, or the eruptions below cannot be
        // placed.
        pane_->RenderView();
        ASSERT_TRUE(g3D.valid);
        // Two volcanoes of the arc, shown as the clock shows them.
        std::unique_ptr<EruptionEvent> shown[] = {Eruption("Fuji", 'E', 4, 35.36, 138.73),
                                                  Eruption("Asama", 'L', 3, 36.40, 138.53)};
        // Each eruption is placed and drawn the way the clock draws it, then moved into
        // gDisplayedEruptions. After that Count can find it, and the redraws re-place it.
        for (auto& e : shown) {
            ASSERT_TRUE(PlaceEruption(*pane_, *e));
            ASSERT_NE(ShowEruption(*pane_, *e, false, false), 0);
            gDisplayedEruptions.push_back(std::move(e));
        }
    }
    void TearDown() override {
        // Displayed eruptions are cleared before the window goes, and the config and view globals
        // are reset so the next test reads its files afresh.
        ClearDisplayedEruptions();
        owner_.reset();
        ResetConfigValues();
        ResetViewSettings();
        gProgramDir.clear();
    }

    // Reads the pane's back buffer. Plate pixels are matched against the colours of segment
    // classes 3, 9, 10 and 11. Each eruption's symbol box is in map-area coordinates, so it is
    // shifted by gMapRect's corner before sampling.
    Counts Count() const {
        const gfx::Surface& s = pane_->backBuffer();
        std::vector<gfx::Color> plate;
        for (int c : {3, 9, 10, 11}) plate.push_back(ColorOf(SegmentColor(c)));
        Counts n;
        for (int y = gMapRect.top; y < gMapRect.bottom; ++y)
            for (int x = gMapRect.left; x < gMapRect.right; ++x) n.plates += std::find(plate.begin(), plate.end(), s.At(x, y)) != plate.end();
        for (const auto& e : gDisplayedEruptions) {
            const EruptionBox b = e->display.symbolBox();
            const gfx::Color fill = ColorOf(EruptionColour(e->record.type));
            int inked = 0;
            for (int y = b.top; y < b.bottom; ++y)
                for (int x = b.left; x < b.right; ++x) inked += s.At(x + gMapRect.left, y + gMapRect.top) == fill;
            n.eruptions.push_back(inked);
        }
        return n;
    }

    TempDir dir_;
    std::unique_ptr<ui::Window> owner_;
    childMap* pane_ = nullptr;
};

// The asOpened camera copies the globals when the array is built, before the loop changes them, so
// it is the camera the view file set.
TEST_F(Live3D, TheRedrawOfEachCameraKeepsThePlatesAndTheEruptionsOfTheFullDraw) {
    struct Camera {
        const char* name;
        double azimuth, dip, distance, magnification;
    } cameras[] = {
        {"asOpened", gViewAzimuth, gViewDip, gViewDistance, gMagnification},
        {"turned", 20, 30, 4000, 1.5},
        {"steep", -60, 10, 4000, 1.5},
        {"closer", -60, 30, 2500, 2.0},
    };
    // Each camera is drawn live first and then fully, and both leave their pixels in the same back
    // buffer for Count to read.
    for (const Camera& c : cameras) {
        gViewAzimuth = c.azimuth;
        gViewDip = c.dip;
        gViewDistance = c.distance;
        gMagnification = c.magnification;
        pane_->Draw3DView();  // what the adjuster's timer and Redraw button call
        const Counts live = Count();
        pane_->RenderView();
        const Counts full = Count();
        // The full draw must show a good number of plate pixels, so the equality below cannot pass
        // with both counts at zero.
        EXPECT_GT(full.plates, 200) << c.name;
        EXPECT_EQ(live.plates, full.plates) << c.name;
        ASSERT_EQ(full.eruptions.size(), 2u);
        for (std::size_t i = 0; i < full.eruptions.size(); ++i) {
            // More than three fill pixels per eruption, so each symbol is really drawn before the
            // live count is compared with it.
            EXPECT_GT(full.eruptions[i], 3) << c.name << " eruption " << i;
            EXPECT_EQ(live.eruptions[i], full.eruptions[i]) << c.name << " eruption " << i;
        }
        // Redraws re-place the eruptions without buffering their points again.
        const std::size_t buffered = g3DPoints.size();
        pane_->Draw3DView();
        EXPECT_EQ(g3DPoints.size(), buffered) << c.name;
    }
}

// A redraw shows the quakes already drawn as the replay drew them, at the
// same camera the very same pixels: circles stay circles in their depth's colour.
TEST_F(Live3D, TheRedrawShowsEachQuakeAsTheReplayDrewIt) {
    // style goes into gSymbolStyle. dot says whether the style leaves more than 20 pixels or only
    // one or a few.
    struct Style {
        const char* name;
        int style;
        bool dot;  // a lasting dot rather than a lasting pixel
    } styles[] = {{"circles", 3, true}, {"moment", 4, true}, {"keep", 2, true}, {"small", 0, false},
                  {"white", 1, false}};
    for (const Style& st : styles) {
        SCOPED_TRACE(st.name);
        gSymbolStyle = st.style;
        gDotSlope = 2;  // magnitude 7.5: radius 9
        gDotIntercept = -6;
        // Energy bins are cleared so that totals from the previous style do not change how this
        // quake is drawn.
        gEnergyBins.reset();
        // A fresh full rendering, then an empty point buffer, so the one quake drawn next is the
        // only buffered point.
        pane_->RenderView();
        Clear3DPoints();
        QuakeDisplayRecord r;
        MakeEventRecord(&r.quake, 2000, 1, 1, 0, 0, 0, 37.5, 141.8, 40, 7.5);  // off the box's lines
        // false is the same second argument the replay is shown passing in this test; a positive
        // result means something was drawn.
        ASSERT_GT(pane_->DrawEventDot(r, false), 0);
        pane_->EraseAllMarkers();  // the transient styles' flash is gone before the redraw
        ASSERT_EQ(g3DPoints.size(), 1u);
        std::int32_t col = 0, row = 0;
        // The buffered point is projected with the current camera, which gives the map-area column
        // and row the window below is centred on.
        ASSERT_TRUE(Project3DPoint(g3DPoints[0].at, &col, &row));
        // A 25 by 25 window around the point holds the whole symbol, whose radius is 9 at this
        // magnitude.
        const int side = 12;
        const gfx::Color colour = ColorOf(g3DPoints[0].fill);
        auto inked = [&] {
            int n = 0;
            for (int y = row - side; y <= row + side; ++y)
                for (int x = col - side; x <= col + side; ++x)
                    n += pane_->backBuffer().At(x + gMapRect.left, y + gMapRect.top) == colour;
            return n;
        };
        const int drawn = inked();
        // Dot styles must leave more than 20 pixels of the depth colour, and pixel styles at least
        // one.
        EXPECT_GT(drawn, st.dot ? 20 : 0);
        pane_->Draw3DView();
        // At the same camera the live redraw must ink exactly the same number of pixels in that
        // colour.
        EXPECT_EQ(inked(), drawn);
    }
}

TEST_F(Live3D, WithoutPlatesTheRedrawShowsNone) {
    // With plates off, the full draw may show none of their colours. The live redraw must show no
    // more than that.
    gShowPlates = false;
    pane_->RenderView();
    const int full = Count().plates;
    pane_->Draw3DView();
    EXPECT_EQ(Count().plates, full);
}

}  // namespace

/*
 * Tests the two adjuster strips: the 3D camera strip `interDialog` and the cross-section strip
 * `XSDialog`, plus the azimuth wrapping and the placement helper they rely on. The `Strips`
 * fixture builds a strip on a bare owner window, and its two callbacks count redraws and
 * reopenings. The headless clock, moved by `hl::Advance`, drives the delayed redraw.
 * `BundledAdjusters` copies the bundled data, starts the application, opens a view and raises each
 * strip through frame commands. Both fixtures share the global view settings (`gViewAzimuth`,
 * `gViewWidth` and the rest) with the code under test, so they reset them on the way in and out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>

#include "app/adjusters.h"
#include "app/control_panel.h"
#include "app/layout.h"
#include "app/startup.h"
#include "app/view_list.h"
#include "app/view_open.h"
#include "core/config.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/proj.h"
#include "map/section3d.h"
#include "platform/ui/controls.h"
#include "platform/ui/headless/headless.h"
#include "tests/app/app_fixture.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace hl = platform::headless;

namespace {

// A strip on a plain owner, counting its redraws and reopenings.
class Strips : public testing::Test {
protected:
    // Resets the headless platform and the view settings before the owner exists, so every test
    // starts from the same globals; the owner covers 1280x800 from the screen origin.
    Strips() {
        hl::Reset();
        ResetViewSettings();
        owner_ = std::make_unique<ui::Window>(nullptr, "owner");
        owner_->MoveWindow({0, 0, 1280, 800});
        EXPECT_TRUE(owner_->Create());
    }
    // Resets the settings again after the owner goes, so values a test typed or restored do not
    // leak into the next test.
    ~Strips() override {
        owner_.reset();
        ResetViewSettings();
    }
    template <class Strip>
    Strip* Make() {
        // The first callback stands for the redraw and the second for the reopening; `LoadValues`
        // then fills the fields from the globals as an opening would, before the strip is shown.
        auto* strip = new Strip(owner_.get(), Strip::kTemplate, [this] { ++redraws_; }, [this] { ++reopenings_; });
        EXPECT_TRUE(strip->Create());
        strip->LoadValues();
        strip->Show(ui::ShowCommand::Show);
        return strip;
    }
    // Uses `UserSetText` so the change arrives as if typed, not as a programmatic set.
    static void Type(ui::Dialog& d, int id, const char* text) { d.Item<ui::Edit>(id)->UserSetText(text); }
    static std::string Shown(ui::Dialog& d, int id) { return d.Item<ui::Edit>(id)->text(); }
    static void Press(ui::Dialog& d, int id) { d.Item<ui::Button>(id)->Click(); }

    std::unique_ptr<ui::Window> owner_;
    // Counted by the callbacks given in `Make`; tests compare them before and after an action.
    int redraws_ = 0, reopenings_ = 0;
};

// The result lies in [-180, 180] and both ends are reachable by sign: 181 becomes 181-360 = -179,
// -540 gives -180 while 540 gives 180. The huge input must agree with reducing it by fmod first.
TEST(WrapAzimuth, FoldsAnyAngleIntoOneTurnAroundNorth) {
    struct Case {
        double in, out;
    } cases[] = {{0, 0}, {180, 180}, {-180, -180}, {181, -179}, {200, -160}, {-540, -180},
                 {540, 180}, {720, 0}, {1e12, WrapAzimuth(std::fmod(1e12, 360.0))}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(WrapAzimuth(c.in), c.out) << c.in;
}

// Touching the panel's top edge counts as clear. In "nearer below", the 60-row strip overlaps rows
// 40..120; going above would move it 120 rows, to -20..40, while going below moves it 20, to
// 120..180. With a 600-row strip and a panel at 90..200, neither side fits on 720 rows, so it goes
// to the top. An empty panel leaves it unmoved.
TEST(StripPlace, AStripOverThePanelMovesTheShortestWayThatKeepsItOnTheScreen) {
    const ui::Size screen{1280, 720};
    const ui::Rect panel{0, 640, 1280, 720};
    struct Case {
        const char* name;
        ui::Rect wanted, panel, placed;
    } cases[] = {
        {"clear of the panel: where it was wanted", {15, 500, 400, 630}, panel, {15, 500, 400, 630}},
        {"touching the panel's top", {15, 510, 400, 640}, panel, {15, 510, 400, 640}},
        {"over the panel: just above it", {15, 640, 400, 802}, panel, {15, 478, 400, 640}},
        {"no panel", {15, 640, 400, 802}, {}, {15, 640, 400, 802}},
        {"panel high up: just below it", {15, 20, 400, 80}, {0, 0, 1280, 60}, {15, 60, 400, 120}},
        {"nearer below than above", {15, 100, 400, 160}, {0, 40, 1280, 120}, {15, 120, 400, 180}},
        {"room on neither side: at the screen's top", {15, 100, 400, 700}, {0, 90, 1280, 200}, {15, 0, 400, 600}},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceClearOf(c.wanted, c.panel, screen), c.placed) << c.name;
}

// The opening shows the magnification padded to five characters with one decimal, and its spin
// sits at 20 for a magnification of 2.
TEST_F(Strips, TheCameraFieldsAreWrappedOrHeldWhenRead) {
    gViewAzimuth = -60;
    gViewDip = 30;
    gViewDistance = 4000;
    gMagnification = 2;
    auto* d = Make<interDialog>();
    EXPECT_EQ(Shown(*d, 101), "-60");
    EXPECT_EQ(Shown(*d, 105), "30");
    EXPECT_EQ(Shown(*d, 107), "4000");
    EXPECT_EQ(Shown(*d, 103), "  2.0");
    EXPECT_EQ(d->Item<ui::UpDown>(108)->position(), 20);

    // Each row traces clamping on Redraw. Dip is held to [-90, 90], distance to [1, 20000] and
    // magnification to [0.1, 50], while the azimuth is wrapped. "12.7" is stored as 12.7 but shown
    // back as the whole "12".
    struct Case {
        const char *azimuth, *dip, *distance, *magnification;
        double storedAzimuth, storedDip, storedDistance, storedMagnification;
        const char* shownAzimuth;
    } cases[] = {
        {"200", "45", "150", "1.5", -160, 45, 150, 1.5, "-160"},
        {"-540", "120", "0", "0", -180, 90, 1, 0.1, "-180"},
        {"0", "-91", "-5", "99", 0, -90, 1, 50, "0"},
        {"12.7", "1e9", "25000", "2.25", 12.7, 90, 20000, 2.25, "12"},
    };
    for (const Case& c : cases) {
        Type(*d, 101, c.azimuth);
        Type(*d, 105, c.dip);
        Type(*d, 107, c.distance);
        Type(*d, 103, c.magnification);
        // Exactly one redraw per Redraw press, whatever the fields held.
        const int before = redraws_;
        Press(*d, 109);  // Redraw
        EXPECT_EQ(redraws_, before + 1) << c.azimuth;
        EXPECT_DOUBLE_EQ(gViewAzimuth, c.storedAzimuth) << c.azimuth;
        EXPECT_DOUBLE_EQ(gViewDip, c.storedDip) << c.dip;
        EXPECT_DOUBLE_EQ(gViewDistance, c.storedDistance) << c.distance;
        EXPECT_DOUBLE_EQ(gMagnification, c.storedMagnification) << c.magnification;
        EXPECT_EQ(Shown(*d, 101), c.shownAzimuth) << c.azimuth;
    }
    // Redraw never counts as reopening the view.
    EXPECT_EQ(reopenings_, 0);
}

// A spin changes only the field at once. The redraw timer restarts on each spin, so with spins at
// 200 and 400 ms it fires at 900, not at 700. Only then are the fields read: 180 spun to 181 is
// stored as -179.
TEST_F(Strips, SpinsShowAtOnceAndABurstRedrawsOnceHalfASecondAfterTheLast) {
    gViewAzimuth = 180;
    gViewDistance = 100;
    auto* d = Make<interDialog>();
    d->Item<ui::UpDown>(102)->UserSpin(+1);
    EXPECT_EQ(Shown(*d, 101), "181");  // wrapped only when read
    EXPECT_EQ(gViewAzimuth, 180);
    auto* distance = d->Item<ui::UpDown>(106);
    hl::Advance(200);
    distance->UserSpin(+1);
    hl::Advance(200);
    distance->UserSpin(+1);
    hl::Advance(499);
    EXPECT_EQ(redraws_, 0);
    hl::Advance(1);
    EXPECT_EQ(redraws_, 1);
    EXPECT_EQ(gViewDistance, 102);
    EXPECT_EQ(gViewAzimuth, -179);
    hl::Advance(2000);
    EXPECT_EQ(redraws_, 1);  // the timer ends with its redraw

    // A strip hidden before its timer fires draws nothing behind the next view.
    distance->UserSpin(+1);
    // Hiding must stop the pending timer; the check below finds no timer left and no extra redraw.
    d->Show(ui::ShowCommand::Hide);
    hl::Advance(1000);
    EXPECT_EQ(redraws_, 1);
    EXPECT_TRUE(hl::Timers().empty());
}

// `LoadValues` records the globals, and Cancel writes that record back and asks once for a
// reopening. Here 50 and 900, already stored by Redraw, go back to 10 and 300.
TEST_F(Strips, CancelPutsBackWhatTheLastOpeningShowedAndOkKeepsTheFields) {
    gViewAzimuth = 10;
    gViewDip = 20;
    gViewDistance = 300;
    gMagnification = 1.5;
    auto* d = Make<interDialog>();
    Type(*d, 101, "50");
    Press(*d, 109);
    Type(*d, 107, "900");
    Press(*d, 109);
    ASSERT_EQ(gViewDistance, 900);
    Press(*d, ui::IdCancel);
    EXPECT_EQ(reopenings_, 1);
    EXPECT_EQ(gViewAzimuth, 10);
    EXPECT_EQ(gViewDip, 20);
    EXPECT_EQ(gViewDistance, 300);
    EXPECT_EQ(gMagnification, 1.5);

    // A second opening saves afresh: Cancel goes back to these values, not the first.
    gViewAzimuth = 70;
    // Fresh record: azimuth 70 replaces 10 as the value Cancel restores.
    d->LoadValues();
    Type(*d, 101, "-20");
    Press(*d, ui::IdCancel);
    EXPECT_EQ(gViewAzimuth, 70);

    d->LoadValues();
    Type(*d, 105, "45");
    // OK keeps the typed dip and also reopens, making two Cancels plus one OK for three
    // reopenings.
    Press(*d, ui::IdOk);
    EXPECT_EQ(gViewDip, 45);
    EXPECT_EQ(reopenings_, 3);
    EXPECT_FALSE(d->destroying());  // kept for the next opening
}

// The length field stores `gViewWidth`, and the width field is split evenly around the line into
// the near and far planes. The initial 300 is far minus near, 150 - (-150).
TEST_F(Strips, TheSectionWidthIsSplitAcrossTheLineAndShownWhole) {
    gViewAzimuth = 0;
    gViewWidth = 1400;
    gViewNearPlane = -150;
    gViewFarPlane = 150;
    auto* d = Make<XSDialog>();
    EXPECT_EQ(Shown(*d, 105), "0");
    EXPECT_EQ(Shown(*d, 107), "1400");  // beyond the spin's range, still shown as it is
    EXPECT_EQ(Shown(*d, 109), "300");
    struct Case {
        const char *azimuth, *length, *width;
        double azimuthStored, lengthStored, nearPlane, farPlane;
        const char* widthShown;
    } cases[] = {
        {"200", "400", "25", -160, 400, -12.5, 12.5, "25"},
        {"90", "100", "25.7", 90, 100, -12.85, 12.85, "25"},
        {"-540", "0", "-3", -180, 1, -0.5, 0.5, "1"},
        {"0", "99999", "5000", 0, 20000, -1000, 1000, "2000"},
    };
    for (const Case& c : cases) {
        Type(*d, 105, c.azimuth);
        Type(*d, 107, c.length);
        Type(*d, 109, c.width);
        // `UpdateOutline` reads the fields and redraws once per call, hence four redraws after
        // four cases.
        d->UpdateOutline();
        EXPECT_DOUBLE_EQ(gViewAzimuth, c.azimuthStored) << c.azimuth;
        EXPECT_DOUBLE_EQ(gViewWidth, c.lengthStored) << c.length;
        EXPECT_DOUBLE_EQ(gViewNearPlane, c.nearPlane) << c.width;
        EXPECT_DOUBLE_EQ(gViewFarPlane, c.farPlane) << c.width;
        EXPECT_EQ(Shown(*d, 109), c.widthShown) << c.width;
    }
    EXPECT_EQ(redraws_, 4);
    // Cancel restores the values from the opening, not the last case's.
    Press(*d, ui::IdCancel);
    EXPECT_EQ(gViewWidth, 1400);
    EXPECT_EQ(gViewNearPlane, -150);
    EXPECT_EQ(gViewFarPlane, 150);
    EXPECT_EQ(reopenings_, 1);
}

// ---- on the running frame, with the bundled views ---------------------------------------

class BundledAdjusters : public apptest::AppTest {
protected:
    // The bundled data sits two folders above the fixtures path and is copied over the working
    // folder. The debug log is turned off and a view is allowed to start on its own.
    BundledAdjusters() {
        const fs::path data = fs::weakly_canonical(fs::path(KESTRUNE_FIXTURES) / ".." / ".." / "data");
        fs::copy(data, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        EXPECT_EQ(ReadConfigFile(), 0);
        gControls[kControlDebug] = 0;
        gControls[kControlAutoStartView] = 1;
        BuildMercatorTable();
    }
    // Runs before `AppTest`'s destructor, so the application is gone before the lists and settings
    // it read are cleared.
    ~BundledAdjusters() override {
        app_.reset();
        // The bundled list of views was read: the next test starts without it.
        gWorldMenuLabel.clear();
        gViewList.Flush();
        gGroupViewList.Flush();
        ResetViewSettings();
    }
    // The screen size is set and measured before `Start`, so the frame lays itself out for that
    // screen. It returns null, after a failed expectation, when no frame came up.
    myFrame* Open(const char* view, ui::Size screen = {1920, 1080}) {
        hl::SetScreenSize(screen);
        MeasureScreen();
        myFrame* frame = Start();
        EXPECT_NE(frame, nullptr);
        if (!frame) return nullptr;
        frame->OpenView(view);
        EXPECT_TRUE(frame->viewOpen());
        return frame;
    }
    static childMap& Pane(myFrame& f) { return *f.layout()->mapPane(); }
    // The pane's pixels as a fingerprint, to tell whether a redraw changed them.
    static std::size_t Fingerprint(const ui::BackBuffer& b) {
        // Samples every second pixel in each direction into a running h*31+pixel hash. It only
        // detects change: a different value proves a redraw altered the pixels, but an equal one
        // proves nothing.
        std::size_t h = 0;
        for (int y = 0; y < b.height(); y += 2)
            for (int x = 0; x < b.width(); x += 2) h = h * 31 + b.row(y)[x];
        return h;
    }
};

// Every one of the eight box corners, at ±X, ±Y and both depths, must project onto the pane at
// each size. The application is dropped at the end so the next size starts a new frame.
TEST_F(BundledAdjusters, TheThreeDBoxFitsItsPaneOnWideAndSmallScreens) {
    for (const ui::Size screen : {ui::Size{1920, 1080}, ui::Size{1280, 720}, ui::Size{1366, 768}}) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        myFrame* f = Open("JAPAN-3D", screen);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(g3D.valid);
        const double X = g3D.X, Y = g3D.Y;
        for (double z : {g3D.minDepth, g3D.maxDepth})
            for (double x : {-X, X})
                for (double y : {-Y, Y}) {
                    std::int32_t col = 0, row = 0;
                    EXPECT_TRUE(Project3DPoint({x, y, z}, &col, &row)) << x << " " << y << " " << z;
                }
        app_.reset();
    }
}

TEST_F(BundledAdjusters, TheInteractiveStripRedrawsTheThreeDViewAndOkReopensIt) {
    myFrame* f = Open("JAPAN-3D");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(g3DView);
    gPaused = true;
    // While paused, the command opens nothing; once it opens, the strip pauses playback itself.
    f->SendCommand(kCmInteractive3D);
    EXPECT_EQ(f->interactiveDialog(), nullptr);  // nothing while paused
    gPaused = false;
    f->SendCommand(kCmInteractive3D);
    interDialog* d = f->interactiveDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->visible());
    EXPECT_TRUE(gPaused);
    const std::size_t before = Fingerprint(Pane(*f).backBuffer());
    // Two azimuth spins, then exactly the delay, so the single delayed redraw has fired and
    // changed the pane's pixels.
    d->Item<ui::UpDown>(102)->UserSpin(+1);
    d->Item<ui::UpDown>(102)->UserSpin(+1);
    hl::Advance(kAdjusterDelayMs);
    EXPECT_EQ(gViewAzimuth, -58);
    EXPECT_NE(Fingerprint(Pane(*f).backBuffer()), before);
    // OK hides the strip but the frame keeps the same one for later openings.
    d->Item<ui::Button>(ui::IdOk)->Click();
    EXPECT_FALSE(d->visible());
    EXPECT_EQ(f->interactiveDialog(), d);
    EXPECT_EQ(gViewAzimuth, -58);  // the reopened view keeps it
}

// The date, Play and the step buttons stay in sight while a strip is up: on
// a small screen the template's place falls on the control panel.
TEST_F(BundledAdjusters, EachStripLeavesTheControlPanelFreeOnWideAndSmallScreens) {
    // Each strip with the view it needs and the frame command that raises it.
    struct Case {
        const char* view;
        int command;
    } strips[] = {{"JAPAN-3D", kCmInteractive3D}, {"JAPAN", kCmSetUpCrossSection}};
    for (const ui::Size screen : {ui::Size{1920, 1080}, ui::Size{1280, 720}}) {
        for (const Case& c : strips) {
            SCOPED_TRACE(std::string(c.view) + " at " + std::to_string(screen.width) + "x" +
                         std::to_string(screen.height));
            myFrame* f = Open(c.view, screen);
            ASSERT_NE(f, nullptr);
            gPaused = false;
            f->SendCommand(c.command);
            ui::Dialog* d = c.command == kCmInteractive3D ? static_cast<ui::Dialog*>(f->interactiveDialog())
                                                          : static_cast<ui::Dialog*>(f->crossSectionDialog());
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(d->visible());
            const ui::Window& panel = *f->layout()->control();
            // The panel's client area moved into screen coordinates, to compare with the strip's
            // screen rectangle.
            const ui::Rect onScreen = panel.clientRect().translated(panel.ClientToScreen({0, 0}));
            EXPECT_FALSE(d->rect().intersects(onScreen)) << "strip " << d->rect().top << ".." << d->rect().bottom
                                                         << ", panel " << onScreen.top << ".." << onScreen.bottom;
            EXPECT_GE(d->rect().top, 0);
            EXPECT_LE(d->rect().bottom, screen.height);
            if (screen.height == 1080) {  // room enough: the template's own place
                // The template's rectangle converted from dialog units and offset by the frame's
                // client origin, where the strip sits when nothing is in its way.
                const ui::Rect wanted =
                    d->MapDialogRect(ui::FindDialogTemplate(c.command == kCmInteractive3D ? kInteractiveTemplate
                                                                                          : kCrossSectionTemplate)
                                         ->rect)
                        .translated(f->ClientToScreen({0, 0}));
                EXPECT_EQ(d->rect(), wanted);
            }
            app_.reset();
        }
    }
}

TEST_F(BundledAdjusters, APickedCentreMovesTheOutlineOnTheMap) {
    myFrame* f = Open("JAPAN");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(gMapView);
    gPaused = false;
    f->SendCommand(kCmSetUpCrossSection);
    XSDialog* d = f->crossSectionDialog();
    ASSERT_NE(d, nullptr);
    // Opening the cross-section strip puts the pane in mouse mode 7, and Cancel puts it back to 0.
    EXPECT_EQ(Pane(*f).mouseMode(), 7);
    const ui::BackBuffer& s = Pane(*f).backBuffer();
    // Counts pure red pixels; over 100 is taken as the section's axis being drawn.
    auto red = [&s] {
        int n = 0;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) n += s.At(x, y) == platform::gfx::Color{255, 0, 0};
        return n;
    };
    EXPECT_GT(red(), 100);  // the section's axis, shown with the strip
    const std::size_t before = Fingerprint(s);
    // The picked centre arrives through these globals before the command is sent.
    gXsLatitude = 36;
    gXsLongitude = 141;
    f->SendCommand(kCmCrossSectionPicked);
    EXPECT_GT(red(), 100);
    EXPECT_NE(Fingerprint(s), before);  // drawn afresh at the new centre
    d->Item<ui::Button>(ui::IdCancel)->Click();
    EXPECT_FALSE(d->visible());
    EXPECT_EQ(Pane(*f).mouseMode(), 0);
}

// The strips' number fields, opened from the frame: text after a number, or
// no number, is named in a message and leaves every setting and the strip as
// they were; a number with blanks around it is taken.
TEST_F(BundledAdjusters, AFieldThatIsNotOneNumberIsRefusedByNameAndNothingIsRead) {
    struct Case {
        const char* view;
        int command;
        int edit;
        const char* label;
        // Redraw is 109 on the 3D strip and 111 on the cross-section strip; OK must refuse just
        // the same.
        int button;  // Redraw (109, 111) or OK
    } cases[] = {
        {"JAPAN-3D", kCmInteractive3D, 101, "Azimuth", 109},
        {"JAPAN-3D", kCmInteractive3D, 105, "Pitch", ui::IdOk},
        {"JAPAN-3D", kCmInteractive3D, 107, "Distance", 109},
        {"JAPAN-3D", kCmInteractive3D, 103, "Magnification", ui::IdOk},
        {"JAPAN", kCmSetUpCrossSection, 105, "Azimuth", 111},
        {"JAPAN", kCmSetUpCrossSection, 107, "Length", ui::IdOk},
        {"JAPAN", kCmSetUpCrossSection, 109, "Width", 111},
    };
    for (const Case& c : cases) {
        myFrame* f = Open(c.view);
        ASSERT_NE(f, nullptr);
        gPaused = false;
        f->SendCommand(c.command);
        AdjusterStrip* d = c.command == kCmInteractive3D ? static_cast<AdjusterStrip*>(f->interactiveDialog())
                                                        : static_cast<AdjusterStrip*>(f->crossSectionDialog());
        ASSERT_NE(d, nullptr);
        // Trailing text, an unfinished exponent, a doubled sign, nothing at all and two numbers
        // are each refused. Every one gives exactly one message box naming the field and quoting
        // the text, leaves all seven globals unchanged and keeps the strip up.
        for (const char* typed : {"9abc", "1e", "--1", "", "12 3"}) {
            SCOPED_TRACE(std::string(c.label) + " <- \"" + typed + "\"");
            const double before[] = {gViewAzimuth, gViewDip, gViewDistance, gMagnification, gViewWidth,
                                     gViewNearPlane, gViewFarPlane};
            const std::size_t boxes = hl::MessageBoxCalls().size();
            d->Item<ui::Edit>(c.edit)->UserSetText(typed);
            d->Item<ui::Button>(c.button)->Click();
            ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1);
            EXPECT_EQ(hl::MessageBoxCalls().back().text, std::string(c.label) + ": \"" + typed + "\" is not a number.");
            const double after[] = {gViewAzimuth, gViewDip, gViewDistance, gMagnification, gViewWidth,
                                    gViewNearPlane, gViewFarPlane};
            EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
            EXPECT_TRUE(d->visible());
        }
        // Blanks around a single number are accepted, so no new message box appears.
        d->Item<ui::Edit>(c.edit)->UserSetText(" 12 ");
        const std::size_t boxes = hl::MessageBoxCalls().size();
        d->Item<ui::Button>(c.button)->Click();
        EXPECT_EQ(hl::MessageBoxCalls().size(), boxes) << c.label;
        app_.reset();
    }
}

}  // namespace

/*
 * Tests the segment map layer: class colours and pen widths, which segment bounding boxes a view
 * skips, and drawing coarse (60 units per degree) and fine (3600 units per degree) segment files
 * into a surface. They also cover the text dumps written while drawing, missing, text and
 * truncated files, the 3D view's pen calls and map buffer recording, and the plates layer drawn
 * from its file, from memory or onto a sphere. Helpers encode segments into temporary or named
 * files, set the global view bounds, fit a projection to a pixel area, and count the pixels that
 * differ from the background. All drawing reads global state, so the fixture sets colours, widths
 * and view flags before each test and closes the map buffer and resets the configuration after it.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "core/config.h"
#include "core/helpers.h"
#include "core/number_text.h"
#include "core/view.h"
#include "map/segments.h"
#include "tests/support/temp_dir.h"

namespace gfx = platform::gfx;

namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;
using Bytes = std::vector<unsigned char>;

// Every helper counts a pixel as ink when it differs from this colour, so surfaces are created
// filled with it.
constexpr Color kBack = gfx::kBlack;

// The header code is the class times 1000 plus one; class 7 gives 7001. The bounds are computed
// from the points in the given layout, and the skip logic and file readers depend on them, so the
// call is expected to succeed.
Segment MakeSegment(int segmentClass, std::vector<SegmentPoint> points, PointLayout layout) {
    Segment s;
    s.header.code = static_cast<std::int16_t>(segmentClass * 1000 + 1);
    s.points = std::move(points);
    EXPECT_TRUE(SetSegmentBounds(&s, layout));
    return s;
}

// An unnamed temporary file holding the segments, at its start.
std::FILE* SegmentFile(const std::vector<Segment>& segments, PointLayout layout, std::size_t cut = 0) {
    Bytes bytes;
    for (const auto& s : segments) EXPECT_TRUE(EncodeSegment(s, layout, &bytes));
    // A nonzero cut drops that many trailing bytes, leaving the last segment short, as the
    // damaged-file tests need.
    if (cut) bytes.resize(bytes.size() - cut);
    // The temporary file is removed when closed, and rewinding makes the reader start at the first
    // segment.
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// Uses the same writer the program uses, so the named-file and plates tests read what a real map
// file holds.
void WriteSegmentFile(const std::string& name, const std::vector<Segment>& segments, PointLayout layout) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (const auto& s : segments) ASSERT_TRUE(WriteSegment(f, s, layout));
    std::fclose(f);
}

// Sets the view's bounds and fits them to a width x height map area at (0, 0).
Proj SetView(double west, double east, double south, double north, int width, int height) {
    gMapWest = west;
    gMapEast = east;
    gMapSouth = south;
    gMapNorth = north;
    // SpanFromMapBounds fills gLonSpan from the bounds just set, and SetMapScale reads it.
    SpanFromMapBounds();
    Proj p;
    // SetMapScale may shrink w or h to keep the map's proportions. For example, a 120 to -60 view
    // that is 720 wide gives an xScale of 4, which is 720 columns over 180 degrees.
    std::int32_t l = 0, t = 0, r = width, b = height, w = width, h = height;
    EXPECT_TRUE(p.SetMapScale(&gLonSpan, &h, &w, south, north, &l, &t, &r, &b, &p.xScale, &p.yScale));
    // The fitted area becomes the global map rectangle and size; Draw sizes its surface by these.
    gMapRect = {l, t, r, b};
    gMapWidth = w;
    gMapHeight = h;
    return p;
}

// Counts ink over all rows in columns from x0 up to but not including x1. The range is clamped to
// the surface, so 700..720 on a 720-wide map counts its last 20 columns.
int InkInColumns(const gfx::Surface& s, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, s.width()); ++x) n += s.At(x, y) != kBack;
    return n;
}

// Grows a rectangle one inked pixel at a time. With no ink it stays a default Rect, which the
// tests compare against Rect{}.
Rect Inked(const gfx::Surface& s) {
    Rect r;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.At(x, y) != kBack) r = r.united({x, y, x + 1, y + 1});
    return r;
}

// Inked pixels of one column.
int Thickness(const gfx::Surface& s, int x) {
    // For a horizontal line this count is the pen width in pixels.
    int n = 0;
    for (int y = 0; y < s.height(); ++y) n += s.At(x, y) != kBack;
    return n;
}

class SegmentsTest : public testing::Test {
protected:
    // Builds the Mercator table before any projection in a test. Colours are indexed by class, and
    // every pen width is one pixel, so a horizontal line inks a single row. Only the map view is
    // on.
    void SetUp() override {
        BuildMercatorTable();
        const int colors[kSegmentClassCount] = {0, 2, 5, 14, 3, 2, 1, 1, 13, 14, 14, 14, 14};
        for (int i = 0; i < kSegmentClassCount; ++i) gSegmentColors[i] = colors[i];
        gLineThickness = LineThickness{1, 1, 1, 1, 1};
        gMapView = true;
        g3DView = false;
        gCrossSectionView = false;
    }
    // Closes any map buffer a failed test left open, then restores configuration, view globals and
    // the program directory so no setting leaks into the next test.
    void TearDown() override {
        EndMapBuffer();
        ResetConfigValues();
        ResetViewSettings();
        gProgramDir.clear();
    }

    // Draws the segments into a fresh surface of the map area's size.
    std::unique_ptr<gfx::Surface> Draw(const Proj& proj, const std::vector<Segment>& segments,
                                       PointLayout layout = PointLayout::kCoarse) {
        // The surface matches the fitted map area, so pixel columns follow the projection
        // directly. A whole file is expected to read through to kEnd.
        auto s = gfx::Surface::Create(gMapWidth, gMapHeight, kBack);
        gfx::DrawContext dc(*s);
        std::FILE* f = SegmentFile(segments, layout);
        EXPECT_EQ(DrawSegmentFile(proj, f, layout, dc), SegmentStatus::kEnd);
        std::fclose(f);
        return s;
    }

    // Held for the fixture's lifetime; tests create files by bare name and read them back with
    // TempDir::Read.
    TempDir dir_;
};

SegmentHeader Box(int west, int east, int south, int north) {
    SegmentHeader h;
    h.code = 1001;
    h.west = static_cast<std::int16_t>(west);
    h.east = static_cast<std::int16_t>(east);
    h.south = static_cast<std::int16_t>(south);
    h.north = static_cast<std::int16_t>(north);
    return h;
}

}  // namespace

// SegmentColor gives the configured colour only for a value from 1 to 16 in the class table.
// Values above 16, zero or negative, and classes outside the table, all give 0.
TEST(SegmentClasses, ColoursAndWidthsFollowTheConfiguration) {
    const int colors[kSegmentClassCount] = {0, 2, 5, 14, 3, 2, 1, 1, 13, 17, 0, -4, 16};
    for (int i = 0; i < kSegmentClassCount; ++i) gSegmentColors[i] = colors[i];
    gLineThickness = LineThickness{6, kLineThicknessAuto, 3, 4, 2};
    EXPECT_EQ(SegmentColor(1), 2);
    EXPECT_EQ(SegmentColor(8), 13);
    EXPECT_EQ(SegmentColor(9), 0);    // above 16
    EXPECT_EQ(SegmentColor(10), 0);   // configured 0
    EXPECT_EQ(SegmentColor(11), 0);   // negative
    EXPECT_EQ(SegmentColor(12), 16);
    EXPECT_EQ(SegmentColor(0), 0);    // outside the table
    EXPECT_EQ(SegmentColor(13), 0);
    EXPECT_EQ(SegmentColor(-1), 0);

    // Expected widths for classes 0 to 13. Class 2's field is kLineThicknessAuto, and at 100
    // pixels per degree the auto width is 5, so 5 replaces widths[2]. ResetConfigValues is called
    // by hand because this plain TEST has no fixture TearDown.
    const int widths[] = {1, 1, 2, 6, 3, 1, 1, 2, 4, 6, 6, 6, 6, 1};
    for (int c = 0; c <= 13; ++c) EXPECT_EQ(SegmentPenWidth(c, 100.0), c == 2 ? 5 : widths[c]) << "class " << c;
    ResetConfigValues();
}

TEST(SegmentClasses, AutoWidthsStepWithPixelsPerMercatorDegree) {
    const struct {
        double yScale;
        int width;
    } cases[] = {{0.5, 2}, {7, 2}, {7.01, 3}, {20, 3}, {20.5, 4}, {60, 4}, {60.5, 5}, {400, 5}};
    for (const auto& c : cases) EXPECT_EQ(AutoLineWidth(c.yScale), c.width) << c.yScale;
}

TEST(SegmentSkip, AgainstWorldPacificAndAtlanticViews) {
    struct View {
        const char* name;
        double west, east;
    };
    // The Pacific view runs from 120E across 180 to 60W, so its window wraps. Boxes are in
    // sixtieths of a degree, so -1800 is the Atlantic view's 30W west edge and 4500 is the 75N
    // north bound.
    const View views[] = {{"world", -180, 180}, {"pacific", 120, -60}, {"atlantic", -30, 60}};
    struct Case {
        const char* what;
        SegmentHeader box;
        bool skipped[3];  // world, pacific, atlantic
    };
    // A box that only touches a bound, such as north 4500, is kept. A box wholly beyond a bound is
    // skipped, even by under a degree as with -1850..-1810 against -1800. A box straddling an edge
    // is kept.
    const Case cases[] = {
        {"coast across 180", Box(10700, -10700, 3000, 3300), {false, false, true}},
        {"Japan", Box(7800, 8700, 1800, 2700), {false, false, true}},
        {"west Africa", Box(-1200, 0, 600, 1200), {false, true, false}},
        {"across the Pacific view's east edge", Box(-3660, -3540, 0, 60), {false, false, true}},
        {"across the Atlantic view's west edge", Box(-1850, -1700, 0, 60), {false, true, false}},
        {"within a degree west of the Atlantic view", Box(-1850, -1810, 0, 60), {false, true, true}},
        {"two degrees to half a degree west of it", Box(-1920, -1830, 0, 60), {false, true, true}},
        {"north of the map", Box(0, 60, 4560, 4600), {true, true, true}},
        {"south of the map", Box(0, 60, -4300, -4260), {true, true, true}},
        {"touching the north bound", Box(0, 60, 4400, 4500), {false, true, false}},
    };
    for (int v = 0; v < 3; ++v) {
        // All three views share the -70..75 latitude range, so the north and south cases are
        // skipped in every view.
        SetView(views[v].west, views[v].east, -70, 75, 720, 400);
        const ArcMinuteWindow window = CurrentArcMinuteWindow();
        for (const auto& c : cases)
            EXPECT_EQ(SkipSegment(c.box, window), c.skipped[v]) << c.what << " in the " << views[v].name << " view";
    }
    ResetViewSettings();
}

// Both directions: a westward crossing once carried the rest of the line a
// turn west, off the map, so the coast east of 180 went missing.
TEST_F(SegmentsTest, CoastAcross180HasNoLineAcrossTheWorldMap) {
    // The width limits the map: 440 rows hold its 421.
    Proj world = SetView(-180, 180, -70, 75, 720, 440);
    ASSERT_EQ(gMapWidth, 720);  // two pixels per degree
    // 10200 and 10740 are 170E and 179E; the other two points are 179W and 170W, at 10N and about
    // 10.3N. At two pixels per degree they land in columns 700 to 718 and 2 to 20.
    const std::vector<SegmentPoint> eastward = {{10200, 600}, {10740, 600}, {-10740, 620}, {-10200, 620}};
    const std::vector<SegmentPoint> westward(eastward.rbegin(), eastward.rend());
    for (const auto& points : {eastward, westward}) {
        auto s = Draw(world, {MakeSegment(1, points, PointLayout::kCoarse)});
        EXPECT_GT(InkInColumns(*s, 700, 720), 10);
        EXPECT_GT(InkInColumns(*s, 0, 20), 10);
        EXPECT_EQ(InkInColumns(*s, 25, 695), 0) << "a line runs across the map";
    }
}

TEST_F(SegmentsTest, CoastAcross180IsContinuousInThePacificView) {
    Proj pacific = SetView(120, -60, -70, 75, 720, 880);
    // 180 degrees of longitude over 720 columns gives 4 pixels per degree.
    ASSERT_DOUBLE_EQ(pacific.xScale, 4.0);
    auto s = Draw(pacific, {MakeSegment(1, {{10200, 600}, {10740, 600}, {-10740, 600}, {-10200, 600}},
                                        PointLayout::kCoarse)});
    // 170E to 170W: offsets 50 to 70 degrees, columns 200 to 280, one unbroken run.
    const Rect ink = Inked(*s);
    EXPECT_EQ(ink.left, 200);
    EXPECT_EQ(ink.right, 280);
    // The line is one row tall because SetUp sets every pen width to 1 and all points share 10N.
    EXPECT_EQ(ink.height(), 1);
    EXPECT_EQ(InkInColumns(*s, 200, 280), 80);
}

TEST_F(SegmentsTest, FinePointsAcross180WrapLikeCoarseOnes) {
    Proj world = SetView(-180, 180, -70, 75, 720, 440);
    // The same crossing in fine units: 612000 is 170 degrees and 647000 is about 179.7 degrees.
    auto s = Draw(world, {MakeSegment(3, {{612000, 36000}, {647000, 36000}, {-647000, 36000}, {-612000, 36000}},
                                      PointLayout::kFine)},
                  PointLayout::kFine);
    EXPECT_GT(InkInColumns(*s, 700, 720), 0);
    EXPECT_GT(InkInColumns(*s, 0, 20), 0);
    EXPECT_EQ(InkInColumns(*s, 25, 695), 0);
}

// A coarse point just west of the west edge once projected onto the far
// right while the jump test took it as next to its neighbour.
TEST_F(SegmentsTest, CoarsePointJustWestOfTheEdgeStaysOnTheLeft) {
    Proj pacific = SetView(120, -60, -70, 75, 720, 880);
    // 7170 is 119.5E, half a degree west of the 120E edge. 7260 and 7320 are 121E and 122E, which
    // fall in columns 4 and 8, so ink belongs only in the first columns.
    auto s = Draw(pacific, {MakeSegment(1, {{7170, 600}, {7260, 600}, {7320, 660}}, PointLayout::kCoarse)});
    EXPECT_GT(InkInColumns(*s, 0, 10), 0);
    EXPECT_EQ(InkInColumns(*s, 20, 720), 0);
}

TEST_F(SegmentsTest, AutoCountryBordersThickenWithTheScale) {
    // Only class 2's width is set to auto here, so it follows yScale through AutoLineWidth.
    gLineThickness.country = kLineThicknessAuto;
    const std::vector<SegmentPoint> border = {{600, 2700}, {1200, 2700}};  // 10E to 20E along 45N
    {
        Proj world = SetView(-180, 180, -70, 75, 720, 440);
        ASSERT_LE(world.yScale, 7);
        auto s = Draw(world, {MakeSegment(2, border, PointLayout::kCoarse)});
        // Column 390 is 15E at two pixels per degree, and a yScale of at most 7 gives an auto
        // width of 2.
        EXPECT_EQ(Thickness(*s, 390), 2);
    }
    {
        Proj close = SetView(9, 21, 40, 50, 840, 1200);  // 70 pixels per degree
        ASSERT_GT(close.yScale, 60);
        auto s = Draw(close, {MakeSegment(2, border, PointLayout::kCoarse)});
        // The middle column is 15E again; above 60 pixels per degree the auto width is 5.
        EXPECT_EQ(Thickness(*s, gMapWidth / 2), 5);
    }
}

TEST_F(SegmentsTest, ColourZeroAndSkippedSegmentsAndTheTextDump) {
    gSegmentColors[7] = 0;  // rivers off
    Proj world = SetView(-180, 180, -70, 75, 720, 440);
    const std::vector<Segment> segments = {
        MakeSegment(7, {{0, 0}, {600, 0}}, PointLayout::kCoarse),          // not drawn, dumped
        MakeSegment(1, {{0, 4700}, {60, 4710}}, PointLayout::kCoarse),     // north of the map: skipped
        MakeSegment(8, {{-600, 300}, {-300, 330}}, PointLayout::kCoarse),  // highway, drawn
    };
    auto s = Draw(world, segments);
    // Columns 355 to 385 cover the river at 0 to 10E (columns 360 to 380), which colour 0 leaves
    // blank. Columns 335 to 355 hold the highway at 10W to 5W (columns 340 to 350).
    EXPECT_EQ(InkInColumns(*s, 355, 385), 0);
    EXPECT_GT(InkInColumns(*s, 335, 355), 0);
    // The dump lists drawn and colour-0 segments alike, but not the skipped one. Coarse points are
    // written longitude first with four decimals, and a blank line follows each segment.
    EXPECT_EQ(TempDir::Read(kPlatesDumpFile), "0.0000 0.0000\n10.0000 0.0000\n\n-10.0000 5.0000\n-5.0000 5.5000\n\n");

    // Drawing again rewrites the dump, which then holds only this file. Fine points are written
    // latitude first with two decimals, so {-3600, 7200} becomes 2.00 -1.00.
    Draw(world, {MakeSegment(3, {{-3600, 7200}, {1800, -900}}, PointLayout::kFine)}, PointLayout::kFine);
    EXPECT_EQ(TempDir::Read(kPlatesDumpFile), "   2.00   -1.00\n  -0.25    0.50\n\n");
}

TEST_F(SegmentsTest, DamagedFileKeepsTheSegmentsBeforeTheFault) {
    Proj world = SetView(-180, 180, -70, 75, 720, 440);
    auto s = gfx::Surface::Create(gMapWidth, gMapHeight, kBack);
    gfx::DrawContext dc(*s);
    // Cutting two bytes from the end breaks the second segment's points.
    std::FILE* f = SegmentFile({MakeSegment(1, {{0, 0}, {600, 0}}, PointLayout::kCoarse),
                                MakeSegment(1, {{-600, 0}, {-300, 0}}, PointLayout::kCoarse)},
                               PointLayout::kCoarse, 2);
    // kTruncated reports the fault after the first segment has been drawn: there is ink at 0 to
    // 10E and none at 10W to 5W.
    EXPECT_EQ(DrawSegmentFile(world, f, PointLayout::kCoarse, dc), SegmentStatus::kTruncated);
    std::fclose(f);
    EXPECT_GT(InkInColumns(*s, 360, 380), 0);
    EXPECT_EQ(InkInColumns(*s, 335, 355), 0);
}

// A map file that is missing, text or cut short is named once per view; the
// map is drawn all the same, with what the file held before its fault.
TEST_F(SegmentsTest, MissingOrDamagedMapFilesAreNamedOncePerView) {
    Proj world = SetView(-180, 180, -70, 75, 720, 440);
    const Segment east = MakeSegment(1, {{0, 0}, {600, 0}}, PointLayout::kCoarse);
    const Segment west = MakeSegment(1, {{-600, 0}, {-300, 0}}, PointLayout::kCoarse);
    // COAST.S4 is whole. CUT.S4 drops its last two bytes, so only the west segment is lost.
    // TEXT.S4 copies a text fixture that cannot be read as segments.
    WriteSegmentFile("COAST.S4", {east, west}, PointLayout::kCoarse);
    const std::string whole = TempDir::Read("COAST.S4");
    TempDir::Write("CUT.S4", whole.substr(0, whole.size() - 2));
    TempDir::Write("TEXT.S4", TempDir::Read(std::string(KESTRUNE_FIXTURES) + "/malformed/text_named.s4"));
    struct Case {
        const char* file;
        const char* said;  // the start of the line; empty: nothing
        bool eastDrawn;
    };
    const Case cases[] = {
        {"COAST.S4", "", true},
        {"ABSENT.S4", "Quorview: ABSENT.S4: map file not found; the map is drawn without it", false},
        {"TEXT.S4", "Quorview: TEXT.S4: damaged map file (", false},
        {"CUT.S4", "Quorview: CUT.S4: damaged map file (point block runs past the end of the file)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // ReadViewFile runs for each case so the once-per-view message is due again, and the view
        // is then fitted anew.
        ReadViewFile();
        world = SetView(-180, 180, -70, 75, 720, 440);
        // Each view is painted twice; only the first paint may print, and the second must print
        // nothing even for a faulty file.
        for (int paint = 0; paint < 2; ++paint) {
            auto s = gfx::Surface::Create(gMapWidth, gMapHeight, kBack);
            gfx::DrawContext dc(*s);
            testing::internal::CaptureStderr();
            (void)DrawNamedSegmentFile(world, c.file, PointLayout::kCoarse, dc);
            const std::string said = testing::internal::GetCapturedStderr();
            // East ink shows the first segment was read. It is true for the whole and cut files
            // and false when nothing usable was read.
            EXPECT_EQ(InkInColumns(*s, 360, 380) > 0, c.eastDrawn);
            if (paint == 1 || !*c.said) {
                EXPECT_EQ(said, "");
            } else {
                // rfind from position 0 matches only at the start, so the message must begin with
                // the expected text. The TEXT case leaves the reason after the parenthesis
                // unchecked.
                EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
            }
        }
    }
    ResetViewSettings();
}

namespace {

// A move carries colour 0, and the defaulted equality lets whole call lists be compared with
// EXPECT_EQ.
struct PenCall {
    bool line;
    double lat, lonOffset;
    int color;
    friend bool operator==(const PenCall&, const PenCall&) = default;
};

// A 3D pen that records each MoveTo and LineTo in order rather than drawing.
struct RecordingPen : Segment3DPen {
    std::vector<PenCall> calls;
    void MoveTo(double lat, double lonOffset) override { calls.push_back({false, lat, lonOffset, 0}); }
    void LineTo(double lat, double lonOffset, int color) override { calls.push_back({true, lat, lonOffset, color}); }
};

}  // namespace

TEST_F(SegmentsTest, ThreeDViewDrawsThroughItsPenAndRecordsTheLines) {
    // The view spans 0 to 40E and 0 to 30N, so each lonOffset equals the longitude.
    Proj p = SetView(0, 40, 0, 30, 400, 300);
    g3DView = true;
    gMapView = false;
    // The recording is opened before drawing so the pen calls are also written to the map buffer.
    ASSERT_TRUE(BeginMapBuffer());
    RecordingPen pen;
    auto s = gfx::Surface::Create(gMapWidth, gMapHeight, kBack);
    gfx::DrawContext dc(*s);
    // The third point lies east of the view and lifts the pen.
    std::FILE* f = SegmentFile({MakeSegment(1, {{600, 600}, {1200, 900}, {3000, 900}, {1800, 600}, {1860, 660}},
                                            PointLayout::kCoarse)},
                               PointLayout::kCoarse);
    EXPECT_EQ(DrawSegmentFile(p, f, PointLayout::kCoarse, dc, &pen), SegmentStatus::kEnd);
    std::fclose(f);
    EndMapBuffer();
    // The points are (10E,10N), (20E,15N), (50E,15N), (30E,10N) and (31E,11N). The 50E point makes
    // no call, and the next point starts with a move. Lines carry class 1's colour 2 from SetUp,
    // and each call gives latitude, then offset.
    const std::vector<PenCall> calls = {
        {false, 10, 10, 0}, {true, 15, 20, 2}, {false, 10, 30, 0}, {true, 11, 31, 2}};
    EXPECT_EQ(pen.calls, calls);
    const std::vector<MapBufferRecord> records = {{10, 10, 0}, {15, 20, 2}, {10, 30, 0}, {11, 31, 2}};
    // The map buffer holds the same four calls in the same order with the same values.
    EXPECT_EQ(ReadMapBuffer(), records);
    EXPECT_EQ(Inked(*s), Rect{});  // nothing of the map view
    EXPECT_EQ(TempDir::Read(kPlatesDumpFile).find("\n\n"), std::string::npos);
}

TEST_F(SegmentsTest, ThreeDWorldViewLiftsThePenAcross180ForCoarseFilesOnly) {
    Proj p = SetView(-180, 180, -70, 75, 720, 400);
    g3DView = true;
    gMapView = false;
    auto s = gfx::Surface::Create(gMapWidth, gMapHeight, kBack);
    gfx::DrawContext dc(*s);
    for (PointLayout layout : {PointLayout::kCoarse, PointLayout::kFine}) {
        // Multiplying by units per degree makes 179 * u mean 179E in either layout.
        const int u = UnitsPerDegree(layout);
        RecordingPen pen;
        std::FILE* f = SegmentFile({MakeSegment(1, {{179 * u, 0}, {-179 * u, 0}}, layout)}, layout);
        EXPECT_EQ(DrawSegmentFile(p, f, layout, dc, &pen), SegmentStatus::kEnd);
        std::fclose(f);
        ASSERT_EQ(pen.calls.size(), 2u);
        // The second point, 179W, lies 1 degree east of the -180 west edge. Coarse files lift the
        // pen across 180, while fine files draw the line.
        EXPECT_EQ(pen.calls[1].line, layout == PointLayout::kFine);
        EXPECT_DOUBLE_EQ(pen.calls[1].lonOffset, 1.0);
    }
}

TEST(MapBuffer, RecordsAreTwentyLittleEndianBytes) {
    unsigned char b[kMapBufferRecordSize];
    // Encoding gives a fixed layout of kMapBufferRecordSize bytes, and decoding that layout
    // returns the same two values and colour.
    EncodeMapBufferRecord({1.5, -2.0, 14}, b);
    const unsigned char expected[kMapBufferRecordSize] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0,
                                                           0, 0, 0, 0, 0,    0xC0, 14, 0, 0, 0};
    EXPECT_TRUE(std::equal(b, b + sizeof b, expected));
    EXPECT_EQ(DecodeMapBufferRecord(b), (MapBufferRecord{1.5, -2.0, 14}));
}

TEST_F(SegmentsTest, RecordingThatCannotBeMadeLeavesNoOldOneBehind) {
    // The name leads nowhere that can be created.
    std::filesystem::create_symlink("missing-folder/MAPBUF.TMP", kMapBufferFile);
    EXPECT_FALSE(BeginMapBuffer());
    EXPECT_FALSE(MapBufferOpen());
    // A failed start removes whatever stood at the buffer's name, here the link itself, so no
    // earlier recording can be read back.
    EXPECT_FALSE(std::filesystem::is_symlink(kMapBufferFile));
    EXPECT_TRUE(ReadMapBuffer().empty());
}

TEST_F(SegmentsTest, RecordingCutShortByAFullDiskIsRemoved) {
    TempDir::Write(kMapBufferFile, std::string(4000, 'x'));  // another view's recording
    Proj p = SetView(0, 40, 0, 30, 400, 300);
    g3DView = true;
    std::vector<SegmentPoint> points;
    // 1000 points start at 10E,10N and step one sixtieth of a degree east each. Integer division
    // makes the latitude rise half as fast. Each point adds one 20-byte record.
    for (int i = 0; i < 1000; ++i) points.push_back({600 + i, 600 + i / 2});
    std::FILE* f = SegmentFile({MakeSegment(1, points, PointLayout::kCoarse)}, PointLayout::kCoarse);
    auto s = gfx::Surface::Create(gMapWidth, gMapHeight, kBack);
    gfx::DrawContext dc(*s);

    // Files may grow to 1000 bytes only: the recording needs 20000.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the size limit fails instead of killing the test process.
    auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The start is expected to succeed under the limit; the failure comes from the records written
    // while drawing.
    const bool began = BeginMapBuffer();
    (void)DrawSegmentFile(p, f, PointLayout::kCoarse, dc);
    EndMapBuffer();
    // The old limit and handler are restored before any expectation runs, so the test's own output
    // is not held to 1000 bytes.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldSignal);
    std::fclose(f);

    EXPECT_TRUE(began);
    // Neither the short recording nor the earlier 4000-byte file may remain.
    EXPECT_FALSE(std::filesystem::exists(kMapBufferFile));
}

TEST_F(SegmentsTest, PlatesLayerIsClippedToTheMapArea) {
    WriteSegmentFile(kPlatesFile, {MakeSegment(10, {{-36000, 0}, {36000, 0}}, PointLayout::kFine)},
                     PointLayout::kFine);
    gPltFileName = "VIEW.plt";
    Proj p = SetView(-20, 20, -20, 20, 80, 200);  // 2 pixels per degree, 81 rows
    ASSERT_EQ(gMapHeight, 81);
    // The map area is moved to (10, 10) on a 100 x 100 surface, so map column c becomes surface
    // column c + 10.
    gMapRect = {10, 10, 90, 91};
    auto s = gfx::Surface::Create(100, 100, kBack);
    gfx::DrawContext dc(*s);
    DrawPlatesLayer(p, dc);  // no label file: the plates alone (labels: the overlay tests)
    // -10 to 10 degrees of longitude at the equator: columns 20 to 60 of the map area.
    EXPECT_EQ(Inked(*s), (Rect{30, 50, 70, 51}));
    // The layer leaves the origin at the map area's corner. Once the origin is reset, the clip
    // covers the whole surface again.
    EXPECT_EQ(dc.origin(), (Point{10, 10}));
    dc.SetOrigin({0, 0});
    EXPECT_EQ(dc.clipBounds(), (Rect{0, 0, 100, 100}));


    // Wider than the map area: the clip holds it inside.
    WriteSegmentFile(kPlatesFile, {MakeSegment(10, {{-3600 * 60, 0}, {3600 * 60, 0}}, PointLayout::kFine)},
                     PointLayout::kFine);
    auto wide = gfx::Surface::Create(100, 100, kBack);
    gfx::DrawContext wideDc(*wide);
    DrawPlatesLayer(p, wideDc);
    // 60W to 60E would span surface columns -70 to 170, but only 10 to 90, the map area, are
    // inked.
    EXPECT_EQ(Inked(*wide), (Rect{10, 50, 90, 51}));

    // In the cross-section view the layer draws nothing at all.
    gCrossSectionView = true;
    auto none = gfx::Surface::Create(100, 100, kBack);
    gfx::DrawContext noneDc(*none);
    DrawPlatesLayer(p, noneDc);
    EXPECT_EQ(Inked(*none), Rect{});
}

// The plates are drawn again every few ticks; from memory while nothing they
// depend on changed, and always the pixels and the dump the file gives.
TEST_F(SegmentsTest, PlatesKeptProjectedDrawWhatTheFileDraws) {
    const std::vector<Segment> plates = {
        MakeSegment(10, {{-36000, -18000}, {0, 7200}, {36000, 0}}, PointLayout::kFine),
        MakeSegment(11, {{-7200, 36000}, {7200, -36000}}, PointLayout::kFine),
        MakeSegment(12, {{170 * 3600, 0}, {-170 * 3600, 3600}}, PointLayout::kFine),  // across the west edge
    };
    WriteSegmentFile(kPlatesFile, plates, PointLayout::kFine);
    // Only a file left alone for a while is kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    // A width other than SetUp's 1, so drawing from memory must use the current width; the pen
    // width step later changes it back to 1.
    gLineThickness.plates = 3;

    // Draws through DrawPlatesLayer, which may reuse what it kept from an earlier call.
    auto drawLayer = [](const Proj& p) {
        auto s = gfx::Surface::Create(140, 120, kBack);
        gfx::DrawContext dc(*s);
        DrawPlatesLayer(p, dc);
        return s;
    };
    // The file read and drawn, as every map file is.
    auto drawFile = [](const Proj& p) {
        auto s = gfx::Surface::Create(140, 120, kBack);
        gfx::DrawContext dc(*s);
        // Clipped to the map area as the layer is, so the two surfaces can be compared pixel for
        // pixel.
        ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, true);
        EXPECT_EQ(DrawNamedSegmentFile(p, kPlatesFile, PointLayout::kFine, dc), SegmentStatus::kEnd);
        return s;
    };
    auto same = [](const gfx::Surface& a, const gfx::Surface& b) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.At(x, y) != b.At(x, y)) return false;
        return true;
    };
    // Reads the plates dump as text, or returns an empty string when no dump file exists.
    auto dump = [] {
        std::FILE* f = std::fopen(kPlatesDumpFile, "rb");
        std::string text;
        if (!f) return text;
        for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
        std::fclose(f);
        return text;
    };
    struct Step {
        const char* name;
        void (*change)();
        double west, east;
    };
    // Each step changes one thing the drawing depends on, then the two drawings and their dumps
    // are compared.
    const Step steps[] = {
        {"first drawing", [] {}, -30, 30},
        {"again, nothing changed", [] {}, -30, 30},
        {"a class's colour", [] { gSegmentColors[10] = 12; }, -30, 30},
        {"the pen width", [] { gLineThickness.plates = 1; }, -30, 30},
        {"the view moved", [] {}, -20, 40},
        {"the file written again", [] {
             // The file is rewritten without the two-second wait, so it is too recent to be kept
             // and must be read afresh.
             std::vector<Segment> moved = {MakeSegment(10, {{-36000, 3600}, {36000, 3600}}, PointLayout::kFine)};
             WriteSegmentFile(kPlatesFile, moved, PointLayout::kFine);
         }, -20, 40},
    };
    int inked = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        Proj p = SetView(step.west, step.east, -30, 30, 120, 100);
        // The map area sits at (10, 10) inside the 140 x 120 surfaces.
        gMapRect = {10, 10, 10 + gMapWidth, 10 + gMapHeight};
        const auto layer = drawLayer(p);
        // The dump is read before drawFile runs, because drawing the file writes the dump again.
        const std::string layerDump = dump();
        const auto file = drawFile(p);
        EXPECT_TRUE(same(*layer, *file));
        EXPECT_EQ(layerDump, dump());
        EXPECT_FALSE(layerDump.empty());
        // Counts the steps that drew anything, so a step that draws nothing fails the final check.
        inked += Inked(*layer).empty() ? 0 : 1;
    }
    EXPECT_EQ(inked, 6);
}

TEST_F(SegmentsTest, PlatesOnTheSphereWrapAtItsSeamAndDumpEveryPoint) {
    WriteSegmentFile(kPlatesFile,
                     {MakeSegment(3, {{612000, 36000}, {647000, 36000}, {-647000, 36000}, {-612000, 36000}},
                                  PointLayout::kFine),
                      MakeSegment(3, {{0, 0}, {36000, 0}}, PointLayout::kFine)},
                     PointLayout::kFine);
    SetView(-180, 180, -70, 75, 360, 180);
    gSphereMapping = {2, -2, 180, -90};  // 720 x 360, north up
    auto s = gfx::Surface::Create(720, 360, kBack);
    gfx::DrawContext dc(*s);
    DrawPlatesOnSphere(dc);
    // At two pixels per degree, the seam crossing inks both edge strips and the 0 to 10E segment
    // inks columns 360 to 380; nothing else is inked.
    EXPECT_GT(InkInColumns(*s, 700, 720), 0);
    EXPECT_GT(InkInColumns(*s, 0, 20), 0);
    EXPECT_GT(InkInColumns(*s, 355, 385), 0);
    EXPECT_EQ(InkInColumns(*s, 25, 350) + InkInColumns(*s, 390, 695), 0);
    // Each point is numbered, followed by latitude and longitude with two decimals. The crossing
    // segment is split at the seam into two pieces, each closed by a blank line, and numbering
    // runs on across segments.
    EXPECT_EQ(TempDir::Read(kMapBufferDumpFile),
              "  1   10.00  170.00\n  2   10.00  179.72\n\n  3   10.00 -179.72\n  4   10.00 -170.00\n\n"
              "  5    0.00    0.00\n  6    0.00   10.00\n\n");

    // Outside the map view the sphere copy only dumps.
    gMapView = false;
    g3DView = true;
    auto other = gfx::Surface::Create(720, 360, kBack);
    gfx::DrawContext otherDc(*other);
    DrawPlatesOnSphere(otherDc);
    EXPECT_EQ(Inked(*other), Rect{});
    // The dump still holds the last point of the second segment.
    EXPECT_NE(TempDir::Read(kMapBufferDumpFile).find("  6    0.00   10.00\n"), std::string::npos);
    // Cleared so later tests start with no sphere mapping.
    gSphereMapping = {};
}

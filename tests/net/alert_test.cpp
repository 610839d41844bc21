// The alert step on a headless map pane with a set clock, small city and
// plant tables, a criteria file and fixture feeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "core/c_numbers.h"
#include "core/alert_criteria.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/quake.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/draw.h"
#include "net/alert.h"
#include "net/alert_email.h"
#include "net/network_wiring.h"
#include "app/housekeeping.h"
#include "platform/gfx/surface.h"
#include "platform/sound/recording_sink.h"
#include "platform/ui/headless/headless.h"
#include "tests/support/smtp_peer.h"
#include "tests/net/alert_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {

namespace fs = std::filesystem;
namespace snd = platform::sound;

using alerttest::CopyFixtures;
using alerttest::Fixture;

// Reads a fixture feed from the fixtures' alert folder, not from the current folder, and splits it
// into lines.
std::vector<std::string> FeedLines(const char* name) { return testsupport::TextLines(TempDir::Read(Fixture(name).string())); }

// Builds one feed row in the header's column order, with depth always 10, magType mb, network us,
// four empty columns, place "somewhere" and type earthquake. Latitude and longitude keep two
// decimals and magnitude one, so Line(t, 34, 139, 6.3, ...) gives
// "...,34.00,139.00,10,6.3,mb,,,,,us,...". A row longer than the 256-byte buffer would be cut
// short by snprintf.
std::string Line(const char* time, double lat, double lon, double mag, const char* id, const char* updated) {
    char b[256];
    CNumbersScope numbers;  // the lines as the feed writes them
    std::snprintf(b, sizeof b, "%s,%.2f,%.2f,10,%.1f,mb,,,,,us,%s,%s,\"somewhere\",earthquake", time, lat, lon, mag,
                  id, updated);
    return b;
}

// A quake at 11:00 UTC on 1 May 2024, inside the fixture feeds' hour. The arguments keep
// MakeEventRecord's order of latitude, longitude, depth and magnitude.
QuakeRecord Quake(double lat, double lon, double depthKm, double mag) {
    return MakeEventRecord(nullptr, 2024, 5, 1, 11, 0, 0, lat, lon, depthKm, mag);
}

// Reads a file by its plain name, as the step writes it (alerts.txt, archive.txt, Debug.txt,
// ALERT.HY4.ids).
std::vector<std::string> FileLines(const std::string& name) { return testsupport::TextLines(TempDir::Read(name)); }

// Every sound in one sequence; what the siren finds done is noted at its start.
std::vector<std::string>* gLog = nullptr;
// Run when a looping wave starts, so a test can note what was already done at the siren. Null
// means nothing is noted.
std::function<void()> gAtSiren;
// Logs each wave as "wave <path>" or "loop <path>" and each stop as "stop" into gLog while it is
// set. PlayWave still goes on to RecordingSink. StopWave only logs.
class LoggingSink : public snd::RecordingSink {
public:
    bool PlayWave(const std::string& path, snd::WaveMode mode) override {
        if (gLog) gLog->push_back((mode == snd::WaveMode::kLoop ? "loop " : "wave ") + path);
        // The hook runs after the loop's own entry, so whatever it notes follows "loop ..." in the
        // log; the announcement test relies on that order.
        if (mode == snd::WaveMode::kLoop && gAtSiren) gAtSiren();
        return RecordingSink::PlayWave(path, mode);
    }
    void StopWave() override {
        if (gLog) gLog->push_back("stop");
    }
};

// Each test runs against a fresh headless pane, a logging sound sink and the state StartAlertStep
// sets: alerts every 5 seconds, a hold of 7, thresholds 5.0 and 4.0, and the clock at 12:00 UTC.
class AlertStep : public ::testing::Test {
protected:
    void SetUp() override {
        // A criteria file that cannot be read ends the test here, before any sound output or pane
        // exists.
        ASSERT_TRUE(alerttest::StartAlertStep());
        // gLog is set before the sink is installed so the first sound is logged. TearDown clears
        // it before log_ goes away.
        gLog = &log_;
        snd::SetOutput(std::make_unique<LoggingSink>());
        pane_ = alerttest::MakeRenderedPane(owner_);
        ASSERT_NE(pane_, nullptr);
    }
    void TearDown() override {
        // The pane's window goes first, while the sound output and alert state it may touch still
        // exist.
        owner_.reset();
        snd::SetOutput(nullptr);
        gLog = nullptr;
        alerttest::EndAlertStep();
    }
    // Puts one parsed event straight onto hyplist2, skipping the feed fill. The parse result is
    // dereferenced unchecked, so the line must be an event row, never a header.
    void Queue(const std::string& line) { hyplist2.push_back(*MakeAlertEvent(line)); }

    TempDir dir_;
    std::vector<std::string> log_;
    std::unique_ptr<ui::Window> owner_;
    childMap* pane_ = nullptr;
};

}  // namespace

// Each criterion is {magnitude, depth limit, miles limit, population, country code, plant}. From
// the cases, a 0 limit means no limit and the result is 0 for no match, 1 for a city and 2 for a
// plant. A population of 100000 skips the nearer Betatown for Alphaville. With a miles limit of 69
// Alphaville fails and with 70 it passes, although its reported miles are 68.
TEST(AlertPlaces, CriteriaAgainstTheTables) {
    TempDir dir;
    CopyFixtures();
    struct Case {
        const char* what;
        AlertCriterion c;
        double depth, mag;
        int result;
        const char* name;
        std::int32_t miles;
        const char* compass;
    } cases[] = {
        {"any city: the nearest", {5, 0, 0, 0, "", 0}, 30, 6.0, 1, "Betatown", 28, "W"},
        {"population", {5, 0, 0, 100000, "", 0}, 30, 6.0, 1, "Alphaville", 68, "S"},
        {"magnitude too small", {6.1, 0, 0, 0, "", 0}, 30, 6.0, 0, "", 0, ""},
        {"magnitude equal", {6.0, 0, 0, 100000, "", 0}, 30, 6.0, 1, "Alphaville", 68, "S"},
        {"too deep", {5, 10, 0, 0, "", 0}, 30, 6.0, 0, "", 0, ""},
        {"depth within", {5, 50, 0, 100000, "", 0}, 30, 6.0, 1, "Alphaville", 68, "S"},
        {"a degree is beyond 69 miles", {5, 0, 69, 100000, "", 0}, 30, 6.0, 0, "", 0, ""},
        {"and within 70", {5, 0, 70, 100000, "", 0}, 30, 6.0, 1, "Alphaville", 68, "S"},
        {"country code, any case", {5, 0, 0, 0, "ol", 0}, 30, 6.0, 1, "Gammaport", 137, "S"},
        {"unknown country", {5, 0, 0, 0, "XX", 0}, 30, 6.0, 0, "", 0, ""},
        {"plant", {5, 0, 0, 0, "", 1}, 30, 6.0, 2, "Kappa", 57, "E"},
        {"plant too far", {5, 0, 50, 0, "", 1}, 30, 6.0, 0, "", 0, ""},
    };
    // A fresh NearestPlace each turn shows that a failed lookup leaves name, miles and compass
    // empty.
    for (const Case& c : cases) {
        NearestPlace p;
        EXPECT_EQ(FindNearestPlace(Quake(34.0, 139.0, c.depth, c.mag), c.c, &p), c.result) << c.what;
        EXPECT_EQ(p.name, c.name) << c.what;
        EXPECT_EQ(p.miles, c.miles) << c.what;
        EXPECT_EQ(p.compass, c.compass) << c.what;
    }
    // A plant match also fills country, the operating flag, region and the plant's own latitude.
    NearestPlace plant;
    ASSERT_EQ(FindNearestPlace(Quake(34.0, 139.0, 30, 6.0), {5, 0, 0, 0, "", 1}, &plant), 2);
    EXPECT_EQ(plant.country, "Testland");
    EXPECT_TRUE(plant.operating);
    EXPECT_EQ(plant.region, "");
    EXPECT_DOUBLE_EQ(plant.latitude, 34.0);
}

TEST(AlertPlaces, MissingTablesCrlfRowsAndLongColumns) {
    TempDir dir;
    NearestPlace p;
    // With no tables in the new folder, both the city and the plant lookups find nothing, and the
    // call still returns normally.
    EXPECT_EQ(FindNearestPlace(Quake(34, 139, 10, 6), {5, 0, 0, 0, "", 0}, &p), 0);
    EXPECT_EQ(FindNearestPlace(Quake(34, 139, 10, 6), {5, 0, 0, 0, "", 1}, &p), 0);

    const std::string longName(100, 'n');
    // The city row ends in CRLF. Its country code must still match "TL", and the 100-character
    // name is cut to kPlaceTextMax.
    TempDir::Write("CityLatLonPop.csv", "h,h,h,h,h,h,h\r\n" + longName + ",R,C,35.0,139.0,5000,TL\r\n");
    ASSERT_EQ(FindNearestPlace(Quake(34, 139, 10, 6), {5, 0, 0, 0, "TL", 0}, &p), 1);  // last column without CR
    EXPECT_EQ(p.name, longName.substr(0, kPlaceTextMax));

    // A position that is not a number once met every criterion, with a distance of no value.
    TempDir::Write("CityLatLonPop.csv", "h,h,h,h,h,h,h\nNowhere,R,C,nan,139.0,5000,TL\nFar,R,C,inf,-inf,5000,TL\n");
    TempDir::Write("Reactor_Data_NRDC.csv", "h\nTL,T,Nowhere,x,Operating,1,nan,139.0,x,x\n");
    // Rows with a NaN or infinite position match no criterion in either table.
    EXPECT_EQ(FindNearestPlace(Quake(34, 139, 10, 6), {5, 0, 0, 0, "", 0}, &p), 0);
    EXPECT_EQ(FindNearestPlace(Quake(34, 139, 10, 6), {5, 0, 0, 0, "", 1}, &p), 0);
}

// No line is skipped as a header, so Firstcity, at 0.1 degree, is the nearest of any size. Only
// Longcity reaches a population of 100000, and its 200-character region pushes the later columns
// past character 179.
TEST(AlertPlaces, TheCityTableHasNoHeaderAndLongRowsAreRead) {
    TempDir dir;
    // The city table's first line is a city; a row's columns may lie past character 179.
    const std::string longRegion(200, 'r');
    TempDir::Write("CityLatLonPop.csv", "Firstcity,R,Testland,34.1,139.0,5000,TL\n"
                                        "Farcity,R,Testland,38.0,139.0,5000,TL\n"
                                        "Longcity," + longRegion + ",Testland,34.0,139.2,900000,TL\n");
    NearestPlace p;
    ASSERT_EQ(FindNearestPlace(Quake(34.0, 139.0, 10, 6), {5, 0, 0, 0, "", 0}, &p), 1);
    EXPECT_EQ(p.name, "Firstcity");
    ASSERT_EQ(FindNearestPlace(Quake(34.0, 139.0, 10, 6), {5, 0, 0, 100000, "", 0}, &p), 1);
    EXPECT_EQ(p.name, "Longcity");
    EXPECT_EQ(p.region, longRegion.substr(0, kPlaceTextMax));
}

TEST(AlertText, CompassPointsStampsAndNames) {
    struct { double az; const char* point; } points[] = {
        {350, "N"}, {22.4, "N"}, {22.5, "NE"}, {0, "N"}, {337.4, "NW"}, {337.5, "N"}, {180, "S"}, {90, "E"}};
    for (const auto& c : points) EXPECT_STREQ(CompassPoint(c.az), c.point) << c.az;

    // Stamps are compared as instants, not as text: ISO times with short fractions or offsets and
    // epoch milliseconds meet as equal. An empty stamp is older than a real one, and an unreadable
    // far year counts as newer.
    struct { const char* a; const char* b; int order; } stamps[] = {
        {"2023-09-21T23:17:30.631Z", "2023-09-21T23:17:30.631Z", 0},
        {"2023-09-21T23:17:30.631Z", "2023-09-22T01:00:00.000Z", -1},  // same year: still newer
        {"2023-09-21T23:17:30.6Z", "2023-09-21T23:17:30.600Z", 0},
        {"1695338250631", "1695338250632", -1},
        {"1695338250631", "2023-09-21T23:17:30.631Z", 0},
        {"2023-09-22T00:17:30.631+01:00", "2023-09-21T23:17:30.631Z", 0},
        {"", "", 0},
        {"", "2023-01-01T00:00:00Z", -1},
        {"2023-09-21T23:17:30.631Z", "712021900-1-9T2:2:0", -1},  // a year far past any calendar
    };
    // Checking each pair both ways holds the comparison antisymmetric.
    for (const auto& c : stamps) {
        EXPECT_EQ(CompareUpdateStamps(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareUpdateStamps(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }

    // The trailing CR is stripped from the stored line, and id and updated come from their own
    // columns.
    auto e = MakeAlertEvent(Line("2024-05-01T11:00:00.000Z", 1, 2, 5, "us6000abcdefghij", "1700000000000") + "\r");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->id, "us6000abcdefghij");
    EXPECT_EQ(e->updated, "1700000000000");
    EXPECT_EQ(e->line.find('\r'), std::string::npos);
    EXPECT_FALSE(MakeAlertEvent(FeedLines("feed-first.csv")[0]));  // the header gives no event
    // Both kinds of slash become '-'.
    EXPECT_EQ(FileSafeName("A/B\\C"), "A-B-C");
}

// The caption is "network:", the list line, then distance, compass point and place. Distance is in
// miles, or in km when gScaleInKm is set, so 68 miles shows as 109 km. A plant (false) gets
// "Nuclear Power Plant" after its name.
TEST(AlertText, CaptionTexts) {
    AlertEventRecord r;
    r.quake = Quake(34, 139, 10, 6.3);
    std::memcpy(r.network, "US", 2);
    NearestPlace p;
    p.name = "Alphaville";
    p.country = "Testland";
    p.miles = 68;
    p.compass = "S";
    const std::string line = FormatQuakeListLine(r.quake, true);
    gScaleInKm = false;
    EXPECT_EQ(AlertCaptionText(r, p, true), "US:" + line + " 68 Mi S of Alphaville, Testland");
    gScaleInKm = true;
    EXPECT_EQ(AlertCaptionText(r, p, false), "US:" + line + " 109 km S of Alphaville Nuclear Power Plant, Testland");
    // gScaleInKm is global, so it is put back for later tests.
    gScaleInKm = false;
}

// The caption box is placed from the pane and text metrics set here. The border lies from x 6 to
// 193 and y 6 to 21, the yellow fill inside it, and white stays one pixel beyond. The mask is read
// in map-rectangle coordinates, offset by gMapRect's top-left corner.
TEST(AlertCaption, BoxPixelsAndTheProtectedStrip) {
    auto s = gfx::Surface::Create(200, 60, ColorOf(kWhiteColor));
    auto m = gfx::Mask::Create(180, 40, false);
    gfx::DrawContext dc(*s), mask(*m);
    gPaneWidth = 200;
    gPaneHeight = 60;
    gTextHeight = 10;
    gAveCharWidth = 5;
    gMapRect = {10, 15, 190, 55};
    DrawAlertCaption(dc, &mask, "");
    const gfx::Color black = ColorOf(0), yellow = ColorOf(14), white = ColorOf(kWhiteColor);
    EXPECT_EQ(s->At(6, 6), black);
    EXPECT_EQ(s->At(193, 6), black);
    EXPECT_EQ(s->At(6, 21), black);
    EXPECT_EQ(s->At(100, 14), yellow);
    EXPECT_EQ(s->At(5, 10), white);
    EXPECT_EQ(s->At(194, 10), white);
    EXPECT_EQ(s->At(100, 22), white);
    // Strip rows 0..22 of the pane are rows up to 7 of the mask; its pen edge stays clear.
    EXPECT_TRUE(m->At(50, 3));
    EXPECT_FALSE(m->At(50, 6));
    EXPECT_FALSE(m->At(50, 10));
}

TEST_F(AlertStep, EmptyFeedAndDragDoNothing) {
    // With nothing fetched, the step does nothing and creates no catalogue.
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    EXPECT_FALSE(fs::exists("ALERT.HY4"));
    gFeedLines = FeedLines("feed-first.csv");
    pane_->SetDragInProgress(true);
    // While a drag is in progress the feed is left untouched: all 5 lines of feed-first, header
    // included, stay for a later call.
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    EXPECT_EQ(gFeedLines.size(), 5u);
}

// The first call only moves the three rows into hyplist2. The second drops "low", archived because
// 4.2 is above the save threshold but below the alert one, and reports "alert1". That report sets
// gAlertPauseLeft to the fixture's pause of 7. After it, four calls (gAlertSeconds - 1) leave
// "alert2" queued and the fifth reports it.
TEST_F(AlertStep, CallSequenceSkipsWithinACallAndHoldsAfterAnAlert) {
    gFeedLines = {Line("2024-05-01T11:10:00.000Z", 34, 139, 4.2, "low", "1"),
                  Line("2024-05-01T11:20:00.000Z", 34, 139, 6.0, "alert1", "1"),
                  Line("2024-05-01T11:40:00.000Z", 35.5, 139, 5.5, "alert2", "1")};
    EXPECT_FALSE(ProcessAlertEvent(*pane_));  // the first fill
    EXPECT_EQ(hyplist2.size(), 3u);
    EXPECT_FALSE(ProcessAlertEvent(*pane_));  // drops "low", reports "alert1"
    EXPECT_EQ(hyplist2.size(), 1u);
    EXPECT_EQ(FileLines("archive.txt").size(), 2u);
    EXPECT_EQ(FileLines("alerts.txt").size(), 1u);
    EXPECT_EQ(gAlertEvent, &gLastReportedQuake);
    EXPECT_EQ(gAlertPauseLeft, 7);
    for (int i = 0; i < gAlertSeconds - 1; ++i) EXPECT_FALSE(ProcessAlertEvent(*pane_));
    EXPECT_EQ(hyplist2.size(), 1u);
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    EXPECT_TRUE(hyplist2.empty());
    EXPECT_EQ(FileLines("alerts.txt").size(), 2u);
}

// Zeroing gAlertHoldTicks before each call keeps the hold after the first report from skipping the
// rest. Of the five, only the first "a" is alerted; the rest log three similar and one same.
TEST_F(AlertStep, SimilarThenSameEvent) {
    const std::string a = Line("2024-05-01T11:20:00.000Z", 34, 139, 6.0, "a", "1");
    // Each within 120 s of the one before, the last 200 s from the first.
    const std::string d1 = Line("2024-05-01T11:21:40.000Z", 34, 139, 6.0, "d1", "1");
    const std::string d2 = Line("2024-05-01T11:23:20.000Z", 34, 139, 6.0, "d2", "1");
    for (const std::string& l : {a, a, d1, d2, a}) {
        Queue(l);
        gAlertHoldTicks = 0;
        EXPECT_FALSE(ProcessAlertEvent(*pane_));
    }
    const std::vector<std::string> debug = FileLines("Debug.txt");
    int similar = 0, same = 0;
    for (const auto& l : debug) {
        similar += l.find("Similar event. Don't report") != std::string::npos;
        same += l.find("Same event. Don't report.") != std::string::npos;
    }
    EXPECT_EQ(similar, 3);
    EXPECT_EQ(same, 1);
    EXPECT_EQ(FileLines("alerts.txt").size(), 1u);
}

// At longitude -178.2 the first call switches to the WORLD-ALT view and puts the event back,
// returning true. No candidate or reported record is set and no alert is written yet.
TEST_F(AlertStep, AnEdgeEventIsPutBackOnceAndLoggedOnce) {
    Queue(Line("2024-05-01T11:20:00.000Z", 0.0, -178.2, 6.0, "edge", "1"));
    EXPECT_TRUE(ProcessAlertEvent(*pane_));
    EXPECT_EQ(gWorldViewName, "WORLD-ALT");
    ASSERT_EQ(hyplist2.size(), 1u);
    EXPECT_TRUE(IsZeroRecord(gLastCandidateQuake));
    EXPECT_TRUE(IsZeroRecord(gLastReportedQuake));
    EXPECT_FALSE(fs::exists("alerts.txt"));
    // Still at the edge at its next turn: reported, not put back again.
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    EXPECT_TRUE(hyplist2.empty());
    EXPECT_EQ(gWorldViewName, "WORLD-ALT");
    EXPECT_EQ(FileLines("alerts.txt").size(), 1u);
    EXPECT_EQ(FileLines("archive.txt").size(), 1u);
}

// With continuous alert on, a 6.3 that met both a city and a plant criterion is reported. Both its
// e-mail and its plant annotation are checked.
TEST_F(AlertStep, AnnouncementOrderAndWhatEachStepLeaves) {
    gContinuousAlert = 1;
    SmtpPeer peer;
    gEmailServer = peer.server();
    gEmailSender = "alerts@quorview.test";
    TempDir::Write("EMAIL_ADDR.TXT", "duty@example.test\n");
    const std::string view = "2024-05-01-11 Alphaville";
    // At the siren the annotation is written and the mail archived; the view comes after.
    gAtSiren = [&] {
        log_.push_back(fs::exists(view + ".caf") ? "annotated" : "not annotated");
        log_.push_back(TempDir::Read("archive.txt").find("\nSubject: ") != std::string::npos ? "mailed" : "not mailed");
        log_.push_back("view " + gMapName);
    };
    Queue(Line("2024-05-01T11:20:00.000Z", 34, 139, 6.3, "us6000abcdefghij", "1"));
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    gAtSiren = nullptr;
    const std::vector<std::string> want = {
        "wave Earthquake alert-R.wav", "wave Earthquake alert-R.wav", "wave M6 point-R.wav", "wave 3R.wav",
        "wave M6 point-R.wav", "wave 3R.wav"};
    // Five entries beyond the six waves: the siren's loop, the hook's three notes and the stop.
    ASSERT_EQ(log_.size(), want.size() + 5);
    EXPECT_EQ(std::vector<std::string>(log_.begin(), log_.begin() + 6), want);
    // Only the "loop " prefix is checked; the siren's file name is left open.
    EXPECT_EQ(log_[6].rfind("loop ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(log_.begin() + 7, log_.end()),
              (std::vector<std::string>{"annotated", "mailed", "view WORLD", "stop"}));
    EXPECT_EQ(gMapName, "WORLD");  // the running view's own until the alert view is opened
    ASSERT_EQ(platform::headless::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(platform::headless::MessageBoxCalls()[0].text, "Earthquake Alarm");
    EXPECT_EQ(platform::headless::MessageBoxCalls()[0].caption, "Select OK to turn off alarm");
    // The city form of the mail: name, region and country, the distance and its direction.
    ASSERT_TRUE(WaitForOutgoingMail(10000));
    const std::string m = peer.Message();
    EXPECT_EQ(m.rfind("Subject: 6.3 Earthquake 68 miles S of Alphaville, Testland\r\n", 0), 0u) << m;
    EXPECT_NE(m.find("68 miles S of Alphaville, North Province, Testland."), std::string::npos) << m;
    EXPECT_NE(m.find("Reporting Network: US: "), std::string::npos) << m;
    EXPECT_NE(m.find("earthquakes/eventpage/us6000abcdefghij\r\n"), std::string::npos) << m;
    // A plant met its criterion too: its annotation and the plant kept for the view.
    EXPECT_TRUE(fs::exists(view + ".npp.txt"));
    EXPECT_EQ(gAlertPlant.name, "Kappa");
    // The caption sits on the screen and in the map image.
    const gfx::Color yellow = ColorOf(14);
    // Yellow at the same pixel on the back buffer and in the map image shows the caption was drawn
    // into both.
    EXPECT_EQ(pane_->backBuffer().At(gPaneWidth - 10, 9), yellow);
    EXPECT_EQ(pane_->mapImageSurface()->At(gPaneWidth - 10, 9), yellow);
}

// The catalogue gets an event once it is done, never when it is read: a stop
// in between would leave it there unalerted, and the next start takes it as known.
TEST_F(AlertStep, RefillRulesAndWhatTheCatalogueHolds) {
    // The catalogue is seeded in time order with a record from 30 April and four from 1 May at
    // 10:30, 12:30, 13:30 and 14:30. This lets the step's insertions be seen by position.
    const QuakeRecord old = MakeEventRecord(nullptr, 2024, 4, 30, 0, 0, 0, 1, 1, 10, 5);
    std::vector<QuakeRecord> before = {old};
    for (int h : {10, 12, 13, 14}) before.push_back(MakeEventRecord(nullptr, 2024, 5, 1, h, 30, 0, 2, 2, 10, 5));
    {
        std::FILE* f = std::fopen("ALERT.HY4", "wb");
        for (const QuakeRecord& q : before) ASSERT_TRUE(WriteQuakeRecord(f, q));
        std::fclose(f);
    }
    // The raw catalogue image of a record list, for byte-for-byte comparison with ALERT.HY4.
    auto bytes = [](const std::vector<QuakeRecord>& qs) {
        std::string out;
        for (const QuakeRecord& q : qs) {
            unsigned char b[kQuakeRecordSize];
            EncodeQuakeRecord(q, b);
            out.append(reinterpret_cast<const char*>(b), sizeof b);
        }
        return out;
    };
    const std::vector<std::string> first = FeedLines("feed-first.csv");
    gFeedLines = first;
    // The fill: of feed-first's four events, the 3.1 is below the save threshold of 4.0, so three
    // are queued and the feed is emptied.
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    EXPECT_EQ(hyplist2.size(), 3u);  // 3.1 stays below SAVE THRESHOLD
    EXPECT_TRUE(gFeedLines.empty());
    EXPECT_EQ(TempDir::Read("ALERT.HY4"), bytes(before)) << "written when read";
    EXPECT_FALSE(fs::exists("ALERT.HY4.ids"));

    // None meets a criterion: all three are done within one call, each in its place by time.
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    EXPECT_TRUE(hyplist2.empty());
    const QuakeRecord a1 = MakeAlertEvent(first[1])->record.quake, a3 = MakeAlertEvent(first[3])->record.quake,
                      a4 = MakeAlertEvent(first[4])->record.quake;
    // a1 and a3 fall before the 10:30 record and a4 between 10:30 and 12:30. Each done event adds
    // one line to the marks file.
    EXPECT_EQ(TempDir::Read("ALERT.HY4"), bytes({old, a1, a3, before[1], a4, before[2], before[3], before[4]}));
    EXPECT_EQ(FileLines("ALERT.HY4.ids").size(), 3u);

    gFeedLines = first;  // nothing new
    // The same feed again queues nothing: each of its events is already known.
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    EXPECT_TRUE(hyplist2.empty());

    const std::vector<std::string> later = FeedLines("feed-later.csv");
    gFeedLines = later;  // a revision later the same year, and a shorter feed
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    ASSERT_EQ(hyplist2.size(), 1u);
    EXPECT_EQ(hyplist2.front().id, "us6000aaa3");
    // The revised aaa3 takes a3's place in the catalogue, and the other records keep theirs.
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    // The revision in place of what it revised; nothing else goes.
    const QuakeRecord revised = MakeAlertEvent(later[1])->record.quake;
    EXPECT_EQ(TempDir::Read("ALERT.HY4"), bytes({old, a1, revised, before[1], a4, before[2], before[3], before[4]}));
    const std::vector<std::string> marks = FileLines("ALERT.HY4.ids");
    ASSERT_EQ(marks.size(), 3u);
    // A mark line begins with network, id and the update stamp, separated by tabs.
    EXPECT_EQ(marks[2].rfind("US\tus6000aaa3\t2024-05-01T11:45:00.000Z\t", 0), 0u) << marks[2];
}

TEST_F(AlertStep, SeenEventsStillInTheFeedAreNotAlertedAgain) {
    std::vector<std::string> feed;
    // 105 events a minute apart from 08:00. For example, i = 61 gives "2024-05-01T09:01:00.000Z"
    // and id "ev061".
    for (int i = 0; i < 105; ++i) {
        char t[40], id[20];
        std::snprintf(t, sizeof t, "2024-05-01T%02d:%02d:00.000Z", 8 + i / 60, i % 60);
        std::snprintf(id, sizeof id, "ev%03d", i);
        feed.push_back(Line(t, 10, 20, 4.5, id, "1"));
    }
    gFeedLines = feed;
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    // The queue is cleared without processing, so the later rounds show that events are known once
    // they have been seen in a fill, not only once done.
    hyplist2.clear();
    for (int round = 0; round < 3; ++round) {
        gFeedLines = feed;
        EXPECT_FALSE(ProcessAlertEvent(*pane_));
        EXPECT_TRUE(hyplist2.empty()) << round;
    }
    EXPECT_EQ(gSeenAlertEvents.size(), 105u);
}

TEST_F(AlertStep, AnAlertFromTheFeedIsMailedAsTheProgramWiresIt) {
    // Unwired's destructor undoes the wiring when the test leaves, even through a failed ASSERT.
    InstallNetworkWiring();
    struct Unwired {
        ~Unwired() {
            InstallNetworkLink(nullptr);
            InstallMapPaneSeams(nullptr);
        }
    } unwired;
    SmtpPeer peer;
    gEmailServer = peer.server();
    gEmailSender = "alerts@quorview.test";
    TempDir::Write("EMAIL_ADDR.TXT", "duty@example.test\n");
    gFeedLines = FeedLines("feed-alert.csv");
    EXPECT_FALSE(ProcessAlertEvent(*pane_));  // the first fill
    EXPECT_FALSE(ProcessAlertEvent(*pane_));  // reported, and mailed
    ASSERT_TRUE(WaitForOutgoingMail(10000));
    const std::string t = peer.Transcript();
    // The recipient comes from EMAIL_ADDR.TXT, and "250 queued" after the lone "." shows the
    // message was taken.
    EXPECT_NE(t.find("C: RCPT TO:<duty@example.test>\n"), std::string::npos) << t;
    EXPECT_NE(t.find("C: .\nS: 250 queued\n"), std::string::npos) << t;
    const std::string m = peer.Message();
    EXPECT_EQ(m.rfind("Subject: 6.3 Earthquake 68 miles S of Alphaville, Testland\r\n", 0), 0u) << t;
    EXPECT_NE(m.find("Magnitude  6.3 earthquake has occurred 68 miles S of Alphaville, North Province, Testland."),
              std::string::npos)
        << t;
    EXPECT_NE(m.find("earthquakes/eventpage/us6000abcd\r\n"), std::string::npos) << t;
    EXPECT_EQ(TempDir::Read("archive.txt").find("e-mail did not go out"), std::string::npos);
    // The alert view and its files, for the zoom to show.
    const std::string view = "2024-05-01-11 Alphaville";
    EXPECT_EQ(gMapName, "WORLD");  // the running view's own until the alert view is opened
    // The alert view's base name is the event's date and hour and the place.
    // Alert_View_Filename.txt holds it with a newline, beside its .caf, .npp.txt and .hyp files.
    EXPECT_EQ(TempDir::Read("Alert_View_Filename.txt"), view + "\n");
    for (const char* ext : {"", ".caf", ".npp.txt", ".hyp"}) EXPECT_TRUE(fs::exists(view + ext)) << ext;
}

// The program ended and started again in the same folder, the same feed
// still fetched: what the alert catalogue holds was alerted before.
TEST_F(AlertStep, ASecondStartInTheSameFolderAlertsAndMailsNothingAgain) {
    gEmailSender = "alerts@quorview.test";
    TempDir::Write("EMAIL_ADDR.TXT", "duty@example.test\n");
    std::vector<std::string> transcripts;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // Each turn clears memory first, so the second start has only the folder to go by.
        ResetAlertState();  // all a start knows is in the folder
        SmtpPeer peer;
        gEmailServer = peer.server();
        gFeedLines = FeedLines("feed-alert.csv");
        // gAlertSeconds + 3 calls cover the fill, the report and the hold after it.
        for (int tick = 0; tick < gAlertSeconds + 3; ++tick) EXPECT_FALSE(ProcessAlertEvent(*pane_));
        ASSERT_TRUE(WaitForOutgoingMail(10000));
        // Called only once the mail is out, so the marks include the alerted event.
        FinishAlertMarks();  // the program's end, once its mail is out
        transcripts.push_back(peer.Transcript());
    }
    EXPECT_EQ(FileLines("alerts.txt").size(), 1u);
    EXPECT_NE(transcripts[0].find("C: .\nS: 250 queued\n"), std::string::npos) << transcripts[0];
    // An empty transcript means the second start never spoke to the mail server.
    EXPECT_EQ(transcripts[1], "");
    // Both plays of the alert wave belong to the first start's one announcement.
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "wave Earthquake alert-R.wav"), 2);

    // A new event in the feed at the next start is still new.
    ResetAlertState();
    // Only "later1" is queued at the fill; the events alerted before are dropped as known.
    std::vector<std::string> feed = FeedLines("feed-alert.csv");
    feed.push_back(Line("2024-05-01T11:50:00.000Z", 35.5, 139, 5.5, "later1", "1"));
    gFeedLines = feed;
    EXPECT_FALSE(ProcessAlertEvent(*pane_));
    ASSERT_EQ(hyplist2.size(), 1u);
    EXPECT_EQ(hyplist2.front().id, "later1");
}

// The highlight lives on the screen only: once erased, the screen shows the
// map image again where the rings, the dot and the large magnitude were,
// whatever the magnitude, wherever the event, however far the rings grew.
TEST_F(AlertStep, AnErasedHighlightLeavesTheScreenAsItWas) {
    // Each case is drawn over the previous one's restored screen, so every erase must give back
    // exactly the first snapshot.
    struct Case {
        const char* what;
        double lat, lon, mag;
    } cases[] = {
        {"6.8 at 40 N 160 E", 40, 160, 6.8},
        {"6.3 at 34 N 139 E", 34, 139, 6.3},
        {"a wide 9.5 near the east edge", 10, 178, 9.5},
        {"a small 4.0", -40, -60, 4.0},
        {"8.8 near the south-west corner", -60, -178, 8.8},
        {"10.0 near the north edge", 75, 20, 10.0},
    };
    const gfx::Surface& screen = pane_->backBuffer();
    // A row-major snapshot, in the same order firstChange indexes with y * width + x.
    auto pixels = [&] {
        std::vector<gfx::Color> all;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) all.push_back(screen.At(x, y));
        return all;
    };
    // Names the first changed pixel, so a failure shows where the highlight was left.
    auto firstChange = [&](const std::vector<gfx::Color>& before) {
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (screen.At(x, y) != before[static_cast<std::size_t>(y * screen.width() + x)])
                    return std::to_string(x) + "," + std::to_string(y);
        return std::string("none");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<gfx::Color> before = pixels();
        const QuakeRecord q = Quake(c.lat, c.lon, 30, c.mag);
        // Through every ring width and the pulse that follows.
        for (int tick = 0; tick < 60; ++tick) pane_->HighlightEvent(&q, true, true);
        // Something must have been drawn, or the erase check below would prove nothing.
        EXPECT_NE(firstChange(before), "none");
        pane_->EraseHighlight();
        EXPECT_EQ(firstChange(before), "none") << "left on the screen";
        // The dot and the magnitude alone, as a hidden highlight leaves them, then erased.
        pane_->HighlightEvent(&q, true, false);
        pane_->HighlightEvent(&q, true, true);
        pane_->EraseHighlight();
        EXPECT_EQ(firstChange(before), "none") << "left on the screen";
    }
}

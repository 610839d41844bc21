/*
 * Exercises the reader and writer of view files. ReadViewFile fills the view globals from a file
 * of key-per-line text and builds companion file names from the view's name. ResetViewSettings
 * restores the values the program starts with, and WriteViewFile saves the globals back under
 * gMapName. Each test writes its input through TempDir, reads it, then checks the globals or the
 * text a later write produces; many repeat a write and a read to show a saved view reads back to
 * the same state. The settings are globals, so the fixture resets them before and after every
 * test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/quake.h"
#include "core/view.h"
#include "tests/support/catalogue_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

namespace {

using testsupport::TextLines;

// Fixtures sit in the view folder under the fixtures directory macro; ALLKEYS sets every key away
// from its default, and DEFAULTS is the exact text a freshly reset view writes.
std::string Fixture(const std::string& name) {
    return TempDir::Read(std::string(KESTRUNE_FIXTURES) + "/view/" + name);
}

// Walks the singly linked list to its null end, so an empty list gives an empty vector and whole
// lists can be compared with ==.
std::vector<std::string> Texts(const StringListNode* head) {
    std::vector<std::string> out;
    for (; head; head = head->next) out.push_back(head->text);
    return out;
}

// Lines of a written view grouped by their key.
std::map<std::string, std::vector<std::string>> ByKey(const std::string& text) {
    std::map<std::string, std::vector<std::string>> out;
    // The key is the text before the first colon, and a line without one is keyed by its whole
    // text; repeated keys such as MAP FILE keep their lines in file order.
    for (const std::string& line : TextLines(text)) out[line.substr(0, line.find(':'))].push_back(line);
    return out;
}

// Builds a time from a date, minutes after midnight and seconds; for example At({1995, 1, 17}, 20
// * 60 + 46, 52) is 20:46:52 on that day.
TimeValue At(PackedDate date, int minute, double seconds = 0) {
    TimeValue t;
    t.SetDateMinuteSecond(date, minute, seconds);
    return t;
}

// Resets the view globals on both sides of every test, so a setting changed by one test never
// reaches another.
class ViewTest : public testing::Test {
protected:
    void SetUp() override { ResetViewSettings(); }
    void TearDown() override {
        // EventLabelIsInView turns this control on; clearing it here keeps a failing test from
        // leaving every label in view for the tests after it.
        gControls[kControlScienceOnASphere] = 0;
        ResetViewSettings();
    }
    // Reads a view made of the given lines from a file called name.
    int ReadText(const std::string& text, const std::string& name = "TESTVIEW") {
        // The default name TESTVIEW is also the stem of the derived names the tests expect, such
        // as TESTVIEW.CAF and TESTVIEW.jpg; the read returns 0 on success.
        TempDir::Write(name, text);
        return ReadViewFile(name);
    }
    // Held for the whole test; tests open bare names such as Debug.txt and count the entries of
    // ".", expecting to find only what they made.
    TempDir dir;
};

// The values every setting has after ResetViewSettings, after a read with no name and after a read
// of a missing file; a later test also uses it to show that refused values leave the defaults in
// place.
void ExpectDefaults() {
    EXPECT_EQ(gMapWest, -180);
    EXPECT_EQ(gMapEast, 180);
    EXPECT_EQ(gMapSouth, -70);
    EXPECT_EQ(gMapNorth, 75);
    EXPECT_EQ(gXsLatitude, 0);
    EXPECT_EQ(gXsLongitude, 0);
    // The image bounds are a fixed array, and each bound starts at zero.
    for (double b : gImageBounds) EXPECT_EQ(b, 0);
    EXPECT_EQ(gSearchWest, -180);
    EXPECT_EQ(gSearchEast, 180);
    EXPECT_EQ(gSearchSouth, -70);
    EXPECT_EQ(gSearchNorth, 75);
    EXPECT_EQ(gTemplateLatRange, 4);
    EXPECT_EQ(gTemplateLonRange, 5);
    // Unless a file sets them, the period runs from 1960-01-01 at minute 0 to 2100-12-31 at minute
    // 0.
    EXPECT_EQ(gViewMaxDate, (PackedDate{2100, 12, 31}));
    EXPECT_EQ(gViewMaxMinute, 0);
    EXPECT_EQ(gViewMinDate, (PackedDate{1960, 1, 1}));
    EXPECT_EQ(gViewMinMinute, 0);
    // The animation speed is ten days of model time, held as seconds.
    EXPECT_EQ(gSpeed, TimeValue(10 * 86400.0));
    EXPECT_EQ(gMaxDepth, 500);
    EXPECT_EQ(gMinDepth, 0);
    EXPECT_EQ(gMaxMagnitude, 8);
    EXPECT_EQ(gMinMagnitude, 4);
    EXPECT_EQ(gMaxDotSize, 8);
    EXPECT_EQ(gMinDotSize, 1);
    EXPECT_FALSE(gQuakeSoundOn);
    EXPECT_EQ(gMagnitudeCutoff, 0);
    EXPECT_EQ(gMagnitudeSoundCutoff, 5.0);
    EXPECT_FALSE(gEruptionSoundOn);
    EXPECT_EQ(gEruptionMagnitudeCutoff, 0);
    EXPECT_EQ(gEruptionSoundCutoff, 1.0);
    EXPECT_EQ(gViewAzimuth, 0);
    EXPECT_EQ(gViewWidth, 100);
    EXPECT_EQ(gViewDip, 0);
    EXPECT_EQ(gViewDistance, 100);
    EXPECT_EQ(gViewNearPlane, -50);
    EXPECT_EQ(gViewFarPlane, 50);
    EXPECT_EQ(gMagnification, 2.0);
    EXPECT_EQ(gMaxSlope, 15);
    EXPECT_EQ(gBathymetryMaxSlope, 15);
    EXPECT_EQ(gContourInterval, 400);
    EXPECT_EQ(gBathymetryContourInterval, 10000);
    EXPECT_EQ(gBathymetryContourLevels, 1);
    EXPECT_EQ(gTopoHueFile, "");
    EXPECT_EQ(gViewTitle, "untitled");
    EXPECT_EQ(gViewTitleAtEnd, "");
    EXPECT_EQ(gInfoSpots.Count(), 0);
    EXPECT_FALSE(gShowEventLabels);
    EXPECT_EQ(gEventLabels.Count(), 0);
    EXPECT_EQ(gViewInformation, "");
    EXPECT_EQ(gBackgroundColor, 0);
    EXPECT_EQ(gBorderColor, 0);
    EXPECT_FALSE(gShowHighways);
    // Only the line list is checked here because the map list differs by case: COAST.S4 with no
    // file, but ALL.S4 for a file that has no MAP FILE key.
    EXPECT_EQ(gLineFiles, nullptr);
    EXPECT_EQ(gEventFileName, "WORLD.HY4");
    EXPECT_EQ(gEruptionFileName, "WORLD.ERB");
    EXPECT_TRUE(gShowEarthquakes);
    EXPECT_FALSE(gShowEruptions);
    EXPECT_TRUE(gShowVolcanoNames);
    EXPECT_FALSE(gVolcanoesRedAtEnd);
    EXPECT_EQ(gHistoricalEventFile, "");
    EXPECT_EQ(gTopo, 0);
    EXPECT_TRUE(gShowLabels);
    EXPECT_FALSE(gShowLatLonLines);
    EXPECT_FALSE(gShowBathymetry);
    EXPECT_FALSE(gInteriorTickMarks);
    EXPECT_TRUE(gShowMapScale);
    EXPECT_TRUE(gQmxScale);
    EXPECT_TRUE(gScaleInKm);
    EXPECT_EQ(gScalePosition.x, 0);
    EXPECT_EQ(gScalePosition.y, 0);
    EXPECT_TRUE(gFloatingLegend);
    EXPECT_EQ(gLegendPosition.x, 0);
    EXPECT_EQ(gLegendPosition.y, 0);
    EXPECT_EQ(gSymbolStyle, 1);
    EXPECT_FALSE(gShowPlates);
    EXPECT_FALSE(gPlatesAtEnd);
    EXPECT_FALSE(gCrossSectionView);
    EXPECT_FALSE(g3DView);
    EXPECT_FALSE(gShowCrossSectionOutline);
    EXPECT_FALSE(gRedrawMap);
    EXPECT_TRUE(gShowLogo);
    EXPECT_FALSE(gViewLegend);
    EXPECT_FALSE(gHardCopy);
    EXPECT_EQ(gLocalTimeHours, 0);
    // The period start and the view end join the minimum and maximum date with their minutes.
    EXPECT_EQ(gPeriodStart, At({1960, 1, 1}, 0));
    EXPECT_EQ(gViewEnd, At({2100, 12, 31}, 0));
}

// What only a view without a file has: no derived names, no overlay lists.
void ExpectNothingDerived() {
    // The derived names stay empty because there is no view name to build them from, and the
    // animation time is a zero TimeValue rather than the period start that a real read gives.
    EXPECT_EQ(gTextFiles, nullptr);
    EXPECT_EQ(gSymbolFiles, nullptr);
    EXPECT_EQ(gMapImageFile, "");
    EXPECT_EQ(gPopulationImageFile, "");
    EXPECT_EQ(gPltFileName, "");
    EXPECT_EQ(gTargetEventFile, "");
    EXPECT_EQ(gCityFile, "");
    EXPECT_EQ(gPlantFile, "");
    EXPECT_EQ(gAnimationTime, TimeValue());
    EXPECT_TRUE(gMapView);
}

}  // namespace

// ---- Round trips and defaults ----------------------------------------------------------------

TEST_F(ViewTest, EveryKeyReadsBackAndWritesOutIdentically) {
    std::string original = Fixture("ALLKEYS");
    // The name must be ALLKEYS, since gMapName and every derived name are taken from it.
    ASSERT_EQ(ReadText(original, "ALLKEYS"), 0);
    EXPECT_EQ(gMapName, "ALLKEYS");
    ASSERT_TRUE(WriteViewFile());
    // A byte-identical file shows that every key is read into a setting and written back in the
    // same order and format.
    EXPECT_EQ(TempDir::Read("ALLKEYS"), original);

    // And the fixture really sets every key away from its default.
    ResetViewSettings();
    // A name is needed because WriteViewFile refuses to write while gMapName is empty.
    gMapName = "DEFAULTS";
    ASSERT_TRUE(WriteViewFile());
    auto defaults = ByKey(TempDir::Read("DEFAULTS"));
    auto all = ByKey(original);
    for (const auto& [key, lines] : defaults) {
        // Written, never read; and MAP VIEW is on in the defaults as in any map view.
        if (key == "REDRAW MAP" || key == "MAP VIEW") continue;
        // Whole line lists are compared, so a key the fixture left at its default value would show
        // up here as a failure.
        EXPECT_NE(all[key], lines) << key;
    }
    // The lists a new view lacks are there too.
    for (const char* key : {"INFORMATION SPOT", "EVENT LABEL", "LINE FILE", "TEXT FILE", "SYMBOL FILE"})
        EXPECT_EQ(all.count(key), 1u) << key;
    // Only the five list keys may be missing from a default view, so the line counts differ by
    // exactly five.
    EXPECT_EQ(all.size(), defaults.size() + 5);
}

// A zoom held in memory never reaches the file the view came from, whatever
// writes it; under another name the zoomed view is what is saved.
TEST_F(ViewTest, AZoomInMemoryKeepsTheFilesBounds) {
    std::string original = Fixture("ALLKEYS");
    ASSERT_EQ(ReadText(original, "ALLKEYS"), 0);
    const double west = gMapWest, east = gMapEast, south = gMapSouth, north = gMapNorth;
    // A zoom is the flag plus new bounds; here west 139.1 and east -20.9 give a span that crosses
    // the date line.
    gViewZoomed = true;
    gMapWest = 139.1;
    gMapEast = -20.9;
    gMapSouth = 10;
    gMapNorth = 60;
    ASSERT_TRUE(WriteViewFile());
    // Saving under the name the view was read from leaves that file as it was, while the globals
    // keep the zoom.
    EXPECT_EQ(TempDir::Read("ALLKEYS"), original);
    EXPECT_DOUBLE_EQ(gMapWest, 139.1);  // the map still shows the zoom
    EXPECT_TRUE(gViewZoomed);

    gMapName = "ZOOMED";
    ASSERT_TRUE(WriteViewFile());
    // Under a new name the zoomed bounds are written, including the one decimal of the west.
    EXPECT_NE(TempDir::Read("ZOOMED").find("LEFT LONGITUDE: 139.1\n"), std::string::npos);

    // Reading the file again clears the zoom flag and brings back the file's bounds.
    ASSERT_EQ(ReadViewFile("ALLKEYS"), 0);
    EXPECT_FALSE(gViewZoomed);
    EXPECT_DOUBLE_EQ(gMapWest, west);
    EXPECT_DOUBLE_EQ(gMapEast, east);
    EXPECT_DOUBLE_EQ(gMapSouth, south);
    EXPECT_DOUBLE_EQ(gMapNorth, north);
}

TEST_F(ViewTest, ReadingGivesTheValuesOfTheFile) {
    ASSERT_EQ(ReadText(Fixture("ALLKEYS"), "ALLKEYS"), 0);
    EXPECT_EQ(gMapWest, 120.5);
    EXPECT_EQ(gMapEast, -170.25);
    EXPECT_EQ(gXsLatitude, 35.5);  // its own key comes after NORTH LATITUDE
    EXPECT_EQ(gViewMaxMinute, 13 * 60);
    // Three days, 75 minutes and 9 seconds per second: (3 * 1440 + 75) * 60 + 9 = 263709 seconds.
    EXPECT_EQ(gSpeed, TimeValue((3 * 1440 + 75) * 60.0 + 9));
    EXPECT_EQ(gPeriodStart, At({1990, 2, 3}, 4 * 60));
    EXPECT_EQ(gViewEnd, At({2020, 6, 15}, 13 * 60));
    // Reading a file starts the animation at the beginning of the period.
    EXPECT_EQ(gAnimationTime, gPeriodStart);
    EXPECT_EQ(gMaxMagnitude, 7);
    EXPECT_EQ(gMinMagnitude, 2);
    EXPECT_EQ(gViewTitle, "Pacific Rim, 1990 to 2020");
    ASSERT_EQ(gInfoSpots.Count(), 2);
    EXPECT_STREQ(gInfoSpots[0].file, "SPOT.TXT");
    EXPECT_STREQ(gInfoSpots[0].title, "Big Spot");
    EXPECT_STREQ(gInfoSpots[1].file, "A");
    EXPECT_STREQ(gInfoSpots[1].title, "Big A");  // taken after the file name, not an earlier "A"
    ASSERT_EQ(gEventLabels.Count(), 2);
    EXPECT_STREQ(gEventLabels[0]->text, "Northridge, California");
    EXPECT_EQ(gEventLabels[0]->time, At({1995, 1, 17}, 20 * 60 + 46, 52));
    EXPECT_EQ(gEventLabels[0]->countdown, 40);
    EXPECT_EQ(Texts(gMapFiles), (std::vector<std::string>{"COAST.S4", "COUNTRY.S2"}));
    EXPECT_EQ(Texts(gSymbolFiles), (std::vector<std::string>{"symbols.txt"}));
    EXPECT_FALSE(gScaleInKm);
    EXPECT_EQ(gSymbolStyle, 4);
    EXPECT_EQ(gDaysToLoop, 30);
    EXPECT_EQ(gLocalTimeHours, -8);
    // Each companion file is the view name plus a fixed suffix: .CAF for cities, .npp.txt for
    // plants, .jpg for the map image, and .plt and .hyp.
    EXPECT_EQ(gCityFile, "ALLKEYS.CAF");
    EXPECT_EQ(gPlantFile, "ALLKEYS.npp.txt");
    EXPECT_EQ(gMapImageFile, "ALLKEYS.jpg");
    EXPECT_EQ(gPltFileName, "ALLKEYS.plt");
    EXPECT_EQ(gTargetEventFile, "ALLKEYS.hyp");
}

TEST_F(ViewTest, NoNameGivesEveryDefault) {
    ASSERT_EQ(ReadText(Fixture("ALLKEYS"), "ALLKEYS"), 0);
    // A read with no name returns 3 and resets every setting, even right after a full view was
    // loaded.
    EXPECT_EQ(ReadViewFile(), 3);
    ExpectDefaults();
    ExpectNothingDerived();
    // With no file the map list is COAST.S4, unlike the ALL.S4 that a named file without MAP FILE
    // gets.
    EXPECT_EQ(Texts(gMapFiles), (std::vector<std::string>{"COAST.S4"}));
    EXPECT_EQ(gMapName, "");  // so a save cannot put defaults over the last view's file
    // With gMapName empty the write returns false and creates nothing, so ALLKEYS keeps its
    // fixture text.
    EXPECT_FALSE(WriteViewFile());
    EXPECT_EQ(TempDir::Read("ALLKEYS"), Fixture("ALLKEYS"));
    EXPECT_EQ(gDaysToLoop, 30);  // the loop keys are kept from the view before
    EXPECT_EQ(gMinutesToLoop, 90);
    // An empty string counts as no name and gives the same code 3.
    EXPECT_EQ(ReadViewFile(""), 3);

    ResetViewSettings();  // as at program start
    gMapName = "NEWVIEW";
    ASSERT_TRUE(WriteViewFile());
    // A freshly reset view must write exactly the DEFAULTS fixture.
    EXPECT_EQ(TempDir::Read("NEWVIEW"), Fixture("DEFAULTS"));
}

TEST_F(ViewTest, MissingFileGivesDefaultsAndNoName) {
    ASSERT_EQ(ReadText(Fixture("ALLKEYS"), "ALLKEYS"), 0);
    // A name with no file behind it returns 2 and, like no name, clears gMapName, so a later save
    // cannot overwrite the view read before.
    EXPECT_EQ(ReadViewFile("NOSUCHVIEW"), 2);
    EXPECT_EQ(gMapName, "");
    ExpectDefaults();
    ExpectNothingDerived();
}

// ---- The format's own rules -------------------------------------------------------------------

TEST_F(ViewTest, AcrossTheDateLineWithEverythingElseDefault) {
    // A file with only these two keys still gets the derived lists: ALL.S4 as the map file, and
    // the view's .CAF as both its text file and its symbol file.
    ASSERT_EQ(ReadText("LEFT LONGITUDE: 100\nRIGHT LONGITUDE: -100\n"), 0);
    EXPECT_EQ(gMapWest, 100);
    EXPECT_EQ(gMapEast, -100);
    EXPECT_EQ(Texts(gMapFiles), (std::vector<std::string>{"ALL.S4"}));
    EXPECT_EQ(Texts(gTextFiles), (std::vector<std::string>{"TESTVIEW.CAF"}));
    EXPECT_EQ(Texts(gSymbolFiles), (std::vector<std::string>{"TESTVIEW.CAF"}));
    EXPECT_TRUE(gMapView);
    EXPECT_EQ(gMapImageFile, "TESTVIEW.jpg");
    EXPECT_EQ(gAnimationTime, gPeriodStart);
}

TEST_F(ViewTest, KeyByKeyRules) {
    struct Case {
        const char* text;
        // A plain function pointer, which capture-free lambdas convert to, so each check can read
        // only globals.
        bool (*check)();
    } cases[] = {
        {"MAXIMUM MAGNITUDE: 7\nMINIMUM MAGNITUDE: 2\n", [] { return gMaxMagnitude == 7 && gMinMagnitude == 2; }},
        {"MINIMUM MAGNITUDE: 2\nMAXIMUM MAGNITUDE: 7\n", [] { return gMaxMagnitude == 7 && gMinMagnitude == 3; }},
        {"MAXIMUM DEPTH: 0\n", [] { return gMaxDepth == 33; }},
        {"DOTS: moment release\n", [] { return gSymbolStyle == 4; }},
        {"DOTS: STARS\n", [] { return gSymbolStyle == 1; }},
        {"DOTS: small\n", [] { return gSymbolStyle == 0; }},
        {"SCALE UNITS: KM\n", [] { return gScaleInKm; }},
        {"SCALE UNITS: feet\n", [] { return !gScaleInKm; }},
        {"SOUND ON: yes\n", [] { return gQuakeSoundOn; }},
        {"SOUND ON: Y\n", [] { return !gQuakeSoundOn; }},
        {"SCALE: maybe\n", [] { return !gShowMapScale; }},
        {"EARTHQUAKES: no\n", [] { return !gShowEarthquakes; }},
        {"3D VIEW: YES\n", [] { return g3DView && !gMapView && gMapImageFile.empty() && gTargetEventFile.empty(); }},
        {"3D VIEW: YES\nMAP VIEW: YES\n", [] { return g3DView && gMapView && gMapImageFile == "TESTVIEW.jpg"; }},
        {"NORTH LATITUDE: 50\n", [] { return gXsLatitude == (50 - 70) / 2.0 && gXsLongitude == 0; }},
        {"EVENT FILE: \nERUPTION FILE:\n", [] { return gEventFileName == "WORLD.HY4" && gEruptionFileName == "WORLD.ERB"; }},
        {"EVENT FILE: one two\n", [] { return gEventFileName == "one"; }},
        {"TEXT FILE: \n", [] { return Texts(gTextFiles) == std::vector<std::string>{"TESTVIEW.CAF"}; }},
        {"MAP FILE: a b.S4\n", [] { return Texts(gMapFiles) == std::vector<std::string>{"a b.S4"}; }},
        {"TITLE:    spaced out   \n", [] { return gViewTitle == "spaced out"; }},
        {"title: lower case key\n", [] { return gViewTitle == "lower case key"; }},
        {"left longitude: 100\n", [] { return gMapWest == -180; }},  // scan keys mind their case
        {"# LEFT LONGITUDE: 100\n LEFT LONGITUDE: 100\n", [] { return gMapWest == -180; }},
        {"LEFT LONGITUDE: 100 degrees\n", [] { return gMapWest == 100; }},
        {"LEFT LONGITUDE:100\n", [] { return gMapWest == 100; }},
        {"MAXIMUM HOUR: 5\n", [] { return gViewMaxMinute == 300; }},
        {"LEFT LONGITUDE: 10\r\nRIGHT LONGITUDE: 20\r\n", [] { return gMapWest == 10 && gMapEast == 20; }},
    };
    // In the second case, MINIMUM MAGNITUDE 2 read before MAXIMUM MAGNITUDE 7 leaves the minimum
    // at 3, while the reverse order keeps 2. MAXIMUM DEPTH 0 becomes 33. Only a full yes sets a
    // flag, so Y and maybe leave it off. NORTH LATITUDE 50 with the default south of -70 puts the
    // cross-section latitude at (50 - 70) / 2 = -10.
    for (const Case& c : cases) {
        // A read with no name resets every setting between cases; its return value of 3 is not
        // needed.
        ReadViewFile();
        // TITLE matches its key in any case while LEFT LONGITUDE does not, a leading # or blank
        // hides a key, EVENT FILE keeps only its first word, and MAP FILE keeps its inner blanks.
        ASSERT_EQ(ReadText(c.text), 0);
        EXPECT_TRUE(c.check()) << c.text;
    }
}

TEST_F(ViewTest, LoopKeysCarryOverFromTheViewBefore) {
    ASSERT_EQ(ReadText("DAYS TO LOOP: 30\n", "A"), 0);
    ASSERT_EQ(ReadText("LEFT LONGITUDE: 1\n", "B"), 0);
    // View B sets no loop keys, so DAYS TO LOOP is kept from view A, and B's save writes it along
    // with MINUTES TO LOOP 0.
    EXPECT_EQ(gDaysToLoop, 30);
    ASSERT_TRUE(WriteViewFile());
    EXPECT_NE(TempDir::Read("B").find("DAYS TO LOOP: 30\nMINUTES TO LOOP: 0\n"), std::string::npos);
}

TEST_F(ViewTest, SavingAddsThePlantFileOnce) {
    ASSERT_EQ(ReadText("TEXT FILE: cities.txt\n"), 0);
    ASSERT_TRUE(WriteViewFile());
    // The second save must not append the plant file again; the list gains TESTVIEW.npp.txt once,
    // after the file's own cities.txt.
    ASSERT_TRUE(WriteViewFile());
    EXPECT_EQ(Texts(gTextFiles), (std::vector<std::string>{"cities.txt", "TESTVIEW.npp.txt"}));
    ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
    // The saved list reads back unchanged, so repeated cycles of reading and saving do not grow
    // it.
    EXPECT_EQ(Texts(gTextFiles), (std::vector<std::string>{"cities.txt", "TESTVIEW.npp.txt"}));
}

TEST_F(ViewTest, MapFilesAreTrimmedAndEmptyOnesSkippedOnWrite) {
    ASSERT_EQ(ReadText("MAP FILE: COAST.S4   \n"), 0);
    // A blank entry added after the read; the writer drops it and trims the trailing blanks of
    // COAST.S4, leaving a single MAP FILE line.
    AppendStringNode(&gMapFiles, "   ");
    ASSERT_TRUE(WriteViewFile());
    auto lines = ByKey(TempDir::Read("TESTVIEW"));
    EXPECT_EQ(lines["MAP FILE"], (std::vector<std::string>{"MAP FILE: COAST.S4"}));
}

TEST_F(ViewTest, SpeedSplitsIntoItsParts) {
    ASSERT_EQ(ReadText("DAYS PER SECOND: 0\nMINUTES PER SECOND: 1439\nSECONDS PER SECOND: 59\n"), 0);
    // The parts add up without being carried: 1439 minutes and 59 seconds is 1439 * 60 + 59 =
    // 86399 seconds.
    EXPECT_EQ(gSpeed, TimeValue(1439 * 60.0 + 59));
    gSpeed = TimeValue(2 * 86400.0 + 3 * 3600 + 4 * 60 + 5);
    // The writer splits 2 days, 3 hours, 4 minutes and 5 seconds into whole days, leftover minutes
    // and seconds: 3 * 60 + 4 = 184 minutes.
    ASSERT_TRUE(WriteViewFile());
    std::string text = TempDir::Read("TESTVIEW");
    EXPECT_NE(text.find("DAYS PER SECOND: 2\nMINUTES PER SECOND: 184\nSECONDS PER SECOND: 5\n"), std::string::npos);
}

// ---- Records of a view -----------------------------------------------------------------------

TEST_F(ViewTest, EventLabelsRoundTripToTheSecondAndBadOnesAreDropped) {
    ASSERT_EQ(ReadText("EVENT LABEL: 1995/1/17 20:46:52.9 34.6 -118.5 Northridge\n"
                       "EVENT LABEL: garbage\n"
                       "EVENT LABEL: 1995/01/17 20:46:52 34.6 -118.5\n"
                       "EVENT LABEL: 1995/13/17 20:46:52 34.6 -118.5 bad month\n"
                       "EVENT LABEL: 1995/01/17 25:46:52 34.6 -118.5 bad hour\n"
                       "EVENT LABEL: 1995-01-17 20:46:52 34.6 -118.5 bad date\n"
                       "EVENT LABEL: 1995/01/17 20:46:52 north -118.5 bad place\n"
                       "EVENT LABEL: 1995/01/17 20:46:52 nan -118.5 not a number\n"
                       "EVENT LABEL: 2001/02/03 04:05:06 -1 2 " + std::string(80, 'x') + "\n"
                       // A hair before midnight reads as the next day's 00:00:00 and must be written so.
                       "EVENT LABEL: 1995/01/17 23:59:59.995 34.6 135.0 Kobe\n"),
              0);
    // Three lines survive: the first, the one with 80 x's and the last. The others lack their text
    // or a field, or have a bad month, hour or date separator, or a latitude of north or nan.
    ASSERT_EQ(gEventLabels.Count(), 3);
    EXPECT_STREQ(gEventLabels[0]->text, "Northridge");
    // Label text is cut to 49 characters, so the 80 x's keep 49.
    EXPECT_EQ(std::strlen(gEventLabels[1]->text), 49u);
    ASSERT_TRUE(WriteViewFile());
    // 23:59:59.995 is written to whole seconds as the next day at 00:00:00.
    EXPECT_NE(TempDir::Read("TESTVIEW").find("EVENT LABEL: 1995/01/18 00:00:00"), std::string::npos);
    ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
    ASSERT_EQ(gEventLabels.Count(), 3);
    EXPECT_EQ(gEventLabels[2]->time, At({1995, 1, 18}, 0, 0));
    // After the round trip the first label holds 20:46:52 with no fraction of a second.
    EXPECT_EQ(gEventLabels[0]->time, At({1995, 1, 17}, 20 * 60 + 46, 52));
    EXPECT_EQ(gEventLabels[0]->latitude, 34.6);
    EXPECT_EQ(gEventLabels[0]->longitude, -118.5);
}

TEST_F(ViewTest, InformationSpotsCutTheirTexts) {
    ASSERT_EQ(ReadText("INFORMATION SPOT: 10 20 AVERYLONGFILENAME.TXT A title that runs far too long\n"
                       "information spot: 1 2 b.txt\n"
                       "INFORMATION SPOT: 1 north c.txt x\n"),
              0);
    // The line with a lowercase key is kept with an empty title; the line whose longitude is the
    // word north is dropped.
    ASSERT_EQ(gInfoSpots.Count(), 2);
    // The file name is cut to 15 characters and the title to 23, giving AVERYLONGFILENA and "A
    // title that runs far t".
    EXPECT_STREQ(gInfoSpots[0].file, "AVERYLONGFILENA");
    EXPECT_STREQ(gInfoSpots[0].title, "A title that runs far t");
    EXPECT_EQ(gInfoSpots[0].latitude, 10);
    // The field named third is 0 when the line gives none.
    EXPECT_EQ(gInfoSpots[0].third, 0);
    EXPECT_STREQ(gInfoSpots[1].title, "");
}

// A spot no map can show is kept as the file holds it: reading and saving
// the view gives back every spot, at the place it had.
TEST_F(ViewTest, SpotsOffEveryMapSurviveReadingAndSaving) {
    struct Case {
        const char* line;
        double latitude, longitude;
    } cases[] = {
        {"INFORMATION SPOT: 1e100 20 far.txt Far north\n", 1e100, 20},
        {"INFORMATION SPOT: 10 -1e100 far.txt Far west\n", 10, -1e100},
        {"INFORMATION SPOT: 1e300 1e300 far.txt Far away\n", 1e300, 1e300},
        {"INFORMATION SPOT: -1.7976931348623157e308 0 far.txt Largest\n", -1.7976931348623157e308, 0},
        {"INFORMATION SPOT: 95 400 far.txt Past the pole\n", 95, 400},
        {"INFORMATION SPOT: 1e-300 -0.004 near.txt Tiny\n", 0, -0.0},
        // As an older save wrote it: longer than any other line of the format.
        {"INFORMATION SPOT: 10000000000000000159028911097599180468360808563945281389781327557747838772170381060813469985856815104.00"
         "   20.00 far.txt Far north\n",
         1e100, 20},
    };
    // Values too small for the written form, 1e-300 and -0.004, read back as zero; huge and
    // out-of-range places come back as given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each odd spot follows an ordinary one, so the test also shows it neither drops nor
        // shifts the spot before it.
        ASSERT_EQ(ReadText(std::string("INFORMATION SPOT: 35 139 kanto.txt Kanto\n") + c.line), 0);
        ASSERT_EQ(gInfoSpots.Count(), 2);
        // Two rounds of saving and reading show that the written form reads back to the same
        // numbers every time, not only once.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(WriteViewFile());
            ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
            ASSERT_EQ(gInfoSpots.Count(), 2) << TempDir::Read("TESTVIEW");
            EXPECT_EQ(gInfoSpots[1].latitude, c.latitude);
            EXPECT_EQ(gInfoSpots[1].longitude, c.longitude);
            EXPECT_EQ(gInfoSpots[0].latitude, 35);
        }
    }
}

TEST_F(ViewTest, TargetEventOfAnAlertView) {
    // A one-record catalogue with magnitude 6.3 is written to ALERTVIEW.hyp, the target-event file
    // derived from the view name ALERTVIEW.
    QuakeRecord q = MakeEventRecord(nullptr, 2020, 5, 6, 7, 8, 9.5, 12.5, -45.25, 10, 6.3);
    std::FILE* f = std::fopen("ALERTVIEW.hyp", "wb");
    ASSERT_TRUE(WriteQuakeRecord(f, q));
    std::fclose(f);
    ASSERT_EQ(ReadText("LEFT LONGITUDE: 1\n", "ALERTVIEW"), 0);
    // Reading the view points gAlertEvent at the record built from that file.
    ASSERT_EQ(gAlertEvent, &gBuiltAlertQuake);
    EXPECT_EQ(gBuiltAlertQuake.longitude, q.longitude);
    // The built record holds the magnitude in tenths, so 6.3 becomes 63.
    EXPECT_EQ(gBuiltAlertQuake.magnitude, 63);

    // A file shorter than one record holds no event.
    gAlertEvent = nullptr;
    // 23 bytes is shorter than one record, so reading SHORT leaves gAlertEvent null; it was
    // cleared first so that a pointer left from ALERTVIEW cannot pass the check.
    TempDir::Write("SHORT.hyp", std::string(23, '\x01'));
    ASSERT_EQ(ReadText("LEFT LONGITUDE: 1\n", "SHORT"), 0);
    EXPECT_EQ(gAlertEvent, nullptr);
}

TEST_F(ViewTest, EventLabelIsInView) {
    gMapSouth = -10;
    gMapNorth = 10;
    gWestEdge = 170;
    gLonSpan = 20;  // 170 east to 170 west
    EventLabelRecord label;
    struct Case {
        double lat, lon;
        bool in;
    } cases[] = {
        {0, 175, true}, {0, -175, true}, {0, 170, false}, {0, -170, false},
        {0, 0, false},  {10, 175, false}, {-9.9, 179.99, true},
    };
    // The edges count as outside: longitude 170 and -170 and latitude 10 all give false, while 175
    // and -175 lie inside the span that crosses the date line.
    for (const Case& c : cases) {
        label.latitude = c.lat;
        label.longitude = c.lon;
        EXPECT_EQ(label.IsInView(), c.in) << c.lat << " " << c.lon;
    }
    gControls[kControlScienceOnASphere] = 1;  // SCIENCE ON A SPHERE shows every label
    label.latitude = 80;
    EXPECT_TRUE(label.IsInView());
}

// ---- Mended faults ---------------------------------------------------------------------------

TEST_F(ViewTest, LongLinesNeverTurnTheirTailIntoAnotherKey) {
    // Each line puts 130 characters before a second key, so if the line were cut, that key would
    // start the tail and could be read as a line of its own.
    std::string pad(130, 'x');
    std::string longName = "catalogues/" + std::string(200, 'c') + ".HY4";
    ASSERT_EQ(ReadText("TITLE: " + pad + "EVENT FILE: EVIL.HY4\n"
                       "INFORMATION SPOT: 1 2 f.txt " + pad + "LEFT LONGITUDE: 99\n"
                       "EVENT LABEL: 2000/01/01 00:00:00 1 2 " + pad + "RIGHT LONGITUDE: 99\n"
                       "EVENT FILE: " + longName + "\n"
                       "MAP FILE: " + pad + "NORTH LATITUDE: 9\n"),
              0);
    EXPECT_EQ(gEventFileName, longName);  // a known key is not lost to its length
    // None of the LEFT, RIGHT or NORTH keys buried inside the other lines took effect.
    EXPECT_EQ(gMapWest, -180);
    EXPECT_EQ(gMapEast, 180);
    EXPECT_EQ(gMapNorth, 75);
    EXPECT_EQ(gViewTitle, pad.substr(0, 111));  // the title keeps what one line of the format holds
    // A map file name keeps the whole rest of its line, buried key included.
    EXPECT_EQ(Texts(gMapFiles), (std::vector<std::string>{pad + "NORTH LATITUDE: 9"}));

    ASSERT_TRUE(WriteViewFile());
    ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
    // The 200-character event file name survives a save and a second read.
    EXPECT_EQ(gEventFileName, longName);
}

TEST_F(ViewTest, FixedOffsetLinesShorterThanTheirOffset) {
    // Each line ends before the column where its value would start; reading gives empty titles and
    // no spot rather than reading past the end of the line.
    ASSERT_EQ(ReadText("TITLE\nTITLE AT END\nINFORMATION SP\nINFORMATION SPOT:\n"), 0);
    EXPECT_EQ(gViewTitle, "");
    EXPECT_EQ(gViewTitleAtEnd, "");
    EXPECT_EQ(gInfoSpots.Count(), 0);
}

TEST_F(ViewTest, IndexesAndDivisorsAreRefusedAtReadTime) {
    // Every value here is out of range, not finite, zero or negative where it is used as a
    // divisor, or too large for its type; each is refused, so every setting keeps its default.
    ASSERT_EQ(ReadText("BACKGROUND COLOR: 99\nBORDER COLOR: -1\nTOPO: 12\n"
                       "CONTOUR INTERVAL: 0\nBATHYMETRY CONTOUR INTERVAL: -5\n"
                       "NUMBER OF BATHYMETRY CONTOUR INTERVALS: 31\n"
                       "VIEW WIDTH: 0\nVIEW DISTANCE: -1\nMAGNIFICATION: 0\nMAX SLOPE: 0\nBATHYMETRY MAX SLOPE: -2\n"
                       "MAXIMUM MONTH: 13\nMINIMUM DAY: 0\nMINIMUM MONTH: 0\nMAXIMUM YEAR: 70000\n"
                       "DAYS PER SECOND: -5\nMINUTES PER SECOND: 99999999999999999999\n"
                       "DAYS TO LOOP: -1\nMAXIMUM HOUR: 4000000000\n"
                       "LEFT LONGITUDE: nan\nRIGHT LONGITUDE: inf\nSOUTH LATITUDE: 1e999\n"
                       "MAXIMUM MAGNITUDE: 999\nLOCAL TIME: 5000\nMAX DOT SIZE: 99999999999\n"),
              0);
    ExpectDefaults();
    // Edge values are taken.
    ASSERT_EQ(ReadText("BACKGROUND COLOR: 18\nTOPO: 11\nNUMBER OF BATHYMETRY CONTOUR INTERVALS: 0\n"
                       "CONTOUR INTERVAL: 1\nMAXIMUM MONTH: 12\nMAXIMUM DAY: 31\n"),
              0);
    // The largest color and topo index, zero levels and an interval of 1 are edge values that are
    // taken.
    EXPECT_EQ(gBackgroundColor, 18);
    EXPECT_EQ(gTopo, 11);
    EXPECT_EQ(gBathymetryContourLevels, 0);
    EXPECT_EQ(gContourInterval, 1);
}

TEST_F(ViewTest, LatitudesWithNothingBetweenThemAreRepairedAndNamed) {
    struct Case {
        const char* text;
        double south, north;
        bool named;  // the problem is told, with the view's name
    } cases[] = {
        {"SOUTH LATITUDE: 10\nNORTH LATITUDE: 50\n", 10, 50, false},
        {"SOUTH LATITUDE: 50\nNORTH LATITUDE: 10\n", -70, 75, true},
        {"SOUTH LATITUDE: 20\nNORTH LATITUDE: 20\n", -70, 75, true},
        {"SOUTH LATITUDE: 80\n", -70, 75, true},  // above the default north
        {"NORTH LATITUDE: nan\nSOUTH LATITUDE: 10\n", 10, 75, false},
    };
    // A south at or above the north, including a south above the default north, resets both to -70
    // and 75 and names the view. A nan north is ignored, so a south of 10 stands against the
    // default 75 with no message.
    for (const Case& c : cases) {
        // The old Debug.txt is removed so that only this case's message is searched, and the debug
        // control makes the reader write one.
        std::remove("Debug.txt");
        gControls[kControlDebug] = 1;
        ASSERT_EQ(ReadText(c.text, "BADLATS"), 0) << c.text;
        EXPECT_DOUBLE_EQ(gMapSouth, c.south) << c.text;
        EXPECT_DOUBLE_EQ(gMapNorth, c.north) << c.text;
        const bool told = TempDir::Read("Debug.txt").find("BADLATS: SOUTH LATITUDE") != std::string::npos;
        EXPECT_EQ(told, c.named) << c.text;
    }
    gControls[kControlDebug] = 0;
}

TEST_F(ViewTest, UnknownKeysAreLostAtTheNextWrite) {
    ASSERT_EQ(ReadText("FUTURE KEY: 1\nLEFT LONGITUDE: 5\n"), 0);
    ASSERT_TRUE(WriteViewFile());
    std::string text = TempDir::Read("TESTVIEW");
    EXPECT_EQ(text.find("FUTURE KEY"), std::string::npos);
    EXPECT_NE(text.find("LEFT LONGITUDE: 5\n"), std::string::npos);
}

TEST_F(ViewTest, SavedToTheFileItWasOpenedFrom) {
    TempDir::Write("MYVIEW", "LEFT LONGITUDE: 1\n");  // another view that differs only in case
    ASSERT_EQ(ReadText("LEFT LONGITUDE: 2\n", "myview"), 0);
    EXPECT_EQ(gMapName, "myview");
    gMapWest = 3;
    // The save goes to myview, the name as given, while MYVIEW is left alone, so file names keep
    // their case.
    ASSERT_TRUE(WriteViewFile());
    EXPECT_EQ(TempDir::Read("MYVIEW"), "LEFT LONGITUDE: 1\n");
    EXPECT_NE(TempDir::Read("myview").find("LEFT LONGITUDE: 3\n"), std::string::npos);

    // A view given a new name is saved under it, and from then on there.
    gMapName = "RENAMED";
    ASSERT_TRUE(WriteViewFile());
    gMapWest = 4;
    ASSERT_TRUE(WriteViewFile());
    EXPECT_NE(TempDir::Read("RENAMED").find("LEFT LONGITUDE: 4\n"), std::string::npos);
    // Once renamed, saves go to RENAMED, and myview keeps the value 3 written before the rename.
    EXPECT_NE(TempDir::Read("myview").find("LEFT LONGITUDE: 3\n"), std::string::npos);
}

TEST_F(ViewTest, AViewKeepsItsNameAsGivenAndItsFilesFollowIt) {
    // Derived names follow the view name exactly as given, with its case and with either
    // separator.
    for (const char* name : {"MyView", "Sub/myView", "Sub\\myView"}) {
        ASSERT_EQ(ReadText("LEFT LONGITUDE: 2\n", name), 0) << name;
        const std::string n(name);
        EXPECT_EQ(gMapName, n);
        EXPECT_EQ(gMapImageFile, n + ".jpg");
        EXPECT_EQ(gCityFile, n + ".CAF");
    }
}

TEST_F(ViewTest, FailedWritesAreReportedAndLoseNothing) {
    ASSERT_EQ(ReadText("LEFT LONGITUDE: 2\n"), 0);
    gMapName = "nofolder/VIEW";
    // A folder that does not exist makes the write return false.
    EXPECT_FALSE(WriteViewFile());

    std::filesystem::create_directory("ADIR");
    TempDir::Write("ADIR/keep.txt", "kept");
    gMapName = "ADIR";
    // A directory where the file should be also fails, and the directory's contents are left
    // untouched.
    EXPECT_FALSE(WriteViewFile());
    EXPECT_EQ(TempDir::Read("ADIR/keep.txt"), "kept");

    // No temporary file is left behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2);  // TESTVIEW and ADIR
}

TEST_F(ViewTest, BinaryJunkAndHugeLinesReadWithoutHarm) {
    std::string junk;
    // Builds 20000 bytes of mixed binary data; reading it must still return 0.
    for (int i = 0; i < 20000; ++i) junk += static_cast<char>((i * 37 + 11) % 256);
    ASSERT_EQ(ReadText(junk), 0);
    // A title of two million characters is cut to 111, and the line after it is still read, so
    // LEFT LONGITUDE sets 7.
    std::string huge = "TITLE: " + std::string(2000000, 'T') + "\nLEFT LONGITUDE: 7\n" + junk;
    ASSERT_EQ(ReadText(huge), 0);
    EXPECT_EQ(gMapWest, 7);
    EXPECT_EQ(gViewTitle.size(), 111u);
    EXPECT_TRUE(WriteViewFile());
}

// A NUL inside a text value, or CRs before the line end or before a cut,
// once stayed in the setting: the writer cut the text at the NUL, after its
// trailing blanks, and the next read took the CR for a line end's, so the
// next save differed.
TEST_F(ViewTest, ANulOrStrayCrsEndTheValueAndSavesComeOutTheSame) {
    const std::string nul(1, '\0');
    const std::string crs(120, '\r');
    ASSERT_EQ(ReadText("TITLE AT END: Thirty years \r" + nul + "of quakes \nTITLE: Pacific Rim" + crs + "x\n"
                       "LEFT LONGITUDE: 12" + nul + "5\nMAP FILE: COAST.S4 " + nul + "junk\n"
                       "INFORMATION SPOT: 12.5 -75 T Spot" + crs + "x\n"
                       "EVENT LABEL: 2011/03/11 05:46:24 38.30 142.37 Tohoku" + crs + "x\n"),
              0);
    // A text value ends at a NUL or a CR and loses its trailing blanks, so the title at end
    // becomes Thirty years.
    EXPECT_EQ(gViewTitleAtEnd, "Thirty years");
    EXPECT_EQ(gViewTitle, "Pacific Rim");
    ASSERT_EQ(gInfoSpots.Count(), 1);
    EXPECT_STREQ(gInfoSpots[0].title, "Spot");
    ASSERT_EQ(gEventLabels.Count(), 1);
    EXPECT_STREQ(gEventLabels[0]->text, "Tohoku");
    // A NUL also ends a number, so 12, then a NUL, then 5 reads as 12.
    EXPECT_EQ(gMapWest, 12);
    ASSERT_TRUE(WriteViewFile());
    const std::string first = TempDir::Read("TESTVIEW");
    ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
    ASSERT_TRUE(WriteViewFile());
    // The second save must equal the first, which holds only if nothing after the cut reached a
    // setting.
    EXPECT_EQ(TempDir::Read("TESTVIEW"), first);
}

TEST_F(ViewTest, ReadingAViewClosesTheCatalogue) {
    QuakeRecord q = MakeEventRecord(nullptr, 2020, 5, 6, 7, 8, 9.5, 12.5, -45.25, 10, 6.3);
    // WORLD.HY4 is the default event file name, so opening the quake catalogue finds this
    // one-record file.
    std::FILE* f = std::fopen("WORLD.HY4", "wb");
    ASSERT_TRUE(WriteQuakeRecord(f, q));
    std::fclose(f);
    ASSERT_NE(OpenQuakeCatalogue(false), nullptr);
    WriteEruptionCatalogueFile("eruptions.erb", {1900, 2000});
    gEruptionFileName = "eruptions.erb";
    gShowEruptions = true;
    (void)OpenEruptionCatalogue();
    ASSERT_NE(gEruptionCatalogue, nullptr);
    // Reading any view closes both catalogues and sets their pointers to null.
    ASSERT_EQ(ReadText("LEFT LONGITUDE: 1\n"), 0);
    EXPECT_EQ(gQuakeCatalogue, nullptr);
    EXPECT_EQ(gEruptionCatalogue, nullptr);
}

// The key texts tell the depth colours the dots are drawn in: the sentence
// the builder writes, and the bundled texts against the bundled settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/view.h"
#include "tests/support/temp_dir.h"
#include "tools/depth_key.h"

namespace fs = std::filesystem;

namespace {

// data/ is two directories above the path KESTRUNE_FIXTURES names.
const fs::path kData = fs::path(KESTRUNE_FIXTURES).parent_path().parent_path() / "data";

TEST(DepthKey, TheSentenceNamesEachClassOrRunOfClassesWithItsDepths) {
    struct Case {
        const char* what;
        // Ten colours, one for each depth class from shallowest to deepest.
        int colours[10];
        double maxDepth;
        const char* sentence;
    } cases[] = {
        {"the program's defaults", {4, 12, 5, 13, 3, 1, 9, 11, 10, 14}, 700,
         "dark red 0 to 70 km, red 70 to 140 km, purple 140 to 210 km, pink 210 to 280 km, teal 280 to 350 km, "
         "dark blue 350 to 420 km, blue 420 to 490 km, cyan 490 to 560 km, light green 560 to 630 km and yellow "
         "deeper than 630 km"},
        {"three bands", {12, 12, 14, 14, 14, 14, 2, 2, 2, 2}, 500,
         "red 0 to 100 km, yellow 100 to 300 km and green deeper than 300 km"},
        {"one colour", {14, 14, 14, 14, 14, 14, 14, 14, 14, 14}, 700, "yellow at every depth"},
        {"a colour that comes back", {4, 12, 4, 4, 4, 4, 4, 4, 4, 4}, 100,
         "dark red 0 to 10 km, red 10 to 20 km and dark red deeper than 20 km"},
        {"a depth that is no whole number", {4, 12, 12, 12, 12, 12, 12, 12, 12, 12}, 55,
         "dark red 0 to 5.5 km and red deeper than 5.5 km"},
    };
    // Classes run to a tenth of maxDepth each: with 55, the step is 5.5, so the first class ends
    // at 5.5 km; runs of one colour merge, a colour that comes back starts a new run, and the last
    // run reads "deeper than".
    for (const Case& c : cases) EXPECT_EQ(DepthColoursSentence(c.colours, c.maxDepth), c.sentence) << c.what;
}

TEST(DepthKey, EveryMarkIsFilledAndNothingElseChanges) {
    // Every mark is filled, and the carriage returns and line ends around them stay.
    EXPECT_EQ(FillDepthColours("A: @DEPTH COLOURS@.\r\nB: @DEPTH COLOURS@", "x"), "A: x.\r\nB: x");
    EXPECT_EQ(FillDepthColours("no mark\n", "x"), "no mark\n");
    EXPECT_EQ(ColourName(4), "dark red");
    EXPECT_EQ(ColourName(14), "yellow");
    // Numbers outside the known colours give an empty name.
    EXPECT_EQ(ColourName(-1), "");
    EXPECT_EQ(ColourName(20), "");
}

// The bundled key texts, read against the bundled configuration and the WORLD
// view, class by class: what the reader sees is what the map draws.
TEST(DepthKey, TheBundledKeyTextsTellTheBundledDepthColours) {
    TempDir dir;
    ResetConfigValues();
    ResetViewSettings();
    // Copies the configuration and the WORLD view, whose settings decide the colours the texts
    // must name.
    for (const char* name : {"QUORVEL.INI", "WORLD"}) TempDir::Write(name, TempDir::Read((kData / name).string()));
    ASSERT_EQ(ReadConfigFile(), 0);
    ASSERT_EQ(ReadViewFile("WORLD"), 0);
    // Ten classes of equal depth: a gMaxDepth of 700 gives a step of 70 km.
    const double step = gMaxDepth / 10;
    for (const char* text : {"KEY.TXT", "START2.TXT"}) {
        SCOPED_TRACE(text);
        const std::string key = TempDir::Read((kData / text).string());
        // No mark may be left unfilled in either text.
        EXPECT_EQ(key.find(kDepthColoursMark), std::string::npos);
        for (const char* old : {"green deeper", "red shallower", "yellow from 70", "to the start screen"})
            EXPECT_EQ(key.find(old), std::string::npos) << old;
        // Each run of classes of one colour, with the depths it spans.
        for (int first = 0, last = 0; first < 10; first = last + 1) {
            // last grows while the next class has the first one's colour, so each pass takes one
            // run and the next begins after it.
            last = first;
            while (last < 9 && gDepthColors[last + 1] == gDepthColors[first]) ++last;
            const std::string colour = ColourName(gDepthColors[first]);
            ASSERT_FALSE(colour.empty()) << "class " << first;
            // Depths are cut to whole kilometres by the cast.
            const std::string from = std::to_string(static_cast<int>(step * first));
            // A run that stops before class 9 gives its range, with step 70 and classes 2 to 3
            // "140 to 280 km"; the last run gives "deeper than"; one run over all ten gives "at
            // every depth".
            const std::string told = last < 9 ? from + " to " + std::to_string(static_cast<int>(step * (last + 1))) + " km"
                                     : first > 0 ? "deeper than " + from + " km"
                                                 : "at every depth";
            EXPECT_NE(key.find(colour + " " + told), std::string::npos) << colour << " " << told;
        }
    }
    EXPECT_NE(TempDir::Read((kData / "START2.TXT").string()).find("Press Back to return to the first page."),
              std::string::npos);
    // Resets the globals so the next test doesn't start from this view.
    ResetConfigValues();
    ResetViewSettings();
}

TEST(DepthKey, TheBundledJapanViewsKeepTheirLargeQuakesOnTheMap) {
    for (const char* name : {"JAPAN", "JAPAN-XS"}) {
        TempDir dir;
        ResetViewSettings();
        // Only the view is copied, and it is read against reset view settings.
        TempDir::Write(name, TempDir::Read((kData / name).string()));
        ASSERT_EQ(ReadViewFile(name), 0) << name;
        EXPECT_EQ(gSymbolStyle, 2) << name << ": KEEP, so the dots of large quakes stay";
    }
    // Resets the view settings left by the last view read.
    ResetViewSettings();
}

}  // namespace

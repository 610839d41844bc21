// The writers of QUORVEL.INI and of view files never let a text break its
// line: a line feed in a value must not add a key, whatever put it there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config.h"
#include "core/helpers.h"
#include "core/view.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

namespace {

const std::string kBadTexts[] = {
    "ab\nCAN EXIT: NO", "ab\r\nMENU BAR: NO\r\nTOPO: 5", "ab\rTOPO: 5", "ab\tc", std::string("ab\x01\x1b[0m", 7),
    "ab\x7f",
};

void ExpectNoControlCharacterInAnyLine(const std::string& text) {
    for (const std::string& line : testsupport::TextLines(text)) EXPECT_FALSE(HasControlCharacter(line)) << line;
}

std::size_t LineCount(const std::string& text) { return testsupport::TextLines(text).size(); }

TEST(StoredTextCheck, ControlCharactersAndBlanksByReach) {
    struct Case {
        std::string text;
        bool line, word;  // storable for a reader of that reach
    } cases[] = {
        {"/srv/maps/ETOPO5.DAT", true, true},
        {"/srv/My Maps/ETOPO5.DAT", true, false},
        {"polls\nCAN EXIT: NO", false, false},
        {"a\tb", false, false},
        {"a\rb", false, false},
        {"a\x7f", false, false},
        {std::string("a\0b", 3), false, false},
        {"caf\xe9 \x80", true, false},  // Windows-1252 letters are text
        {"", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoredTextProblem(c.text, TextReach::Line).empty(), c.line) << c.text;
        EXPECT_EQ(StoredTextProblem(c.text, TextReach::Word).empty(), c.word) << c.text;
        EXPECT_EQ(ChosenFileNameProblem(c.text).empty(), c.word) << c.text;  // a file dialog's choice alike
        EXPECT_FALSE(HasControlCharacter(LineSafeText(c.text))) << c.text;
        if (c.line) {
            EXPECT_EQ(LineSafeText(c.text), c.text);
        }
    }
    // Mended texts: what is visible stays, and reads back as written.
    struct Mended {
        std::string text, written;
    } mended[] = {
        {"polls\nCAN EXIT: NO", "polls CAN EXIT: NO"},
        {"a\tb\r\n", "a b"},
        {"\x01 /srv/x", "/srv/x"},
        {"ab\x01" "cd", "abcd"},
        {"\x1b[0m", "[0m"},
        {"\n", ""},
    };
    for (const Mended& m : mended) {
        EXPECT_EQ(LineSafeText(m.text), m.written) << m.text;
        EXPECT_EQ(LineSafeText(m.written), m.written) << m.text;
    }
}

struct ConfigText {
    const char* key;
    std::string* value;
};

TEST(StoredTextWriters, QuorvelIniKeepsEveryTextOnItsLine) {
    TempDir dir;
    const ConfigText fields[] = {
        {"WORKING DIRECTORY", &gWorkingDirectory},     {"EXIT BUTTON LABEL", &gExitButtonLabel},
        {"POPULATION FILE", &gPopulationFile},         {"ALIVE WARNING MESSAGE", &gAliveWarningMessage},
        {"ALERT HYPOCENTER FILE NAME", &gAlertHypocenterFile}, {"ARCHIVE FILE NAME", &gArchiveFile},
        {"ALERT POLL DIRECTORY", &gAlertPollDirectory}, {"ALERT USGS EVENTS URL", &gAlertEventsUrl},
        {"EMAIL SERVER", &gEmailServer},               {"EMAIL SENDER", &gEmailSender},
        {"LOGO", &gLogoText},                          {"INFO", &gInfoText},
        {"CITY FILE", &gConfigCityFile},               {"WORLD ETOPO5 DIRECTORY", &gWorldEtopo5Dir},
        {"WORLD ETOPO2 DIRECTORY", &gWorldEtopo2Dir},  {"WORLD ETOPO1 DIRECTORY", &gWorldEtopo1Dir},
        {"WORLD GTOPO30 DIRECTORY", &gWorldGtopo30Dir}, {"USA ETOPO5 DIRECTORY", &gUsaEtopo5Dir},
        {"USA TOPO30 DIRECTORY", &gUsaTopo30Dir},      {"USA TOPO9 DIRECTORY", &gUsaTopo9Dir},
        {"USA TOPO3 DIRECTORY", &gUsaTopo3Dir},        {"ERMAPPER DIRECTORY", &gErMapperDir},
        {"NED1 DIRECTORY", &gNed1Dir},                 {"UPDATE SERVER", &gUpdateServer},
    };
    ResetConfigValues();
    ASSERT_EQ(WriteConfigFile(), 0);
    const std::size_t lines = LineCount(TempDir::Read("QUORVEL.INI"));
    for (const ConfigText& f : fields) {
        for (const std::string& bad : kBadTexts) {
            SCOPED_TRACE(std::string(f.key) + " <- " + bad);
            ResetConfigValues();
            gControls[kControlCanExit] = 1;
            gControls[kControlMenuBar] = 1;
            *f.value = bad;
            ASSERT_EQ(WriteConfigFile(), 0);
            const std::string written = TempDir::Read("QUORVEL.INI");
            ExpectNoControlCharacterInAnyLine(written);
            EXPECT_EQ(LineCount(written), lines);

            ResetConfigValues();
            ASSERT_EQ(ReadConfigFile(), 0);
            EXPECT_EQ(gControls[kControlCanExit], 1);
            EXPECT_EQ(gControls[kControlMenuBar], 1);
            EXPECT_EQ(f.value->substr(0, 2), "ab");
            EXPECT_FALSE(HasControlCharacter(*f.value));
        }
    }
    ResetConfigValues();
}

struct ViewText {
    const char* key;
    std::string* value;
};

TEST(StoredTextWriters, AViewFileKeepsEveryTextOnItsLine) {
    TempDir dir;
    const ViewText fields[] = {
        {"TITLE", &gViewTitle},           {"TITLE AT END", &gViewTitleAtEnd},
        {"TOPO HUE FILE", &gTopoHueFile}, {"INFORMATION", &gViewInformation},
        {"EVENT FILE", &gEventFileName},  {"ERUPTION FILE", &gEruptionFileName},
        {"HISTORICAL EVENT FILE", &gHistoricalEventFile},
    };
    auto fresh = [] {
        ResetViewSettings();
        TempDir::Write("TESTVIEW", "MAP VIEW: YES\nTOPO: 0\n");
        ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
    };
    fresh();
    ASSERT_TRUE(WriteViewFile());
    const std::size_t lines = LineCount(TempDir::Read("TESTVIEW"));
    auto check = [&](std::size_t expectedLines) {
        const std::string written = TempDir::Read("TESTVIEW");
        ExpectNoControlCharacterInAnyLine(written);
        EXPECT_EQ(LineCount(written), expectedLines);
        ResetViewSettings();
        ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
        EXPECT_EQ(gTopo, 0);
        EXPECT_TRUE(gMapView);
    };
    for (const std::string& bad : kBadTexts) {
        for (const ViewText& f : fields) {
            SCOPED_TRACE(std::string(f.key) + " <- " + bad);
            fresh();
            *f.value = bad;
            ASSERT_TRUE(WriteViewFile());
            check(lines);
            EXPECT_EQ(f.value->substr(0, 2), "ab");
        }
        SCOPED_TRACE("lists, spots and labels <- " + bad);
        fresh();
        AppendStringNode(&gLineFiles, std::string_view(bad));
        gInfoSpots.Add(InfoSpot(10, 20, 0, "ab\nTOPO: 5", bad));
        ASSERT_TRUE(WriteViewFile());
        check(lines + 2);
        ASSERT_EQ(gInfoSpots.Count(), 1);
        EXPECT_FALSE(HasControlCharacter(gInfoSpots[0].title));
        bool listed = false;
        for (const StringListNode* n = gLineFiles; n; n = n->next) {
            EXPECT_FALSE(HasControlCharacter(n->text));
            listed = listed || n->text.substr(0, 2) == "ab";
        }
        EXPECT_TRUE(listed);
    }
    ResetViewSettings();
}


TEST(StoredTextReaders, ALineIsReadAsASaveWouldWriteIt) {
    struct Case {
        std::string line, read;
    } cases[] = {
        {"EVENT FILE:\x1e WORLD.HY4", "EVENT FILE: WORLD.HY4"},
        {std::string("MAP FILE:\x08", 10), "MAP FILE:"},
        {"TITLE: a\tb\x01" "c", "TITLE: a bc"},
        {"TITLE: To\rkyo\r\r", "TITLE: To\rkyo\r\r"},  // the readers' own to take as blanks
        {"TITLE: caf\xe9", "TITLE: caf\xe9"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        MendLineForReading(line);
        EXPECT_EQ(line, c.read) << c.line;
    }
}

// A value that a save would mend reads back as saved, however it reached the
// file: reading, saving and reading again changes nothing.
TEST(StoredTextReaders, AViewReadsBackAsItWasSaved) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string lines;
    } cases[] = {
        {"a catalogue after a control character", "EVENT FILE:\x1e WORLD.HY4\n"},
        {"a map file of control characters alone", "MAP FILE: COAST.S4\nMAP FILE:\x08\nMAP FILE: RIVER.S4\n"},
        {"a spot's file name of control characters alone",
         "INFORMATION SPOT: -33.45  149.10 \x01\x02 A Big A\nINFORMATION SPOT:  12.50  -75.25 SPOT.TXT Big\n"},
        {"a title with a tab and a bell", "TITLE: Big\tQuakes\x07 of 2011\n"},
        {"a historical catalogue of control characters alone", "HISTORICAL EVENT FILE: \x1b\x1b\n"},
    };
    auto readAndSave = [] {
        ResetViewSettings();
        EXPECT_EQ(ReadViewFile("TESTVIEW"), 0);
        EXPECT_TRUE(WriteViewFile());
        return TempDir::Read("TESTVIEW");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::Write("TESTVIEW", "MAP VIEW: YES\n" + c.lines);
        const std::string first = readAndSave();
        ExpectNoControlCharacterInAnyLine(first);
        EXPECT_EQ(readAndSave(), first);
    }
    ResetViewSettings();
    TempDir::Write("TESTVIEW", cases[0].lines);
    ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
    EXPECT_EQ(gEventFileName, "WORLD.HY4");
    ResetViewSettings();
}

// The same for QUORVEL.INI, through either program's save: quorkeeper carries
// some lines as they stand, and its next save must keep what the first kept.
TEST(StoredTextReaders, QuorvelIniReadsBackAsItWasSaved) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string lines;
    } cases[] = {
        {"an events address cut to its key by a control character", "ALERT USGS EVENTS URL:\x02\n"},
        {"an events address after a control character", "ALERT USGS EVENTS URL:\x1e https://a.example.org/x.csv\n"},
        {"a poll directory with a tab and a bell", "ALERT POLL DIRECTORY: po\tll\x07s\n"},
        {"a timeout of control characters alone", "TIMEOUT: \x01\x02\n"},
    };
    for (const ConfigBuild build : {ConfigBuild::kQuorview, ConfigBuild::kKeeper}) {
        auto readAndSave = [build] {
            ResetConfigValues();
            EXPECT_EQ(ReadConfigFileFor(build), 0);
            EXPECT_EQ(WriteConfigFileFor(build), 0);
            return TempDir::Read("QUORVEL.INI");
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (build == ConfigBuild::kKeeper ? ", quorkeeper" : ", Quorview"));
            TempDir::Write("QUORVEL.INI", "[controls]\nTITLE BAR: YES\n" + c.lines);
            const std::string first = readAndSave();
            ExpectNoControlCharacterInAnyLine(first);
            EXPECT_EQ(readAndSave(), first);
        }
    }
    ResetConfigValues();
}

}  // namespace

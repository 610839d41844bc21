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

// Each text starts with the visible ab, which must survive mending. The rest would break a line
// (LF, CRLF or a lone CR), in some cases followed by a key line that would change a setting if it
// started its own line. Others hold a tab, other C0 controls or DEL.
const std::string kBadTexts[] = {
    "ab\nCAN EXIT: NO", "ab\r\nMENU BAR: NO\r\nTOPO: 5", "ab\rTOPO: 5", "ab\tc", std::string("ab\x01\x1b[0m", 7),
    "ab\x7f",
};

// Splits on line breaks first, so only what sits inside a line is checked, not the line
// terminators.
void ExpectNoControlCharacterInAnyLine(const std::string& text) {
    for (const std::string& line : testsupport::TextLines(text)) EXPECT_FALSE(HasControlCharacter(line)) << line;
}

// Compared against the count from a clean write: any extra line means a value broke out of its own
// line.
std::size_t LineCount(const std::string& text) { return testsupport::TextLines(text).size(); }

// Line reach accepts blanks and word reach does not, as the path with My Maps shows. Bytes at 0x80
// and above count as text, and the empty string passes both reaches. The NUL case needs its
// explicit length, or the string would end at the NUL.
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
        // LineSafeText must never leave a control character, and must return unchanged any text
        // that is already storable on a line.
        EXPECT_FALSE(HasControlCharacter(LineSafeText(c.text))) << c.text;
        if (c.line) {
            EXPECT_EQ(LineSafeText(c.text), c.text);
        }
    }
    // Mended texts: what is visible stays, and reads back as written.
    struct Mended {
        // As the cases show, LF, CR and tab become blanks, other controls are dropped without a
        // blank, and blanks at either end are trimmed. For example, \x01 /srv/x loses the control
        // and then the leading blank. The literal is split after \x01 so that cd is not read as
        // part of the hex escape.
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
        // Mending again changes nothing, so a text written once reads back and rewrites the same.
        EXPECT_EQ(LineSafeText(m.written), m.written) << m.text;
    }
}

// The key only labels the trace; value points at the global that the config file stores.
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
    // The line count of a write with every value reset, which is the baseline each tainted write
    // must keep.
    const std::size_t lines = LineCount(TempDir::Read("QUORVEL.INI"));
    for (const ConfigText& f : fields) {
        for (const std::string& bad : kBadTexts) {
            SCOPED_TRACE(std::string(f.key) + " <- " + bad);
            ResetConfigValues();
            // Set to 1 so that a CAN EXIT: NO or MENU BAR: NO carried inside a bad text would show
            // up as 0 after reading back.
            gControls[kControlCanExit] = 1;
            gControls[kControlMenuBar] = 1;
            *f.value = bad;
            ASSERT_EQ(WriteConfigFile(), 0);
            const std::string written = TempDir::Read("QUORVEL.INI");
            // The write must mend the value, leaving no control character inside any line and
            // adding no line.
            ExpectNoControlCharacterInAnyLine(written);
            EXPECT_EQ(LineCount(written), lines);

            ResetConfigValues();
            ASSERT_EQ(ReadConfigFile(), 0);
            EXPECT_EQ(gControls[kControlCanExit], 1);
            EXPECT_EQ(gControls[kControlMenuBar], 1);
            // The reader's copy keeps the visible start and holds no control character.
            EXPECT_EQ(f.value->substr(0, 2), "ab");
            EXPECT_FALSE(HasControlCharacter(*f.value));
        }
    }
    // Leaves the globals reset for the tests that run after this one.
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
    // Each round starts from a view whose only settings are map view on and topo 0, the values an
    // injected TOPO: 5 would change. An ASSERT inside this void lambda ends only the lambda.
    auto fresh = [] {
        ResetViewSettings();
        TempDir::Write("TESTVIEW", "MAP VIEW: YES\nTOPO: 0\n");
        ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
    };
    fresh();
    ASSERT_TRUE(WriteViewFile());
    const std::size_t lines = LineCount(TempDir::Read("TESTVIEW"));
    // After a write, checks for no control character inside a line and the expected line count. On
    // reading back, topo must still be 0 and map view still on.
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
        // Lists, spots and labels are checked once per bad text, outside the field loop.
        SCOPED_TRACE("lists, spots and labels <- " + bad);
        fresh();
        // One line file and one information spot each add one line, hence lines + 2 below.
        AppendStringNode(&gLineFiles, std::string_view(bad));
        gInfoSpots.Add(InfoSpot(10, 20, 0, "ab\nTOPO: 5", bad));
        ASSERT_TRUE(WriteViewFile());
        check(lines + 2);
        // Still exactly one spot after reading back, so the LF in the title did not start another
        // spot.
        ASSERT_EQ(gInfoSpots.Count(), 1);
        EXPECT_FALSE(HasControlCharacter(gInfoSpots[0].title));
        bool listed = false;
        for (const StringListNode* n = gLineFiles; n; n = n->next) {
            EXPECT_FALSE(HasControlCharacter(n->text));
            // At least one listed file must keep the visible ab.
            listed = listed || n->text.substr(0, 2) == "ab";
        }
        EXPECT_TRUE(listed);
    }
    ResetViewSettings();
}


TEST(StoredTextReaders, AValueIsReadAsASaveWouldWriteIt) {
    // MendValueForReading works on the whole KEY: value line. A control after the colon is
    // dropped, keeping the blank that follows. A trailing backspace leaves just the key. A tab
    // becomes a blank and \x01 is dropped. CRs and high bytes stay as they are. The literal is
    // split after \x01 so that c is not read into the hex escape.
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
        MendValueForReading(line);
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
        {"a control character inside a key", "DOTS\x01: KEEP\nTOPO\t: 5\n"},
        {"a CR inside a spot's title", "INFORMATION SPOT:  10.00   20.00 SPOT.TXT Big\rQuake\n"},
    };
    // Reads, saves and returns the saved text. It uses EXPECT because gtest's ASSERT needs a void
    // function, and this lambda returns the text.
    auto readAndSave = [] {
        ResetViewSettings();
        EXPECT_EQ(ReadViewFile("TESTVIEW"), 0);
        EXPECT_TRUE(WriteViewFile());
        return TempDir::Read("TESTVIEW");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::Write("TESTVIEW", "MAP VIEW: YES\n" + c.lines);
        // The first save must hold no control character, and a second read and save must give back
        // the same text.
        const std::string first = readAndSave();
        ExpectNoControlCharacterInAnyLine(first);
        EXPECT_EQ(readAndSave(), first);
    }
    ResetViewSettings();
    // Even without the MAP VIEW line, the first case's file must give the event file as WORLD.HY4,
    // with the control after the colon passed over.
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
        {"a control character inside a key", "MENU BAR\x01: NO\nALERT USGS EVENTS URL\x01: https://b.example.org\n"},
        {"a CR inside a text to the line's end", "LOGO: Big\rQuakes\nALERT USGS EVENTS URL: a\rb\n"},
    };
    // Each case runs through both builds' reader and writer. build is captured by value, so each
    // lambda stays tied to its own build.
    for (const ConfigBuild build : {ConfigBuild::kQuorview, ConfigBuild::kKeeper}) {
        auto readAndSave = [build] {
            ResetConfigValues();
            EXPECT_EQ(ReadConfigFileFor(build), 0);
            EXPECT_EQ(WriteConfigFileFor(build), 0);
            return TempDir::Read("QUORVEL.INI");
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (build == ConfigBuild::kKeeper ? ", quorkeeper" : ", Quorview"));
            // A minimal file under the controls section, followed by the case's line.
            TempDir::Write("QUORVEL.INI", "[controls]\nTITLE BAR: YES\n" + c.lines);
            const std::string first = readAndSave();
            ExpectNoControlCharacterInAnyLine(first);
            EXPECT_EQ(readAndSave(), first);
        }
    }
    ResetConfigValues();
}

// A key is matched as the line holds it: a control character inside it, or
// before it, leaves the line to no key, while one in the value is passed over
// as a save would drop it.
TEST(StoredTextReaders, AControlCharacterInsideAKeyLeavesTheLineToNoKey) {
    TempDir dir;
    // After a reset the checked fields read 1, 1, 43, 12, 0 and an empty label, so a case whose
    // line is not taken expects exactly these values.
    struct ConfigCase {
        std::string line;
        int menuBar, canExit, instrument3, depthColor2, debug;
        const char* exitLabel;
    } configCases[] = {
        {"MENU BAR\x01: NO", 1, 1, 43, 12, 0, ""},
        {"CAN EXIT\x01: NO", 1, 1, 43, 12, 0, ""},
        {"\x01MENU BAR: NO", 1, 1, 43, 12, 0, ""},
        {"MENU\tBAR: NO", 1, 1, 43, 12, 0, ""},
        {"ERUPTION 3 MIDI\x01 INSTRUMENT: 5", 1, 1, 43, 12, 0, ""},
        {"DEPTH COLOR 2\x01: 7", 1, 1, 43, 12, 0, ""},
        {"EXIT BUTTON LABEL:\x01 Leave", 1, 1, 43, 12, 0, ""},
        // In the value, after the key: passed over.
        {"MENU BAR:\x01 NO", 0, 1, 43, 12, 0, ""},
        {"CAN EXIT: N\x01O", 1, 0, 43, 12, 0, ""},
        {"ERUPTION 3\x01 MIDI INSTRUMENT: 5", 1, 1, 5, 12, 0, ""},
        {"DEPTH COLOR 2:\t7\x01", 1, 1, 43, 7, 0, ""},
        {"DEBUG: \x01YES", 1, 1, 43, 12, 1, ""},
        {"EXIT BUTTON LABEL: \x01Leave", 1, 1, 43, 12, 0, "Leave"},
    };
    // A control inside or before the key leaves the line unread. In the value it is passed over,
    // so N\x01O reads as NO. ERUPTION 3\x01 MIDI INSTRUMENT still sets instrument 3 to 5, while a
    // control after MIDI does not.
    for (const ConfigBuild build : {ConfigBuild::kQuorview, ConfigBuild::kKeeper}) {
        for (const ConfigCase& c : configCases) {
            SCOPED_TRACE(c.line + (build == ConfigBuild::kKeeper ? ", quorkeeper" : ", Quorview"));
            TempDir::Write("QUORVEL.INI", "[controls]\n" + c.line + "\n");
            ResetConfigValues();
            ASSERT_EQ(ReadConfigFileFor(build), 0);
            EXPECT_EQ(gControls[kControlMenuBar], c.menuBar);
            EXPECT_EQ(gControls[kControlCanExit], c.canExit);
            EXPECT_EQ(gControls[kControlDebug], c.debug);
            // ERUPTION 3 is read from gEruptionInstruments[3], while DEPTH COLOR 2 is read from
            // gDepthColors[1].
            EXPECT_EQ(gEruptionInstruments[3], c.instrument3);
            EXPECT_EQ(gDepthColors[1], c.depthColor2);
            EXPECT_EQ(gExitButtonLabel, c.exitLabel);
        }
    }
    ResetConfigValues();

    // After a reset, symbol style is 1, topo is 0 and the event file is WORLD.HY4. DOTS:\x01 KEEP
    // is expected to give symbol style 2.
    struct ViewCase {
        std::string line;
        int dots, topo;
        const char* events;
    } viewCases[] = {
        {"DOTS\x01: KEEP", 1, 0, "WORLD.HY4"},
        {"TOPO\x7f: 5", 1, 0, "WORLD.HY4"},
        {"EVENT FILE\x1e: PACIFIC.HY4", 1, 0, "WORLD.HY4"},
        {"\x01TOPO: 5", 1, 0, "WORLD.HY4"},
        {"DOTS:\x01 KEEP", 2, 0, "WORLD.HY4"},
        {"TOPO: 5\x01", 1, 5, "WORLD.HY4"},
        {"EVENT FILE:\x1e PACIFIC.HY4", 1, 0, "PACIFIC.HY4"},
    };
    for (const ViewCase& c : viewCases) {
        SCOPED_TRACE(c.line);
        // Each line is the whole view file, with no MAP VIEW line.
        TempDir::Write("TESTVIEW", c.line + "\n");
        ResetViewSettings();
        ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
        EXPECT_EQ(gSymbolStyle, c.dots);
        EXPECT_EQ(gTopo, c.topo);
        EXPECT_EQ(gEventFileName, c.events);
    }
    ResetViewSettings();
}

// What a reader keeps of a text is what a save writes back: a CR inside it is
// the blank the writer makes of it, so the text does not change at the first
// save and what is shown is what is kept.
TEST(StoredTextReaders, ATextIsKeptAsASaveWritesIt) {
    TempDir dir;
    struct ViewCase {
        const char* what;
        std::string line;
        // A plain function pointer, which the captureless lambdas convert to. Each lambda returns
        // (none) when nothing was read, so a missing entry fails the comparison instead of
        // indexing an empty list.
        std::string (*value)();
        const char* read;
    } viewCases[] = {
        {"a spot's title", "INFORMATION SPOT: 10.00 20.00 SPOT.TXT Big\rQuake\r\rof 1906",
         [] { return gInfoSpots.Count() ? std::string(gInfoSpots[0].title) : std::string("(none)"); },
         "Big Quake  of 1906"},
        {"a spot's title cut after a CR", "INFORMATION SPOT: 10.00 20.00 SPOT.TXT The great Kanto quake\r\r1923",
         [] { return gInfoSpots.Count() ? std::string(gInfoSpots[0].title) : std::string("(none)"); },
         "The great Kanto quake"},
        {"a view's title", "TITLE: To\rkyo",  [] { return gViewTitle; }, "To kyo"},
        {"a title at the end", "TITLE AT END: \rTo\rkyo", [] { return gViewTitleAtEnd; }, "To kyo"},
        {"an event label", "EVENT LABEL: 1923/09/01 02:58:32 35.33 139.14 Great\rKanto",
         [] { return gEventLabels.Count() ? std::string(gEventLabels[0]->text) : std::string("(none)"); },
         "Great Kanto"},
        {"a line file", "LINE FILE: faults\rof Japan.txt",
         [] { return gLineFiles ? gLineFiles->text : std::string("(none)"); }, "faults of Japan.txt"},
    };
    // Each CR reads as one blank, so Big\rQuake\r\rof 1906 gives Big Quake  of 1906 with two
    // blanks. The leading CR of TITLE AT END becomes a blank at the start and is trimmed, leaving
    // To kyo. In the Kanto spot, the expected title ends before the CRs.
    for (const ViewCase& c : viewCases) {
        SCOPED_TRACE(c.what);
        TempDir::Write("TESTVIEW", c.line + "\n");
        ResetViewSettings();
        ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
        const std::string shown = c.value();
        EXPECT_EQ(shown, c.read);
        // Saving and reading again must keep exactly what was shown after the first read.
        ASSERT_TRUE(WriteViewFile());
        ResetViewSettings();
        ASSERT_EQ(ReadViewFile("TESTVIEW"), 0);
        EXPECT_EQ(c.value(), shown);
    }
    ResetViewSettings();

    struct ConfigCase {
        std::string line;
        const std::string* value;
        const char* read;
    } configCases[] = {
        {"LOGO: Big\rQuakes", &gLogoText, "Big Quakes"},
        {"EXIT BUTTON LABEL: Le\rave", &gExitButtonLabel, "Le ave"},
        {"ALIVE WARNING MESSAGE: No\revents", &gAliveWarningMessage, "No events"},
    };
    // The same check for config texts that are read to the line's end: each CR reads as one blank
    // and survives a save.
    for (const ConfigCase& c : configCases) {
        SCOPED_TRACE(c.line);
        TempDir::Write("QUORVEL.INI", c.line + "\n");
        ResetConfigValues();
        ASSERT_EQ(ReadConfigFile(), 0);
        const std::string shown = *c.value;
        EXPECT_EQ(shown, c.read);
        ASSERT_EQ(WriteConfigFile(), 0);
        ResetConfigValues();
        ASSERT_EQ(ReadConfigFile(), 0);
        EXPECT_EQ(*c.value, shown);
    }
    // Leaves the globals reset for later tests.
    ResetConfigValues();
}

}  // namespace

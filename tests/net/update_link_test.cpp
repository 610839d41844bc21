/*
 * Tests the update link that refreshes the earthquake catalogue from a server. It covers command
 * framing, socket error texts, and how progress lines are wrapped, stamped, capped and scrolled in
 * the update window. It also covers when that window outlives the link, and full exchanges with a
 * local link server. The fixture writes a five-record TEST.HY4 with one update-file entry, pins
 * the virtual UTC clock, and passes UpdateFromServer a RecordedProgress that collects each shown
 * line and view repeat. The server tests then check the commands the server received, the
 * catalogue and its TEST.hyt copy afterwards, the absence of temptemp.hy4, and the lines shown.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/helpers.h"
#include "core/quake.h"
#include "core/quake_record.h"
#include "core/view.h"
#include "map/window_helpers.h"
#include "net/update_link.h"
#include "net/update_window.h"
#include "net/web_update.h"
#include "platform/ui/headless/headless.h"
#include "tests/fixtures/link/link_server.h"
#include "tests/support/catalogue_file.h"
#include "tests/support/step_timer.h"
#include "tests/support/temp_dir.h"

namespace hl = platform::headless;
namespace ui = platform::ui;
using testsupport::ChildOfType;

namespace {

// All records share one position, depth and size, so they differ only in time; Quake(2014, 8, 16,
// 1, 0) equals the first line of kData.
QuakeRecord Quake(int y, int mo, int d, int h, int mi, double s = 0.0) {
    return MakeEventRecord(nullptr, y, mo, d, h, mi, s, 38.5, 142.25, 10.0, 5.0);
}

// Bytewise comparison: two records are Same only when every byte of their object representation
// agrees.
bool Same(const QuakeRecord& a, const QuakeRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The window's lines as shown and the view repeats, into the fixture's.
struct RecordedProgress : ServerUpdateProgress {
    // Holds references only, so the fixture's lines and repeats must outlive this object.
    RecordedProgress(std::vector<std::string>& lines, int& repeats) : lines(lines), repeats(repeats) {}
    void RepeatView() override { ++repeats; }
    void Echo(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string>& lines;
    int& repeats;
};

class UpdateLinkTest : public testing::Test {
protected:
    void SetUp() override {
        ResetConfigValues();
        ResetViewSettings();
        // The start date checked later, 2014/08/15, is ten days before the newest stored record at
        // 2014-08-25 10:00, not before the clock's 2014-08-26.
        gUpdateDays = 10;
        gUpdateFiles.Flush();
        // These bounds become the payloads of the first five commands: 4.5 for MINMAG, -10 for
        // MINLAT, 160 for MAXLON, 100 for MINLON and 20.25 for MAXLAT.
        UpdateFileRecord f("TEST.HY4");
        f.minMagnitude = 4.5;
        f.south = -10;
        f.north = 20.25;
        f.west = 100;
        f.east = 160;
        gUpdateFiles.Add(f);
        gEventFileName = "TEST.HY4";
        hl::VirtualClock().SetUtc({2014, 8, 26, 12, 0, 0, 0});
        // Each 100 ms of virtual socket waiting costs this many real milliseconds, which keeps
        // long timeouts short in real time.
        hl::SetSocketPollLimit(20);
        owner = new ui::Window(nullptr);
        ASSERT_TRUE(owner->Create());
        // Five records in time order; the failure tests compare the file against oldBytes, not
        // against these records.
        old = {Quake(2014, 8, 1, 0, 0), Quake(2014, 8, 10, 0, 0), Quake(2014, 8, 14, 12, 0), Quake(2014, 8, 16, 1, 0),
               Quake(2014, 8, 25, 10, 0)};
        std::FILE* out = std::fopen("TEST.HY4", "wb");
        for (const QuakeRecord& q : old) ASSERT_TRUE(WriteQuakeRecord(out, q));
        std::fclose(out);
        oldBytes = TempDir::Read("TEST.HY4");
    }
    void TearDown() override {
        // Tests leave the catalogue open after an update, so it is closed here before the owner
        // window goes.
        CloseQuakeCatalogue();
        delete owner;
        ResetConfigValues();
        ResetViewSettings();
    }
    std::vector<QuakeRecord> Catalogue(const std::string& name) { return ReadCatalogueFile(name); }
    // Every shown line starts with a ten-character "hh:mm:ss: " stamp; substr(10) strips it, and
    // shorter lines are skipped because substr past the end would throw.
    bool Shown(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.size() >= 10 && l.substr(10) == text) return true;
        return false;
    }
    void Serve(LocalLinkServer& server) {
        ASSERT_TRUE(server.running());
        gUpdateServer = "127.0.0.1";
        gUpdatePort = static_cast<unsigned>(server.port());
    }

    TempDir dir;
    ui::Window* owner = nullptr;
    std::vector<std::string> lines;
    int repeats = 0;
    // Declared after lines and repeats, so its references bind to members already constructed.
    RecordedProgress progress{lines, repeats};
    std::vector<QuakeRecord> old;
    std::string oldBytes;
};

// The first batch repeats the stored 2014-08-16 01:00 record and adds a line that is not a quake;
// neither adds a record, so the rebuilt catalogue still has five.
const std::vector<std::vector<std::string>> kData = {
    {"2014/8/16 1:00:00.0 38.5N 142.25E 10.0 5.0", "not an earthquake line at all"},
    // The last line is older than what is stored: skipped, so the catalogue stays in time order.
    {"2014/08/25 22:54:46.7 38.2N 122.3W 11.3 6.0", "2014/8/15 11:00:00.0 1.0S 1.0W 5.0 4.0"},
};

}  // namespace

// A frame is STX, the command cut or blank-padded to nine characters, the payload, then ETX. Its
// length is therefore 11 plus the payload: "MINMAG" plus three blanks plus "4.5" gives 14, and
// TOOLONGCOMMAND keeps only TOOLONGCO.
TEST(UpdateFrames, CommandFraming) {
    struct Case {
        const char* command;
        const char* payload;
        const char* frame;
    } cases[] = {
        {"MINMAG", "4.5", "\x02MINMAG   4.5\x03"},
        {"STARTDATE", "2014/08/15", "\x02STARTDATE2014/08/15\x03"},
        {"GET", "", "\x02GET      \x03"},
        {"TOOLONGCOMMAND", "x", "\x02TOOLONGCOx\x03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string frame = FrameCommand(c.command, c.payload);
        EXPECT_EQ(frame, c.frame);
        EXPECT_EQ(frame.size(), 11 + std::strlen(c.payload));
    }
    // Refused and timed-out sockets get their own texts; EIO gets the generic one.
    EXPECT_EQ(SocketErrorText(ETIMEDOUT), "Socket Timeout");
    EXPECT_EQ(SocketErrorText(ECONNREFUSED), "Socket connection refused");
    EXPECT_EQ(SocketErrorText(EIO), "Socket error");
}

// A line is wrapped at blanks onto indented rows, a word wider than a row in
// pieces; nothing of it is lost. Here each character is one unit wide.
TEST(UpdateProgress, LinesWrapAtBlanksOntoIndentedRows) {
    struct Case {
        const char* line;
        int width;
        std::vector<std::string> rows;
    } cases[] = {
        {"short line", 20, {"short line"}},
        {"exactly ten", 11, {"exactly ten"}},
        {"one two three four", 9, {"one two", "    three", "    four"}},
        {"a  double  blank", 9, {"a  double", "    blank"}},
        {"so it n ends", 8, {"so it n", "    ends"}},
        {"path/without/any/blank", 10, {"path/witho", "    ut/any", "    /blank"}},
        {"x verylongword", 8, {"x", "    very", "    long", "    word"}},
        {"trailing   ", 20, {"trailing"}},
        {"", 10, {""}},
    };
    // WrapProgressLine measures text through this callback; continuation rows carry a four-blank
    // indent that counts toward the width, so "    three" fills all 9 units.
    const auto units = [](std::string_view text) { return static_cast<int>(text.size()); };
    for (const Case& c : cases) EXPECT_EQ(WrapProgressLine(c.line, units, c.width), c.rows) << c.line;
}

// The stamp is the virtual UTC time of day with the 500 ms dropped.
TEST(UpdateProgress, LinesAreStampedCappedAndScrolled) {
    hl::VirtualClock().SetUtc({2014, 8, 26, 7, 5, 9, 500});
    auto* owner = new ui::Window(nullptr);
    ASSERT_TRUE(owner->Create());
    // An empty host and port 0 suffice here, since only the window is opened.
    UpdateLink link("", 0, owner);
    ASSERT_TRUE(link.OpenWindow());
    updateWindow* w = link.dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->caption(), "Update");
    w->Message("Update file %s.", "WORLD.HY4");
    ASSERT_EQ(w->list()->count(), 1);
    EXPECT_EQ(w->list()->String(0), "07:05:09: Update file WORLD.HY4.");
    EXPECT_EQ(w->list()->topIndex(), 0);

    // The web update's progress lines reach the same window.
    for (int i = 2; i <= 40; ++i) link.ProgressLine("line " + std::to_string(i));
    EXPECT_EQ(w->list()->count(), kUpdateListMaxLines);
    EXPECT_EQ(w->list()->String(0), "07:05:09: line 9");
    EXPECT_EQ(w->list()->String(31), "07:05:09: line 40");
    // At the default row height eight rows are visible, so the list scrolls to show the last eight
    // of 32.
    EXPECT_EQ(w->list()->topIndex(), 32 - 8);
    // The newest line whole on the last row the list's height holds, for the
    // headless rows and for the toolkit's taller ones.
    for (int rowHeight : {13, 25, 40}) {
        SCOPED_TRACE(rowHeight);
        w->list()->SetItemHeight(rowHeight);
        link.ProgressLine("line");
        // The visible row count follows from the list's height, and the scroll position shows the
        // newest line on the last visible row, never more than kUpdateListShownLines rows.
        const int rows = w->list()->rect().height() / rowHeight;
        EXPECT_GE(rows, 4);
        EXPECT_EQ(w->list()->topIndex(), kUpdateListMaxLines - std::min(rows, kUpdateListShownLines));
    }

    // The close box hides the window; the link still holds it.
    hl::CloseBox(*w);
    EXPECT_EQ(link.dialog(), w);
    EXPECT_FALSE(w->visible());
    // Close releases the window; ProgressLine after it has no window to write to.
    link.Close();
    EXPECT_EQ(link.dialog(), nullptr);
    link.ProgressLine("after the window");  // dropped, no crash
    delete owner;
}

// Closing the link takes the window along, but for one whose last step
// failed: that stays, whatever time passes, until the user closes it.
TEST(UpdateProgress, AFailedStepKeepsTheWindowUntilTheUserClosesIt) {
    const struct {
        std::vector<std::string> lines;
        bool kept;
    } cases[] = {
        {{"Fetch events...", "Done"}, false},
        {{"Fetch events...", "Problem: Could not connect"}, true},
        {{"Update file TEST.HY4.", "Problem.  Shutting down link."}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        auto* owner = new ui::Window(nullptr);
        ASSERT_TRUE(owner->Create());
        // The window is looked up as a child of the owner, because the link that made it is gone
        // by then.
        auto window = [owner] { return ChildOfType<updateWindow>(*owner); };
        {
            UpdateLink link("", 0, owner);
            ASSERT_TRUE(link.OpenWindow());
            for (const std::string& l : c.lines) link.dialog()->MessageText(l);
            link.Close();
        }
        // A minute of virtual time and one pump of delayed work show that nothing closes a kept
        // window by itself.
        hl::Advance(60000);
        DelayPumping(0);
        updateWindow* w = window();
        EXPECT_EQ(w != nullptr, c.kept);
        if (w) {
            EXPECT_TRUE(w->visible());
            // Only the user's close box, once delayed work is pumped, destroys the kept window.
            hl::CloseBox(*w);
            DelayPumping(0);
            EXPECT_EQ(window(), nullptr);
        }
        delete owner;
    }
}

TEST_F(UpdateLinkTest, RebuildsTheCatalogueFromTheServersLines) {
    // Both modes must give the same result. Each round restores the catalogue and removes TEST.hyt
    // because the previous round replaced them.
    for (const char* mode : {"normal", "split"}) {
        SCOPED_TRACE(mode);
        lines.clear();
        hl::VirtualClock().SetUtc({2014, 8, 26, 12, 0, 0, 0});
        std::filesystem::remove("TEST.hyt");
        TempDir::Write("TEST.HY4", oldBytes);
        LocalLinkServer server(mode, "GET", kData);
        Serve(server);
        EXPECT_EQ(UpdateFromServer(owner, progress), 0);

        // The five bound commands come in this fixed order after MINMAG, before STARTDATE and GET;
        // DONE appears only on success.
        const std::vector<std::string> names = {"MINMAG", "MINLAT", "MAXLON", "MINLON", "MAXLAT", "STARTDATE",
                                                "GET",    "OKAY",   "OKAY",   "OKAY",   "DONE"};
        EXPECT_EQ(server.Names(), names);
        const auto commands = server.Commands();
        ASSERT_GE(commands.size(), 7u);
        EXPECT_EQ(commands[0].payload, "4.5");
        EXPECT_EQ(commands[0].frameLength, 14);
        EXPECT_EQ(commands[1].payload, "-10");
        EXPECT_EQ(commands[2].payload, "160");
        EXPECT_EQ(commands[3].payload, "100");
        EXPECT_EQ(commands[4].payload, "20.25");
        EXPECT_EQ(commands[5].payload, "2014/08/15");

        // Kept before 2014-08-15 10:00, then what the server sent, once each.
        const std::vector<QuakeRecord> now = Catalogue("TEST.HY4");
        ASSERT_EQ(now.size(), 5u);
        // Records 0 to 2 were kept; record 3 is the server's 2014-08-16 line, equal to the stored
        // one, and the stored 2014-08-25 10:00 record is replaced by the server's later line.
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(Same(now[i], old[i])) << i;
        QuakeRecord expected;
        ASSERT_TRUE(ParseQuakeLine("2014/08/25 22:54:46.7 38.2N 122.3W 11.3 6.0", &expected));
        EXPECT_TRUE(Same(now[4], expected));
        // A successful update keeps the previous catalogue, byte for byte, as TEST.hyt.
        EXPECT_EQ(TempDir::Read("TEST.hyt"), oldBytes);
        EXPECT_FALSE(std::filesystem::exists("temptemp.hy4"));
        EXPECT_NE(gQuakeCatalogue, nullptr);

        // Every line starts with the virtual UTC time of day.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "12:00:00: Socket connection initiated.  Waiting for completion.");
        const std::regex stamp("^\\d\\d:\\d\\d:\\d\\d: .*");
        for (const std::string& l : lines) EXPECT_TRUE(std::regex_match(l, stamp)) << l;
        EXPECT_TRUE(Shown("Connection complete!!"));
        EXPECT_TRUE(Shown("Update file TEST.HY4."));
        EXPECT_TRUE(Shown("Receive new data starting at 2014/08/15"));
        EXPECT_TRUE(Shown("2014/8/16  ... not an ear"));
        EXPECT_TRUE(Shown("Done"));  // the server then hangs up, which the window shows too
        CloseQuakeCatalogue();
    }
    // One repeat of the view for each successful round.
    EXPECT_EQ(repeats, 2);
}

TEST_F(UpdateLinkTest, EmptyDataReplyAndHostWithPort) {
    LocalLinkServer server("normal", "GET", {});
    ASSERT_TRUE(server.running());
    // The port after the colon is used instead of gUpdatePort.
    gUpdateServer = "localhost:" + std::to_string(server.port());
    gUpdatePort = 1;  // the port in the name wins
    // Nothing after the start date, where two records are stored: that
    // answer would erode the catalogue, so the update fails and keeps it.
    EXPECT_EQ(UpdateFromServer(owner, progress), 1);
    const std::vector<std::string> names = server.Names();
    ASSERT_GE(names.size(), 2u);
    const std::vector<std::string> tail(names.end() - 2, names.end());
    // The exchange ends after GET and one OKAY, with no DONE; neither the catalogue nor its copy
    // changes.
    EXPECT_EQ(tail, (std::vector<std::string>{"GET", "OKAY"}));
    EXPECT_EQ(TempDir::Read("TEST.HY4"), oldBytes);
    EXPECT_FALSE(std::filesystem::exists("TEST.hyt"));
    EXPECT_FALSE(std::filesystem::exists("temptemp.hy4"));
}

// Each case makes the server misbehave at the named command. Every one must end with the same last
// line, no DONE, no TEST.hyt or temptemp.hy4, and the old catalogue still open.
TEST_F(UpdateLinkTest, EveryFailureLeavesTheOldCatalogue) {
    struct Case {
        const char* mode;
        const char* at;
        int pollLimitMs;  // real time per 100 ms of virtual waiting
        const char* shown;
    } cases[] = {
        {"stall", "MINMAG", 5, nullptr},           // no answer in 30 s
        {"close", "MINLAT", 20, "Connection closed by the server."},
        {"close", "GET", 20, "Connection closed by the server."},
        {"garbage", "STARTDATE", 5, nullptr},      // no framed reply in 10 s
        {"stall", "OKAY", 5, nullptr},             // the data stops half way
        {"overflow", "GET", 5, "Problem in buffer. nchar: 10239"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " at " + c.at);
        lines.clear();
        hl::SetSocketPollLimit(c.pollLimitMs);
        LocalLinkServer server(c.mode, c.at, kData);
        Serve(server);
        // Failure returns 1, just as success returns 0.
        EXPECT_EQ(UpdateFromServer(owner, progress), 1);
        EXPECT_EQ(TempDir::Read("TEST.HY4"), oldBytes);
        EXPECT_FALSE(std::filesystem::exists("TEST.hyt"));
        EXPECT_FALSE(std::filesystem::exists("temptemp.hy4"));
        EXPECT_EQ(lines.back().substr(10), "Problem.  Shutting down link.");
        if (c.shown) {
            EXPECT_TRUE(Shown(c.shown));
        }
        const auto names = server.Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "DONE"), 0);
        EXPECT_NE(gQuakeCatalogue, nullptr);
        CloseQuakeCatalogue();
    }
}

TEST_F(UpdateLinkTest, RefusedMissingAndUnset) {
    // Nothing listens.
    gUpdateServer = "127.0.0.1";
    // Connecting to a port nothing listens on gives a refusal and one message box.
    gUpdatePort = static_cast<unsigned>(PeerProcess::ClosedPort());
    EXPECT_EQ(UpdateFromServer(owner, progress), 1);
    EXPECT_TRUE(Shown("Connection refused.  Closing socket."));
    ASSERT_FALSE(hl::MessageBoxCalls().empty());
    EXPECT_EQ(hl::MessageBoxCalls().front().text, "WmSocketMsg error.  Closing socket");
    EXPECT_EQ(hl::MessageBoxCalls().front().caption, "WinSock error");
    EXPECT_EQ(lines.back().substr(10), "Problem.  Shutting down link.");
    EXPECT_EQ(TempDir::Read("TEST.HY4"), oldBytes);
    EXPECT_NE(gQuakeCatalogue, nullptr);
    CloseQuakeCatalogue();

    // The catalogue is missing: no DONE.
    std::filesystem::rename("TEST.HY4", "ELSEWHERE.HY4");
    lines.clear();
    LocalLinkServer server("normal", "GET", kData);
    Serve(server);
    EXPECT_EQ(UpdateFromServer(owner, progress), 1);
    EXPECT_TRUE(Shown("Can't find file TEST.HY4"));
    const auto names = server.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "DONE"), 0);

    // A host that begins with a digit must be a dotted address.
    lines.clear();
    // Three parts starting with a digit are taken as a dotted address, and inet_addr rejects them;
    // that adds a second message box.
    gUpdateServer = "1.2.3";
    gUpdatePort = 4000;
    EXPECT_EQ(UpdateFromServer(owner, progress), 1);
    EXPECT_TRUE(Shown("Open: inet_addr failed.  Exiting."));
    ASSERT_GE(hl::MessageBoxCalls().size(), 2u);
    EXPECT_EQ(hl::MessageBoxCalls().back().text, "Problem opening socket");

    // No server configured.
    gUpdateServer.clear();
    EXPECT_EQ(UpdateFromServer(owner, progress), 1);
    ASSERT_FALSE(hl::MessageBoxCalls().empty());
    EXPECT_EQ(hl::MessageBoxCalls().back().text, "IP Address or TCP/IP port not defined");
    EXPECT_EQ(hl::MessageBoxCalls().back().caption, "Error");
}

// A server that stops answering: the window's Cancel, or the program's end,
// ends the update at once, long before the reply's wait, and the catalogue
// stays as it was.
TEST_F(UpdateLinkTest, ACancelEndsAStalledUpdateAtOnce) {
    struct Case {
        const char* at;
        bool button;  // the window's Cancel; else the program's end
        int waitSeconds;
    } cases[] = {
        {"MINMAG", true, 30},
        {"OKAY", false, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        lines.clear();
        repeats = 0;
        hl::SetSocketPollLimit(5);
        LocalLinkServer server("stall", c.at, kData);
        Serve(server);
        testsupport::StepTimer timer;
        // The timer ticks once per virtual second; the handler acts only on tick 4.
        ASSERT_TRUE(timer.SetTimer(3, 1000));
        std::string lastShown;
        timer.onTick = [&](int tick) {
            if (tick != 4) return;  // past the link's 2-s wait, inside a reply's wait
            updateWindow* w = ChildOfType<updateWindow>(*owner);
            ASSERT_NE(w, nullptr);
            if (c.button) w->SendCommand(kUpdateWindowCancel);
            else CancelUpdates();
            lastShown = w->list()->String(w->list()->count() - 1);
        };
        // Elapsed virtual time proves the cancel cut the wait short.
        const std::uint32_t start = hl::VirtualClock().TickCount();
        EXPECT_EQ(UpdateFromServer(owner, progress), 1);
        EXPECT_LT(hl::VirtualClock().TickCount() - start, static_cast<std::uint32_t>(c.waitSeconds * 1000));
        // No tick after the fourth means the update returned right after the cancel.
        EXPECT_EQ(timer.ticks, 4);  // nothing waited after the cancel
        if (c.button) {
            EXPECT_EQ(lastShown.substr(10), "Cancel: the update stops");
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().substr(10), "Cancelled");
        // A cancel is not a failure, so the window closes with the link.
        EXPECT_EQ(ChildOfType<updateWindow>(*owner), nullptr);  // nothing failed that the user must read
        EXPECT_EQ(TempDir::Read("TEST.HY4"), oldBytes);
        EXPECT_FALSE(std::filesystem::exists("TEST.hyt"));
        EXPECT_FALSE(std::filesystem::exists("temptemp.hy4"));
        EXPECT_EQ(repeats, 1);  // the view is shown again with its catalogue
        EXPECT_NE(gQuakeCatalogue, nullptr);
        CloseQuakeCatalogue();
    }
}

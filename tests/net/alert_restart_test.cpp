// The alert step across a stop and a new start in the same folder: what the
// folder holds is all a start knows of the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/housekeeping.h"
#include "core/alert_criteria.h"
#include "core/c_numbers.h"
#include "core/config.h"
#include "core/energy.h"
#include "core/quake.h"
#include "core/quake_record.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/draw.h"
#include "net/alert.h"
#include "net/alert_email.h"
#include "platform/sound/recording_sink.h"
#include "platform/ui/headless/headless.h"
#include "tests/net/alert_fixture.h"
#include "tests/support/smtp_peer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

namespace {

namespace fs = std::filesystem;

std::string Line(const char* time, double lat, double lon, double mag, const char* id, const char* updated) {
    char b[256];
    CNumbersScope numbers;
    std::snprintf(b, sizeof b, "%s,%.2f,%.2f,10,%.1f,mb,,,,,us,%s,%s,\"somewhere\",earthquake", time, lat, lon, mag,
                  id, updated);
    return b;
}

std::vector<std::string> FileLines(const std::string& name) { return testsupport::TextLines(TempDir::Read(name)); }

int LinesWith(const std::string& file, const std::string& text) {
    const std::vector<std::string> lines = FileLines(file);
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::vector<QuakeRecord> Catalogue(const std::string& name) {
    const std::string bytes = TempDir::Read(name);
    std::vector<QuakeRecord> out;
    for (std::size_t at = 0; at + kQuakeRecordSize <= bytes.size(); at += kQuakeRecordSize)
        out.push_back(DecodeQuakeRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
    return out;
}

// An aftershock sequence's poll: two quakes that each meet a criterion, with
// a small one and a far one that do not, around them.
const std::vector<std::string>& TwoAlertFeed() {
    static const std::vector<std::string> feed = {
        "time,latitude,longitude,depth,mag,magType,nst,gap,dmin,rms,net,id,updated,place,type",
        Line("2024-05-01T11:10:00.000Z", 34.2, 139.1, 4.2, "us6000low1", "1714561900000"),
        Line("2024-05-01T11:20:00.000Z", 34.0, 139.0, 6.8, "us6000one1", "1714562500000"),
        Line("2024-05-01T11:30:00.000Z", 10.0, 20.0, 5.1, "us6000far1", "1714563100000"),
        Line("2024-05-01T11:40:00.000Z", 35.5, 139.0, 6.7, "us6000two1", "1714563700000"),
    };
    return feed;
}
const char* const kFeedIds[] = {"us6000low1", "us6000one1", "us6000far1", "us6000two1"};

class AlertRestart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(alerttest::StartAlertStep());
        platform::sound::SetOutput(std::make_unique<platform::sound::RecordingSink>());
        pane_ = alerttest::MakeRenderedPane(owner_);
        ASSERT_NE(pane_, nullptr);
    }
    void TearDown() override {
        owner_.reset();
        platform::sound::SetOutput(nullptr);
        alerttest::EndAlertStep();
    }

    // The program's end, however it came: all it had in memory is gone.
    static void Stop() {
        ResetAlertState();
        gFeedLines.clear();
        CloseQuakeCatalogue();
    }
    // Housekeeping ticks, the feed fetched every ALERT SECONDS from the first.
    void Run(const std::vector<std::string>& feed, int ticks) {
        for (int tick = 0; tick < ticks; ++tick) {
            if (tick % gAlertSeconds == 0) gFeedLines = feed;
            (void)ProcessAlertEvent(*pane_);
        }
    }
    // Long enough for every event of a feed to be taken and handled.
    int AllTicks() const { return 4 * gAlertSeconds + 4; }

    TempDir dir_;
    std::unique_ptr<platform::ui::Window> owner_;
    childMap* pane_ = nullptr;
};

}  // namespace

// The testers' case: the first of two alerts is out when the program is
// ended; the next start in the same folder alerts the second.
TEST_F(AlertRestart, TheSecondOfTwoAlertsComesAfterARestartBetweenThem) {
    gEmailSender = "alerts@quorview.test";
    TempDir::Write("EMAIL_ADDR.TXT", "duty@example.test\n");
    std::vector<std::string> messages;
    {
        SmtpPeer peer;
        gEmailServer = peer.server();
        int tick = 0;
        for (gFeedLines = TwoAlertFeed(); LinesWith("alerts.txt", "") == 0 && tick < AllTicks(); ++tick)
            (void)ProcessAlertEvent(*pane_);
        ASSERT_EQ(LinesWith("alerts.txt", ""), 1);
        ASSERT_TRUE(WaitForOutgoingMail(10000));
        (void)ProcessAlertEvent(*pane_);  // a tick that finds the mail gone out
        messages.push_back(peer.Message());
        Stop();
    }
    {
        SmtpPeer peer;
        gEmailServer = peer.server();
        Run(TwoAlertFeed(), AllTicks());
        ASSERT_TRUE(WaitForOutgoingMail(10000));
        messages.push_back(peer.Message());
    }
    const std::vector<std::string> alerts = FileLines("alerts.txt");
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].find("6.8"), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[1].find("6.7"), std::string::npos) << alerts[1];
    EXPECT_NE(messages[0].find("Subject: 6.8 Earthquake"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("Subject: 6.7 Earthquake"), std::string::npos) << messages[1];
    for (const char* id : kFeedIds) EXPECT_EQ(LinesWith("archive.txt", std::string(",") + id + ","), 1) << id;
    EXPECT_EQ(Catalogue("ALERT.HY4").size(), 4u);
}

// A stop after any one tick of a start: over both starts every event is
// archived once and every alert shown once.
TEST_F(AlertRestart, AStopAfterAnyTickLosesNoAlertAndRepeatsNone) {
    const int ticks = AllTicks();
    for (int k = 0; k <= ticks; ++k) {
        SCOPED_TRACE("stopped after tick " + std::to_string(k));
        TempDir folder;
        alerttest::CopyFixtures();
        Run(TwoAlertFeed(), k);
        Stop();
        Run(TwoAlertFeed(), ticks);
        const std::vector<std::string> alerts = FileLines("alerts.txt");
        ASSERT_EQ(alerts.size(), 2u);
        EXPECT_NE(alerts[0].find("6.8"), std::string::npos) << alerts[0];
        EXPECT_NE(alerts[1].find("6.7"), std::string::npos) << alerts[1];
        for (const char* id : kFeedIds) EXPECT_EQ(LinesWith("archive.txt", std::string(",") + id + ","), 1) << id;
        EXPECT_EQ(Catalogue("ALERT.HY4").size(), 4u);
        Stop();
    }
}

// A reported alert is done once its mail is out or its failure archived; a
// stop while it is still on its way leaves it to be alerted again.
TEST_F(AlertRestart, AnAlertIsDoneOnceItsMailIsOutOrItsFailureArchived) {
    struct Case {
        const char* what;
        std::map<SmtpPeer::Stage, SmtpPeer::Answer> script;
        bool waitForTheMail;  // before the stop
        int alerts;
        const char* archived;
    } cases[] = {
        {"sent", {}, true, 1, nullptr},
        {"refused", {{SmtpPeer::Stage::kMail, SmtpPeer::Answer("550 no relay\r\n")}}, true, 1, "e-mail did not go out"},
        {"still on its way", {{SmtpPeer::Stage::kMessage, SmtpPeer::Answer({}, {}, 1500)}}, false, 2, nullptr},
    };
    gEmailSender = "alerts@quorview.test";
    const std::vector<std::string> feed = {TwoAlertFeed()[0], TwoAlertFeed()[2]};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        alerttest::CopyFixtures();
        TempDir::Write("EMAIL_ADDR.TXT", "duty@example.test\n");
        {
            SmtpPeer peer(c.script);
            gEmailServer = peer.server();
            Run(feed, 2);  // the fill, then the alert
            ASSERT_EQ(LinesWith("alerts.txt", ""), 1);
            if (!c.waitForTheMail) {
                EXPECT_EQ(LinesWith("ALERT.HY4.ids", "us6000one1"), 0) << "marked before its mail was out";
                EXPECT_EQ(Catalogue("ALERT.HY4").size(), 0u);
            } else {
                ASSERT_TRUE(WaitForOutgoingMail(10000));
                (void)ProcessAlertEvent(*pane_);
                EXPECT_EQ(LinesWith("ALERT.HY4.ids", "us6000one1"), 1);
            }
            Stop();
            SmtpPeer again;
            gEmailServer = again.server();
            Run(feed, AllTicks());
            ASSERT_TRUE(WaitForOutgoingMail(10000));
        }
        EXPECT_EQ(LinesWith("alerts.txt", ""), c.alerts);
        if (c.archived) {
            EXPECT_EQ(LinesWith("archive.txt", c.archived), 1);
        }
        (void)ProcessAlertEvent(*pane_);
        EXPECT_EQ(LinesWith("ALERT.HY4.ids", "us6000one1"), 1);
        Stop();
    }
}

// A quake revised while the program was down is known by its network and
// id, as the running program knows it: a revision is held against what was
// done before, not against nothing.
TEST_F(AlertRestart, ARevisionWhileDownIsKnownByItsId) {
    const std::string first = Line("2024-05-01T11:20:00.000Z", 34.0, 139.0, 6.8, "us6000one1", "1714562500000");
    struct Case {
        const char* what;
        std::string revised;
        int alerts;        // over both starts
        int archived;      // lines of the quake over both starts, whatever its id's case
        bool replaced;     // the catalogue holds the revision in place of the first record
        const char* debug;
    } cases[] = {
        {"unchanged", first, 1, 1, false, "Known event"},
        {"moved 0.01, same stamp", Line("2024-05-01T11:20:00.000Z", 34.01, 139.0, 6.8, "us6000one1", "1714562500000"),
         1, 1, false, "Known event"},
        {"moved 0.01, later stamp", Line("2024-05-01T11:20:00.000Z", 34.01, 139.0, 6.8, "us6000one1", "1714563000000"),
         1, 2, true, "Similar event. Don't report"},
        {"id in other case", Line("2024-05-01T11:20:00.000Z", 34.01, 139.0, 6.8, "US6000ONE1", "1714562500000"), 1, 1,
         false, "Known event"},
        {"magnitude revised up", Line("2024-05-01T11:20:00.000Z", 34.0, 139.0, 7.1, "us6000one1", "1714563000000"),
         2, 2, true, "Revised event"},
    };
    const std::string header = TwoAlertFeed()[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        alerttest::CopyFixtures();
        Run({header, first}, AllTicks());
        Stop();
        Run({header, c.revised}, AllTicks());
        EXPECT_EQ(LinesWith("alerts.txt", ""), c.alerts);
        const std::vector<std::string> archive = FileLines("archive.txt");
        EXPECT_EQ(std::count_if(archive.begin(), archive.end(),
                                [](const std::string& l) {
                                    return l.find(",us6000one1,") != std::string::npos ||
                                           l.find(",US6000ONE1,") != std::string::npos;
                                }),
                  c.archived);
        EXPECT_GE(LinesWith("Debug.txt", c.debug), 1);
        // One record of the quake, the one last done.
        const std::vector<QuakeRecord> stored = Catalogue("ALERT.HY4");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(IsSameQuake(stored[0], MakeAlertEvent(c.replaced ? c.revised : first)->record.quake));
        EXPECT_EQ(LinesWith("ALERT.HY4.ids", ""), 1);
        Stop();
    }
}

// A new event near one done before the stop is still new.
TEST_F(AlertRestart, ANewEventNearOneDoneBeforeIsAlerted) {
    const std::string header = TwoAlertFeed()[0], first = TwoAlertFeed()[2];
    Run({header, first}, AllTicks());
    Stop();
    Run({header, first, Line("2024-05-01T11:25:00.000Z", 34.01, 139.0, 6.8, "us6000new1", "1714563000000")},
        AllTicks());
    EXPECT_EQ(LinesWith("alerts.txt", ""), 2);
    EXPECT_EQ(Catalogue("ALERT.HY4").size(), 2u);
    EXPECT_EQ(LinesWith("ALERT.HY4.ids", ""), 2);
}

// A file that is there but cannot be read whole is never replaced with less
// than it held: a marks file that cannot be read leaves both files alone (and
// the event unmarked); a record cut short at the catalogue's end stays there.
TEST_F(AlertRestart, WhatCannotBeReadIsNeverReplacedWithLess) {
    const std::vector<std::string> feed = {TwoAlertFeed()[0], TwoAlertFeed()[3]};
    {
        TempDir folder;
        alerttest::CopyFixtures();
        fs::create_directory("ALERT.HY4.ids");
        Run(feed, AllTicks());
        EXPECT_TRUE(fs::is_directory("ALERT.HY4.ids"));
        EXPECT_FALSE(fs::exists("ALERT.HY4"));
        EXPECT_EQ(LinesWith("archive.txt", "us6000far1"), 1);
        Stop();
    }
    {
        TempDir folder;
        alerttest::CopyFixtures();
        unsigned char bytes[kQuakeRecordSize];
        EncodeQuakeRecord(MakeEventRecord(nullptr, 2024, 4, 30, 0, 0, 0, 1, 1, 10, 5), bytes);
        const std::string old(reinterpret_cast<const char*>(bytes), sizeof bytes), torn = old.substr(0, 7);
        TempDir::Write("ALERT.HY4", old + torn);
        Run(feed, AllTicks());
        const std::string now = TempDir::Read("ALERT.HY4");
        ASSERT_EQ(now.size(), 2 * sizeof bytes + torn.size());
        EXPECT_EQ(now.substr(0, sizeof bytes), old);
        EXPECT_EQ(now.substr(2 * sizeof bytes), torn);
        EXPECT_EQ(LinesWith("ALERT.HY4.ids", "us6000far1"), 1);
        Stop();
    }
}

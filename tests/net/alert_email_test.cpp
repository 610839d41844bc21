// The alert e-mail: its compositions, the archive lines and the hand-over to
// a scripted SMTP peer.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/quake.h"
#include "core/view.h"
#include "net/alert_email.h"
#include "net/smtp.h"
#include "net/web_update.h"
#include "platform/sys/signals.h"
#include "platform/ui/headless/headless.h"
#include "tests/net/mail_check.h"
#include "tests/support/smtp_peer.h"
#include "tests/support/temp_dir.h"

namespace {

namespace hl = platform::headless;

QuakeRecord TestQuake() { return MakeEventRecord(nullptr, 2024, 5, 1, 11, 20, 5.7, -12.3, -77.26, 33.4, 6.3); }

// Everything of the body after its first line, for the test quake in UTC.
std::string BodyTail(const std::string& network) {
    std::string tail =
        "Location:  12.3S  77.3W   Depth: 33.4 km\r\n"
        "Date/Time: 2024 May 01 11:20:05 UTC\r\n"
        "Date/Time: 2024 May 01 11:20:05 UTC";
    if (!network.empty()) tail += "\nReporting Network: " + network;
    return tail +
           "\n\nNOTE: This earthquake report has been reviewed by a seismologist."
           "\n\nFor more information:\n\nhttps://earthquake.usgs.gov/earthquakes/eventpage/us6000abcd\n\n"
           "\n\nDO NOT REPLY TO THIS MESSAGE.";
}

class AlertEmail : public ::testing::Test {
protected:
    void SetUp() override {
        ResetConfigValues();
        ResetViewSettings();
        gEventServiceAddress = kDefaultEventServiceAddress;
        gArchiveFile = "archive.txt";
        gEmailSender = "alerts@quorview.test";
        hl::VirtualClock().SetUtc({2024, 5, 1, 12, 0, 0, 0});
        hl::VirtualClock().SetZone(0, "UTC", false);
        saved_ = gSmtpTimeouts;
        gSmtpTimeouts = {2000, 2000, 400, 5000};
    }
    void TearDown() override {
        gSmtpTimeouts = saved_;
        ResetViewSettings();
        ResetConfigValues();
    }
    // The send runs on the mail's own thread; the checks wait for it.
    void SendCityAlert(const std::string& network = "us") {
        SendAlertEmail(TestQuake(), network, "us6000abcd", "Alphaville", "North Province", "Testland", 68, "S", 0);
        ASSERT_TRUE(WaitForOutgoingMail(10000));
    }
    TempDir dir_;
    SmtpTimeouts saved_;
};

}  // namespace

TEST(AlertEmailText, TheFiveCompositions) {
    ResetViewSettings();
    gEventServiceAddress = kDefaultEventServiceAddress;
    struct Case {
        const char* what;
        const char* name;
        const char* region;
        const char* country;
        int plant;
        const char* subject;
        const char* head;
    } cases[] = {
        {"city with region", "Alphaville", "North Province", "Testland", 0,
         "6.3 Earthquake 68 miles S of Alphaville, Testland",
         "Magnitude  6.3 earthquake has occurred 68 miles S of Alphaville, North Province, Testland.\r\n"},
        {"plant", "Kappa", "", "Testland", 1, "6.3 Earthquake 68 miles S of Kappa Nuclear Power Plant, Testland",
         "Magnitude  6.3 earthquake has occurred 68 miles S of Kappa Nuclear Power Plant, Testland.\r\n"},
        {"city without region", "Alphaville", "", "Testland", 0, "6.3 Earthquake 68 miles S of Alphaville, Testland",
         "Magnitude  6.3 earthquake has occurred 68 miles S of Alphaville, Testland.\r\n"},
        {"country only", "", "North Province", "Testland", 1, "6.3 Earthquake in Testland",
         "Magnitude  6.3 earthquake has occurred in Testland.\r\n"},
        {"no place", "", "", "", 0, "6.3 Earthquake", "Magnitude  6.3 earthquake has occurred.\r\n"},
    };
    for (const Case& c : cases) {
        const AlertEmailText t = ComposeAlertEmail(TestQuake(), "US", "us6000abcd", c.name, c.region, c.country, 68,
                                                   "S", c.plant, TimeValue(), "UTC");
        EXPECT_EQ(t.subject, c.subject) << c.what;
        EXPECT_EQ(t.body, c.head + BodyTail("US: U.S. National Earthquake Information Center")) << c.what;
    }
}

TEST(AlertEmailText, NetworksHemispheresLocalTimeAndCuts) {
    ResetViewSettings();
    gEventServiceAddress = kDefaultEventServiceAddress;
    struct Net {
        const char* code;
        const char* name;  // null: no line
    } nets[] = {{"US", "U.S. National Earthquake Information Center"},
                {"AK", "Alaska"},
                {"WY", "Doviredezur"},
                {"USX", "U.S. National Earthquake Information Center"},  // the first two characters count
                {"us", nullptr},                                         // the caller upper-cases
                {"XX", nullptr},
                {"U", nullptr},
                {"", nullptr}};
    for (const Net& n : nets) {
        const char* found = ReportingNetworkName(n.code);
        EXPECT_STREQ(found, n.name) << n.code;
        const AlertEmailText t =
            ComposeAlertEmail(TestQuake(), n.code, "us6000abcd", "", "", "", 0, "", 0, TimeValue(), "UTC");
        EXPECT_EQ(t.body.find("Reporting Network") != std::string::npos, n.name != nullptr) << n.code;
    }

    // North and east of the zero lines; a display offset and the zone name.
    const QuakeRecord ne = MakeEventRecord(nullptr, 2024, 5, 1, 2, 5, 0, 0.0, 0.0, 0, 5.0);
    const AlertEmailText t = ComposeAlertEmail(ne, "", "x", "", "", "", 0, "", 0, TimeValue(-4 * 3600.0), "EDT");
    EXPECT_NE(t.body.find("Location:   0.0N   0.0E   Depth: 0.0 km\r\n"), std::string::npos) << t.body;
    EXPECT_NE(t.body.find("Date/Time: 2024 Apr 30 22:05:00 EDT\n\nNOTE"), std::string::npos) << t.body;

    // Long texts are cut to the buffers; control characters never reach a line of their own.
    const std::string longName(300, 'n');
    const AlertEmailText cut = ComposeAlertEmail(TestQuake(), "US", std::string(3000, 'i'), longName, "R",
                                                 "Testland", 68, "S", 0, TimeValue(), "UTC");
    EXPECT_EQ(cut.subject.size(), kSubjectTextMax);
    EXPECT_EQ(cut.body.size(), kBodyTextMax);
    const AlertEmailText forged = ComposeAlertEmail(TestQuake(), "US", "id", "Alpha\r\nBcc: x@y.test", "",
                                                    "Test\nland", 68, "S", 0, TimeValue(), "UTC\nX: 1");
    EXPECT_EQ(forged.subject, "6.3 Earthquake 68 miles S of AlphaBcc: x@y.test, Testland");
    EXPECT_NE(forged.body.find(" 11:20:05 UTCX: 1\n"), std::string::npos) << forged.body;
}

// The local time's line always names its zone: the view's, else the clock's
// when the time is the clock's, else the offset the view's hours give.
TEST(AlertEmailText, TheZoneOfTheLocalTimeHasAName) {
    struct Case {
        const char* view;
        bool useLocalTime;
        const char* clock;
        double offsetHours;
        const char* name;
    } cases[] = {
        {"EDT", true, "EDT", -4, "EDT"},     {"EDT", false, "CET", 10, "EDT"},  {"", true, "CET", 1, "CET"},
        {"", true, "UTC", 0, "UTC"},         {"", true, "", 2, "UTC+2"},        {"", false, "CET", 9, "UTC+9"},
        {"", false, "UTC", 0, "UTC"},        {"", false, "", -3.5, "UTC-3:30"}, {"", false, "", 5.75, "UTC+5:45"},
        {"", true, "\x1b[2J", 0, "[2J"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MailZoneName(c.view, c.useLocalTime, c.clock, TimeValue(c.offsetHours * 3600)), c.name)
            << c.view << " " << c.useLocalTime << " " << c.clock << " " << c.offsetHours;
}

TEST_F(AlertEmail, WithoutRecipientsNothingIsSentOrLogged) {
    SmtpPeer peer;
    gEmailServer = peer.server();
    SendCityAlert();
    TempDir::Write("EMAIL_ADDR.TXT", "");
    SendCityAlert();
    EXPECT_FALSE(std::filesystem::exists("archive.txt"));
    EXPECT_EQ(peer.Transcript(), "");
}

TEST_F(AlertEmail, TheMessageIsArchivedAndReceived) {
    SmtpPeer peer;
    gEmailServer = peer.server();
    const std::string longAddress = std::string(90, 'x') + "@example.test";
    TempDir::Write("EMAIL_ADDR.TXT", "first@example.test\r\nab\n" + longAddress + "\n");
    SendCityAlert("us");
    const std::string subject = "6.3 Earthquake 68 miles S of Alphaville, Testland";
    const std::string body = "Magnitude  6.3 earthquake has occurred 68 miles S of Alphaville, North Province, "
                             "Testland.\r\n" +
                             BodyTail("US: U.S. National Earthquake Information Center");
    EXPECT_EQ(TempDir::Read("archive.txt"), "2024-05-01 12:00:00 \nSubject: " + subject + "\n" + body + "\n");
    const std::string t = peer.Transcript();
    EXPECT_NE(t.find("C: RCPT TO:<first@example.test>\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("RCPT TO:<ab>"), std::string::npos) << t;
    EXPECT_NE(t.find("C: RCPT TO:<" + longAddress + ">\n"), std::string::npos) << t;
    const std::string m = peer.Message();
    // One To: field with the addresses it went to, folded; written at the program's clock's time.
    const std::string head = "Subject: " + subject + "\r\nFrom:alerts@quorview.test\r\nTo: first@example.test,\r\n " +
                             longAddress + "\r\nDate: Wed, 01 May 2024 12:00:00 +0000\r\nMessage-ID: <";
    EXPECT_EQ(m.substr(0, head.size()), head) << m;
    EXPECT_EQ(mailcheck::Problems(m, {"first@example.test", longAddress}), "");
    EXPECT_NE(m.find("Date/Time: 2024 May 01 11:20:05 UTC\r\nReporting Network: US: "), std::string::npos) << m;
    EXPECT_NE(m.find("\r\n\r\n\r\n\r\nDO NOT REPLY TO THIS MESSAGE.\r\n.\r\n"), std::string::npos) << m;
}

TEST_F(AlertEmail, FailuresAreArchivedWithTheRealReason) {
    TempDir::Write("EMAIL_ADDR.TXT", "first@example.test\n");
    struct Case {
        const char* what;
        bool peer;
        const char* sender;
        const char* reason;
        const char* reply = "550 no such user\r\n";  // the peer's answer to RCPT
    } cases[] = {
        {"refused recipient", true, "alerts@quorview.test", "550 no such user"},
        {"no server", false, "alerts@quorview.test", "no EMAIL SERVER is set"},
        {"sender without @", true, "alerts", "EMAIL SENDER has no @"},
        // One line in the archive however the peer answers.
        {"a refusal in lines", true, "alerts@quorview.test", "550-no such user 550 mailbox unknown",
         "550-no such user\r\n550 mailbox unknown\r\n"},
        {"a blank reply", true, "alerts@quorview.test", "empty reply from the SMTP server (250 awaited)", "\r\n"},
        {"a reply that reads as the all-clear", true, "alerts@quorview.test", "NOOP (250 awaited)", "NOOP\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("archive.txt");
        SmtpPeer peer({{SmtpPeer::Stage::kRcpt, {c.reply}}});
        gEmailServer = c.peer ? peer.server() : "";
        gEmailSender = c.sender;
        SendCityAlert();
        const std::string archive = TempDir::Read("archive.txt");
        const std::string tail = std::string("\ne-mail did not go out\n") + c.reason + "\n";
        ASSERT_GE(archive.size(), tail.size()) << c.what;
        EXPECT_EQ(archive.substr(archive.size() - tail.size()), tail) << c.what << "\n" << archive;
        EXPECT_EQ(archive.rfind("2024-05-01 12:00:00 \nSubject: 6.3 Earthquake", 0), 0u) << c.what;
    }
}

// A server that will not take one address still delivers to the others; each
// refusal is noted in the archive with the server's reply; only when it takes
// none did the e-mail not go out.
TEST_F(AlertEmail, ARefusedAddressCostsOnlyThatAddress) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> replies;
        std::vector<std::string> to;  // the To: field; empty when nothing went out
        const char* archived;         // what follows the body in the archive
    } cases[] = {
        {"one of three refused",
         {{"nosuchuser@example.test", "550 5.1.1 no such user\r\n"}},
         {"duty@example.test", "seismo@example.test"},
         "\ne-mail refused for nosuchuser@example.test: 550 5.1.1 no such user\n"},
        {"none taken",
         {{"duty@example.test", "550 no\r\n"},
          {"nosuchuser@example.test", "550 no such user\r\n"},
          {"seismo@example.test", "550-full\r\n550 try later\r\n"}},
         {},
         "\ne-mail refused for duty@example.test: 550 no\n"
         "\ne-mail refused for nosuchuser@example.test: 550 no such user\n"
         "\ne-mail refused for seismo@example.test: 550-full 550 try later\n"
         "\ne-mail did not go out\n550-full 550 try later\n"},
    };
    TempDir::Write("EMAIL_ADDR.TXT", "duty@example.test\nnosuchuser@example.test\nab\nseismo@example.test\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("archive.txt");
        SmtpPeer peer({}, INADDR_LOOPBACK, c.replies);
        gEmailServer = peer.server();
        SendCityAlert();
        const std::string archive = TempDir::Read("archive.txt");
        const std::string tail = std::string("DO NOT REPLY TO THIS MESSAGE.\n") + c.archived;
        ASSERT_GE(archive.size(), tail.size()) << archive;
        EXPECT_EQ(archive.substr(archive.size() - tail.size()), tail) << archive;
        if (c.to.empty()) {
            EXPECT_EQ(peer.Message(), "");
        } else {
            EXPECT_EQ(mailcheck::Problems(peer.Message(), c.to), "") << peer.Message();
        }
    }
}

TEST_F(AlertEmail, LocalTimeCountsDaylightTimeOnce) {
    SmtpPeer peer;
    gEmailServer = peer.server();
    TempDir::Write("EMAIL_ADDR.TXT", "first@example.test\n");
    // The clock's offset already holds the daylight hour.
    hl::VirtualClock().SetZone(-240, "EDT", true);
    gUseLocalTime = 1;
    gTimeZoneName = "EDT";
    SendCityAlert();
    EXPECT_EQ(gTimeZoneOffset.t, -4 * 3600.0);
    EXPECT_NE(peer.Message().find("Date/Time: 2024 May 01 07:20:05 EDT\r\n"), std::string::npos) << peer.Message();

    // With USE LOCAL TIME off the view's hours count, and daylight time with them.
    gUseLocalTime = 0;
    gLocalTimeHours = 9;
    gEmailServer.clear();  // the archive shows the text; the peer took its one session
    std::filesystem::remove("archive.txt");
    SendCityAlert();
    EXPECT_EQ(gTimeZoneOffset.t, 10 * 3600.0);
    EXPECT_NE(TempDir::Read("archive.txt").find("Date/Time: 2024 May 01 21:20:05 EDT\n"), std::string::npos);
}

// The send runs on its own thread: the caller, the window's thread, returns
// while the server still keeps its greeting back.
TEST_F(AlertEmail, TheCallerDoesNotWaitForTheServer) {
    SmtpPeer slow({{SmtpPeer::Stage::kGreeting, {"", {}, 1500}}});
    gEmailServer = slow.server();
    gSmtpTimeouts = {2000, 2000, 5000, 10000};
    TempDir::Write("EMAIL_ADDR.TXT", "first@example.test\n");
    SendAlertEmail(TestQuake(), "us", "us6000abcd", "Alphaville", "North Province", "Testland", 68, "S", 0);
    EXPECT_FALSE(WaitForOutgoingMail(0));
    EXPECT_EQ(TempDir::Read("archive.txt").rfind("2024-05-01 12:00:00 \nSubject: 6.3 Earthquake", 0), 0u);
    ASSERT_TRUE(WaitForOutgoingMail(10000));
    EXPECT_NE(slow.Message().find("DO NOT REPLY TO THIS MESSAGE.\r\n.\r\n"), std::string::npos);
    EXPECT_EQ(TempDir::Read("archive.txt").find("e-mail did not go out"), std::string::npos);
}

// A program that ends while a server keeps silent does not wait for it, and
// the archive says of each e-mail that it did not go out.
TEST_F(AlertEmail, TheProgramsEndArchivesWhatHasNotGoneOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from its start, in a folder of its own: it
    // keeps the parent's archive, which it finds already named.
    const std::string archive = std::filesystem::absolute("archive.txt").string();
    ::setenv("KESTRUNE_TEST_ARCHIVE", archive.c_str(), 0);
    EXPECT_EXIT(
        {
            SmtpPeer silent({{SmtpPeer::Stage::kGreeting, SmtpPeer::Answer::Silent()}});
            gEmailServer = silent.server();
            gArchiveFile = std::getenv("KESTRUNE_TEST_ARCHIVE");
            TempDir::Write("EMAIL_ADDR.TXT", "first@example.test\n");
            SendAlertEmail(TestQuake(), "us", "us6000abcd", "Alphaville", "North Province", "Testland", 68, "S", 0);
            SendAlertEmail(TestQuake(), "us", "us6000abce", "Alphaville", "", "Testland", 68, "S", 1);
            std::exit(WaitForOutgoingMail(200) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string text = TempDir::Read("archive.txt");
    std::size_t failures = 0;
    for (std::size_t at = 0; (at = text.find("\ne-mail did not go out\nthe program ended ", at)) != std::string::npos;
         ++at)
        ++failures;
    EXPECT_EQ(failures, 2u) << text;
    EXPECT_NE(text.find("\nSubject: 6.3 Earthquake 68 miles S of Alphaville Nuclear Power Plant"), std::string::npos)
        << text;
}

// Once the windows are gone, mail on its way still has its time to go out;
// after a termination signal the end waits for nothing.
TEST_F(AlertEmail, AtTheEndMailOnItsWayGoesOutUnlessTheProgramWasTerminated) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // As above: the children keep the parent's archive.
    const std::string archive = std::filesystem::absolute("archive.txt").string();
    ::setenv("KESTRUNE_TEST_END_ARCHIVE", archive.c_str(), 0);
    auto post = [](const std::string& server) {
        gEmailServer = server;
        gArchiveFile = std::getenv("KESTRUNE_TEST_END_ARCHIVE");
        gSmtpTimeouts = {2000, 2000, 5000, 10000};
        TempDir::Write("EMAIL_ADDR.TXT", "first@example.test\n");
        SendAlertEmail(TestQuake(), "us", "us6000abcd", "Alphaville", "North Province", "Testland", 68, "S", 0);
    };

    EXPECT_EXIT(
        {
            SmtpPeer slow({{SmtpPeer::Stage::kGreeting, {"", {}, 1500}}});
            post(slow.server());
            FinishOutgoingMail();
            std::exit(slow.Message().find("DO NOT REPLY TO THIS MESSAGE.\r\n.\r\n") != std::string::npos ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(TempDir::Read("archive.txt").find("e-mail did not go out"), std::string::npos)
        << TempDir::Read("archive.txt");

    EXPECT_EXIT(
        {
            SmtpPeer silent({{SmtpPeer::Stage::kGreeting, SmtpPeer::Answer::Silent()}});
            (void)platform::WatchTerminationSignals();
            std::raise(SIGTERM);
            post(silent.server());
            const auto start = std::chrono::steady_clock::now();
            FinishOutgoingMail();
            // Far less than the grace a normal end gives.
            std::exit(std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kMailGraceMs / 2) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_NE(TempDir::Read("archive.txt").find("\ne-mail did not go out\nthe program ended "), std::string::npos)
        << TempDir::Read("archive.txt");
}

// The city table is Windows-1252: the mail of an accented place reads back
// as the archive shows it, in Subject and body, whatever the server carries.
TEST_F(AlertEmail, AnAccentedPlaceReadsBackInEveryMailProgram) {
    struct Place {
        const char* name;
        const char* region;
        const char* country;
        int plant;
    } places[] = {
        {"Concepci\xf3n", "Biob\xedo", "Chile", 0},
        {"Chill\xe1n", "\xd1uble", "Chile", 0},
        {"\xdcsk\xfc" "dar", "", "Turkey", 0},
        {"A Coru\xf1" "a", "Galicia", "Espa\xf1" "a", 0},
        {"Tr\xe9" "cat\xe9", "", "Espa\xf1" "a", 1},
    };
    TempDir::Write("EMAIL_ADDR.TXT", "first@example.test\n");
    for (const bool offers8Bit : {true, false}) {
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(p.name) + (offers8Bit ? ", 8BITMIME" : ", 7-bit"));
            std::filesystem::remove("archive.txt");
            SmtpPeer peer({{SmtpPeer::Stage::kEhlo,
                            {offers8Bit ? "250-peer.test\r\n250 8BITMIME\r\n" : "250 peer.test\r\n"}}});
            gEmailServer = peer.server();
            SendAlertEmail(TestQuake(), "us", "us6000abcd", p.name, p.region, p.country, 68, "S", p.plant);
            ASSERT_TRUE(WaitForOutgoingMail(10000));
            // The archive: a time stamp line, "Subject: " and the subject, the body, a line end.
            const std::string archive = TempDir::Read("archive.txt");
            const std::size_t subject = archive.find("\nSubject: ") + 10, body = archive.find('\n', subject) + 1;
            ASSERT_EQ(archive.back(), '\n') << archive;
            const mailcheck::Texts texts{archive.substr(subject, body - 1 - subject),
                                         archive.substr(body, archive.size() - 1 - body)};
            ASSERT_NE(texts.subject.find(p.name), std::string::npos) << archive;
            EXPECT_EQ(mailcheck::Problems(peer.Message(), {"first@example.test"}, &texts), "") << peer.Message();
            EXPECT_EQ(peer.Transcript().find(" BODY=8BITMIME\n") != std::string::npos, offers8Bit);
        }
    }
}

// The address file as people write it: blanks around an address, an address
// twice, several on one line. Each address gets one message; the line of
// several gets none, and the archive says so.
TEST_F(AlertEmail, TheAddressFileLinesAsTheServerSeesThem) {
    SmtpPeer peer;
    gEmailServer = peer.server();
    TempDir::Write("EMAIL_ADDR.TXT",
                   "duty@example.test\n  seismo@example.test \nduty@example.test\n"
                   "duty@example.test, seismo@example.test\nab\n");
    SendCityAlert();
    const std::string t = peer.Transcript();
    const std::string rcpt = "C: RCPT TO:<duty@example.test>\nS: 250 recipient ok\n"
                             "C: RCPT TO:<seismo@example.test>\nS: 250 recipient ok\nC: DATA\n";
    EXPECT_NE(t.find(rcpt), std::string::npos) << t;
    EXPECT_EQ(mailcheck::Problems(peer.Message(), {"duty@example.test", "seismo@example.test"}), "")
        << peer.Message();
    const std::string archive = TempDir::Read("archive.txt");
    const std::string tail = "DO NOT REPLY TO THIS MESSAGE.\n"
                             "\ne-mail refused for duty@example.test, seismo@example.test: not one address\n";
    ASSERT_GE(archive.size(), tail.size()) << archive;
    EXPECT_EQ(archive.substr(archive.size() - tail.size()), tail) << archive;
}

// The SMTP client against a scripted peer on 127.0.0.1: whole dialogues,
// refusals at each stage, split, delayed and missing replies.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "net/smtp.h"
#include "platform/net/socket.h"
#include "tests/net/mail_check.h"
#include "tests/support/peer_process.h"
#include "tests/support/smtp_peer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

namespace {

using Stage = SmtpPeer::Stage;
using testsupport::CrlfLines;

// A recipient list as the address file gives it; freed with the object.
struct Recipients {
    // Owns the head of a list built by AppendStringNode, which SendMail receives as to.head. The
    // destructor frees it with FreeStringList, so each test's list lives exactly as long as its
    // Recipients.
    StringListNode* head = nullptr;
    Recipients(std::initializer_list<const char*> lines) {
        for (const char* l : lines) AppendStringNode(&head, l);
    }
    ~Recipients() { FreeStringList(&head); }
};

// A fixed Date and Message-ID are passed to every send, so the expected transcripts and messages
// can be written out in full. kStampFields is the header text these two produce.
const MailStamp kStamp{"Wed, 01 May 2024 12:00:00 +0000", "<1714564800.1.0@peer.test>"};
const std::string kStampFields = "Date: Wed, 01 May 2024 12:00:00 +0000\r\nMessage-ID: <1714564800.1.0@peer.test>\r\n";
// Every message carries these fields after the stamp. One of the two Content-Transfer-Encoding
// lines follows, chosen by what the server can carry.
const std::string kMimeFields = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n";
const std::string kQuotedPrintable = "Content-Transfer-Encoding: quoted-printable\r\n";
const std::string kEightBit = "Content-Transfer-Encoding: 8bit\r\n";

// Short bounds so that silent peers end the tests quickly; a folder of its
// own for the files the mail check writes.
class SmtpDialogue : public ::testing::Test {
protected:
    TempDir dir_;
    // gSmtpTimeouts is global, so SetUp saves it, installs short bounds and clears gSmtpError.
    // TearDown restores the saved value, so later tests see what they had before.
    void SetUp() override {
        saved_ = gSmtpTimeouts;
        gSmtpTimeouts = {2000, 2000, 400, 5000};
        gSmtpError.clear();
    }
    void TearDown() override { gSmtpTimeouts = saved_; }
    // Sends with a fixed sender and subject and with the shared timeouts and stamp. The tests
    // expect the result to be 0 when the message was accepted and 1 otherwise.
    int Send(const std::string& server, const Recipients& to, const std::string& body = "Line one.\r\nLine two.",
             std::vector<SmtpRefusal>* refused = nullptr) {
        return SendMail(server, "alerts@quorview.test", to.head, "6.3 Earthquake", body, gSmtpTimeouts, kStamp,
                        refused);
    }
    SmtpTimeouts saved_;
};

std::string HeloName() {
    return platform::net::LookUpAddress(0x7F000001).value_or("[127.0.0.1]");
}

// The addresses of the RCPT commands of a transcript, in order.
std::vector<std::string> AskedFor(const std::string& transcript) {
    std::vector<std::string> asked;
    const std::string verb = "C: RCPT TO:<";
    for (std::size_t at = 0; (at = transcript.find(verb, at)) != std::string::npos;) {
        const std::size_t end = transcript.find(">\n", at);
        asked.push_back(transcript.substr(at + verb.size(), end - at - verb.size()));
        at = end;
    }
    return asked;
}

// The client's side of a whole accepted dialogue up to DATA.
std::string OpeningTranscript() {
    // The default peer's EHLO reply names 8BITMIME, so MAIL carries BODY=8BITMIME. Callers append
    // whatever follows the first RCPT.
    return "S: 220 peer.test ready\n"
           "C: EHLO " + HeloName() + "\n"
           "S: 250-peer.test\n"
           "S: 250 8BITMIME\n"
           "C: MAIL FROM:<alerts@quorview.test> BODY=8BITMIME\n"
           "S: 250 sender ok\n"
           "C: RCPT TO:<first@example.test>\n"
           "S: 250 recipient ok\n";
}

}  // namespace

TEST_F(SmtpDialogue, TheWholeDialogueAsSentAndReceived) {
    SmtpPeer peer;
    Recipients to{"first@example.test", "ab", "second@example.test"};
    ASSERT_EQ(Send(peer.server(), to), 0) << gSmtpError << "\n" << peer.Transcript();
    // After a successful send, the test expects gSmtpError to read "NOOP".
    EXPECT_EQ(gSmtpError, "NOOP");
    // The short line gets no RCPT, and no place in the To: field.
    const std::string want = OpeningTranscript() +
                             "C: RCPT TO:<second@example.test>\n"
                             "S: 250 recipient ok\n"
                             "C: DATA\n"
                             "S: 354 end with .\n"
                             "C: Subject: 6.3 Earthquake\n"
                             "C: From:alerts@quorview.test\n"
                             "C: To: first@example.test, second@example.test\n"
                             "C: Date: Wed, 01 May 2024 12:00:00 +0000\n"
                             "C: Message-ID: <1714564800.1.0@peer.test>\n"
                             "C: MIME-Version: 1.0\n"
                             "C: Content-Type: text/plain; charset=UTF-8\n"
                             "C: Content-Transfer-Encoding: 8bit\n"
                             "C: \n"
                             "C: Line one.\n"
                             "C: Line two.\n"
                             "C: .\n"
                             "S: 250 queued\n"
                             "C: QUIT\n"
                             "S: 221 bye\n";
    EXPECT_EQ(peer.Transcript(), want);
    // peer.Message() is the data as sent after DATA, terminator included, so any dot-stuffing
    // would show here too.
    EXPECT_EQ(peer.Message(),
              "Subject: 6.3 Earthquake\r\nFrom:alerts@quorview.test\r\nTo: first@example.test, second@example.test\r\n" +
                  kStampFields + kMimeFields + kEightBit + "\r\nLine one.\r\nLine two.\r\n.\r\n");
}

TEST_F(SmtpDialogue, ARefusalAtEachStageEndsTheDialogueWithTheServersText) {
    struct Case {
        Stage stage;
        const char* reply;
        const char* lastCommand;  // the client's last line before the refusal; "" for none
    } cases[] = {
        {Stage::kGreeting, "554 no service here\r\n", ""},
        {Stage::kHelo, "501 bad name\r\n", "HELO"},
        {Stage::kMail, "550 sender refused\r\n", "MAIL FROM:<alerts@quorview.test> BODY=8BITMIME"},
        {Stage::kRcpt, "550 no such user\r\n", "RCPT TO:<first@example.test>"},
        {Stage::kData, "503 need recipients\r\n", "DATA"},
        {Stage::kMessage, "552 too big\r\n", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        SmtpPeer peer({{c.stage, {c.reply}}});
        Recipients to{"first@example.test"};
        EXPECT_EQ(Send(peer.server(), to), 1);
        // The expected error is the reply's text without its CRLF.
        std::string reply = c.reply;
        reply.resize(reply.size() - 2);
        EXPECT_EQ(gSmtpError, reply) << peer.Transcript();
        // Nothing is sent after a refusal: the refusal ends the transcript.
        const std::string t = peer.Transcript();
        const std::string tail = "S: " + reply + "\n";
        ASSERT_GE(t.size(), tail.size()) << t;
        EXPECT_EQ(t.substr(t.size() - tail.size()), tail) << t;
        // For kGreeting nothing was sent, so the whole transcript is the refusal. Otherwise the
        // client line just before the refusal must begin with lastCommand, which for kHelo is HELO
        // rather than the EHLO that opens the dialogue.
        if (c.lastCommand[0]) {
            // Searching back from the start of the tail finds the last client line; +4 skips its
            // "\nC: " prefix.
            const std::size_t before = t.rfind("\nC: ", t.size() - tail.size());
            ASSERT_NE(before, std::string::npos) << t;
            EXPECT_EQ(t.compare(before + 4, std::strlen(c.lastCommand), c.lastCommand), 0) << t;
        } else {
            EXPECT_EQ(t, tail);
        }
    }
}

// One address the server will not take costs only that address: the
// message goes to every one it took; none taken is the send's failure.
TEST_F(SmtpDialogue, RefusedRecipientsAreNotedAndTheOthersGetTheMessage) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> replies;  // RCPT replies by address; others "250 recipient ok"
        int result;
        const char* to;  // the To: field; "" when no message went out
        std::vector<SmtpRefusal> refused;
        const char* error;
    } cases[] = {
        {"the middle one refused",
         {{"nosuchuser@example.test", "550 no such user\r\n"}},
         0,
         "To: duty@example.test, seismo@example.test\r\n",
         {{"nosuchuser@example.test", "550 no such user"}},
         "NOOP"},
        {"a refusal and a taking in several lines",
         {{"duty@example.test", "250-duty ok\r\n250 queued later\r\n"},
          {"nosuchuser@example.test", "550-no such user\r\n550 mailbox unknown\r\n"}},
         0,
         "To: duty@example.test, seismo@example.test\r\n",
         {{"nosuchuser@example.test", "550-no such user 550 mailbox unknown"}},
         "NOOP"},
        {"the first refused for now, the last for good",
         {{"duty@example.test", "450 try later\r\n"}, {"seismo@example.test", "553 not here\r\n"}},
         0,
         "To: nosuchuser@example.test\r\n",
         {{"duty@example.test", "450 try later"}, {"seismo@example.test", "553 not here"}},
         "NOOP"},
        {"none taken",
         {{"duty@example.test", "550 no\r\n"},
          {"nosuchuser@example.test", "550 no such user\r\n"},
          {"seismo@example.test", "550-closed\r\n550 for now\r\n"}},
         1,
         "",
         {{"duty@example.test", "550 no"},
          {"nosuchuser@example.test", "550 no such user"},
          {"seismo@example.test", "550-closed 550 for now"}},
         "550-closed 550 for now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The peer answers each RCPT from c.replies by address, and with "250 recipient ok" for
        // any other.
        SmtpPeer peer({}, INADDR_LOOPBACK, c.replies);
        Recipients to{"duty@example.test", "nosuchuser@example.test", "ab", "seismo@example.test"};
        // Prefilled with a stale entry. The size check below shows that SendMail replaces the
        // list's content rather than appending to it.
        std::vector<SmtpRefusal> refused{{"left", "over"}};
        EXPECT_EQ(Send(peer.server(), to, "Body.", &refused), c.result);
        // A multi-line reply is noted with its lines joined by one blank, and a 450 refusal counts
        // just like a 553. When no address was taken, gSmtpError holds the last refusal's text,
        // here seismo's joined reply.
        EXPECT_EQ(gSmtpError, c.error);
        ASSERT_EQ(refused.size(), c.refused.size());
        for (std::size_t i = 0; i < refused.size(); ++i) {
            EXPECT_EQ(refused[i].address, c.refused[i].address);
            EXPECT_EQ(refused[i].reply, c.refused[i].reply);
        }
        const std::string t = peer.Transcript();
        // Every address was asked for, the short line never.
        for (const char* a : {"duty", "nosuchuser", "seismo"})
            EXPECT_NE(t.find(std::string("C: RCPT TO:<") + a + "@example.test>\n"), std::string::npos) << t;
        EXPECT_EQ(t.find("<ab>"), std::string::npos) << t;
        if (c.result == 0) {
            EXPECT_NE(t.find("C: QUIT\nS: 221 bye\n"), std::string::npos) << t;
            // The To: field lists only the taken addresses, in the order of the list.
            EXPECT_EQ(peer.Message(),
                      "Subject: 6.3 Earthquake\r\nFrom:alerts@quorview.test\r\n" + std::string(c.to) + kStampFields +
                          kMimeFields + kEightBit + "\r\nBody.\r\n.\r\n");
        } else {
            // As after any refusal, nothing more is sent.
            EXPECT_EQ(t.find("C: DATA"), std::string::npos) << t;
            EXPECT_EQ(t.find("C: QUIT"), std::string::npos) << t;
        }
    }
}

TEST_F(SmtpDialogue, AnAcceptedMessageIsSentWhateverQuitGets) {
    const std::vector<SmtpPeer::Answer> quits = {
        SmtpPeer::Answer("500 what quit\r\n"), SmtpPeer::Answer::HangUp(), SmtpPeer::Answer::Silent()};
    // A QUIT answered with an error, a closed connection or silence changes nothing once the
    // message was accepted: the result stays 0 and QUIT was still sent.
    for (const SmtpPeer::Answer& quit : quits) {
        SCOPED_TRACE(quit.text + (quit.hangUp ? "hang-up" : "") + (quit.silent ? "silent" : ""));
        SmtpPeer peer({{Stage::kQuit, quit}});
        Recipients to{"first@example.test"};
        EXPECT_EQ(Send(peer.server(), to), 0) << gSmtpError << "\n" << peer.Transcript();
        EXPECT_EQ(gSmtpError, "NOOP");
        EXPECT_NE(peer.Transcript().find("C: QUIT\n"), std::string::npos);
    }
}

TEST_F(SmtpDialogue, SplitDelayedAndMultiLineRepliesAreReadToTheirFinalLine) {
    // A greeting in three lines, cut inside the code and inside a line, each
    // piece late: HELO must wait for the last line, and MAIL must not take
    // the greeting's rest for its own reply.
    const std::string greeting = "220-peer.test welcome\r\n220-more words\r\n220 ready\r\n";
    const std::string helo = "250-peer.test\r\n250-SIZE 1000\r\n250 HELP\r\n";
    // The greeting is 50 bytes. The cuts at offsets 2, 9, 30 and 47 fall inside its first code and
    // inside each of its three lines, and the pieces are sent late.
    SmtpPeer peer({{Stage::kGreeting, {greeting, {2, 9, 30, 47}, 40}},
                   {Stage::kHelo, {helo, {16, 17}, 30}},
                   {Stage::kRcpt, {"250 ok\r\n", {1, 2, 3}, 20}},
                   {Stage::kMessage, {"250-queued\r\n250 as 12\r\n", {10}, 50}}});
    Recipients to{"first@example.test"};
    ASSERT_EQ(Send(peer.server(), to), 0) << gSmtpError << "\n" << peer.Transcript();
    // This EHLO reply names no 8BITMIME, so MAIL goes out without BODY=8BITMIME.
    const std::string want = "S: 220-peer.test welcome\nS: 220-more words\nS: 220 ready\n"
                             "C: EHLO " + HeloName() + "\n"
                             "S: 250-peer.test\nS: 250-SIZE 1000\nS: 250 HELP\n"
                             "C: MAIL FROM:<alerts@quorview.test>\n"
                             "S: 250 sender ok\n"
                             "C: RCPT TO:<first@example.test>\n"
                             "S: 250 ok\n"
                             "C: DATA\n";
    const std::string t = peer.Transcript();
    EXPECT_EQ(t.substr(0, want.size()), want) << t;
    // The two-line answer to the message must be read whole before QUIT. Otherwise QUIT would take
    // its second line as its own reply.
    EXPECT_NE(t.find("S: 250-queued\nS: 250 as 12\nC: QUIT\nS: 221 bye\n"), std::string::npos) << t;

    // A multi-line refusal is reported whole.
    SmtpPeer refusing({{Stage::kMail, {"550-first line\r\n550 second line\r\n", {5}, 20}}});
    // Cut after five bytes, the refusal still comes back whole, its lines joined by a blank.
    EXPECT_EQ(Send(refusing.server(), to), 1);
    EXPECT_EQ(gSmtpError, "550-first line 550 second line") << refusing.Transcript();
}

TEST_F(SmtpDialogue, SilentAndVanishingPeersEndWithinTheBounds) {
    struct Case {
        Stage stage;
        bool hangUp;
        const char* error;
    } cases[] = {
        {Stage::kGreeting, false, "socket read timeout"},
        {Stage::kHelo, false, "socket read timeout"},
        {Stage::kData, false, "socket read timeout"},
        {Stage::kMessage, false, "socket read timeout"},
        {Stage::kGreeting, true, "connection closed by the SMTP server"},
        {Stage::kRcpt, true, "connection closed by the SMTP server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error + std::to_string(static_cast<int>(c.stage)));
        // In each case the peer falls silent or hangs up at one stage. Silence must end as a read
        // timeout and a hang-up as a closed connection.
        SmtpPeer peer({{c.stage, c.hangUp ? SmtpPeer::Answer::HangUp() : SmtpPeer::Answer::Silent()}});
        Recipients to{"first@example.test"};
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Send(peer.server(), to), 1);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(gSmtpError, c.error) << peer.Transcript();
        // Well inside the whole dialogue's bound, not a hang.
        EXPECT_LT(took, std::chrono::milliseconds(gSmtpTimeouts.totalMs));
    }

    // A peer that trickles its reply forever is cut off by the reply's bound.
    SmtpPeer trickling({{Stage::kGreeting, {"220-a\r\n220-b\r\n220-c\r\n220-d\r\n220 e\r\n", {7, 14, 21, 28}, 150}}});
    Recipients to{"first@example.test"};
    // The greeting arrives in five late pieces, so data keeps coming. The test still expects a
    // read timeout, because the reply as a whole is not done in time.
    EXPECT_EQ(Send(trickling.server(), to), 1);
    EXPECT_EQ(gSmtpError, "socket read timeout");
}

TEST_F(SmtpDialogue, ServersThatCannotBeReachedOrUsed) {
    Recipients to{"first@example.test"};
    // ClosedPort has no listener, so connecting fails, and the error text ends with the refusal
    // reason.
    EXPECT_EQ(Send("127.0.0.1:" + std::to_string(PeerProcess::ClosedPort()), to), 1);
    EXPECT_EQ(gSmtpError, "connection to host failed: Connection refused");

    // Port 0 is not accepted as a server address.
    EXPECT_EQ(Send("127.0.0.1:0", to), 1);
    EXPECT_EQ(gSmtpError, "invalid SMTP server");

    // A name is looked up; a dotted address is taken as it stands, even one
    // that no name belongs to.
    SmtpPeer named;
    EXPECT_EQ(Send("localhost:" + std::to_string(named.port()), to), 0) << gSmtpError << named.Transcript();
    SmtpPeer nameless({}, 0x7F0000FE);
    EXPECT_EQ(Send(nameless.server(), to), 0) << gSmtpError << nameless.Transcript();

    // Said as what it is, not left over from the send before.
    gSmtpError = "left over";
    // Called without timeouts or a stamp, SendMail still checks its settings. An empty server and
    // a sender without '@' each fail with their own text, replacing the stale "left over".
    EXPECT_EQ(SendMail("", "alerts@quorview.test", to.head, "s", "b"), 1);
    EXPECT_EQ(gSmtpError, "no EMAIL SERVER is set");
    EXPECT_EQ(SendMail("127.0.0.1:25", "alerts", to.head, "s", "b"), 1);
    EXPECT_EQ(gSmtpError, "EMAIL SENDER has no @");
}

// Bare LF and bare CR both become CRLF, and LF followed by CR counts as two line ends. A trailing
// LF adds an empty last line. A line starting with '.' gets a second one. An empty body is one
// empty line before the terminator.
TEST(SmtpMessage, LineEndsDotsAndHeaderValues) {
    struct Case {
        const char* body;
        const char* sent;  // the message after the blank line, terminator included
    } cases[] = {
        {"a\r\nb", "a\r\nb\r\n.\r\n"},
        {"a\nb\n", "a\r\nb\r\n\r\n.\r\n"},
        {"a\rb", "a\r\nb\r\n.\r\n"},
        {"a\n\rb", "a\r\n\r\nb\r\n.\r\n"},
        {".starts", "..starts\r\n.\r\n"},
        {"a\n.\nb", "a\r\n..\r\nb\r\n.\r\n"},
        {"a\r\n..b", "a\r\n...b\r\n.\r\n"},
        {"mid.dot.", "mid.dot.\r\n.\r\n"},
        {"", "\r\n.\r\n"},
    };
    // ASCII lines of any sane length are the same in either encoding.
    for (const auto& [encoding, field] : {std::pair{MailBody::kQuotedPrintable, kQuotedPrintable},
                                          std::pair{MailBody::kEightBit, std::string("Content-Transfer-Encoding: 8bit\r\n")}}) {
        // Every case runs under both encodings, and the text after the blank line must be
        // identical.
        for (const Case& c : cases) {
            const std::string m = SmtpMessageText("s", "f@b.test", {"a@b.test"}, c.body, kStamp, encoding);
            const std::string head =
                "Subject: s\r\nFrom:f@b.test\r\nTo: a@b.test\r\n" + kStampFields + kMimeFields + field + "\r\n";
            ASSERT_EQ(m.substr(0, head.size()), head) << c.body;
            EXPECT_EQ(m.substr(head.size()), c.sent) << c.body;
        }
    }

    // No header value can start a header or a command of its own.
    const std::string m = SmtpMessageText("hi\r\nBcc: x@y.test\t", "f@b.test\nX-Forged: 1",
                                          {"a@b.test\r\nBcc: x@y.test", "c@d\x01.test", "\xe9\xe8\xea", "ren\xe9@x.test"}, "body",
                                          {"Wed\r\nBcc: x@y.test", "<a@b>\n"}, MailBody::kQuotedPrintable);
    // Header lines stay ASCII: an address's other bytes are left out, and an address of nothing else with them.
    EXPECT_EQ(m, "Subject: hiBcc: x@y.test\r\nFrom:f@b.testX-Forged: 1\r\nTo: a@b.testBcc: x@y.test, c@d.test, ren@x.test\r\n"
                 "Date: WedBcc: x@y.test\r\nMessage-ID: <a@b>\r\n" +
                     kMimeFields + kQuotedPrintable + "\r\nbody\r\n.\r\n");
    // In the message above, CR, LF, TAB and the 0x01 byte are removed from each header value,
    // which glues a would-be extra field onto the value before it. WithoutControls drops NUL and
    // DEL but keeps bytes above 0x7F such as 0xE9.
    EXPECT_EQ(WithoutControls(std::string("a\0b\x7f" "c\xe9", 6)), "abc\xe9");
    // Its only address has no ASCII byte and is dropped, and with no address left the To: field
    // reads undisclosed-recipients:;.
    const std::string none = SmtpMessageText("s", "f@b.test", {"\xe9\xe8\xea"}, "body", kStamp, MailBody::kEightBit);
    EXPECT_NE(none.find("\r\nTo: undisclosed-recipients:;\r\nDate: "), std::string::npos) << none;
}

TEST(SmtpMessage, DatesStampsAndTheFoldedToField) {
    struct DateCase {
        std::int64_t seconds;
        int offsetMinutes;
        const char* text;
    } dates[] = {
        {0, 0, "Thu, 01 Jan 1970 00:00:00 +0000"},
        {1714564800, 0, "Wed, 01 May 2024 12:00:00 +0000"},
        {1714564800, 120, "Wed, 01 May 2024 14:00:00 +0200"},
        {1714564800, -330, "Wed, 01 May 2024 06:30:00 -0530"},
        {1709251199, 60, "Fri, 01 Mar 2024 00:59:59 +0100"},   // over the leap day's end
        {1735689599, -600, "Tue, 31 Dec 2024 13:59:59 -1000"},  // the year's last second, west
    };
    // The shown time is the instant shifted by offsetMinutes. 120 gives 14:00:00 +0200, -330 gives
    // 06:30:00 -0530, and a +60 or -600 shift can change the day, month or year.
    for (const DateCase& d : dates) EXPECT_EQ(MailDateText(d.seconds, d.offsetMinutes), d.text) << d.seconds;

    // Each stamp has an id of its own, "<left@right>" with nothing that ends it early.
    const MailStamp a = NewMailStamp(1714564800, 0), b = NewMailStamp(1714564800, 0);
    EXPECT_EQ(a.date, "Wed, 01 May 2024 12:00:00 +0000");
    EXPECT_NE(a.messageId, b.messageId);
    for (const std::string& id : {a.messageId, b.messageId}) {
        ASSERT_GE(id.size(), 5u) << id;
        EXPECT_EQ(id.front(), '<') << id;
        EXPECT_EQ(id.back(), '>') << id;
        const std::string inner = id.substr(1, id.size() - 2);
        EXPECT_EQ(std::count(inner.begin(), inner.end(), '@'), 1) << id;
        EXPECT_NE(inner.front(), '@') << id;
        EXPECT_NE(inner.back(), '@') << id;
        EXPECT_EQ(inner.find_first_of("<> \t\r\n\"()[],;:\\"), std::string::npos) << id;
    }

    // Sixty addresses: one field, folded before an address that would pass 78.
    std::vector<std::string> names;
    std::string joined;
    for (int i = 0; i < 60; ++i) {
        names.push_back("recipient" + std::to_string(i) + "@example.test");
        joined += (i ? ", " : "") + names.back();
    }
    const std::string m = SmtpMessageText("s", "f@b.test", names, "body", kStamp, MailBody::kQuotedPrintable);
    // head ends after the CRLF of the last header line, so every header line keeps its CRLF for
    // the split below.
    const std::string head = m.substr(0, m.find("\r\n\r\n") + 2);
    std::size_t toFields = 0;
    std::string to;
    for (std::size_t at = 0; at < head.size();) {
        const std::size_t end = head.find("\r\n", at);
        const std::string line = head.substr(at, end - at);
        at = end + 2;
        EXPECT_LE(line.size(), 78u) << line;
        // A continuation counts only when it starts with a blank and follows a To: text ending in
        // ','. Appending it restores ", " between addresses, so the rebuilt field must equal the
        // unfolded list.
        if (line.rfind("To:", 0) == 0) ++toFields, to = line;
        else if (!to.empty() && line.front() == ' ' && toFields == 1 && to.back() == ',') to += line;
    }
    EXPECT_EQ(toFields, 1u);
    EXPECT_EQ(to, "To: " + joined);
}

TEST_F(SmtpDialogue, RecipientsCannotInjectCommands) {
    struct Case {
        const char* line;
        const char* rcpt;  // the one RCPT command sent; "" when the line is not asked for
    } cases[] = {
        // With its line end gone the line holds a blank: several addresses, none asked for.
        {"first@example.test\r\nRCPT TO:<evil@example.test>", ""},
        {"first@example.test\r\nRCPT\tTO:<evil@example.test>", "C: RCPT TO:<first@example.testRCPTTO:<evil@example.test>>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SmtpPeer peer;
        Recipients to{c.line, "second@example.test"};
        ASSERT_EQ(Send(peer.server(), to), 0) << gSmtpError << peer.Transcript();
        const std::string t = peer.Transcript();
        if (c.rcpt[0]) {
            EXPECT_NE(t.find(c.rcpt), std::string::npos) << t;
        }
        EXPECT_EQ(AskedFor(t).size(), c.rcpt[0] ? 2u : 1u) << t;
        // No RCPT is ever sent for the injected address itself.
        EXPECT_EQ(t.find("C: RCPT TO:<evil"), std::string::npos) << t;
    }
}

TEST_F(SmtpDialogue, ALongMessageGoesOutWhole) {
    SmtpPeer peer;
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back("recipient" + std::to_string(i) + "@example.test");
    Recipients to{};
    for (const std::string& n : names) AppendStringNode(&to.head, n);
    std::string body;
    // Every second line of the body is a lone '.', 3000 times, so the message is only right if
    // each is doubled and none is taken as the end.
    for (int i = 0; i < 3000; ++i) body += "A line of the body that is long enough to matter.\r\n.\r\n";
    ASSERT_EQ(Send(peer.server(), to, body), 0) << gSmtpError;
    const std::string m = peer.Message();
    // The peer's copy must equal SmtpMessageText's output for the same input byte for byte, folded
    // 60-address To: field and dot-stuffing included.
    EXPECT_EQ(m, SmtpMessageText("6.3 Earthquake", "alerts@quorview.test", names, body, kStamp, MailBody::kEightBit));
    EXPECT_GT(m.size(), 150000u);
}

// Place names of the city table are Windows-1252: every mail program must
// read them back, whether the server carries 8-bit text, only 7-bit, or
// speaks the older dialogue without EHLO.
TEST_F(SmtpDialogue, TextOutsideAsciiReadsBackWhateverTheServerCarries) {
    // 159 bytes of accented text and 158 of ASCII run well past a 78-byte line, so each subject
    // has to span several header lines.
    std::string longAccented;
    while (longAccented.size() < 159) longAccented += "Chill\xe1n Copiap\xf3 ";
    longAccented.resize(159);
    std::string longAscii;
    while (longAscii.size() < 159) longAscii += "6.3 Earthquake 68 miles S of Alphaville ";
    longAscii.resize(158);
    const struct Sample {
        const char* what;
        std::string subject, body;
        bool fits8Bit = true;  // every line within what 8-bit transport allows
    } samples[] = {
        {"ASCII", "6.3 Earthquake 68 miles S of Alphaville, Testland", "Magnitude  6.3 earthquake.\r\nLine two."},
        {"Concepci\xf3n", "6.3 Earthquake 20 miles N of Concepci\xf3n, Chile",
         "Magnitude  6.3 earthquake has occurred 20 miles N of Concepci\xf3n, Biob\xedo, Chile.\r\nDate/Time: x\n"},
        {"\xdcsk\xfc" "dar", "5.1 Earthquake 3 miles E of \xdcsk\xfc" "dar, Turkey", "\xdcsk\xfc" "dar"},
        {"A Coru\xf1" "a", "4.2 Earthquake in A Coru\xf1" "a", "A Coru\xf1" "a, Galicia, Spain.\r\n"},
        {"a long subject outside ASCII", longAccented, longAccented + "\r\n" + longAccented},
        {"a long ASCII subject", longAscii, "x"},
        {"an ASCII subject without blanks to fold at", std::string(120, 'x'), "x"},
        {"dots, '=' and trailing blanks", "a=b = c",
         ".starts\r\n.\r\n= sign =3D\r\ntrailing blanks   \r\ntab\t\r\n\xe9 at the end \xe9\r\n. \r\n"},
        {"a line longer than a quoted-printable one", "s",
         std::string(70, 'a') + "\xe9\xe9\xe9 " + std::string(70, '.') + "=" + std::string(80, ' ') + "b"},
        {"a line longer than any 8-bit one", "s", "short\r\n" + std::string(600, '\xf1') + "\r\nend", false},
        {"the euro and the unassigned bytes", "Price \x80 5 \x81\x8d", "\x80\x81\x8d\x8f\x90\x9d\xff"},
        {"a subject that reads as an encoded word", "=?UTF-8?B?QQ==?=", "=?UTF-8?B?QQ==?="},
        {"blanks at the subject's ends", " leading and trailing ", " body "},
        {"nothing", "", ""},
    };
    enum class Server { k8BitMime, kSevenBit, kHeloOnly };
    for (const Server server : {Server::k8BitMime, Server::kSevenBit, Server::kHeloOnly}) {
        for (const Sample& s : samples) {
            SCOPED_TRACE(std::string(s.what) + ", server " + std::to_string(static_cast<int>(server)));
            // The 8BITMIME server names the extension in lower case. The 7-bit one lists
            // extensions without it. The third refuses EHLO, so the client has to fall back to
            // HELO.
            const SmtpPeer::Answer ehlo = server == Server::k8BitMime ? SmtpPeer::Answer(
                                                                            "250-peer.test\r\n250-SIZE 100000\r\n"
                                                                            "250-8bitmime\r\n250 HELP\r\n")
                                          : server == Server::kSevenBit
                                              ? SmtpPeer::Answer("250-peer.test\r\n250 SIZE 100000\r\n")
                                              : SmtpPeer::Answer("502 5.5.1 command not recognized\r\n");
            SmtpPeer peer({{Stage::kEhlo, ehlo}});
            Recipients to{"first@example.test"};
            ASSERT_EQ(SendMail(peer.server(), "alerts@quorview.test", to.head, s.subject, s.body, gSmtpTimeouts,
                               kStamp),
                      0)
                << gSmtpError << peer.Transcript();
            const std::string t = peer.Transcript();
            // 8bit is expected only where the server named 8BITMIME and every body line fits 8-bit
            // transport. In every other case the message goes quoted-printable and MAIL carries no
            // BODY=8BITMIME.
            const bool eightBit = server == Server::k8BitMime && s.fits8Bit;
            EXPECT_NE(t.find(std::string("C: MAIL FROM:<alerts@quorview.test>") + (eightBit ? " BODY=8BITMIME" : "") +
                             "\n"),
                      std::string::npos)
                << t;
            EXPECT_EQ(t.find("C: HELO ") != std::string::npos, server == Server::kHeloOnly) << t;
            // Received undoes dot-stuffing and drops the terminator, giving the message as a
            // server would store it.
            const std::string received = mailcheck::Received(peer.Message());
            EXPECT_NE(received.find(eightBit ? "\r\nContent-Transfer-Encoding: 8bit\r\n"
                                             : "\r\nContent-Transfer-Encoding: quoted-printable\r\n"),
                      std::string::npos)
                << received;
            const mailcheck::Texts texts{s.subject, s.body};
            // The check decodes the Subject and body and compares them with the Windows-1252
            // samples it is handed as files.
            EXPECT_EQ(mailcheck::Problems(peer.Message(), {"first@example.test"}, &texts), "") << received;
            // Header lines within 78 wherever the text allows a fold; quoted-printable ones within 76.
            const std::size_t split = received.find("\r\n\r\n");
            ASSERT_NE(split, std::string::npos) << received;
            for (const std::string& line : CrlfLines(received.substr(0, split)))
                EXPECT_LE(line.size(), 78u) << line;
            // Quoted-printable body lines must stay within 76 characters; 8-bit body lines are not
            // bounded here.
            if (!eightBit) {
                for (const std::string& line : CrlfLines(received.substr(split + 4))) EXPECT_LE(line.size(), 76u) << line;
            }
        }
    }
}

// Which lines of the address list become RCPT commands, and which replies
// take an address: 251 forwards it, and is as good as 250.
TEST_F(SmtpDialogue, WhichLinesAreAskedForAndWhichRepliesTakeThem) {
    struct Case {
        const char* what;
        std::vector<const char*> lines;
        std::map<std::string, std::string> replies;  // RCPT replies by address; others "250 recipient ok"
        std::vector<std::string> asked;              // the RCPT commands' addresses, in order
        std::vector<std::string> to;                 // the To: field; empty when no message went out
        std::vector<SmtpRefusal> refused;
        const char* error;
    } cases[] = {
        {"251 forwards",
         {"a@example.test", "b@example.test"},
         {{"b@example.test", "251 User not local; will forward to <b@elsewhere.test>\r\n"}},
         {"a@example.test", "b@example.test"},
         {"a@example.test", "b@example.test"},
         {},
         "NOOP"},
        {"251 alone, in lines",
         {"b@example.test"},
         {{"b@example.test", "251-not local\r\n251 2.1.5 will forward\r\n"}},
         {"b@example.test"},
         {"b@example.test"},
         {},
         "NOOP"},
        {"252 and 550 still refuse",
         {"a@example.test", "b@example.test", "c@example.test"},
         {{"a@example.test", "252 cannot verify\r\n"}, {"b@example.test", "550 no such user\r\n"}},
         {"a@example.test", "b@example.test", "c@example.test"},
         {"c@example.test"},
         {{"a@example.test", "252 cannot verify"}, {"b@example.test", "550 no such user"}},
         "NOOP"},
        {"blanks around an address are not sent",
         {"  a@example.test  ", "\tb@example.test \t", "   ", " ab "},
         {},
         {"a@example.test", "b@example.test"},
         {"a@example.test", "b@example.test"},
         {},
         "NOOP"},
        {"an address twice is asked for once; another case is another address",
         {"a@example.test", " a@example.test", "A@example.test", "a@example.test"},
         {},
         {"a@example.test", "A@example.test"},
         {"a@example.test", "A@example.test"},
         {},
         "NOOP"},
        {"a refused address twice is refused once",
         {"x@example.test", "a@example.test", "x@example.test "},
         {{"x@example.test", "550 no\r\n"}},
         {"x@example.test", "a@example.test"},
         {"a@example.test"},
         {{"x@example.test", "550 no"}},
         "NOOP"},
        {"a line of several addresses is not asked for",
         {"a@example.test, b@example.test", "c@example.test; d@example.test", "e@example.test f@example.test",
          "g@example.test"},
         {},
         {"g@example.test"},
         {"g@example.test"},
         {{"a@example.test, b@example.test", "not one address"},
          {"c@example.test; d@example.test", "not one address"},
          {"e@example.test f@example.test", "not one address"}},
         "NOOP"},
        {"only a line of several addresses",
         {" a@example.test,b@example.test "},
         {},
         {},
         {},
         {{"a@example.test,b@example.test", "not one address"}},
         "not one address"},
    };
    // 251 takes an address like 250 and notes no refusal, while 252 refuses. Blanks around a line
    // are trimmed, and blank or short lines are skipped. A repeated address is asked for once, but
    // a different case makes another address. A refused address repeated is noted once. A line
    // holding several addresses, split by comma, semicolon or blank, gets no RCPT and is noted,
    // trimmed, as "not one address". If that leaves none, the send fails with that text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmtpPeer peer({}, INADDR_LOOPBACK, c.replies);
        Recipients to{};
        for (const char* line : c.lines) AppendStringNode(&to.head, line);
        std::vector<SmtpRefusal> refused;
        // The result is 1 exactly when no message is expected, that is, when no address was taken.
        EXPECT_EQ(Send(peer.server(), to, "Body.", &refused), c.to.empty() ? 1 : 0);
        EXPECT_EQ(gSmtpError, c.error);
        const std::string t = peer.Transcript();
        EXPECT_EQ(AskedFor(t), c.asked) << t;
        ASSERT_EQ(refused.size(), c.refused.size());
        for (std::size_t i = 0; i < refused.size(); ++i) {
            EXPECT_EQ(refused[i].address, c.refused[i].address);
            EXPECT_EQ(refused[i].reply, c.refused[i].reply);
        }
        if (c.to.empty()) {
            EXPECT_EQ(peer.Message(), "");
        } else {
            // When a message went out, the mail check confirms one To: field listing exactly c.to.
            EXPECT_EQ(mailcheck::Problems(peer.Message(), c.to), "") << peer.Message();
        }
    }
}

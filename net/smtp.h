#pragma once
// The SMTP client of the alert e-mail: one message over one TCP connection,
// in a single blocking call whose every wait is bounded.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/socket.h"

struct StringListNode;

// Why the last send of this thread failed; "NOOP" while one runs. Each thread
// has its own: the alert e-mail is sent on a thread of its own.
extern thread_local std::string gSmtpError;

// Bounds of the waits of one send, in milliseconds. The whole dialogue never
// takes longer than total, so the program it blocks comes back.
struct SmtpTimeouts {
    int lookUpMs = 10000;  // server name, and the local name for HELO
    int connectMs = 10000;
    int replyMs = 30000;   // one reply, however it is split; also one blocked send
    int totalMs = 60000;
};
extern SmtpTimeouts gSmtpTimeouts;  // tests shorten them

// Thrown inside the client only; the text is in gSmtpError.
struct SmtpException {};

// What makes a message one of its own: when it was written, and a name no
// other message has.
struct MailStamp {
    std::string date;       // "Sun, 13 Dec 2026 08:14:51 +0100"
    std::string messageId;  // "<...@host>"
};
// The date-time of a header for seconds since 1970 (UTC) and the local
// offset in minutes east of UTC; English names whatever the locale.
std::string MailDateText(std::int64_t unixSeconds, int offsetMinutes);
// A stamp for a message written at that moment; its id is new at every call.
MailStamp NewMailStamp(std::int64_t unixSeconds, int offsetMinutes);
// The same from the system clock.
MailStamp MailStampNow();

// How the body travels: as UTF-8 octets where the server offered 8BITMIME
// and every line fits, else quoted-printable, which any server carries.
enum class MailBody { kEightBit, kQuotedPrintable };

// A recipient the server would not take, and its reply as one line.
struct SmtpRefusal {
    std::string address, reply;
};

// One message. It holds, not owns, the texts and the recipient list.
class Smtp {
public:
    Smtp(const std::string& server, const std::string& sender, const StringListNode* recipients,
         const std::string& subject, const std::string& body, const MailStamp& stamp,
         const SmtpTimeouts& timeouts = gSmtpTimeouts);
    virtual ~Smtp();
    Smtp(const Smtp&) = delete;
    Smtp& operator=(const Smtp&) = delete;

    // The dialogue; throws SmtpException. The message goes to every
    // recipient the server takes (250 or 251), each address once; only when
    // it takes none is that a failure.
    // Once the server accepted the message a failing QUIT no longer counts.
    void Send();
    // The recipients the server would not take, and lines that are not one
    // address (never asked for), in list order.
    const std::vector<SmtpRefusal>& refused() const { return refused_; }

    // Sends all of text.
    void SmtpSendText(std::string_view text);
    // One whole reply, multi-line replies to their final line, line ends
    // included; bytes after it wait for the next reply.
    std::string SmtpReadReply();

private:
    using Clock = std::chrono::steady_clock;

    void Connect();
    void Greeting();
    void Hello();
    void MailFrom();
    void RecipientsTo();
    void Data();
    void Message();
    void Quit();
    void Command(const std::string& text, const char* code);
    // The local host's name for EHLO and HELO, else its dotted address.
    std::string HelloName();
    void Expect(const char* code);
    [[noreturn]] void Fail(std::string text);
    // ms, cut to what is left of the whole dialogue.
    int Within(int ms) const;

    const std::string& server_;
    const std::string& sender_;
    const StringListNode* recipients_;
    const std::string& subject_;
    const std::string& body_;
    const MailStamp& stamp_;
    SmtpTimeouts timeouts_;
    Clock::time_point deadline_;
    platform::net::Socket socket_;
    std::string pending_;  // received bytes past the last reply
    bool offers8BitMime_ = false;
    MailBody encoding_ = MailBody::kQuotedPrintable;
    std::vector<std::string> accepted_;
    std::vector<SmtpRefusal> refused_;
};

// 0 when the server accepted the message for at least one recipient, 1 when
// not (gSmtpError says why). *refused, when given, gets the recipients the
// server would not take, whatever the outcome.
int SendMail(const std::string& server, const std::string& sender, const StringListNode* recipients,
             const std::string& subject, const std::string& body, const SmtpTimeouts& timeouts = gSmtpTimeouts,
             const MailStamp& stamp = MailStampNow(), std::vector<SmtpRefusal>* refused = nullptr);

// 8-bit only where offered and where no line, converted, passes 998 octets
// or holds a NUL.
MailBody BodyEncoding(bool serverOffers8BitMime, const std::string& body);

// What the client sends after DATA. The texts are Windows-1252 and go out as
// UTF-8: headers all ASCII (a Subject that is not becomes encoded words; one
// To: field with the addresses it goes to; folded to lines of 78 where they
// can be), the MIME fields, the body with its line ends made CRLF, encoded
// as told, its dots stuffed, and the terminator.
std::string SmtpMessageText(const std::string& subject, const std::string& sender, const std::vector<std::string>& to,
                            const std::string& body, const MailStamp& stamp, MailBody encoding);
// text without CR, LF or any other control character: fit for a header or a command.
std::string WithoutControls(std::string_view text);
// A reply that refused a step, as one line: its lines joined by a blank,
// control characters dropped; an empty reply says so and what was awaited.
std::string SmtpRefusalText(std::string_view reply, std::string_view awaited);

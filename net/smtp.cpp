#include "net/smtp.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "core/helpers.h"
#include "platform/gfx/font.h"

namespace pn = platform::net;

thread_local std::string gSmtpError;
SmtpTimeouts gSmtpTimeouts;

namespace {

constexpr std::size_t kReceiveChunk = 1024;
// No sound reply comes near this; a peer that keeps talking is cut off.
constexpr std::size_t kMaxReplyBytes = 64 * 1024;

std::string ErrnoText(const char* what, int error) { return std::string(what) + ": " + SystemErrorText(error); }

bool IsFinalLine(std::string_view line) { return line.size() < 4 || line[3] != '-'; }

// Whether a reply to EHLO names the extension, on a line of its own after the code.
bool OffersKeyword(std::string_view reply, std::string_view keyword) {
    for (std::size_t at = 0; at < reply.size();) {
        std::size_t end = std::min(reply.find('\n', at), reply.size());
        std::string_view line = reply.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() < 4) continue;
        line.remove_prefix(4);
        const std::string_view word = line.substr(0, line.find(' '));
        if (word.size() == keyword.size() &&
            std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == b;
            }))
            return true;
    }
    return false;
}

std::string WithoutBlanksAround(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Header lines are kept to this where a blank allows a fold.
constexpr std::size_t kHeaderLineMax = 78;

// "To: a@x, b@y," with a fold before an address that would pass the line's length.
std::string ToField(const std::vector<std::string>& to) {
    // An empty group: the field stays well-formed when no address is left to name.
    if (to.empty()) return "To: undisclosed-recipients:;\r\n";
    std::string out = "To:";
    std::size_t line = out.size();
    for (std::size_t i = 0; i < to.size(); ++i) {
        const std::string item = to[i] + (i + 1 < to.size() ? "," : "");
        if (i > 0 && line + 1 + item.size() > kHeaderLineMax) {
            out += "\r\n";
            line = 0;
        }
        out += ' ' + item;
        line += 1 + item.size();
    }
    return out + "\r\n";
}

// A name fit for the right of a message id: letters, digits, dots and hyphens.
std::string IdHost(std::string name) {
    std::erase_if(name, [](char c) {
        return !(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-');
    });
    while (!name.empty() && name.front() == '.') name.erase(0, 1);
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name.empty() ? "localhost" : name;
}

}  // namespace

std::string MailDateText(std::int64_t unixSeconds, int offsetMinutes) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t local = static_cast<std::time_t>(unixSeconds + std::int64_t{offsetMinutes} * 60);
    std::tm t{};
    gmtime_r(&local, &t);
    const int zone = std::abs(offsetMinutes);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", kDays[t.tm_wday % 7], t.tm_mday,
                  kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                  offsetMinutes < 0 ? '-' : '+', zone / 60 % 100, zone % 60);
    return text;
}

MailStamp NewMailStamp(std::int64_t unixSeconds, int offsetMinutes) {
    // Time, process and a count tell this program's messages apart; the
    // random part tells them from another machine's of the same name.
    static const std::uint64_t kRandom = [] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device();
    }();
    static std::atomic<unsigned> count{0};
    char left[96];
    std::snprintf(left, sizeof left, "%lld.%ld.%u.%016llx", static_cast<long long>(unixSeconds),
                  static_cast<long>(::getpid()), count.fetch_add(1), static_cast<unsigned long long>(kRandom));
    return {MailDateText(unixSeconds, offsetMinutes),
            "<" + std::string(left) + "@" + IdHost(pn::LocalHostName()) + ">"};
}

MailStamp MailStampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return NewMailStamp(now, static_cast<int>(local.tm_gmtoff / 60));
}

std::string SmtpRefusalText(std::string_view reply, std::string_view awaited) {
    // The archive keeps one line per failure: the reply's lines joined, with
    // nothing in them that could start a line or drive a terminal.
    std::string out;
    for (std::size_t at = 0; at < reply.size();) {
        std::size_t end = std::min(reply.find('\n', at), reply.size());
        std::string line = WithoutControls(reply.substr(at, end - at));
        at = end + 1;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::size_t lead = line.find_first_not_of(' ');
        if (lead == std::string::npos) continue;
        // Whatever a control character separated stays apart.
        std::string squeezed;
        for (char c : line.substr(lead))
            if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
        if (!out.empty()) out += ' ';
        out += squeezed;
    }
    if (out.empty()) return "empty reply from the SMTP server (" + std::string(awaited) + " awaited)";
    // "NOOP" is the all-clear: a peer that answers with it has still refused.
    if (out == "NOOP") return out + " (" + std::string(awaited) + " awaited)";
    return out;
}

std::string WithoutControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) out.push_back(c);
    }
    return out;
}

namespace {

// A header field's value of printable ASCII only: a mail system need guess
// no character set for an address, a date or an id.
std::string AsciiText(std::string_view text) {
    std::string out;
    for (char c : WithoutControls(text))
        if (static_cast<unsigned char>(c) < 0x80) out += c;
    return out;
}

// The text's lines as they were cut by CRLF, CR or LF; a last line end gives
// an empty last line.
std::vector<std::string_view> BodyLines(std::string_view body) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\r' && body[i] != '\n') continue;
        lines.push_back(body.substr(start, i - start));
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.push_back(body.substr(start));
    return lines;
}

// RFC 5322's hard limit of a line, line end not counted.
constexpr std::size_t kLineMax = 998;
// Quoted-printable lines, soft break's "=" included.
constexpr std::size_t kQuotedLineMax = 76;

// One line of UTF-8 text as quoted-printable lines: blanks kept except at the
// line's end, where a mail system may drop them.
void QuotedPrintable(std::string_view line, std::vector<std::string>& out) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string current;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto u = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        std::string piece;
        if ((u >= 33 && u <= 126 && u != '=') || ((u == ' ' || u == '\t') && !last)) {
            piece = static_cast<char>(u);
        } else {
            piece = {'=', kHex[u >> 4], kHex[u & 0xF]};
        }
        if (current.size() + piece.size() > kQuotedLineMax - 1) {
            out.push_back(current + "=");
            current.clear();
        }
        current += piece;
    }
    out.push_back(current);
}

// Encoded words of the UTF-8 form, each whole characters. 39 octets make
// 52 base64 characters: a word of 64, so that even the field's first line,
// "Subject: " and the word, stays within RFC 2047's 76.
constexpr std::size_t kWordOctets = 39;

std::string Base64(std::string_view bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

std::vector<std::string> EncodedWords(std::string_view text1252) {
    std::vector<std::string> words;
    std::string chunk;
    for (char c : text1252) {
        const std::string ch = platform::gfx::Windows1252ToUtf8(std::string_view(&c, 1));
        if (chunk.size() + ch.size() > kWordOctets) {
            words.push_back("=?UTF-8?B?" + Base64(chunk) + "?=");
            chunk.clear();
        }
        chunk += ch;
    }
    if (!chunk.empty()) words.push_back("=?UTF-8?B?" + Base64(chunk) + "?=");
    return words;
}

// The field folded before blanks to lines of 78; empty when a line would
// still be longer, or one would hold nothing but blanks.
std::string FoldedAtBlanks(std::string_view name, std::string_view value) {
    std::string out(name), line(name);
    bool fresh = true;  // nothing of the value on this line yet
    std::size_t at = 0;
    while (at < value.size()) {
        std::size_t next = value.find(' ', at + 1);
        if (next == std::string_view::npos) next = value.size();
        const std::string_view piece = value.substr(at, next - at);
        if (line.size() + piece.size() > kHeaderLineMax && !fresh) {
            out += "\r\n";
            line.clear();
        }
        line += piece;
        out += piece;
        fresh = false;
        at = next;
        if (line.size() > kHeaderLineMax || line.find_first_not_of(' ') == std::string::npos) return {};
    }
    return out + "\r\n";
}

// The "Subject:" field with its line end.
std::string SubjectField(std::string_view subject) {
    const std::string text = WithoutControls(subject);
    // As it stands only when a reader gives back exactly it: ASCII, no blank
    // at either end (unfolding drops the first, relays the last), nothing
    // that reads as an encoded word.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' ')) &&
                       text.find("=?") == std::string::npos;
    if (plain)
        if (std::string folded = FoldedAtBlanks("Subject: ", text); !folded.empty()) return folded;
    std::string out = "Subject:";
    for (const std::string& word : EncodedWords(text)) out += " " + word + "\r\n";
    return out;
}

}  // namespace

MailBody BodyEncoding(bool serverOffers8BitMime, const std::string& body) {
    if (!serverOffers8BitMime || body.find('\0') != std::string::npos) return MailBody::kQuotedPrintable;
    for (std::string_view line : BodyLines(body))
        // A stuffed dot may still come in front.
        if (platform::gfx::Windows1252ToUtf8(line).size() + 1 > kLineMax) return MailBody::kQuotedPrintable;
    return MailBody::kEightBit;
}

std::string SmtpMessageText(const std::string& subject, const std::string& sender, const std::vector<std::string>& to,
                            const std::string& body, const MailStamp& stamp, MailBody encoding) {
    std::string out = SubjectField(subject) + "From:" + AsciiText(sender) + "\r\n";
    std::vector<std::string> clean;
    for (const std::string& address : to)
        if (std::string ascii = AsciiText(address); !ascii.empty()) clean.push_back(std::move(ascii));
    out += ToField(clean);
    out += "Date: " + AsciiText(stamp.date) + "\r\n";
    out += "Message-ID: " + AsciiText(stamp.messageId) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += encoding == MailBody::kEightBit ? "Content-Transfer-Encoding: 8bit\r\n"
                                           : "Content-Transfer-Encoding: quoted-printable\r\n";
    out += "\r\n";
    std::vector<std::string> lines;
    for (std::string_view line : BodyLines(body)) {
        const std::string utf8 = platform::gfx::Windows1252ToUtf8(line);
        if (encoding == MailBody::kEightBit) lines.push_back(utf8);
        else QuotedPrintable(utf8, lines);
    }
    // Stuffed after encoding: a line that begins with a dot can never end
    // the message early, whatever made it.
    for (const std::string& line : lines) out += (line.starts_with('.') ? "." : "") + line + "\r\n";
    out += ".\r\n";
    return out;
}

Smtp::Smtp(const std::string& server, const std::string& sender, const StringListNode* recipients,
           const std::string& subject, const std::string& body, const MailStamp& stamp,
           const SmtpTimeouts& timeouts)
    : server_(server),
      sender_(sender),
      recipients_(recipients),
      subject_(subject),
      body_(body),
      stamp_(stamp),
      timeouts_(timeouts) {}

Smtp::~Smtp() = default;

void Smtp::Send() {
    deadline_ = Clock::now() + std::chrono::milliseconds(timeouts_.totalMs);
    pending_.clear();
    accepted_.clear();
    refused_.clear();
    offers8BitMime_ = false;
    encoding_ = MailBody::kQuotedPrintable;
    Connect();
    Greeting();
    Hello();
    MailFrom();
    RecipientsTo();
    Data();
    Message();
    try {
        Quit();
    } catch (const SmtpException&) {
        DebugLog("SMTP: the message went out; after it: %s", gSmtpError.c_str());
        gSmtpError = "NOOP";
    }
    socket_.Close();
}

int Smtp::Within(int ms) const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, std::max(ms, 0)));
}

void Smtp::Fail(std::string text) {
    gSmtpError = std::move(text);
    socket_.Close();
    throw SmtpException{};
}

void Smtp::Connect() {
    const std::optional<pn::HostAndPort> where = pn::SplitHostPort(server_);
    if (!where) Fail("invalid SMTP server");
    // A port given with the server stands in for the service look-up.
    int port = where->port;
    if (port == 0) port = pn::LookUpService("smtp");
    if (port == 0) Fail("SMTP is an unknown TCP service");

    std::uint32_t address = 0;
    if (std::optional<std::uint32_t> dotted = pn::ParseDottedAddress(where->host)) {
        address = *dotted;
    } else {
        bool timedOut = false;
        const std::vector<std::uint32_t> found = pn::LookUpHostWithin(where->host, Within(timeouts_.lookUpMs), &timedOut);
        if (timedOut) Fail("SMTP server look-up timed out");
        if (found.empty()) Fail("invalid SMTP server");
        address = found.front();
    }

    if (const int e = socket_.Open(); e != 0) Fail(ErrnoText("socket invalid", e));
    const pn::Endpoint peer{address, static_cast<std::uint16_t>(port)};
    int e = socket_.Connect(peer);
    if (e == EINPROGRESS) {
        e = socket_.WaitReady(pn::Readiness::kWrite, Within(timeouts_.connectMs));
        if (e == 0) e = socket_.ConnectResult();
    }
    if (e != 0) Fail(ErrnoText("connection to host failed", e));
}

void Smtp::Greeting() { Expect("220"); }

std::string Smtp::HelloName() {
    std::string name;
    if (std::optional<pn::Endpoint> local = socket_.LocalEndpoint()) {
        bool timedOut = false;
        const std::optional<std::string> found =
            pn::LookUpAddressWithin(local->address, Within(timeouts_.lookUpMs), &timedOut);
        name = found ? WithoutControls(*found) : "[" + local->DottedAddress() + "]";
    }
    return name.empty() ? "localhost" : name;
}

void Smtp::Hello() {
    const std::string name = HelloName();
    // Only EHLO's answer says whether the server carries 8-bit text.
    SmtpSendText("EHLO " + name + "\r\n");
    const std::string reply = SmtpReadReply();
    if (reply.compare(0, 3, "250") == 0) {
        offers8BitMime_ = OffersKeyword(reply, "8BITMIME");
        return;
    }
    // A server of the older dialogue knows HELO only.
    offers8BitMime_ = false;
    Command("HELO " + name + "\r\n", "250");
}

void Smtp::MailFrom() {
    encoding_ = BodyEncoding(offers8BitMime_, body_);
    Command("MAIL FROM:<" + WithoutControls(sender_) + ">" +
                (encoding_ == MailBody::kEightBit ? " BODY=8BITMIME" : "") + "\r\n",
            "250");
}

void Smtp::RecipientsTo() {
    // A refused address is noted and the others still get the message.
    std::vector<std::string> asked;
    for (const StringListNode* r = recipients_; r; r = r->next) {
        const std::string to = WithoutBlanksAround(WithoutControls(r->text));
        if (to.size() < 3) continue;
        // Several addresses on a line would be one wrong one to the server.
        if (to.find_first_of(", ;") != std::string::npos) {
            refused_.push_back({to, "not one address"});
            continue;
        }
        // The same line twice is one recipient: one message. Only exact
        // repeats, as the local part may tell case apart.
        if (std::find(asked.begin(), asked.end(), to) != asked.end()) continue;
        asked.push_back(to);
        SmtpSendText("RCPT TO:<" + to + ">\r\n");
        const std::string reply = SmtpReadReply();
        // 251: not local, but the server forwards it.
        if (reply.compare(0, 3, "250") == 0 || reply.compare(0, 3, "251") == 0) accepted_.push_back(to);
        else refused_.push_back({to, SmtpRefusalText(reply, "250")});
    }
    if (!accepted_.empty()) return;
    Fail(refused_.empty() ? "no recipient address of 3 characters or more" : refused_.back().reply);
}

void Smtp::Data() { Command("DATA\r\n", "354"); }

void Smtp::Message() { Command(SmtpMessageText(subject_, sender_, accepted_, body_, stamp_, encoding_), "250"); }

void Smtp::Quit() {
    Command("QUIT\r\n", "221");
    socket_.Close();
}

void Smtp::Command(const std::string& text, const char* code) {
    SmtpSendText(text);
    Expect(code);
}

void Smtp::Expect(const char* code) {
    const std::string reply = SmtpReadReply();
    if (reply.compare(0, 3, code) != 0) Fail(SmtpRefusalText(reply, code));
}

void Smtp::SmtpSendText(std::string_view text) {
    while (!text.empty()) {
        int error = 0;
        const long n = socket_.Send(text, &error);
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            const int e = socket_.WaitReady(pn::Readiness::kWrite, Within(timeouts_.replyMs));
            if (e == ETIMEDOUT) Fail("socket write timeout");
            if (e != 0) Fail(ErrnoText("socket write failed", e));
            continue;
        }
        if (n < 0 && error == EINTR) continue;
        Fail(n < 0 ? ErrnoText("socket write failed", error) : std::string("socket write failed"));
    }
}

std::string Smtp::SmtpReadReply() {
    const int waitMs = Within(timeouts_.replyMs);
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    std::size_t scanned = 0;  // bytes of pending_ known to hold only continuation lines
    for (;;) {
        for (std::size_t end; (end = pending_.find('\n', scanned)) != std::string::npos; scanned = end + 1) {
            if (!IsFinalLine(std::string_view(pending_).substr(scanned, end - scanned))) continue;
            std::string reply = pending_.substr(0, end + 1);
            pending_.erase(0, end + 1);
            return reply;
        }
        if (pending_.size() > kMaxReplyBytes) Fail("SMTP reply too long");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        const int e = socket_.WaitReady(pn::Readiness::kRead, static_cast<int>(std::max<long long>(left, 0)));
        if (e == ETIMEDOUT) Fail("socket read timeout");
        if (e != 0) Fail(ErrnoText("socket read failed", e));
        char buffer[kReceiveChunk];
        int error = 0;
        const long n = socket_.Receive(buffer, sizeof buffer, &error);
        if (n > 0) {
            pending_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            // The peer closed: what came is the reply.
            if (pending_.empty()) Fail("connection closed by the SMTP server");
            std::string reply = std::move(pending_);
            pending_.clear();
            return reply;
        }
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) continue;
        Fail(ErrnoText("socket read failed", error));
    }
}

int SendMail(const std::string& server, const std::string& sender, const StringListNode* recipients,
             const std::string& subject, const std::string& body, const SmtpTimeouts& timeouts,
             const MailStamp& stamp, std::vector<SmtpRefusal>* refused) {
    if (refused) refused->clear();
    // Said here, not left over from the previous send.
    if (server.empty()) {
        gSmtpError = "no EMAIL SERVER is set";
        return 1;
    }
    if (sender.find('@') == std::string::npos) {
        gSmtpError = "EMAIL SENDER has no @";
        return 1;
    }
    gSmtpError = "NOOP";
    try {
        Smtp smtp(server, sender, recipients, subject, body, stamp, timeouts);
        struct Report {
            const Smtp& smtp;
            std::vector<SmtpRefusal>* out;
            ~Report() {
                if (out) *out = smtp.refused();
            }
        } report{smtp, refused};
        smtp.Send();
        return 0;
    } catch (const SmtpException&) {
        return 1;
    } catch (const std::exception& e) {
        gSmtpError = e.what();
        return 1;
    }
}

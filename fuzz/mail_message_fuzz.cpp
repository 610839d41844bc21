// The alert message as the client writes it after DATA, from a Windows-1252
// subject and body and whether the server offered 8BITMIME. The input: one
// byte (bit 0: 8BITMIME offered), then the subject and the body, cut by a
// separator line. Contracts, read back the way a mail program reads it: the
// transport's lines are whole and none ends the message early; every header
// line is printable ASCII within 78; the MIME fields declare UTF-8 text in
// the transfer encoding chosen, 8bit only when offered; the Subject's
// encoded words and the body decode to exactly the texts given, in UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/smtp.h"
#include "platform/gfx/font.h"
#include "tests/support/text_lines.h"

namespace {

// Maps a quoted-printable hex digit to 0 to 15 and anything else to -1. For example, 'C' gives 12,
// while 'c' gives -1.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // quoted-printable's hex digits are upper case
}

// Decodes each group of four characters into up to three bytes, appending them to out without
// clearing it; an empty text succeeds and adds nothing. For example, "TQ==" holds 19 and 16, then
// two pads shift v to 5046272, and v >> 16 gives 77, 'M'.
bool Base64Decode(std::string_view text, std::string& out) {
    static const std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' counts as padding only in the third or fourth place of the last group. The shift
            // keeps the real bits aligned at the top of the 24.
            if (c == '=' && k >= 2 && i + 4 == text.size()) {
                ++pad;
                v <<= 6;
                continue;
            }
            const std::size_t at = kAlphabet.find(c);
            // A nonzero pad here means a letter came after '=', so "TQ=A" fails.
            if (at == std::string_view::npos || pad) return false;
            v = (v << 6) | static_cast<std::uint32_t>(at);
        }
        out += static_cast<char>(v >> 16);
        // Two pads leave one byte, one pad leaves two, and none leaves three.
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return true;
}

// Whole UTF-8 characters only: a word that cuts one reads as garbage.
bool WholeUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto u = static_cast<unsigned char>(s[i]);
        // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
        // 11110xxx gives 4. A stray continuation byte or 0xF8 and above gives 0 and fails. For
        // example, 0xC3 >> 5 is 6, so its length is 2.
        const std::size_t n = u < 0x80 ? 1 : (u >> 5) == 6 ? 2 : (u >> 4) == 14 ? 3 : (u >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// An unstructured value as RFC 2047 reads it: encoded words decoded, the
// blanks between two of them dropped, all else as it stands.
std::string DecodeUnstructured(std::string_view value, std::string& problem) {
    // Runs of spaces wait in blanks until the next word decides their fate. They are kept before a
    // plain word, dropped between two encoded words, and kept at the end. Each later check
    // overwrites problem, so only the last failure found is reported.
    std::string out, blanks;
    bool lastEncoded = false;
    for (std::size_t at = 0; at < value.size();) {
        if (value[at] == ' ') {
            blanks += ' ';
            ++at;
            continue;
        }
        std::size_t end = value.find(' ', at);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view word = value.substr(at, end - at);
        at = end;
        // A word shorter than 8 characters, or one not wrapped in "=?" and "?=", is copied as
        // plain text.
        const bool encoded = word.starts_with("=?") && word.ends_with("?=") && word.size() >= 8;
        if (!encoded) {
            out += blanks + std::string(word);
            blanks.clear();
            lastEncoded = false;
            continue;
        }
        if (word.size() > 75) problem = "an encoded word longer than 75: " + std::string(word);
        if (!word.starts_with("=?UTF-8?B?")) problem = "an encoded word not UTF-8 base64: " + std::string(word);
        std::string bytes;
        // Skips the ten-character "=?UTF-8?B?" prefix and the closing "?=".
        if (!Base64Decode(word.substr(10, word.size() - 12), bytes)) problem = "bad base64: " + std::string(word);
        if (!WholeUtf8(bytes)) problem = "an encoded word that cuts a character: " + std::string(word);
        // Blanks before an encoded word are kept only when a plain word or the start precedes it.
        if (!lastEncoded) out += blanks;
        blanks.clear();
        out += bytes;
        lastEncoded = true;
    }
    return out + blanks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Taker take(data, size);
    // Bit 0 alone says whether 8BITMIME was offered.
    const bool offered = take.Byte() & 1;
    // At most two parts are taken, so the body may itself contain separator lines. With no
    // separator the body is empty.
    const auto parts = fuzz::Split(take.Rest(), kFuzzPartSeparator, 2);
    const std::string subject(parts[0]), body(parts.size() > 1 ? parts[1] : std::string_view());
    const MailStamp stamp{"Wed, 01 May 2024 12:00:00 +0000", "<1714564800.1.0@peer.test>"};

    const MailBody encoding = BodyEncoding(offered, body);
    FUZZ_CHECK(offered || encoding == MailBody::kQuotedPrintable, "8bit only when the server offered it");
    const std::string sent =
        SmtpMessageText(subject, "alerts@quorview.test", {"duty@example.test"}, body, stamp, encoding);
    // The whole message is appended to every failure text so it can be read in full.
    const std::string shown = "\n" + sent;

    // The transport: CRLF lines, the terminator once at the end, dots stuffed.
    FUZZ_CHECK(sent.size() >= 5 && sent.ends_with("\r\n.\r\n"), "the terminator ends it" + shown);
    // Cutting the last three characters drops the terminator's ".\r\n" and keeps the CRLF that
    // ends the last real line.
    std::vector<std::string> lines = testsupport::CrlfLines(std::string_view(sent).substr(0, sent.size() - 3));
    for (std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, "no bare line end" + shown);
        FUZZ_CHECK(line != ".", "no line ends the message early" + shown);
        // Undoes dot stuffing before the 998 limit is measured. A lone "." was already rejected
        // above.
        if (line.starts_with('.')) line.erase(0, 1);
        FUZZ_CHECK(line.size() <= 998, "no line past 998" + shown);
    }

    // Header: ASCII lines, unfolded into fields.
    std::size_t i = 0;
    std::vector<std::string> fields;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        const std::string& line = lines[i];
        for (char c : line)
            FUZZ_CHECK(c >= 0x20 && c <= 0x7E, "a header line of printable ASCII: " + line + shown);
        FUZZ_CHECK(line.size() <= 78, "a header line within 78: " + line + shown);
        // A line starting with a blank folds onto the field before it and keeps its leading blank,
        // so the unfolded value reads as one line.
        if (line.front() == ' ') {
            FUZZ_CHECK(!fields.empty() && line.find_first_not_of(' ') != std::string::npos,
                       "a fold continues a field with text: " + line + shown);
            fields.back() += line;
        } else {
            fields.push_back(line);
        }
    }
    FUZZ_CHECK(i < lines.size(), "a blank line ends the header" + shown);
    // Matches the exact name followed by ':' and returns the rest, leading blank included, which
    // is why the values compared below start with a space.
    auto field = [&](std::string_view name) {
        std::vector<std::string> found;
        for (const std::string& f : fields)
            if (f.size() > name.size() && f.compare(0, name.size(), name) == 0 && f[name.size()] == ':')
                found.push_back(f.substr(name.size() + 1));
        FUZZ_CHECK(found.size() == 1, "one " + std::string(name) + " field" + shown);
        return found.front();
    };
    FUZZ_CHECK(field("MIME-Version") == " 1.0", "MIME 1.0" + shown);
    FUZZ_CHECK(field("Content-Type") == " text/plain; charset=UTF-8", "UTF-8 text" + shown);
    const std::string transfer = field("Content-Transfer-Encoding");
    FUZZ_CHECK(transfer == (encoding == MailBody::kEightBit ? " 8bit" : " quoted-printable"),
               "the encoding declared is the one chosen" + shown);

    std::string subjectValue = field("Subject");
    FUZZ_CHECK(subjectValue.starts_with(' '), "a blank after Subject:" + shown);
    std::string problem;
    const std::string decodedSubject = DecodeUnstructured(std::string_view(subjectValue).substr(1), problem);
    FUZZ_CHECK(problem.empty(), problem + shown);
    // The expected subject has its controls removed before the Windows-1252 text is turned into
    // UTF-8.
    const std::string wantSubject = platform::gfx::Windows1252ToUtf8(WithoutControls(subject));
    FUZZ_CHECK(decodedSubject == wantSubject,
               "the Subject reads back: " + fuzz::FirstDifferingLine(decodedSubject, wantSubject) + shown);

    // Body: decoded line by line, soft breaks joined.
    std::string decoded;
    // The increment skips the blank line that ended the header.
    for (++i; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (encoding == MailBody::kEightBit) {
            FUZZ_CHECK(line.find('\0') == std::string::npos, "no NUL in 8bit" + shown);
            decoded += line + "\r\n";
            continue;
        }
        FUZZ_CHECK(line.size() <= 76, "a quoted-printable line within 76: " + line + shown);
        // A trailing '=' is a soft break: the next line joins this one with no CRLF between them.
        const bool soft = line.ends_with('=');
        const std::string_view text = std::string_view(line).substr(0, line.size() - (soft ? 1 : 0));
        FUZZ_CHECK(soft || text.empty() || (text.back() != ' ' && text.back() != '\t'),
                   "no blank at a line's end: " + line + shown);
        for (std::size_t k = 0; k < text.size(); ++k) {
            const auto u = static_cast<unsigned char>(text[k]);
            FUZZ_CHECK((u >= 0x20 && u <= 0x7E) || u == '\t', "quoted-printable is ASCII: " + line + shown);
            if (u != '=') {
                decoded += text[k];
                continue;
            }
            // An escape needs two upper-case hex digits before the end of the text.
            FUZZ_CHECK(k + 2 < text.size() && HexValue(text[k + 1]) >= 0 && HexValue(text[k + 2]) >= 0,
                       "'=' starts an escape: " + line + shown);
            // For example, "=3D" gives 3 * 16 + 13 = 61, which is '='.
            decoded += static_cast<char>(HexValue(text[k + 1]) * 16 + HexValue(text[k + 2]));
            k += 2;
        }
        if (!soft) decoded += "\r\n";
    }
    std::string wantBody;
    std::size_t start = 0;
    // Splits the body at CR, LF or CRLF, converts each piece and ends it with CRLF. Because k runs
    // up to body.size(), the last piece, even an empty one, gets its CRLF. For example, "a\r\nb"
    // gives "a\r\nb\r\n", and an empty body gives "\r\n".
    for (std::size_t k = 0; k <= body.size(); ++k) {
        if (k < body.size() && body[k] != '\r' && body[k] != '\n') continue;
        wantBody += platform::gfx::Windows1252ToUtf8(std::string_view(body).substr(start, k - start)) + "\r\n";
        // A CRLF pair counts as one break, but "\n\r" counts as two, so "a\n\rb" gives an empty
        // line between a and b.
        if (k + 1 < body.size() && body[k] == '\r' && body[k + 1] == '\n') ++k;
        start = k + 1;
    }
    FUZZ_CHECK(decoded == wantBody, "the body reads back: " + fuzz::FirstDifferingLine(decoded, wantBody) + shown);
    return 0;
}

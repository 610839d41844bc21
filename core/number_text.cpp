/*
 * Reads and writes numbers without the locale. TextScanner keeps a view of the text and a
 * position: each read hands the rest of the text to ScanLeadingInteger or ScanLeadingDouble and
 * moves the position only when the read succeeds. TypedNumber and ScanIsoTime are built from
 * scanner reads. FormatFixed and FormatGeneral format with std::to_chars and pad through Padded.
 * AppendFixed rounds by integer arithmetic when it can and otherwise uses to_chars.
 */
#include "core/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/helpers.h"

// Reads into a long long first, so a value beyond int fails instead of wrapping: "3000000000"
// scans, exceeds the int maximum, returns false and leaves the position where it was.
bool TextScanner::Int(int* value) {
    long long v = 0;
    std::size_t used = 0;
    if (!ScanLeadingInteger(text_.substr(pos_), 10, &v, &used)) return false;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    *value = static_cast<int>(v);
    pos_ += used;
    return true;
}

bool TextScanner::Unsigned(unsigned long* value) {
    std::size_t i = pos_;
    while (i < text_.size() && IsSpace(text_[i])) ++i;
    // Blanks are skipped here first, so this test sees the first real character; any sign fails,
    // so "+7" and "-7" are both refused rather than wrapped as %lu would.
    if (i < text_.size() && (text_[i] == '-' || text_[i] == '+')) return false;
    long long v = 0;
    std::size_t used = 0;
    if (!ScanLeadingInteger(text_.substr(i), 10, &v, &used) || v < 0) return false;
    if (static_cast<unsigned long long>(v) > std::numeric_limits<unsigned long>::max()) return false;
    *value = static_cast<unsigned long>(v);
    // The position is set from i, the first non-blank, because used counts from there and not from
    // pos_.
    pos_ = i + used;
    return true;
}

bool TextScanner::Double(double* value) {
    double v = 0;
    std::size_t used = 0;
    if (!ScanLeadingDouble(text_.substr(pos_), &v, &used)) return false;
    *value = v;
    pos_ += used;
    return true;
}

bool TextScanner::Word(std::string* word) {
    SkipBlanks();
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    if (pos_ == begin) return false;
    word->assign(text_.substr(begin, pos_ - begin));
    return true;
}

// Fails only when nothing but blanks is left; any other character, a digit or a sign included, is
// taken.
bool TextScanner::NonBlank(char* c) {
    SkipBlanks();
    if (AtEnd()) return false;
    *c = text_[pos_++];
    return true;
}

// Skips no blanks, so after Int reads "2016" from "2016 -01", Literal('-') sees the blank and
// fails.
bool TextScanner::Literal(char c) {
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
}

void TextScanner::SkipBlanks() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
}

// The number must be the whole text: " 12.5 " gives 12.5, while for "9abc" Double reads 9, the 'a'
// remains, and the result is nullopt.
std::optional<double> TypedNumber(std::string_view text) {
    TextScanner scan(text);
    double v = 0;
    if (!scan.Double(&v) || !std::isfinite(v)) return std::nullopt;
    scan.SkipBlanks();
    if (!scan.AtEnd()) return std::nullopt;
    return v;
}

namespace {

// Pads a formatted number to width as printf does: blanks before it, or
// zeros after its sign (never for inf and nan).
std::string Padded(std::string text, int width, bool zeroPad, bool finite) {
    // With no width, or a text already as wide as the width, nothing is added: "-1.50" at width 3
    // comes back unchanged.
    if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return text;
    const std::size_t fill = static_cast<std::size_t>(width) - text.size();
    if (zeroPad && finite) {
        // Zeros go after a sign, so "-1.5" at width 6 becomes "-001.5".
        const std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
        text.insert(at, fill, '0');
    } else {
        text.insert(0, fill, ' ');
    }
    return text;
}

}  // namespace

std::string FormatFixed(double value, int precision, int width, bool zeroPad) {
    char buffer[400];  // the widest double in fixed notation, with room for its digits
    // When to_chars fails, the text is empty and is padded to width blanks.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    std::string text = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
    return Padded(std::move(text), width, zeroPad, std::isfinite(value));
}

// Exact rounding by an integer when the scaled value is far from a tie:
// below 2^32 the product's error is under 5e-7, so a fraction more than
// 1e-5 from one half rounds as the exact value does. Ties and all else take
// the library's exact conversion.
void AppendFixed(std::string& out, double value, int precision, int width) {
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    char digits[400];
    std::size_t n = 0;
    bool done = false;
    // Example with precision 2 and value 2.718: scaled is 271.8, whole is 271, the fraction .8
    // rounds q up to 272, and the digits read "2.72".
    if (precision >= 0 && precision <= 6 && std::isfinite(value)) {
        const double scaled = std::fabs(value) * kScale[precision];
        if (scaled < 0x1p32) {
            const double whole = std::floor(scaled);
            const double fraction = scaled - whole;
            // A fraction within 1e-5 of one half, as when 1.235 scales to 123.4999..., goes to
            // to_chars, which rounds from the exact binary value.
            if (std::fabs(fraction - 0.5) > 1e-5) {
                std::uint64_t q = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
                char reversed[32];
                int r = 0;
                // Digits are stored lowest first: precision fraction digits, the point, then the
                // integer digits. For q = 5 at precision 2 this stores "50", then '.', then "0",
                // which reads back as "0.05".
                for (int i = 0; i < precision; ++i, q /= 10) reversed[r++] = static_cast<char>('0' + q % 10);
                if (precision > 0) reversed[r++] = '.';
                do {
                    reversed[r++] = static_cast<char>('0' + q % 10);
                    q /= 10;
                } while (q);
                // signbit, not value < 0, so negative zero and negative values that round to zero
                // keep their '-'.
                if (std::signbit(value)) digits[n++] = '-';
                while (r > 0) digits[n++] = reversed[--r];
                done = true;
            }
        }
    }
    if (!done) {
        const auto c = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, precision);
        // A failed conversion leaves n at 0, so only the padding is appended.
        n = c.ec == std::errc() ? static_cast<std::size_t>(c.ptr - digits) : 0;
    }
    // Only blanks pad here; this path has no zero padding.
    if (width > 0 && n < static_cast<std::size_t>(width)) out.append(static_cast<std::size_t>(width) - n, ' ');
    out.append(digits, n);
}

std::string FormatGeneral(double value, int precision, int width) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    std::string text = r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
    return Padded(std::move(text), width, false, std::isfinite(value));
}

// Int skips blanks before a field but Literal does not. Reading stops after the seconds: for
// "2016-01-02T03:04:05.670Z", *used is 23 and the 'Z' is left unread.
bool ScanIsoTime(std::string_view text, IsoTimeFields* out, std::size_t* used) {
    TextScanner s(text);
    IsoTimeFields f;
    if (!(s.Int(&f.year) && s.Literal('-') && s.Int(&f.month) && s.Literal('-') && s.Int(&f.day) && s.Literal('T') &&
          s.Int(&f.hour) && s.Literal(':') && s.Int(&f.minute) && s.Literal(':') && s.Double(&f.seconds)))
        return false;
    *out = f;
    if (used) *used = s.Position();
    return true;
}

/*
 * Reads hue text as groups of six whole numbers, each group a band whose red, green and blue run
 * from a start to an end value over sixteen shades, and builds the terrain palette from those
 * bands. ScanHueText records the byte span each group came from. HueTextWith uses those spans to
 * write changed values back into the same text, so every other byte stays as it was.
 */
#include "map/hue.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/helpers.h"
#include "platform/sys/files.h"

namespace gfx = platform::gfx;

const gfx::Color kStandardColors[16] = {
    {0, 0, 0},       {0, 0, 192},   {0, 192, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
    {128, 128, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
};

int HueRampComponent(int start, int end, int shade) {
    // Widened to long long so shade times the span cannot overflow, and the division truncates
    // toward zero: start 0, end 255, shade 8 gives 8*255/16 = 127.
    const long long v = start + static_cast<long long>(shade) * (static_cast<long long>(end) - start) / kShadesPerBand;
    // Only the low byte survives, so values wrap rather than clamp: start 200, end 400, shade 15
    // gives 387, kept as 131, and -10 becomes 246.
    return static_cast<int>(static_cast<unsigned long long>(v) & 0xFFu);
}

gfx::Color HueRampColor(const HueLine& l, int shade) {
    return {static_cast<std::uint8_t>(HueRampComponent(l[0], l[1], shade)),
            static_cast<std::uint8_t>(HueRampComponent(l[2], l[3], shade)),
            static_cast<std::uint8_t>(HueRampComponent(l[4], l[5], shade))};
}

namespace {

bool IsHueSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A whole number as "%d" reads one: blanks, a sign, digits; false at the end
// or at anything else. Out of range values wrap as the C reader stores them.
bool NextNumber(std::string_view text, std::size_t& pos, int* value, std::size_t* begin) {
    while (pos < text.size() && IsHueSpace(text[pos])) ++pos;
    std::size_t p = pos;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
    // Magnitude saturates at 2^63: the test before multiplying keeps magnitude*10 plus a digit
    // within 64 bits, so a long run of digits stops at the limit instead of overflowing.
    constexpr unsigned long long kLimit = 1ull << 63;
    unsigned long long magnitude = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
        magnitude = magnitude > kLimit / 10 ? kLimit : std::min(kLimit, magnitude * 10 + static_cast<unsigned>(text[p] - '0'));
    // A negative limit maps to the smallest long long; a positive one is held to the largest long
    // long before the narrowing to int.
    const long long v = negative ? (magnitude >= kLimit ? std::numeric_limits<long long>::min()
                                                        : -static_cast<long long>(magnitude))
                                 : static_cast<long long>(std::min(magnitude, kLimit - 1));
    *value = static_cast<int>(v);
    *begin = pos;
    pos = p;
    return true;
}

std::string GroupText(const HueLine& l) {
    std::string out;
    char field[16];
    for (int v : l) {
        // Each field is at least three wide with one trailing space, so 0 and 255 give "  0 255 ".
        std::snprintf(field, sizeof field, "%3d ", v);
        out += field;
    }
    return out;
}

}  // namespace

HueScan ScanHueText(std::string_view text) {
    HueScan scan;
    std::size_t pos = 0;
    for (;;) {
        HueGroup g;
        std::size_t p = pos;
        bool whole = true;
        // Six numbers are read from a copy of pos. If any is missing, the partial group is dropped
        // and pos stays before it, so stop and stopLine point at the text that was not read.
        for (std::size_t i = 0; i < g.values.size() && whole; ++i) {
            std::size_t begin = 0;
            whole = NextNumber(text, p, &g.values[i], &begin);
            if (whole && i == 0) g.begin = begin;
        }
        if (!whole) break;
        g.end = p;
        pos = p;
        scan.groups.push_back(g);
    }
    while (pos < text.size() && IsHueSpace(text[pos])) ++pos;
    scan.stop = pos;
    if (pos < text.size())
        scan.stopLine = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
    return scan;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The new number for text[from, to): right-aligned in the room the old one
// took, and kept apart from a digit before it, so it reads back as one number.
std::string FieldText(std::string_view text, std::size_t from, std::size_t to, int value) {
    std::string field = std::to_string(value);
    if (field.size() < to - from) field.insert(0, to - from - field.size(), ' ');
    // A digit sits right before the span when the old number began with a sign, as in "5-3":
    // writing 4 there gives "5 4", not "54".
    if (from > 0 && IsDigit(text[from - 1]) && !IsBlank(field.front())) field.insert(0, 1, ' ');
    return field;
}

}  // namespace

std::string HueTextWith(std::string_view text, const std::vector<HueGroup>& groups, const std::vector<HueLine>& lines) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t at = 0;
    // at marks how far the text has been copied. Unchanged groups are skipped, and so is a group
    // that starts before at or ends past the text.
    for (std::size_t i = 0; i < groups.size() && i < lines.size(); ++i) {
        const HueGroup& g = groups[i];
        if (lines[i] == g.values || g.begin < at || g.end > text.size()) continue;
        std::size_t p = g.begin;
        for (std::size_t f = 0; f < g.values.size(); ++f) {
            int read = 0;
            std::size_t begin = 0;
            // Each field is read again to find its span; a number running past the group's end
            // stops that group.
            if (!NextNumber(text, p, &read, &begin) || p > g.end) break;
            if (lines[i][f] != g.values[f]) {
                // A wider number takes blanks before it, as long as a space still
                // parts it from what comes before, so the columns stay put.
                const std::size_t width = std::to_string(lines[i][f]).size();
                std::size_t from = begin;
                // Example: in "  5", changing 5 to 200 takes both blanks and gives "200". In "1
                // 5", the single blank before the 5 stays, so the text grows to "1 200".
                while (p - from < width && from > 0 && IsBlank(text[from - 1]) &&
                       (from == 1 || IsHueSpace(text[from - 2])))
                    --from;
                out.append(text.substr(at, from - at));
                out += FieldText(text, from, p, lines[i][f]);
                at = p;
            }
        }
    }
    out.append(text.substr(at));
    // Lines beyond the groups of the text (a new file) follow, one to a line.
    for (std::size_t i = groups.size(); i < lines.size(); ++i) {
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += GroupText(lines[i]) + '\n';
    }
    return out;
}

std::optional<std::string> ReadHueText(std::string_view name, bool* exists) {
    // exists comes from finding the file, not from opening it. So a file that is found but fails
    // to open or read gives nullopt with exists true.
    if (exists) *exists = !FindDataFile(name).empty();
    std::FILE* f = OpenDataFile(name, "rt");
    if (!f) return std::nullopt;
    std::string text;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // A read error discards everything read; reaching the end of the file is not a failure.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return text;
}

std::vector<HueLine> ReadHueLines(std::string_view name, bool* opened) {
    std::vector<HueLine> lines;
    const std::optional<std::string> text = ReadHueText(name);
    if (opened) *opened = text.has_value();
    if (!text) return lines;
    for (const HueGroup& g : ScanHueText(*text).groups) lines.push_back(g.values);
    return lines;
}

bool WriteHueText(const std::string& name, std::string_view text) {
    platform::SafeFileWriter out(name);
    if (!out.ok()) return false;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) return false;
    return out.Commit();
}

bool WriteHueLines(const std::string& name, const std::vector<HueLine>& lines) {
    platform::SafeFileWriter out(name);
    if (!out.ok()) return false;
    for (const HueLine& l : lines) std::fprintf(out.file(), "%s\n", GroupText(l).c_str());
    return out.Commit();
}

std::unique_ptr<gfx::Palette> ReadHueFile(std::string_view name, int* bandCount) {
    if (bandCount) *bandCount = 0;
    const std::optional<std::string> text = ReadHueText(name);
    if (!text) return nullptr;
    // Entries not set stay black. Thirty bands of sixteen fill entries 0..479, and the sixteen
    // standard colours then reach 495, the last entry. With fewer bands, the standard colours
    // follow the last band directly.
    auto palette = std::make_unique<gfx::Palette>(kTerrainPaletteSize, gfx::kBlack);
    int bands = 0;
    for (const HueGroup& g : ScanHueText(*text).groups) {
        if (bands >= kHueBandsMax) break;
        for (int i = 0; i < kShadesPerBand; ++i) palette->Set(bands * kShadesPerBand + i, HueRampColor(g.values, i));
        ++bands;
    }
    for (int i = 0; i < kShadesPerBand; ++i) palette->Set(bands * kShadesPerBand + i, kStandardColors[i]);
    if (bandCount) *bandCount = bands;
    return palette;
}

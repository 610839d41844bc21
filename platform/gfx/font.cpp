/*
 * Turns a requested face name, height, weight and slant into an open FreeType face with metrics in
 * whole pixels, and converts between code page 1252 bytes and Unicode. Create checks a
 * process-wide cache, then Open maps the name through the substitution table, asks fontconfig for
 * a file, optionally snaps the cell height, and Load opens the file and derives the metrics.
 * GlyphOf renders each byte's glyph on first use as one bit per pixel and keeps it in the font.
 * Load must have set the pixel size before any glyph is rendered.
 */
#include "platform/gfx/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <mutex>
#include <new>
#include <span>
#include <tuple>

namespace platform::gfx {

// Aliased, hinted for one-bit output: the pinned flags behind every metric test.
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;

// Owns the FreeType face; `glyphs` has one slot per byte value, filled lazily by the const
// GlyphOf, hence mutable.
struct Font::Impl {
    FT_Face face = nullptr;
    mutable std::array<std::unique_ptr<Glyph>, 256> glyphs;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

// Initialised once on first call; if FreeType fails to start, this and every later call return
// null without retrying.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}

// The platform's raster faces came in a few cell heights only; a request picks
// the largest not above it, else the smallest, so layouts keep their proportions.
constexpr std::array<int, 6> kSansSerifCells{13, 16, 20, 24, 29, 37};
// A table entry with cells snaps the requested cell height to one of them; an empty span means any
// height is used as asked.
constexpr std::array<int, 1> kSystemCells{16};

struct FaceMapping {
    std::string_view name;  // lower case
    const char* family;
    int minWeight;
    std::span<const int> cells;
};

// Looked up by the trimmed, lower-cased request; `minWeight` raises the weight, so "system" is
// never lighter than bold.
constexpr FaceMapping kFaceMap[] = {
    {"ms sans serif", "DejaVu Sans", 0, kSansSerifCells},
    {"system", "DejaVu Sans", kBoldWeight, kSystemCells},
    {"ms shell dlg", "DejaVu Sans", 0, {}},
    {"", "DejaVu Sans", 0, {}},
    {"arial", "Liberation Sans", 0, {}},
    {"helvetica", "Liberation Sans", 0, {}},
    {"arial black", "Liberation Sans", 900, {}},
    {"times new roman", "Liberation Serif", 0, {}},
    {"timesroman", "Liberation Serif", 0, {}},
    {"times", "Liberation Serif", 0, {}},
    {"courier", "Liberation Mono", 0, {}},
    {"courier new", "Liberation Mono", 0, {}},
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips whitespace from both ends: trailing first, then the leading run in one substr.
std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

struct FaceFile {
    std::string path;
    int index = 0;
};

// fontconfig's answer for a family, weight and slant; cached, matching is slow.
bool MatchFace(const std::string& family, int weight, Slant slant, FaceFile& out) {
    // The lock is held across the fontconfig match, so lookups run one at a time; only successes
    // are cached, so a failed family is matched again next time.
    static std::mutex mutex;
    static std::map<std::tuple<std::string, int, int>, FaceFile> cache;
    std::lock_guard lock(mutex);
    auto key = std::make_tuple(family, weight, static_cast<int>(slant));
    if (auto it = cache.find(key); it != cache.end()) {
        out = it->second;
        return true;
    }
    // Loaded once; if that fails, every uncached lookup returns false.
    static FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // FcWeightFromOpenType turns the OpenType weight scale used by callers into fontconfig's own.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, slant == Slant::Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Asking for scalable faces matches Load, which rejects faces that are not scalable.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // fontconfig returns its closest match, which may be another family than the one asked for.
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out = {reinterpret_cast<const char*>(file), index};
        cache[key] = out;
    }
    FcPatternDestroy(match);
    return ok;
}

// Rounds half up: RoundDiv(7, 2) = (14 + 2) / 4 = 4.
long long RoundDiv(long long num, long long den) {  // den > 0, num >= 0
    return (2 * num + den) / (2 * den);
}

}  // namespace

// Returns the family a face name is drawn with; a name not in the table comes back trimmed but
// with its case kept.
std::string DrawingFamily(std::string_view face) {
    const std::string name = Trim(Lower(face));
    for (const auto& m : kFaceMap) {
        if (m.name == name) return m.family;
    }
    return Trim(std::string(face));
}

namespace {

// Fonts as asked for, kept for the run: a rendering that asks again for the
// same type gets the face that is already open and its glyphs.
struct FontKey {
    std::string face;
    int height, weight, slant;
    // The defaulted comparison orders keys by face, height, weight, then slant for the map.
    auto operator<=>(const FontKey&) const = default;
};
// A type this large is drawn rarely, and its glyphs are what costs memory.
constexpr int kLargestKeptCell = 256;
// When the cache is full it is emptied at once; fonts already handed out live on through their
// shared pointers.
constexpr std::size_t kMostKept = 128;

std::mutex& KeptFontsMutex() {
    static std::mutex m;
    return m;
}
std::map<FontKey, std::shared_ptr<const Font>>& KeptFonts() {
    static std::map<FontKey, std::shared_ptr<const Font>> kept;
    return kept;
}

}  // namespace

std::shared_ptr<const Font> Font::Create(std::string_view face, int height, int weight, Slant slant) {
    // Keyed by the face exactly as given, so "Arial" and "arial" are kept as separate entries.
    const FontKey key{std::string(face), height, weight, static_cast<int>(slant)};
    {
        std::lock_guard lock(KeptFontsMutex());
        if (auto it = KeptFonts().find(key); it != KeptFonts().end()) return it->second;
    }
    // Opened without the lock, so a slow open does not block other lookups; a null result is not
    // kept and is retried.
    std::shared_ptr<const Font> font = Open(face, height, weight, slant);
    if (font && font->metrics().height <= kLargestKeptCell) {
        std::lock_guard lock(KeptFontsMutex());
        auto& kept = KeptFonts();
        if (kept.size() >= kMostKept) kept.clear();
        kept.emplace(key, font);
    }
    return font;
}

std::shared_ptr<const Font> Font::Open(std::string_view face, int height, int weight, Slant slant) {
    std::string name = Trim(Lower(face));
    const char* family = nullptr;
    int minWeight = 0;
    std::span<const int> cells;
    // "Arial bold" and the like: a weight word after the family.
    for (auto [suffix, w] : {std::pair<std::string_view, int>{" bold", kBoldWeight}, {" black", 900}}) {
        bool known = false;
        for (const auto& m : kFaceMap) known = known || m.name == name;
        if (!known && name.size() > suffix.size() && name.ends_with(suffix)) {
            name = Trim(name.substr(0, name.size() - suffix.size()));
            minWeight = std::max(minWeight, w);
        }
    }
    for (const auto& m : kFaceMap) {
        if (m.name == name) {
            family = m.family;
            minWeight = std::max(minWeight, m.minWeight);
            cells = m.cells;
            break;
        }
    }
    std::string familyName = family ? family : std::string(Trim(std::string(face)));
    // A weight of 0 or less means normal; the result is then raised to the table's minimum.
    int useWeight = std::max(weight <= 0 ? kNormalWeight : weight, minWeight);
    FaceFile file;
    if (!MatchFace(familyName, useWeight, slant, file)) return nullptr;

    int cellSnap = 0;
    if (!cells.empty()) {
        // Snap by cell height; a character height is first turned into one on the substitute.
        cellSnap = height;
        // A zero or negative height is first loaded unsnapped to learn the cell height it
        // produces.
        if (height <= 0) {
            auto probe = Load(file.path, file.index, height, useWeight, 0);
            if (!probe) return nullptr;
            cellSnap = probe->metrics().height;
        }
        int pick = cells.front();
        // Picks the largest cell not above the request, else the first: with cells 13, 16, 20, 24,
        // 29, 37, a request of 22 gives 20 and one of 10 gives 13.
        for (int c : cells) {
            if (c <= cellSnap) pick = c;
        }
        cellSnap = pick;
    }
    auto font = Load(file.path, file.index, height, useWeight, cellSnap);
    if (!font) return nullptr;
    // As asked, so settings write back what they read.
    font->face_ = std::string(face);
    // The requested weight replaces the one Load stored; metrics().weight keeps the weight
    // actually used.
    font->weight_ = weight;
    font->slant_ = slant;
    return std::shared_ptr<const Font>(std::move(font));
}

// Uses face 0 of the file with no name mapping or snapping, and records the path as the face name.
std::shared_ptr<const Font> Font::FromFile(const std::string& path, int height, int weight) {
    auto font = Load(path, 0, height, weight <= 0 ? kNormalWeight : weight, 0);
    if (!font) return nullptr;
    font->face_ = path;
    return std::shared_ptr<const Font>(std::move(font));
}

std::shared_ptr<const Font> Font::System() {
    // Made once on first call and shared by every caller afterwards.
    static std::shared_ptr<const Font> system = Create("System", 16, kBoldWeight);
    return system;
}

std::unique_ptr<Font> Font::Load(const std::string& file, int faceIndex, int height, int weight, int cellSnap) {
    FT_Library lib = Library();
    if (!lib) return nullptr;
    std::unique_ptr<Font> font(new (std::nothrow) Font());
    if (!font) return nullptr;
    font->impl_ = std::make_unique<Impl>();
    // On failure the face pointer is reset so the Impl destructor does not free a face that was
    // never opened.
    if (FT_New_Face(lib, file.c_str(), faceIndex, &font->impl_->face) != 0) {
        font->impl_->face = nullptr;
        return nullptr;
    }
    FT_Face ft = font->impl_->face;
    // Returning here destroys the font, and with it the opened face.
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) return nullptr;
    long long upem = ft->units_per_EM;
    long long winAscent = ft->ascender;
    long long winDescent = -ft->descender;
    long long avgWidth = 0;
    long long lineGap = 0, hheaSpan = winAscent + winDescent;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
        avgWidth = os2->xAvgCharWidth;
    }
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA))) {
        lineGap = hhea->Line_Gap;
        hheaSpan = static_cast<long long>(hhea->Ascender) - hhea->Descender;
    }
    // The vertical extent in font units that the cell height is spread over, kept at least 1 so
    // the divisions below are defined.
    long long span = std::max<long long>(1, winAscent + winDescent);

    TextMetrics& m = font->metrics_;
    // Past a couple of screen heights a glyph only costs memory.
    constexpr int kMaxFontPixels = 2048;
    // A snapped cell wins, then a positive height as the cell height, 0 as 16; a negative height
    // is a character height and takes the other branch.
    int cell = cellSnap > 0 ? cellSnap : (height > 0 ? height : (height == 0 ? 16 : 0));
    cell = std::min(cell, kMaxFontPixels);
    long long ppem;
    if (cell > 0) {
        // With 1000 units per em, winAscent 800 and winDescent 200, a cell of 16 gives ppem 16,
        // ascent RoundDiv(12800, 1000) = 13 and descent 3.
        ppem = std::max<long long>(1, RoundDiv(cell * upem, span));
        m.ascent = static_cast<int>(RoundDiv(cell * winAscent, span));
        m.descent = cell - m.ascent;
    } else {
        // The negated height is the em size in pixels: -12 with the same metrics gives ppem 12,
        // ascent 10 (9.6 rounded) and descent 2 (2.4 rounded).
        ppem = std::min<long long>(-static_cast<long long>(height), kMaxFontPixels);
        m.ascent = static_cast<int>(RoundDiv(winAscent * ppem, upem));
        m.descent = static_cast<int>(RoundDiv(winDescent * ppem, upem));
    }
    // Clamped again because the cell branch yields ppem above the cell height when the extent is
    // smaller than the em.
    ppem = std::min<long long>(ppem, kMaxFontPixels);
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - static_cast<int>(ppem));
    // Only the part of the line gap not already inside the extent becomes external leading.
    long long extra = lineGap - (span - hheaSpan);
    m.externalLeading = extra > 0 ? static_cast<int>(RoundDiv(extra * ppem, upem)) : 0;
    m.weight = weight;
    m.maxCharWidth = static_cast<int>(RoundDiv(ft->max_advance_width * ppem, upem));
    // Must come before GlyphOf below, which renders at the face's current pixel size.
    if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(ppem)) != 0) return nullptr;
    if (avgWidth > 0) {
        m.aveCharWidth = static_cast<int>(RoundDiv(avgWidth * ppem, upem));
    } else {
        m.aveCharWidth = font->GlyphOf('x').advance;
    }
    m.aveCharWidth = std::max(1, m.aveCharWidth);

    font->height_ = height;
    font->weight_ = weight;
    font->file_ = file;
    return font;
}

Font::~Font() = default;

const Glyph& Font::GlyphOf(unsigned char c) const {
    auto& slot = impl_->glyphs[c];
    if (slot) return *slot;
    auto g = std::make_unique<Glyph>();
    FT_Face ft = impl_->face;
    if (FT_Load_Char(ft, Windows1252ToUnicode(c), kLoadFlags) == 0) {
        FT_GlyphSlot gs = ft->glyph;
        const FT_Bitmap& bm = gs->bitmap;
        // The advance is in 26.6 fixed point; adding 32 before the shift rounds to the nearest
        // pixel.
        g->advance = static_cast<int>((gs->advance.x + 32) >> 6);
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO || bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            g->left = gs->bitmap_left;
            g->top = gs->bitmap_top;
            g->width = static_cast<int>(bm.width);
            g->rows = static_cast<int>(bm.rows);
            g->bits.assign(static_cast<std::size_t>(g->width) * g->rows, 0);
            for (int y = 0; y < g->rows; ++y) {
                const unsigned char* src = bm.buffer + static_cast<long>(y) * bm.pitch;
                // A negative pitch means the rows are stored bottom-up, so row y is read from the
                // other end.
                if (bm.pitch < 0) src = bm.buffer + static_cast<long>(g->rows - 1 - y) * -bm.pitch;
                for (int x = 0; x < g->width; ++x) {
                    // Mono bitmaps pack eight pixels per byte with bit 7 leftmost; grey ones count
                    // as set at 128 or above.
                    bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (src[x >> 3] >> (7 - (x & 7))) & 1
                                                                  : src[x] >= 128;
                    g->bits[static_cast<std::size_t>(y) * g->width + x] = on ? 1 : 0;
                }
            }
        }
    }
    // A glyph whose load failed or whose bitmap mode is another is still cached as
    // default-constructed, so it is not loaded again.
    slot = std::move(g);
    return *slot;
}

int Font::Width(std::string_view text) const {
    int w = 0;
    // Sums the advances only, without kerning; empty text is 0 wide.
    for (char c : text) w += GlyphOf(static_cast<unsigned char>(c)).advance;
    return w;
}

namespace {
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

char32_t Windows1252ToUnicode(unsigned char c) {
    // The 32-entry table covers bytes 0x80 to 0x9F; every other byte is the code point of the same
    // value.
    if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
    return c;
}

unsigned char UnicodeToWindows1252(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return static_cast<unsigned char>(0x80 + i);
    // Any code point outside the table and the ranges that map directly becomes '?'.
    return '?';
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        char32_t u = Windows1252ToUnicode(static_cast<unsigned char>(ch));
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

}  // namespace platform::gfx

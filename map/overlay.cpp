/*
 * Draws overlay files onto the map pane: polylines, point symbols and text labels, onto the screen
 * and, when given, into the map image and a mask as well. DrawOverlayFiles clips both surfaces to
 * the map, adds or strips the highway files, reserves boxes around the alert event and the plant
 * points, then passes one OverlayRenderer over the line, symbol and text lists in that order. The
 * renderer reads each file line by line. A line starting with a letter is a keyword that sets
 * colour, font, justification or a symbol, or ends the file on a bounds test; other lines carry
 * latitude, longitude and an optional word. Labels try their own point, then nearby candidate
 * spots clear of boxes already registered; DrawPlateLabels reuses the renderer without registering
 * anything.
 */
#include "map/overlay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "core/config.h"
#include "core/helpers.h"
#include "core/polygon.h"
#include "core/quake_record.h"
#include "core/view.h"
#include "map/borders.h"
#include "map/child_map.h"
#include "map/label_box.h"
#include "map/quake_symbols.h"
#include "map/segments.h"
#include "platform/gfx/image.h"

namespace gfx = platform::gfx;

namespace {

// Kinds passed to DrawList. The kind decides how a data line is drawn and which keywords take
// effect.
constexpr int kLineKind = 0, kSymbolKind = 1, kTextKind = 2;
// The buffer holds one line plus its terminator.
constexpr int kPlantLineLength = 100;  // the plant pass reads lines of up to 99 characters
constexpr std::size_t kMaxFaceLength = 31;  // a face name longer than the font slot's is cut

// Goes through unsigned char so bytes above 127 never reach toupper as negative values.
std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
bool ContainsIgnoringCase(std::string_view s, std::string_view part) { return Contains(Upper(s), Upper(part)); }
bool EndsWithIgnoringCase(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && EqualsIgnoringCase(s.substr(s.size() - end.size()), end);
}
// substr clamps to the string's length, so a string shorter than the prefix compares only itself
// and fails.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The first word after a keyword; empty when there is none.
std::string WordAfter(std::string_view line, std::size_t at) {
    // Callers pass the keyword's length, and StartsWith has already shown the line reaches it.
    // Leading blanks are skipped, then the word runs to the next blank or the end.
    std::size_t b = at;
    while (b < line.size() && IsSpace(line[b])) ++b;
    std::size_t e = b;
    while (e < line.size() && !IsSpace(line[e])) ++e;
    return std::string(line.substr(b, e - b));
}

// The bound check lets an offset equal to the length through as an empty tail, which
// ScanLeadingDouble is left to reject.
bool DoubleAfter(std::string_view line, std::size_t at, double* value) {
    return at <= line.size() && ScanLeadingDouble(line.substr(at), value);
}

// Builds a new font from the slot's face, height and weight. Returns null for an index out of
// range or an empty slot, and callers fall back on their own defaults.
std::shared_ptr<const gfx::Font> SlotFont(int slot) {
    if (slot < 0 || slot >= kFontSlotCount || !gFonts[slot]) return nullptr;
    return gfx::Font::Create(gFonts[slot]->face, gFonts[slot]->height, gFonts[slot]->weight);
}

// A shadow one ninth of the font's height, whichever way the height is given.
int ShadowOf(const std::shared_ptr<const gfx::Font>& font) { return font ? std::abs(font->height()) / 9 : 0; }

// Tries each numbered highway file name in turn, for example "S05.HWY" for 5, ignoring case.
bool IsHighwayName(std::string_view name) {
    for (int i = kFirstHighwayFile; i <= kLastHighwayFile; ++i) {
        char n[16];
        std::snprintf(n, sizeof n, "S%02d.HWY", i);
        if (EqualsIgnoringCase(name, n)) return true;
    }
    return false;
}

// next is read before the node can be removed, so the walk never touches n again once it is
// unlinked. A null head pointer is a no-op.
void RemoveMatching(StringListNode** head, bool (*match)(std::string_view)) {
    if (!head) return;
    for (StringListNode* n = *head; n;) {
        StringListNode* next = n->next;
        if (match(n->text)) RemoveStringNode(head, n);
        n = next;
    }
}

bool IsHighwaySymbolName(std::string_view name) { return EqualsIgnoringCase(name, kHighwaySymbolFile); }

// With highways off, every highway line file and the highway symbol file leave the lists. With
// highways on, each missing one is appended once, so repeated calls add no duplicates. Either list
// pointer may be null.
void HighwaysIntoLists(StringListNode** lines, StringListNode** symbols) {
    if (!gShowHighways) {
        RemoveMatching(lines, IsHighwayName);
        RemoveMatching(symbols, IsHighwaySymbolName);
        return;
    }
    if (lines)
        for (int i = kFirstHighwayFile; i <= kLastHighwayFile; ++i) {
            char n[16];
            std::snprintf(n, sizeof n, "S%02d.HWY", i);
            if (!FindStringNode(*lines, n)) AppendStringNode(lines, n);
        }
    if (symbols && !FindStringNode(*symbols, kHighwaySymbolFile)) AppendStringNode(symbols, kHighwaySymbolFile);
}

// What a file's name says about it.
struct FileTraits {
    int fontSlot = kFontCountry;
    bool city = false;
    bool ocean = false;
    const char* borderKind = nullptr;
};

// The first match wins, in the order tested. ".caf" is matched case-insensitively and only at the
// end; the other markers match anywhere in the name, case and all. A name with none keeps the
// country font and no border kind.
FileTraits TraitsOf(std::string_view name) {
    FileTraits t;
    if (EndsWithIgnoringCase(name, ".caf")) {
        t.fontSlot = kFontCity;
        t.city = true;
    } else if (Contains(name, ".npp.txt")) {
        t.fontSlot = kFontCity;
        t.city = true;
    } else if (Contains(name, ".state.txt")) {
        t.fontSlot = kFontState;
        t.borderKind = "state";
    } else if (Contains(name, ".ocean.txt")) {
        t.fontSlot = kFontOcean;
        t.borderKind = "ocean";
        t.ocean = true;
    } else if (Contains(name, ".country.txt")) {
        t.borderKind = "country";
    }
    return t;
}

// h and v are justification indices, 0 to 2, cast to HJust and VJust. Each pair says which side of
// the point the label's anchor sits on.
struct Candidate {
    int h, v;
};
// Above, below, right, left, then the four corners.
constexpr Candidate kCandidates[8] = {{1, 0}, {1, 2}, {0, 1}, {2, 1}, {0, 0}, {0, 2}, {2, 0}, {2, 2}};

// Holds drawing state for a run of files. Colour lasts for a whole list, font and justification
// are reset for each file, and the pen and pending polyline last for a run of data lines.
class OverlayRenderer {
public:
    // Without registering, placed labels are kept apart only from each other
    // and from the registry as it stands, and nothing is added to it.
    OverlayRenderer(const Proj& proj, const childMap* pane, gfx::DrawContext& screen, gfx::DrawContext* image,
                    gfx::DrawContext* mask, bool registering)
        : proj_(proj), pane_(pane), screen_(screen), image_(image), mask_(mask), registering_(registering) {
        // The info slot's font, or Arial 24, seeds face_, height_ and weight_. Later FONT: and
        // FONT SIZE: keywords rebuild the font from these.
        defaultFont_ = SlotFont(kFontInfo);
        if (!defaultFont_) defaultFont_ = gfx::Font::Create("Arial", 24, gfx::kNormalWeight);
        if (defaultFont_) {
            face_ = defaultFont_->face();
            height_ = defaultFont_->height();
            weight_ = defaultFont_->weight();
        }
        labelFont_ = defaultFont_;
        shadow_ = ShadowOf(defaultFont_);
    }

    void DrawList(StringListNode* list, int kind) {
        // The colour is reset here and not per file, so a COLOR: in one file carries into the next
        // file of the same list. thickness_ is never reset.
        color_ = kWhiteColor;
        for (StringListNode* n = list; n; n = n->next) DrawFile(n->text, kind);
    }

private:
    void DrawFile(const std::string& name, int kind);
    // False when the rest of the file is to be skipped.
    bool Keyword(const std::string& upper, int kind, const std::string& fileName);
    void DataLine(const std::string& line, int kind);
    void DrawSymbol(int x, int y, const std::string& caption);
    void DrawVectorSymbol(int x, int y);
    void DrawLabel(int x, int y, const OverlayLabel& label);
    bool Overlaps(const gfx::Rect& r, EventSymbol symbol = EventSymbol::Blocks) const;
    gfx::Rect Measure(int x, int y, const std::string& text, int h, int v) const;
    void Show(int x, int y, const std::string& text, int h, int v);
    void Register(gfx::Point anchor, const gfx::Rect& box, const std::string& text, int h, int v,
                  const OverlayLabel* label, int shadow);
    void CentroidPoint(const std::string& text, int* x, int* y) const;
    bool OffOtherRegions(const gfx::Rect& moved, int x, int y) const;

    const Proj& proj_;
    const childMap* pane_;  // its border sets place region labels; none for plate labels
    gfx::DrawContext& screen_;
    gfx::DrawContext* image_;
    gfx::DrawContext* mask_;
    bool registering_;
    // Boxes placed while not registering, so those labels still keep apart from each other.
    std::vector<gfx::Rect> local_;

    std::shared_ptr<const gfx::Font> defaultFont_, labelFont_;
    std::string face_ = "Arial";
    int height_ = 24, weight_ = gfx::kNormalWeight;
    int shadow_ = 0;
    int color_ = kWhiteColor;
    int thickness_ = 1;
    // Reset to left and centre for each file. Only the text kind's justify keywords change them.
    int hJust_ = 0, vJust_ = 1;
    // Whether the next in-range line point extends polyline_ rather than starting a new run.
    bool penDown_ = false;
    std::vector<gfx::Point> polyline_;
    // The vector symbol, pngName_ and haveSymbol_ carry over from file to file until a SYMBOL: or
    // PNG: keyword replaces them.
    std::vector<std::string> symbolLines_;
    bool haveSymbol_ = false;
    std::string pngName_;
    FileTraits traits_;
};

// A file that cannot be opened leaves the renderer's state untouched.
void OverlayRenderer::DrawFile(const std::string& name, int kind) {
    std::FILE* f = OpenDataFile(name, "rt");
    if (!f) return;  // a missing overlay file is skipped silently
    traits_ = TraitsOf(name);
    // When the traits' slot is empty, the Arial 25 fallback is used and the previous shadow_ is
    // kept.
    labelFont_ = SlotFont(traits_.fontSlot);
    if (labelFont_)
        shadow_ = ShadowOf(labelFont_);
    else
        labelFont_ = gfx::Font::Create("Arial", 25, gfx::kNormalWeight);
    hJust_ = 0;
    vJust_ = 1;
    penDown_ = false;
    polyline_.clear();

    char buffer[kOverlayLineLength];
    while (ReadLine(buffer, sizeof buffer, f)) {
        std::string line(buffer);
        TrimTrailingBlanks(line);
        // A blank line, or one indented with a space, ends the current line run, so the next point
        // starts a new polyline.
        if (line.empty() || line[0] == ' ') penDown_ = false;
        if (line.empty()) continue;
        // Keywords are matched upper-cased. A false return stops reading this file, though its
        // pending polyline is still drawn below.
        if (std::isalpha(static_cast<unsigned char>(line[0]))) {
            if (!Keyword(Upper(line), kind, name)) break;
            continue;
        }
        DataLine(line, kind);
    }
    std::fclose(f);
    // A run of a single point is never drawn.
    if (kind == kLineKind && polyline_.size() > 1) DrawPolyline(screen_, polyline_, color_, thickness_);
    polyline_.clear();
}

// Each keyword is tested by prefix, and the numeric offset that follows is that prefix's length,
// for example 10 for "FONT SIZE:". A keyword meant for another kind is ignored and reading goes
// on.
bool OverlayRenderer::Keyword(const std::string& u, int kind, const std::string& fileName) {
    const bool symbols = kind == kSymbolKind, texts = kind == kTextKind;
    int n = 0;
    double v = 0;
    if (StartsWith(u, "COLOR:")) {
        // A file whose name holds "HWY" always takes the fixed segment colour, whatever colour the
        // line names.
        color_ = ContainsIgnoringCase(fileName, "HWY") ? gSegmentColors[8] : OverlayColorOf(u);
    } else if (StartsWith(u, "THICKNESS:")) {
        if (IntegerAfter(u, 10, &n)) thickness_ = std::clamp(n, 0, 100);
    } else if (StartsWith(u, "ELEVATION:")) {
        // Overlay files are drawn in map views only.
    } else if (StartsWith(u, "HORIZONTAL JUSTIFY:")) {
        if (!texts) return true;
        const std::string w = WordAfter(u, 19);
        if (w == "LEFT") hJust_ = 0;
        else if (w == "CENTER") hJust_ = 1;
        else if (w == "RIGHT") hJust_ = 2;
    } else if (StartsWith(u, "VERTICAL JUSTIFY:")) {
        if (!texts) return true;
        const std::string w = WordAfter(u, 17);
        if (w == "BOTTOM") vJust_ = 0;
        else if (w == "CENTER") vJust_ = 1;
        else if (w == "TOP") vJust_ = 2;
    } else if (StartsWith(u, "MINIMUM LATITUDE:")) {
        // Bounds tests skip a whole file whose stated range misses the map. For example, "MINIMUM
        // LATITUDE: 40" on a map whose north edge is 35 stops reading at that line.
        if (DoubleAfter(u, 17, &v) && gMapNorth < v) return false;
    } else if (StartsWith(u, "MAXIMUM LATITUDE:")) {
        if (DoubleAfter(u, 17, &v) && gMapSouth > v) return false;
    } else if (StartsWith(u, "MINIMUM LONGITUDE:")) {
        if (DoubleAfter(u, 18, &v) && gMapEast < v) return false;
    } else if (StartsWith(u, "MAXIMUM LONGITUDE:")) {
        if (DoubleAfter(u, 18, &v) && gMapWest > v) return false;
    } else if (StartsWith(u, "FONT:")) {
        if (!symbols && !texts) return true;
        const std::string w = WordAfter(u, 5);
        if (w.empty()) return true;
        if (w == "DEFAULT") {
            labelFont_ = nullptr;
            shadow_ = 0;
        } else {
            // The face is everything from column 6, just past "FONT: ", upper-cased as u is, so
            // "FONT: ARIAL BOLD" gives "ARIAL BOLD". It is cut to kMaxFaceLength characters.
            std::size_t at = u.size() > 6 ? 6 : u.size();
            face_ = u.substr(at, kMaxFaceLength);
            labelFont_ = gfx::Font::Create(face_, height_, weight_);
            shadow_ = ShadowOf(labelFont_);
        }
    } else if (StartsWith(u, "FONT SIZE:")) {
        if ((symbols || texts) && IntegerAfter(u, 10, &n)) {
            // Negative heights pass through, and ShadowOf takes the absolute value. The shadow is
            // not recomputed here.
            height_ = std::clamp(n, -1000, 1000);
            labelFont_ = gfx::Font::Create(face_, height_, weight_);
        }
    } else if (StartsWith(u, "DROP SHADOW:")) {
        if (texts && IntegerAfter(u, 12, &n)) shadow_ = std::clamp(n, -100, 100);
    } else if (StartsWith(u, "SYMBOL:")) {
        if (!symbols) return true;
        const std::string w = WordAfter(u, 7);
        if (w.empty()) return true;
        // A SYMBOL: leaves pngName_ as it is, so a PNG followed by a SYMBOL draws both; a PNG:
        // clears the vector symbol.
        symbolLines_.clear();
        haveSymbol_ = false;
        int count = 0;
        StringListNode* lines = ReadTextFileLines(w, &count);
        if (!lines) return true;  // no definition file: no vector symbol
        for (StringListNode* l = lines; l; l = l->next) symbolLines_.push_back(l->text);
        FreeStringList(lines);
        haveSymbol_ = true;
    } else if (StartsWith(u, "PNG:")) {
        if (!symbols) return true;
        const std::string w = WordAfter(u, 4);
        if (w.empty()) return true;
        pngName_ = w;
        symbolLines_.clear();
        haveSymbol_ = false;
    }
    return true;
}

// A data line needs at least a latitude and a longitude. The longitude becomes an offset east of
// gWestEdge, and only points strictly inside the map's bounds are drawn; any other point lifts the
// pen, so lines never join across the gap.
void OverlayRenderer::DataLine(const std::string& line, int kind) {
    const OverlayDataLine d = ScanOverlayDataLine(line);
    if (d.fields < 2) return;
    const double o = Proj::LonOffset(d.longitude, gWestEdge);
    if (!(gMapSouth < d.latitude && d.latitude < gMapNorth && 0 < o && o < gLonSpan)) {
        penDown_ = false;
        return;
    }
    std::int32_t y = 0, x = 0;
    proj_.LatLonToPixel(d.latitude, o, &y, &x);
    if (kind == kLineKind) {
        // A line point with a third field or off the map image returns without touching the pen,
        // so it neither ends nor extends the run.
        if (d.fields != 2 || x < 0 || x >= gMapWidth || y < 0 || y >= gMapHeight) return;
        if (penDown_) {
            polyline_.push_back({x, y});
            return;
        }
        // A new run first flushes the previous one, which must have at least two points to be
        // drawn.
        if (polyline_.size() > 1) DrawPolyline(screen_, polyline_, color_, thickness_);
        polyline_.assign(1, gfx::Point{x, y});
        penDown_ = true;
        return;
    }
    if (x < 0 || x >= gPaneWidth || y < 0 || y >= gPaneHeight) return;
    if (kind == kSymbolKind) {
        // For symbols the third field, when present, is the caption.
        DrawSymbol(x, y, d.fields == 3 ? d.word : std::string());
        return;
    }
    if (d.fields != 3) return;
    OverlayLabel label = ParseOverlayLabel(line, d.wordStart);
    if (label.centroid) CentroidPoint(label.text, &x, &y);
    DrawLabel(x, y, label);
}

// PNG symbols are kept apart through gPngSymbolRects, which is shared across calls. An image whose
// box meets any earlier one is skipped along with its caption. The vector symbol is drawn either
// way, clipped to the map rectangle.
void OverlayRenderer::DrawSymbol(int x, int y, const std::string& caption) {
    gfx::StateSaver keep(screen_);
    ClipToRect(screen_, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, true);
    if (!pngName_.empty()) {
        // An image that cannot be read is skipped.
        const auto image = gfx::LoadPng(FindDataFile(pngName_));
        if (image && image->width > 0 && image->height > 0) {
            const gfx::Rect box{x - image->width / 2, y - image->height / 2, x + image->width / 2,
                                y + image->height / 2};
            const bool taken = std::any_of(gPngSymbolRects.begin(), gPngSymbolRects.end(),
                                           [&](const gfx::Rect& r) { return BoxesOverlap(r, box); });
            if (!taken) {
                gPngSymbolRects.push_back(box);
                DrawPngSymbol(screen_, *image, x, y);
                if (image_) DrawPngSymbol(*image_, *image, x, y);
                if (!caption.empty()) {
                    DrawJustifiedText(screen_, x, y, labelFont_, caption, color_, kNoColor, HJust::Center,
                                      VJust::Center);
                    if (image_)
                        DrawJustifiedText(*image_, x, y, labelFont_, caption, color_, kNoColor, HJust::Center,
                                          VJust::Center);
                }
            }
        }
    }
    if (haveSymbol_) DrawVectorSymbol(x, y);
}

// The size s is the label font's absolute height, or gTextHeight when there is no font; scale is
// half of s, multiplied by any SCALE FACTOR. For example, with height 20 (scale 10) at (100,100),
// point "1 -1" becomes a polygon vertex (110,110), or an outline point (110,89).
void OverlayRenderer::DrawVectorSymbol(int x, int y) {
    const int s = labelFont_ ? std::abs(labelFont_->height()) : gTextHeight;
    double scale = s / 2;
    int outline = color_, fill = color_;
    bool pen = false, inPolygon = false;
    std::vector<gfx::Point> vertices;
    auto closePolygon = [&] {
        DrawPolygon(screen_, vertices, outline, fill);
        if (image_) DrawPolygon(*image_, vertices, outline, fill);
        if (mask_) DrawPolygon(*mask_, vertices, kWhiteColor, kWhiteColor);
        vertices.clear();
        inPolygon = false;
    };
    for (const std::string& raw : symbolLines_) {
        if (!raw.empty() && std::isalpha(static_cast<unsigned char>(raw[0]))) {
            const std::string u = Upper(raw);
            double f = 0;
            // "FILL COLOR:" must be tested before "FILL", which it also starts with.
            if (StartsWith(u, "COLOR:")) {
                outline = OverlayColorOf(u);
            } else if (StartsWith(u, "SCALE FACTOR:")) {
                if (DoubleAfter(u, 13, &f)) scale = (s / 2) * f;
            } else if (StartsWith(u, "FILL COLOR:")) {
                // Offset 12 is the length of "FILL COLOR: ".
                fill = ColorIndexByName(u.size() > 12 ? std::string_view(u).substr(12) : std::string_view());
            } else if (StartsWith(u, "FILL")) {
                vertices.clear();
                inPolygon = true;
            }
            continue;
        }
        double a = 0, b = 0;
        std::size_t used = 0;
        const bool point = ScanLeadingDouble(raw, &a, &used) && ScanLeadingDouble(std::string_view(raw).substr(used), &b);
        if (inPolygon) {
            // Saturated as the dots are: a symbol's numbers come from a file.
            if (point) vertices.push_back({TruncToInt(x + 0.5 + scale * a), TruncToInt(y + 0.5 - scale * b)});
            else
                closePolygon();
            continue;
        }
        if (!point) {
            pen = false;
            continue;
        }
        // Outline points run the other way up from polygon vertices; files rely on it.
        const int px = TruncToInt(x + 0.5 + scale * a);
        const int py = TruncToInt(y - 0.5 + scale * b);
        // The first point after a break is passed with colour 0 and the following points with the
        // outline colour; the mask gets 0 or white to match.
        const int c = pen ? outline : 0;
        DrawLineTo(screen_, px, py, c, thickness_);
        if (mask_) DrawLineTo(*mask_, px, py, pen ? kWhiteColor : 0, thickness_);
        pen = true;
    }
    // A FILL block that runs to the end of the definition is still drawn.
    if (inPolygon) closePolygon();
}

// A box clashes with the shared registry under the given symbol rule, or with any box kept
// locally.
bool OverlayRenderer::Overlaps(const gfx::Rect& r, EventSymbol symbol) const {
    if (FirstOverlappingLabel(r, symbol)) return true;
    return std::any_of(local_.begin(), local_.end(), [&](const gfx::Rect& b) { return BoxesOverlap(b, r); });
}

// Both colours are kNoColor: the call is used for the box it returns.
gfx::Rect OverlayRenderer::Measure(int x, int y, const std::string& text, int h, int v) const {
    return DrawJustifiedText(screen_, x, y, labelFont_, text, kNoColor, kNoColor, static_cast<HJust>(h),
                             static_cast<VJust>(v), shadow_, 0);
}

void OverlayRenderer::Show(int x, int y, const std::string& text, int h, int v) {
    const HJust hj = static_cast<HJust>(h);
    const VJust vj = static_cast<VJust>(v);
    DrawJustifiedText(screen_, x, y, labelFont_, text, color_, kNoColor, hj, vj, shadow_, 0);
    if (image_) DrawJustifiedText(*image_, x, y, labelFont_, text, color_, kNoColor, hj, vj, shadow_, 0);
    // The mask gets the text and its shadow in white at the same place.
    if (mask_) DrawJustifiedText(*mask_, x, y, labelFont_, text, kWhiteColor, kNoColor, hj, vj, shadow_, kWhiteColor);
}

// When not registering, only the box is kept. Otherwise a LabelBox records the anchor,
// justification, font, colour and source line, and takes the label's options and quoting when
// there is a label.
void OverlayRenderer::Register(gfx::Point anchor, const gfx::Rect& box, const std::string& text, int h, int v,
                               const OverlayLabel* label, int shadow) {
    if (!registering_) {
        local_.push_back(box);
        return;
    }
    auto b = std::make_unique<LabelBox>(anchor, box, text, labelFont_, color_, static_cast<HJust>(h),
                                        static_cast<VJust>(v), label ? &label->line : nullptr, shadow);
    if (label) {
        b->options = label->options;
        b->quoted = label->quoted;
    }
    b->oceanLabel = traits_.ocean;
    RegisterLabel(std::move(b));
}

void OverlayRenderer::CentroidPoint(const std::string& text, int* x, int* y) const {
    // Needs both a border kind from the file's name and a pane; plate labels have neither and keep
    // their point.
    const BorderSet* set = traits_.borderKind && pane_ ? pane_->BorderSetOfKind(traits_.borderKind) : nullptr;
    if (!set) return;
    std::string name = text;
    // One leading space and any trailing blanks are dropped before the name is looked up in the
    // border set.
    if (!name.empty() && name[0] == ' ') name.erase(0, 1);
    TrimTrailingBlanks(name);
    const BorderPolygon* polygon = set->FindByName(name);
    if (!polygon) return;
    const std::vector<PixelPoint> projected = ProjectedOutline(proj_, *polygon);
    std::vector<PixelPoint> clipped;
    ClipPolygonToRect(0, 0, gPaneWidth, gPaneHeight, projected.data(), static_cast<int>(projected.size()), clipped);
    // A region too little of which is on the pane keeps the label at its own
    // point: the pane's centre would name some other place.
    if (clipped.size() > 3) {
        const PixelPoint c = PolygonCentroid(clipped.data(), static_cast<int>(clipped.size()));
        *x = c.x;
        *y = c.y;
    }
}

// A region label moved off its point must not stand on another region: its
// box's centre lies in the region that holds its point, or in none.
bool OverlayRenderer::OffOtherRegions(const gfx::Rect& moved, int x, int y) const {
    // Without a border set, any spot is accepted. Pixels go back to latitude and longitude, and
    // longitudes past 180 wrap to the western range.
    const BorderSet* set = traits_.borderKind && pane_ ? pane_->BorderSetOfKind(traits_.borderKind) : nullptr;
    if (!set) return true;
    auto regionAt = [&](int px, int py) {
        double lat = 0, offset = 0;
        proj_.ScreenToLatLon(py, px, &lat, &offset);
        double lon = gWestEdge + offset;
        if (lon > 180) lon -= 360;
        return set->FindContainingPoint(lat, lon);
    };
    const BorderPolygon* under = regionAt((moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2);
    return !under || under == regionAt(x, y);
}

// The label's own spot is its point moved right by the label's offset, with the file's
// justification. A forced label is always drawn there. Any other label is drawn there only when
// the spot is clear and inside the pane box.
void OverlayRenderer::DrawLabel(int x, int y, const OverlayLabel& label) {
    const int d = label.offset;
    const std::string& text = label.text;
    const gfx::Rect own = Measure(x + d, y, text, hJust_, vJust_);
    auto showOwn = [&] {
        Show(x + d, y, text, hJust_, vJust_);
        std::string bare = text;
        // The registered text loses one leading space unless the label is forced or quoted.
        if (!label.forced && !label.quoted && !bare.empty() && bare[0] == ' ') bare.erase(0, 1);
        Register({x + d, y}, own, bare, hJust_, vJust_, &label, 2);
    };
    if (label.forced || (!Overlaps(own) && InsidePaneBox(own))) {
        showOwn();
        return;
    }
    if (traits_.city) {
        // Clear of the alert event's dot where there is room; a city under it is
        // still named beside its own dot, over the event's symbol but never over a label.
        for (const EventSymbol symbol : {EventSymbol::Blocks, EventSymbol::Passes}) {
            if (symbol == EventSymbol::Passes && !Overlaps(own, symbol) && InsidePaneBox(own)) {
                showOwn();
                return;
            }
            for (const Candidate& c : kCandidates) {
                // Each candidate sits d pixels from the point, on the side its justification
                // faces. For example, with d 5, {1,0} is centred and bottom-justified at (x, y-5),
                // just above the point.
                const int px = x + d * (1 - c.h), py = y + d * (c.v - 1);
                const gfx::Rect r = Measure(px, py, text, c.h, c.v);
                if (Overlaps(r, symbol) || !InsidePaneBox(r)) continue;
                Show(px, py, text, c.h, c.v);
                Register({px, py}, r, text, c.h, c.v, &label, shadow_);
                return;
            }
        }
        // No room: the point is kept free so no later label covers it.
        const gfx::Rect blank = Measure(x, y, "  ", 1, 1);
        Register({x, y}, blank, "", 0, 0, nullptr, 2);
        return;
    }
    // Other labels step half their height vertically and a quarter of their width horizontally,
    // always centred. For example, an 80 by 20 box tries (x, y-10) first. When no candidate fits,
    // nothing is drawn or registered.
    const int a = own.height() / 2, b = own.width() / 4;
    for (const Candidate& c : kCandidates) {
        const int px = x + b * (c.h - 1), py = y + a * (c.v - 1);
        const gfx::Rect r = Measure(px, py, text, 1, 1);
        if (Overlaps(r) || !InsidePaneBox(r) || !OffOtherRegions(r, x, y)) continue;
        Show(px, py, text, 1, 1);
        Register({px, py}, r, text, 1, 1, &label, shadow_);
        return;
    }
}

// ---- The plant symbols and the reserved boxes --------------------------------------------

void ReserveAlertAndPlantBoxes(childMap& pane) {
    auto blank = [](const gfx::Rect& r) {
        return std::make_unique<LabelBox>(gfx::Point{r.left, r.top}, r, "", nullptr, kWhiteColor, HJust::Left,
                                          VJust::Bottom, nullptr, 0);
    };
    if (gAlertEvent) {
        std::int32_t y = 0, x = 0;
        pane.LatLonToPixel(MasToDegrees(gAlertEvent->latitude),
                           Proj::LonOffset(MasToDegrees(gAlertEvent->longitude), gWestEdge), &y, &x);
        const int r = TruncToInt(DotRadius(gAlertEvent->magnitude * 0.1));
        RegisterLabel(blank({x + r, y - r - 46, x + r + 88, y - r})).eventBox = true;
        RegisterLabel(blank({x - r, y - r, x + r, y + r})).eventSymbol = true;
        // The magnitude as the highlight draws it is a label; its rings are lines
        // that the names of the places around the event may lie under.
        const double radius = DotRadius(gAlertEvent->magnitude * 0.1);
        if (gfx::DrawContext* screen = pane.screen())
            RegisterLabel(blank(HighlightLabelBox(*screen, {x, y}, radius, gAlertEvent->magnitude * 0.1)));
    }
    int count = 0;
    // An empty plant file name reads nothing.
    StringListNode* plants = gPlantFile.empty() ? nullptr : ReadTextFileLines(gPlantFile, &count);
    for (StringListNode* n = plants; n; n = n->next) {
        const OverlayDataLine d = ScanOverlayDataLine(n->text);
        if (d.fields != 3) continue;
        std::int32_t y = 0, x = 0;
        pane.LatLonToPixel(d.latitude, Proj::LonOffset(d.longitude, gWestEdge), &y, &x);
        RegisterLabel(blank({x - 15, y - 15, x + 15, y + 5}));
    }
    FreeStringList(plants);
}

// Only text files whose names contain "npp.txt" are read, opened by their names as given. A line
// draws a plant only when a "/o" follows its word with an integer, and a nonzero integer marks the
// plant as operating.
void DrawPlantSymbols(childMap& pane, StringListNode* textFiles) {
    for (StringListNode* n = textFiles; n; n = n->next) {
        if (!Contains(n->text, "npp.txt")) continue;
        std::FILE* f = std::fopen(n->text.c_str(), "rt");
        if (!f) continue;
        char buffer[kPlantLineLength];
        while (ReadLine(buffer, sizeof buffer, f)) {
            const std::string line(buffer);
            const OverlayDataLine d = ScanOverlayDataLine(line);
            if (d.fields != 3) continue;
            const std::size_t at = line.find("/o", d.wordStart);
            int operating = 0;
            if (at != std::string::npos && IntegerAfter(line, at + 2, &operating))
                pane.DrawPlantSymbol(d.latitude, d.longitude, operating != 0);
        }
        std::fclose(f);
    }
}

}  // namespace

// ---- Parsing (the data lines: map/overlay_lines.cpp) -------------------------------------------

int OverlayColorOf(std::string_view upperLine) {
    // A line shorter than the name's offset names no colour.
    const std::string_view name = upperLine.size() > 7 ? upperLine.substr(7) : std::string_view();
    // The name starts at column 7, just past "COLOR: ", and is matched against 15 names. Its index
    // is the colour, and any other name gives white.
    for (int i = 0; i < 15; ++i)
        if (EqualsIgnoringCase(name, kOverlayColorNames[i])) return i;
    return kWhiteColor;
}

void DrawPngSymbol(gfx::DrawContext& dc, const gfx::RgbaImage& image, int x, int y) {
    // A tenth of its height above the point.
    const int left = x - image.width / 2, top = y - image.height / 2 - image.height / 10;
    for (int row = 0; row < image.height; ++row)
        for (int col = 0; col < image.width; ++col) {
            const gfx::RgbaPixel& p = image.at(col, row);
            // Any pixel with nonzero alpha is drawn fully opaque; fully transparent pixels leave
            // the surface as it was.
            if (p.a > 0) dc.SetPixel({left + col, top + row}, gfx::Color{p.r, p.g, p.b});
        }
}

// Paint-time plate labels: on the given surface alone, registering nothing.
void DrawPlateLabels(const Proj& proj, gfx::DrawContext& dc, const std::string& pltFile) {
    gfx::StateSaver keep(dc);
    ClipToRect(dc, 0, 0, gPaneWidth, gPaneHeight, true);
    ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, false);
    StringListNode* list = nullptr;
    // The single file is wrapped in a one-node list so DrawList can take it. The renderer has no
    // pane, so no centroid or region check applies.
    AppendStringNode(&list, pltFile);
    OverlayRenderer r(proj, nullptr, dc, nullptr, nullptr, false);
    r.DrawList(list, kTextKind);
    FreeStringList(list);
}

// ---- The renderer ----------------------------------------------------------------------------

void childMap::DrawOverlayFiles(StringListNode** lineFiles, StringListNode** symbolFiles, StringListNode** textFiles) {
    EnsureScreen();
    gfx::DrawContext& dc = *screen_;
    // The savers give the screen, and the image when there is one, their prior state back on
    // return; both get the same clipping.
    gfx::StateSaver keepScreen(dc);
    std::optional<gfx::StateSaver> keepImage;
    if (mapImage_) keepImage.emplace(*mapImage_);
    ClipToRect(dc, 0, 0, gPaneWidth, gPaneHeight, true);
    ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, false);
    if (mapImage_) {
        ClipToRect(*mapImage_, 0, 0, gPaneWidth, gPaneHeight, true);
        ClipToRect(*mapImage_, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, false);
    }
    OverlayRenderer renderer(*this, this, dc, mapImage_.get(), mask_.get(), true);
    // The highway files are settled and the reserved boxes registered before any label is placed,
    // so every label sees them. Text goes last, drawn over lines and symbols.
    HighwaysIntoLists(lineFiles, symbolFiles);
    ReserveAlertAndPlantBoxes(*this);
    renderer.DrawList(lineFiles ? *lineFiles : nullptr, kLineKind);
    renderer.DrawList(symbolFiles ? *symbolFiles : nullptr, kSymbolKind);
    renderer.DrawList(textFiles ? *textFiles : nullptr, kTextKind);
    DrawPlantSymbols(*this, textFiles ? *textFiles : nullptr);

    // The highway names never reach the view file.
    RemoveMatching(lineFiles, IsHighwayName);
    RemoveMatching(symbolFiles, IsHighwaySymbolName);
    // The text list is also rid of the highway symbol file's name.
    RemoveMatching(textFiles, IsHighwaySymbolName);
}

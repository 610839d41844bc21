/*
 * Draws onto a platform DrawContext by colour number, mapping each number through a 20-entry table
 * into pens, brushes and text colours. The thin wrappers select what they need, draw, and let
 * PenBrushScope put the previous pen and brush back. PolygonWithin and CopyInsidePolygon write
 * surface rows directly with the drawing layer's polygon scanner and line stepper, clipping to
 * plain rectangles instead of building a region. When the target is not a plain surface,
 * PolygonWithin falls back to DrawContext::Polygon and CopyInsidePolygon returns false.
 * Coordinates are offset by the context origin in 64 bits and saturated back to int. The viewport
 * origin save and restore share one file-scope point, so they do not nest.
 */
#include "map/draw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "core/c_numbers.h"
#include "core/number_text.h"
#include "platform/gfx/raster.h"

namespace gfx = platform::gfx;

// Indexed by the colour numbers declared in the header. ColorOf clamps every number into
// 0..kColorCount-1 before reading this table.
const gfx::Color gColorTable[kColorCount] = {
    {0, 0, 0},       {0, 0, 192},     {0, 192, 0},     {0, 128, 128}, {128, 0, 0},
    {128, 0, 128},   {128, 128, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255},
    {0, 255, 0},     {0, 255, 255},   {255, 0, 0},     {255, 0, 255},   {255, 255, 0},
    {255, 255, 255}, {0, 0, 0},       {210, 199, 150}, {176, 142, 2},   {60, 65, 100},
};

namespace {

// The single slot behind SaveViewportOrigin and RestoreViewportOrigin. A second save overwrites
// the first, so saves do not nest.
gfx::Point gSavedOrigin;

// Pen and brush chosen for one call, put back when it returns.
class PenBrushScope {
public:
    // Pen and brush are captured by value at construction and set back in the destructor, so an
    // early return still restores them. Text colour, font, clip and origin are not touched.
    explicit PenBrushScope(gfx::DrawContext& dc) : dc_(dc), pen_(dc.pen()), brush_(dc.brush()) {}
    ~PenBrushScope() {
        dc_.SetPen(pen_);
        dc_.SetBrush(brush_);
    }
    // Copying is deleted so that two scopes cannot both restore the same captured state.
    PenBrushScope(const PenBrushScope&) = delete;
    PenBrushScope& operator=(const PenBrushScope&) = delete;

private:
    gfx::DrawContext& dc_;
    gfx::Pen pen_;
    gfx::Brush brush_;
};

// Splits at the two characters backslash and n, not at a real newline. The result always holds at
// least one piece: empty text gives one empty piece, and "a\\n" gives "a" and "". Each piece views
// into text and must not outlive it.
std::vector<std::string_view> SplitAtTypedNewlines(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        // The search resumes two characters past each match, so "\\n\\n" yields three pieces with
        // an empty one in the middle.
        std::size_t at = text.find("\\n", start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 2;
    }
}

// Left, and any value outside the enum, falls through to Left.
gfx::HAlign AlignOf(HJust h) {
    switch (h) {
        case HJust::Center: return gfx::HAlign::Center;
        case HJust::Right: return gfx::HAlign::Right;
        case HJust::Left: break;
    }
    return gfx::HAlign::Left;
}

// Paints `color` onto dc through the set bits of scratch, less the protected bits.
void PaintThrough(gfx::DrawContext& dc, gfx::DrawContext& mask, gfx::Mask& scratch, gfx::Point at, gfx::Color color) {
    // Scratch arrives holding the shape. DestAndNotSource clears every scratch bit whose mask
    // pixel at the same offset is set, so only bits over unprotected pixels remain.
    gfx::DrawContext s(scratch);
    const gfx::Rect all = scratch.bounds();
    s.Blit(all, mask, at, gfx::RasterOp::DestAndNotSource);
    // Only the brush changes here, and the scope puts dc's brush back after the blit.
    PenBrushScope keep(dc);
    dc.SetBrush(gfx::Brush::Solid(color));
    // The brush reaches dc only where scratch bits survived. The rectangle is shifted by at, so
    // scratch pixel (0, 0) lands on dc pixel at.
    dc.Blit(all.translated(at), scratch, {0, 0}, gfx::RasterOp::BrushWhereSourceSet);
}

// One vector per thread, reused by both row-writing paths, so it stops allocating once it has
// grown. Each user clears it before every row and holds the reference only for its own loop.
std::vector<gfx::detail::Span>& ScratchSpans() {
    static thread_local std::vector<gfx::detail::Span> spans;
    return spans;
}

// Coordinates worked out in 64 bits come back into the drawing layer's range.
int Sat(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
// Each edge saturates on its own, so a rectangle reaching past the int range is cut at INT_MIN or
// INT_MAX instead of wrapping. For example, a left of INT_MAX + 10 becomes INT_MAX.
gfx::Rect SatRect(long long l, long long t, long long r, long long b) { return {Sat(l), Sat(t), Sat(r), Sat(b)}; }

// DrawContext::Polygon's pixels for a solid brush and a one-pixel solid pen on
// a surface, clipped to one logical rectangle, written straight into the rows:
// the same scan and line steps, without the per-call clip and state work that
// outweighs a symbol's few pixels. False, drawing nothing, for anything else.
bool PolygonOnSurface(gfx::DrawContext& dc, std::span<const gfx::Point> points, const gfx::Rect& logicalClip) {
    // Only a context backed by a surface can be written row by row. Otherwise the function returns
    // false and the caller draws through DrawContext::Polygon.
    gfx::Surface* surface = dc.surface();
    const gfx::Pen& pen = dc.pen();
    const gfx::Brush& brush = dc.brush();
    // Fewer than two points, a styled or wider pen, or a non-solid brush needs the library's own
    // path. These cases report false before any pixel changes.
    if (!surface || points.size() < 2 || pen.style != gfx::PenStyle::Solid || pen.width > 1 ||
        brush.style() != gfx::BrushStyle::Solid)
        return false;
    // The logical clip is shifted to device pixels by the origin in 64 bits, then cut to the
    // surface. If nothing remains visible, the call counts as done and returns true, so the caller
    // does not redraw the polygon through the slow path.
    const gfx::Point o = dc.origin();
    const gfx::Rect clip = SatRect(static_cast<long long>(logicalClip.left) + o.x, static_cast<long long>(logicalClip.top) + o.y,
                                   static_cast<long long>(logicalClip.right) + o.x,
                                   static_cast<long long>(logicalClip.bottom) + o.y)
                               .intersected(surface->bounds());
    if (clip.empty()) return true;
    // Up to eight corners are kept on the stack, and larger polygons go to the heap vector. The
    // pointer d refers to whichever one holds them.
    gfx::Point device[8];
    std::vector<gfx::Point> many;
    gfx::Point* d = device;
    if (points.size() > std::size(device)) {
        many.resize(points.size());
        d = many.data();
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        d[i] = {gfx::detail::ClampCoord(static_cast<long long>(points[i].x) + o.x),
                gfx::detail::ClampCoord(static_cast<long long>(points[i].y) + o.y)};
    const std::span<const gfx::Point> dev(d, points.size());
    gfx::Rect painted;
    // The scan yields filled spans per row. Only rows where the polygon's bounding box meets the
    // clip are visited, so no row check is needed.
    const gfx::detail::PolygonScan scan(dev);
    const gfx::Rect area = scan.bounds().intersected(clip);
    std::vector<gfx::detail::Span>& spans = ScratchSpans();
    // The brush colour's value is written unchanged as the surface's pixel word.
    const std::uint32_t fill = brush.color().value();
    for (int y = area.top; y < area.bottom; ++y) {
        spans.clear();
        scan.Row(y, spans);
        std::uint32_t* row = surface->row(y);
        for (const gfx::detail::Span& sp : spans) {
            // Spans are half-open [x0, x1) and are cut to the clip's columns. A span left empty
            // after cutting is skipped.
            const int a = std::max(sp.x0, clip.left), b = std::min(sp.x1, clip.right);
            if (a >= b) continue;
            std::fill(row + a, row + b, fill);
            // painted collects the union of the touched pixels, so only those pixels are marked
            // damaged.
            painted = painted.united({a, y, b, y + 1});
        }
    }
    // Each edge leaves out its last pixel, which the next one starts on.
    const std::uint32_t ink = pen.color.value();
    // The modulo joins the last corner back to the first. With two points, this gives the edges a
    // to b and b to a.
    for (std::size_t i = 0; i < dev.size(); ++i) {
        const gfx::detail::LineSteps steps(dev[i], dev[(i + 1) % dev.size()]);
        // ForEach covers [first, last), so At(last), the endpoint, is the step left out.
        int first = 0, last = steps.count();
        // ClipTo narrows the step range only when an end lies outside the clip. With both ends
        // inside, the whole edge is drawn without per-step checks.
        if (!clip.contains(steps.At(0)) || !clip.contains(steps.At(last))) steps.ClipTo(clip, first, last);
        if (first >= last) continue;
        steps.ForEach(first, last, [&](int, gfx::Point p) { surface->row(p.y)[p.x] = ink; });
        // At(last - 1) is the final drawn step. The box of the two ends bounds a straight edge's
        // pixels.
        const gfx::Point a = steps.At(first), b = steps.At(last - 1);
        painted = painted.united({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1});
    }
    if (!painted.empty()) surface->MarkDamaged(painted);
    return true;
}

}  // namespace

bool CopyInsidePolygon(gfx::DrawContext& dc, const gfx::Surface& source, gfx::Point sourceTopLeft,
                       std::span<const gfx::Point> polygon, const gfx::Rect& box, const gfx::Rect& hole) {
    gfx::Surface* surface = dc.surface();
    // A target that is the source surface, or more than eight corners for the fixed array, returns
    // false before any pixel changes.
    if (!surface || surface == &source || polygon.size() > 8) return false;
    const gfx::Point o = dc.origin();
    gfx::Point d[8];
    for (std::size_t i = 0; i < polygon.size(); ++i)
        d[i] = {gfx::detail::ClampCoord(static_cast<long long>(polygon[i].x) + o.x),
                gfx::detail::ClampCoord(static_cast<long long>(polygon[i].y) + o.y)};
    // The polygon is given in logical coordinates and scanned in device pixels, like the
    // destination.
    const gfx::detail::PolygonScan scan(std::span<const gfx::Point>(d, polygon.size()));
    // Destination to source, as a block copy counts it.
    const long long dx = static_cast<long long>(sourceTopLeft.x) - (static_cast<long long>(box.left) + o.x);
    const long long dy = static_cast<long long>(sourceTopLeft.y) - (static_cast<long long>(box.top) + o.y);
    // For example, with origin (10, 20), box.left 5 and sourceTopLeft.x 100, dx is 100 - 15 = 85,
    // so device column 15 reads source column 100. The area is the box cut to the surface, to the
    // polygon's bounds and to the columns and rows -dx..width-dx whose source pixel lies inside
    // source.
    const gfx::Rect area = SatRect(static_cast<long long>(box.left) + o.x, static_cast<long long>(box.top) + o.y,
                                   static_cast<long long>(box.right) + o.x, static_cast<long long>(box.bottom) + o.y)
                               .intersected(surface->bounds())
                               .intersected(scan.bounds())
                               .intersected(SatRect(-dx, -dy, source.width() - dx, source.height() - dy));
    // The hole is taken to device pixels. An empty hole disables the cut.
    const gfx::Rect cut = SatRect(static_cast<long long>(hole.left) + o.x, static_cast<long long>(hole.top) + o.y,
                                  static_cast<long long>(hole.right) + o.x, static_cast<long long>(hole.bottom) + o.y);
    std::vector<gfx::detail::Span>& spans = ScratchSpans();
    gfx::Rect painted;
    // Copies the half-open device columns [a, b) of row y. from is offset by dx, so from + a is
    // source column a + dx.
    auto copy = [&](int y, int a, int b) {
        if (a >= b) return;
        const std::uint32_t* from = source.row(static_cast<int>(y + dy)) + dx;
        std::copy(from + a, from + b, surface->row(y) + a);
        painted = painted.united({a, y, b, y + 1});
    };
    for (int y = area.top; y < area.bottom; ++y) {
        spans.clear();
        scan.Row(y, spans);
        // Rows outside the hole copy each span whole. Rows crossing it copy up to cut.left and
        // again from cut.right; either piece may be empty, and copy then returns at once.
        const bool holed = !cut.empty() && y >= cut.top && y < cut.bottom;
        for (const gfx::detail::Span& sp : spans) {
            const int a = std::max(sp.x0, area.left), b = std::min(sp.x1, area.right);
            if (!holed) {
                copy(y, a, b);
                continue;
            }
            copy(y, a, std::min(b, cut.left));
            copy(y, std::max(a, cut.right), b);
        }
    }
    if (!painted.empty()) surface->MarkDamaged(painted);
    return true;
}

// Out-of-range numbers are clamped, not rejected: kNoColor (-1) becomes 0, and 25 becomes 19.
int ClampColorNumber(int colorNumber) { return std::clamp(colorNumber, 0, kColorCount - 1); }
gfx::Color ColorOf(int colorNumber) { return gColorTable[ClampColorNumber(colorNumber)]; }

void DrawLineTo(gfx::DrawContext& dc, int x, int y, int colorNumber, int penWidth) {
    // Only exactly 0 moves without drawing. A negative number draws, because ColorOf clamps it to
    // entry 0.
    if (colorNumber == 0) {
        dc.MoveTo({x, y});
        return;
    }
    PenBrushScope keep(dc);
    dc.SetPen(gfx::Pen::Solid(ColorOf(colorNumber), penWidth));
    // In both branches the current position ends at (x, y). The scope then restores the previous
    // pen.
    dc.LineTo({x, y});
}

void DrawPolyline(gfx::DrawContext& dc, std::span<const gfx::Point> points, int colorNumber, int penWidth) {
    PenBrushScope keep(dc);
    dc.SetPen(gfx::Pen::Solid(ColorOf(colorNumber), penWidth));
    dc.Polyline(points);
}

// A negative fill number is clamped to entry 0 and still fills solid. This wrapper has no hollow
// choice.
void DrawPolygon(gfx::DrawContext& dc, std::span<const gfx::Point> points, int penColorNumber, int fillColorNumber) {
    PenBrushScope keep(dc);
    dc.SetPen(gfx::Pen::Solid(ColorOf(penColorNumber), 1));
    dc.SetBrush(gfx::Brush::Solid(ColorOf(fillColorNumber)));
    dc.Polygon(points);
}

// No scope is needed, because SetPixel takes the colour directly and leaves pen and brush alone.
void SetPixelColour(gfx::DrawContext& dc, int x, int y, int colorNumber) { dc.SetPixel({x, y}, ColorOf(colorNumber)); }

void PolygonWithin(gfx::DrawContext& dc, std::span<const gfx::Point> points, const gfx::Rect& within,
                   const gfx::Rect& hole) {
    // An empty polygon draws nothing and leaves the clip as it was.
    if (points.empty()) return;
    // The one-pixel pen covers the vertices; nothing is drawn outside their box.
    long long l = points[0].x, t = points[0].y, r = l, b = t;
    for (const gfx::Point& p : points) {
        l = std::min<long long>(l, p.x), t = std::min<long long>(t, p.y);
        r = std::max<long long>(r, p.x), b = std::max<long long>(b, p.y);
    }
    // reach is the vertices' box, made half-open by the + 1. Pieces that miss it are skipped
    // without any work.
    const gfx::Rect reach = SatRect(l, t, r + 1, b + 1);
    // within less hole as up to four rectangles: the bands above and below it, and either side of it.
    const gfx::Rect h = hole.intersected(within);
    gfx::Rect pieces[4] = {within};
    int n = 1;
    // A hole that misses within leaves one piece, within itself. For example, within (0,0,100,100)
    // and hole (40,40,60,60) give (0,0,100,40), (0,60,100,100), (0,40,40,60) and (60,40,100,60).
    // The pieces are disjoint, so no pixel is painted twice. A hole touching an edge leaves empty
    // pieces, which fail the reach test.
    if (!h.empty()) {
        pieces[0] = {within.left, within.top, within.right, h.top};
        pieces[1] = {within.left, h.bottom, within.right, within.bottom};
        pieces[2] = {within.left, h.top, h.left, h.bottom};
        pieces[3] = {h.right, h.top, within.right, h.bottom};
        n = 4;
    }
    for (int i = 0; i < n; ++i) {
        if (pieces[i].intersected(reach).empty()) continue;
        // Each piece first tries the row-writing path. When that declines, the clip is set to the
        // piece and the library draws, so the clip is left as the last piece drawn this way.
        if (!PolygonOnSurface(dc, points, pieces[i])) {
            dc.SetClip(pieces[i]);
            dc.Polygon(points);
        }
    }
}

gfx::Rect DotBox(int x, int y, int r) {
    // The box is [x - r, y - r, x + r, y + r], computed in 64 bits so that x + r near INT_MAX
    // saturates instead of overflowing.
    return SatRect(static_cast<long long>(x) - r, static_cast<long long>(y) - r, static_cast<long long>(x) + r,
                   static_cast<long long>(y) + r);
}

void DrawDot(gfx::DrawContext& dc, gfx::DrawContext* mask, int x, int y, int r, gfx::Color pen, gfx::Color fill,
             int style) {
    // A negative radius draws nothing, and radius 0 paints one pen-coloured pixel on either path.
    if (r < 0) return;
    const long long l = static_cast<long long>(x) - r, t = static_cast<long long>(y) - r;
    const long long rr = static_cast<long long>(x) + r, b = static_cast<long long>(y) + r;
    if (!mask) {
        if (r == 0) {
            dc.SetPixel({x, y}, pen);
            return;
        }
        PenBrushScope keep(dc);
        dc.SetPen(gfx::Pen::Solid(pen, 1));
        // Without a mask, style 3 gets a hollow brush and every other style fills with fill.
        dc.SetBrush(style == 3 ? gfx::Brush::Hollow() : gfx::Brush::Solid(fill));
        dc.Ellipse(DotBox(x, y, r));
        return;
    }
    if (r == 0) {
        // A white mask pixel is protected, so the pixel is painted only where the mask is not
        // white.
        if (mask->Pixel({x, y}) != gfx::kWhite) dc.SetPixel({x, y}, pen);
        return;
    }
    // The scratch mask covers only the part of the disc that can be painted, so a
    // huge dot costs no more than the visible area and never fails to allocate.
    const gfx::Rect visible = SatRect(l, t, rr, b).intersected(dc.clipBounds());
    if (visible.empty()) return;
    auto scratch = gfx::Mask::Create(visible.width(), visible.height());
    // If the scratch mask cannot be created, nothing is drawn.
    if (!scratch) return;
    const gfx::Point at = visible.topLeft();
    // The disc is moved into scratch coordinates, whose (0, 0) is visible.topLeft. For example, x
    // = y = 5, r = 10 and a clip from (0, 0) give visible (0,0,15,15) and disc (-5,-5,15,15). The
    // disc may reach past the scratch where it was clipped.
    const gfx::Rect disc = SatRect(l - at.x, t - at.y, rr - at.x, b - at.y);
    // In style 2, the filled disc is painted first so that the outline drawn next lands on top of
    // it.
    if (style == 2) {
        gfx::DrawContext s(*scratch);
        s.SetPen(gfx::Pen::None());
        s.SetBrush(gfx::Brush::Solid(gfx::kWhite));
        s.Ellipse(disc);
        PaintThrough(dc, *mask, *scratch, at, fill);
    }
    {
        gfx::DrawContext s(*scratch);
        // Blacking the disc box clears the whole scratch, which lies inside it, including whatever
        // the fill pass left. After that, only the one-pixel ring is set.
        s.FillRect(disc, gfx::Brush::Solid(gfx::kBlack));
        s.SetPen(gfx::Pen::Solid(gfx::kWhite, 1));
        s.SetBrush(gfx::Brush::Hollow());
        s.Ellipse(disc);
    }
    // The ring is painted in the pen colour, less the protected pixels.
    PaintThrough(dc, *mask, *scratch, at, pen);
}

gfx::Rect DrawJustifiedText(gfx::DrawContext& dc, int x, int y, const std::shared_ptr<const gfx::Font>& font,
                            std::string_view text, int colorNumber, int backColorNumber, HJust h, VJust v,
                            int shadowOffset, int shadowColorNumber) {
    gfx::Rect box;
    {
        // The saved-state scope ends before the font reset after the block, so that reset is not
        // undone.
        gfx::StateSaver keep(dc);
        dc.SetFont(font);
        const gfx::TextMetrics m = dc.textMetrics();
        // Left-justified text starts c to the right of x, and right-justified text ends c to the
        // left of x.
        const int c = m.aveCharWidth / 2;
        const int a = m.ascent;
        // A negative colour number only measures: nothing is output, but the box is still built.
        const bool drawing = colorNumber >= 0;
        if (drawing) {
            if (backColorNumber < 0) {
                dc.SetBackMode(gfx::BackMode::Transparent);
            } else {
                dc.SetBackMode(gfx::BackMode::Opaque);
                dc.SetBackColor(ColorOf(backColorNumber));
            }
        }
        // In 64 bits: a label may be placed anywhere, and its box saturates.
        const long long X = x, Y = y;
        const long long ax = h == HJust::Left ? X + c : h == HJust::Right ? X - c : X;
        // With ascent 12 and descent 3: Top puts the baseline at y + 12, so the text hangs below
        // y. Center puts it at y + 4, using integer 12 / 3. Bottom puts it at y - 3, so the
        // descenders end at y.
        long long baseline = v == VJust::Bottom ? Y - m.descent : v == VJust::Center ? Y + a / 3 : Y + a;
        // With baseline alignment, TextOut's y is exactly the baseline computed above.
        dc.SetTextAlign(AlignOf(h), gfx::VAlign::Baseline);
        const long long s = shadowOffset;
        long long boxL = 0, boxT = 0, boxR = 0, boxB = 0;
        bool first = true;
        for (std::string_view piece : SplitAtTypedNewlines(text)) {
            if (drawing) {
                // The shadow is drawn first, offset s right and down, so the text covers it.
                if (s != 0) {
                    dc.SetTextColor(ColorOf(shadowColorNumber));
                    dc.TextOut({Sat(ax + s), Sat(baseline + s)}, piece);
                }
                dc.SetTextColor(ColorOf(colorNumber));
                dc.TextOut({Sat(ax), Sat(baseline)}, piece);
            }
            const gfx::Size extent = dc.TextExtent(piece);
            // The shadow offset widens and deepens each piece's box by s.
            const long long w = s + extent.width;
            const long long ht = s + extent.height;
            // The box's left edge is measured from x, not from the shifted anchor ax.
            const long long left = h == HJust::Center ? X - w / 2 : h == HJust::Right ? X - w : X;
            // The box has a one-pixel margin on each side, with its top at the baseline less the
            // ascent.
            const long long pl = left - 1, pt = baseline - a - 1, pr = left + w + 1, pb = baseline - a + ht + 1;
            boxL = first ? pl : std::min(boxL, pl);
            boxT = first ? pt : std::min(boxT, pt);
            boxR = first ? pr : std::max(boxR, pr);
            boxB = first ? pb : std::max(boxB, pb);
            first = false;
            // Each following line moves down by the measured height plus the font's external
            // leading.
            baseline += m.externalLeading + extent.height;
        }
        const int shrink = a / 8;
        // The union box is pulled in by ascent / 8 on every side; for example, ascent 16 pulls it
        // in by 2. Empty text still yields a box from its one empty piece.
        box = SatRect(boxL + shrink, boxT + shrink, boxR - shrink, boxB - shrink);
    }
    // The stock font stays selected when none was given; a given one is put back.
    if (!font) dc.SetFont(nullptr);
    return box;
}

void DrawNumberLabel(gfx::DrawContext& dc, int x, int y, const std::shared_ptr<const gfx::Font>& font, double value,
                     HJust h, VJust v, int colorNumber) {
    // kNoColor as background makes the label transparent.
    DrawJustifiedText(dc, x, y, font, FormatGeneral(value), colorNumber, kNoColor, h, v);
}

void DrawLatLonLabel(gfx::DrawContext& dc, int x, int y, const std::shared_ptr<const gfx::Font>& font, double value,
                     HJust h, VJust v, int colorNumber, bool isLatitude) {
    char text[64];
    // The sign goes into the letter and the magnitude into the number, and zero gets no letter.
    // For example, a latitude of -12.5 becomes "12.5S".
    const char* letter = value > 0 ? (isLatitude ? "N" : "E") : value < 0 ? (isLatitude ? "S" : "W") : "";
    const CNumbersScope numbers;  // "12.5S" under any locale
    // %lG prints up to six significant digits, in fixed or exponent form, so 64 bytes hold the
    // number and one letter.
    std::snprintf(text, sizeof text, "%lG%s", std::fabs(value), letter);
    DrawJustifiedText(dc, x, y, font, text, colorNumber, kNoColor, h, v);
}

void ClipToRect(gfx::DrawContext& dc, int left, int top, int right, int bottom, bool clip) {
    if (clip) {
        // The clip is set while the origin is (0, 0), so the rectangle is in device pixels. The
        // origin then makes its corner logical (0, 0). Without clip, the earlier clip stays.
        dc.SetOrigin({0, 0});
        dc.SetClip(gfx::Rect{left, top, right, bottom});
    }
    dc.SetOrigin({left, top});
}

void SaveViewportOrigin(const gfx::DrawContext& dc) { gSavedOrigin = dc.origin(); }
void RestoreViewportOrigin(gfx::DrawContext& dc) { dc.SetOrigin(gSavedOrigin); }

void DrawBevelFrame(gfx::DrawContext& dc, const gfx::Rect& rc, int fillColorNumber, bool sunken, int w, int h) {
    const bool fill = fillColorNumber >= 0;
    // With h == 0, the whole rectangle is filled first and the bevels are drawn over it. With a
    // band, only the band is filled and the centre stays untouched.
    if (fill && h == 0) dc.FillRect(rc, gfx::Brush::Solid(ColorOf(fillColorNumber)));
    // A zero bevel width also skips the band.
    if (w == 0) return;
    PenBrushScope keep(dc);
    const long long L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    auto at = [](long long px, long long py) { return gfx::Point{Sat(px), Sat(py)}; };
    const gfx::Color light = ColorOf(kWhiteColor), dark = ColorOf(kDarkGrayColor);
    // No pen is used, so the two polygons are brush only and meet along the corner diagonals.
    dc.SetPen(gfx::Pen::None());
    // For example, rc (0,0,100,50) with w 4 runs from the outer left and top edges to the inner
    // corners (4,46), (4,4) and (96,4), then back to (100,0).
    const gfx::Point upperLeft[] = {at(L, T),         at(L, B),     at(L + w, B - w), at(L + w, T + w),
                                    at(R - w, T + w), at(R, T),     at(L, T)};
    // sunken swaps which half gets the light and which gets the dark colour.
    dc.SetBrush(gfx::Brush::Solid(sunken ? dark : light));
    dc.Polygon(upperLeft);
    const gfx::Point lowerRight[] = {at(R, B),         at(R, T),         at(R - w, T + w), at(R - w, B - w),
                                     at(L + w, B - w), at(L, B),         at(R, B)};
    dc.SetBrush(gfx::Brush::Solid(sunken ? light : dark));
    dc.Polygon(lowerRight);
    if (h != 0 && fill) {
        const gfx::Brush band = gfx::Brush::Solid(ColorOf(fillColorNumber));
        const long long l = L + w, t = T + w, r = R - w, b = B - w;
        // A band wider than the inside fills the inside, never past the bevel.
        const gfx::Rect inside = SatRect(l, t, r, b);
        // Four strips of width h run along the inner edges. They overlap only at the corners, in
        // the same colour.
        dc.FillRect(SatRect(l, t, r, t + h).intersected(inside), band);
        dc.FillRect(SatRect(l, t, l + h, b).intersected(inside), band);
        dc.FillRect(SatRect(l, b - h, r, b).intersected(inside), band);
        dc.FillRect(SatRect(r - h, t, r, b).intersected(inside), band);
    }
}

void DrawDoubleBevelFrame(gfx::DrawContext& dc, const gfx::Rect& r, int w, int h) {
    DrawBevelFrame(dc, r, kLightGrayColor, false, w, h);
    // The inner frame is inset by w + h so it sits just inside the outer band. It is sunken,
    // unfilled and has no band.
    const long long in = static_cast<long long>(w) + h;
    DrawBevelFrame(dc, SatRect(r.left + in, r.top + in, r.right - in, r.bottom - in), kNoColor, true, w, 0);
}

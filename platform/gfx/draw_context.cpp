/*
 * Draws into either a 32-bit colour Surface or a Mask of one byte per pixel, through a state of
 * origin, clip region, pen, brush, font, colours and alignment that Save and Restore stack.
 * Logical coordinates are shifted by the origin into device coordinates, and the clip is kept in
 * device coordinates, so a later origin change does not move it. Nearly every fill ends in
 * FillSpan, which walks the clip's runs on one row and writes colour or tile words there. Damage
 * is reported per pixel run, and the outermost DamageBatch of a call hands what it gathered to the
 * target once when it ends.
 */
#include "platform/gfx/draw_context.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <type_traits>

namespace platform::gfx {

using detail::Span;

namespace {

// C++ % truncates toward zero, so a negative remainder is moved up by m; the result is in [0, m)
// for positive m, e.g. Mod(-3, 8) gives -3, then 5.
int Mod(int v, int m) {
    int r = v % m;
    return r < 0 ? r + m : r;
}

// Both coordinates wrap, so the tile repeats from device (0, 0) across the whole target and a
// pattern stays fixed to device pixels however the shape moves.
std::uint32_t TileWord(const Surface& tile, int x, int y) {
    return tile.row(Mod(y, tile.height()))[Mod(x, tile.width())];
}

// Calls put(x, word) along [a, b) of row y with the tile's words.
template <class Put>
void TileRun(const Surface& tile, int y, int a, int b, Put put) {
    // The tile row is looked up once and the tile column is stepped and wrapped by a compare
    // rather than a Mod per pixel; a = -1 on an 8-wide tile starts at column 7.
    const std::uint32_t* trow = tile.row(Mod(y, tile.height()));
    int tx = Mod(a, tile.width());
    for (int x = a; x < b; ++x) {
        put(x, trow[tx]);
        if (++tx == tile.width()) tx = 0;
    }
}

// A source pixel in the destination's terms: a colour word, or a mask bit.
std::uint32_t SourceWord(std::uint32_t v) { return v; }
// These overloads let the BlitFrom template read either store: a set mask bit reads as white and a
// clear one as black.
std::uint32_t SourceWord(std::uint8_t bit) { return bit ? kWhite.value() : kBlack.value(); }
// Only an exact white word counts as a set bit; every other colour, light grey included, gives 0.
std::uint8_t SourceBit(std::uint32_t v) { return v == kWhite.value() ? 1 : 0; }
std::uint8_t SourceBit(std::uint8_t bit) { return bit; }

// The whole box width on the box's rows, an empty span elsewhere; used as the row function of
// Rectangle.
Span RectRow(const Rect& box, int y) {
    if (box.empty() || y < box.top || y >= box.bottom) return {};
    return {box.left, box.right};
}

}  // namespace

// A null or zero-sized tile becomes a hollow brush, so Mod in TileWord and TileRun never gets a
// zero divisor.
Brush Brush::Pattern(std::shared_ptr<const Surface> tile) {
    if (!tile || tile->width() == 0 || tile->height() == 0) return Hollow();
    return Brush(BrushStyle::Pattern, kBlack, std::move(tile));
}

// Bit 7 of each row byte is the leftmost pixel: rows[y] = 0x80 sets only x = 0. A tile that cannot
// be created gives a hollow brush.
Brush Brush::Pattern8x8(const std::array<std::uint8_t, 8>& rows, Color set, Color clear) {
    std::shared_ptr<Surface> tile = Surface::Create(8, 8);
    if (!tile) return Hollow();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) tile->row(y)[x] = ((rows[y] >> (7 - x)) & 1) ? set.value() : clear.value();
    }
    return Pattern(std::move(tile));
}

// The sum is taken in long long so a large origin plus a large coordinate does not overflow int
// before detail::ClampCoord bounds it.
Point DrawContext::ToDevice(Point p) const {
    return {detail::ClampCoord(static_cast<long long>(p.x) + state_.origin.x),
            detail::ClampCoord(static_cast<long long>(p.y) + state_.origin.y)};
}

Rect DrawContext::ToDevice(const Rect& r) const {
    Point a = ToDevice(Point{r.left, r.top}), b = ToDevice(Point{r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

// Shifts by the origin and intersects with limit in long long, so a rectangle far outside cannot
// wrap around. With r = {0,0,10,10}, origin (5,5) and limit {0,0,12,12} the result is {5,5,12,12};
// no overlap gives an empty Rect.
Rect DrawContext::DeviceArea(const Rect& r, const Rect& limit) const {
    long long l = std::max<long long>(static_cast<long long>(r.left) + state_.origin.x, limit.left);
    long long t = std::max<long long>(static_cast<long long>(r.top) + state_.origin.y, limit.top);
    long long rr = std::min<long long>(static_cast<long long>(r.right) + state_.origin.x, limit.right);
    long long b = std::min<long long>(static_cast<long long>(r.bottom) + state_.origin.y, limit.bottom);
    if (l >= rr || t >= b) return {};
    return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(rr), static_cast<int>(b)};
}

// A width of 0 or below draws as 1, and anything above kMaxPenWidth is capped.
int DrawContext::penWidth() const { return std::clamp(state_.pen.width, 1, kMaxPenWidth); }

// Exactly one of surface_ and mask_ is set by each constructor; every size, damage and write call
// tests surface_ first. The clip starts as the whole target.
DrawContext::DrawContext(Surface& target) : surface_(&target) {
    state_.clip = detail::Region(targetBounds());
    state_.font = Font::System();
}

DrawContext::DrawContext(Mask& target) : mask_(&target) {
    state_.clip = detail::Region(targetBounds());
    state_.font = Font::System();
}

Size DrawContext::size() const { return surface_ ? surface_->size() : mask_->size(); }
Rect DrawContext::targetBounds() const { return {0, 0, size().width, size().height}; }
Rect DrawContext::damage() const { return surface_ ? surface_->damage() : mask_->damage(); }
void DrawContext::ClearDamage() {
    if (surface_) surface_->ClearDamage();
    else mask_->ClearDamage();
}

// A null font brings back the system font rather than leaving none.
void DrawContext::SetFont(std::shared_ptr<const Font> f) { state_.font = f ? std::move(f) : Font::System(); }

void DrawContext::ResetClip() { state_.clip = detail::Region(targetBounds()); }
// Replaces the clip with the rectangle shifted by the origin and cut to the target; a rectangle
// wholly outside gives an empty clip, so nothing draws until the clip is reset.
void DrawContext::SetClip(const Rect& r) { state_.clip = detail::Region(DeviceArea(r, targetBounds())); }
// Vertices are moved to device coordinates before the region is built, since the clip is kept in
// device terms.
void DrawContext::SetClip(std::span<const Point> polygon) {
    std::vector<Point> device(polygon.begin(), polygon.end());
    for (Point& p : device) p = ToDevice(p);
    state_.clip = detail::Region::FromPolygon(device, targetBounds());
}
void DrawContext::IntersectClip(const Rect& r) { state_.clip.Intersect(DeviceArea(r, targetBounds())); }
void DrawContext::ExcludeClip(const Rect& r) { state_.clip.Subtract(DeviceArea(r, targetBounds())); }
// Gives the clip's box back in logical coordinates by undoing the current origin.
Rect DrawContext::clipBounds() const {
    Point o = state_.origin;
    return state_.clip.bounds().translated({-o.x, -o.y});
}
bool DrawContext::InClip(Point p) const { return state_.clip.Contains(ToDevice(p)); }

// The whole state is copied, clip region included; a Restore with nothing saved is ignored.
void DrawContext::Save() { saved_.push_back(state_); }
void DrawContext::Restore() {
    if (saved_.empty()) return;
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

// Solid gives its colour with no tile; Pattern gives its tile, whose words take the place of the
// colour in every write; Hollow gives nullopt, which callers take as nothing to fill.
std::optional<DrawContext::Paint> DrawContext::BrushPaint(const Brush& b) {
    switch (b.style()) {
        case BrushStyle::Solid: return Paint{b.color(), nullptr};
        case BrushStyle::Pattern: return Paint{kBlack, b.tile()};
        case BrushStyle::Hollow: break;
    }
    return std::nullopt;
}

void DrawContext::MarkTargetDamage(const Rect& r) {
    if (surface_) surface_->MarkDamaged(r);
    else mask_->MarkDamaged(r);
}

// Only a batch made when none is open owns the batch; nested ones, such as StrokePath's inside
// Polygon, do nothing, so one outer call reports once.
DrawContext::DamageBatch::DamageBatch(DrawContext& dc) : dc_(dc), outer_(!dc.batching_) {
    if (!outer_) return;
    dc_.batching_ = true;
    dc_.batch_ = {};
}

// Hands the gathered damage to the target in one call, and not at all when nothing was drawn.
DrawContext::DamageBatch::~DamageBatch() {
    if (!outer_) return;
    dc_.batching_ = false;
    if (dc_.batch_.empty()) return;
    if (dc_.surface_) dc_.surface_->MarkDamaged(dc_.batch_);
    else dc_.mask_->MarkDamaged(dc_.batch_);
}

// The clip decides which parts of [x0, x1) are written, so callers may pass spans reaching past
// the target. A solid fill on a mask writes MaskBit of the colour; a tile on a mask sets a byte
// only where the tile word is exact white.
void DrawContext::FillSpan(int y, int x0, int x1, const Paint& paint) {
    state_.clip.ForEachSpan(y, x0, x1, [&](int a, int b) {
        if (surface_) {
            std::uint32_t* row = surface_->row(y);
            if (!paint.tile) {
                std::fill(row + a, row + b, paint.color.value());
            } else {
                TileRun(*paint.tile, y, a, b, [row](int x, std::uint32_t w) { row[x] = w; });
            }
        } else {
            std::uint8_t* row = mask_->row(y);
            if (!paint.tile) {
                std::memset(row + a, MaskBit(paint.color), static_cast<std::size_t>(b - a));
            } else {
                TileRun(*paint.tile, y, a, b, [row](int x, std::uint32_t w) { row[x] = SourceBit(w); });
            }
        }
        MarkDamage(y, a, b);
    });
}

// An off pixel of a dotted line is painted in the background colour only in opaque mode; in any
// other mode it is left as it was.
void DrawContext::PlotPen(Point device, bool on) {
    if (on) Plot(device, {state_.pen.color});
    else if (state_.backMode == BackMode::Opaque) Plot(device, {state_.backColor});
}

// Leaving the end pixel out means the next segment of a path draws the shared vertex once, and a
// closed path's last segment does not redraw the first point.
void DrawContext::StrokeThin(Point from, Point to, int& dotPhase) {
    detail::LineSteps steps(from, to);
    int first = 0, last = steps.count();  // the end pixel is left out
    int total = last;
    const Rect clip = state_.clip.bounds();
    // A line lies within the box of its ends: with both inside nothing is cut.
    if (!clip.contains(steps.At(0)) || !clip.contains(steps.At(total))) steps.ClipTo(clip, first, last);
    const bool dotted = state_.pen.style == PenStyle::Dotted;
    // Non-dotted, onto a surface, with a rectangular clip: after the cut to the clip's box every
    // remaining step is inside, so pixels are written without a clip test.
    if (!dotted && surface_ && state_.clip.rectangular()) {
        // Every step inside a plain clip: the pixels go straight in, and their
        // damage is the box of the first and last.
        if (first >= last) {
            // The phase moves by the full step count even when clipping leaves nothing, so the
            // dots of later segments fall where they would unclipped: total 5 turns phase 0 into
            // 1.
            dotPhase = (dotPhase + total) & 1;
            return;
        }
        const std::uint32_t word = state_.pen.color.value();
        steps.ForEach(first, last, [&](int, Point p) { surface_->row(p.y)[p.x] = word; });
        const Point a = steps.At(first), b = steps.At(last - 1);
        // A line's pixels lie in the box of its first and last drawn pixel, so one rectangle
        // covers them all.
        MarkDamage({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1});
        dotPhase = (dotPhase + total) & 1;
        return;
    }
    // A dot is on where phase plus step index is even: with phase 1, step 0 is off and step 1 is
    // on.
    steps.ForEach(first, last, [&](int i, Point p) { PlotPen(p, !dotted || ((dotPhase + i) & 1) == 0); });
    dotPhase = (dotPhase + total) & 1;  // only the parity carries on
}

// A disc of the pen's width stamped at every step, ends included. Each row of
// the union is one run, so rows are gathered first and filled once.
void DrawContext::StrokeWide(Point from, Point to, int width) {
    // Width 4 gives the box {-2,-2,2,2} and width 5 gives {-2,-2,3,3}: odd widths centre on the
    // pixel, even ones lean one pixel up and left.
    Rect disc{-(width / 2), -(width / 2), width - width / 2, width - width / 2};
    std::vector<Span>& discRows = scratchDisc_;
    discRows.clear();
    for (int dy = disc.top; dy < disc.bottom; ++dy) discRows.push_back(detail::EllipseRow(disc, dy));
    detail::LineSteps steps(from, to);
    // One more than count, so the end pixel is stamped as well.
    int first = 0, last = steps.count() + 1;
    Rect clip = state_.clip.bounds();
    // Steps up to a width outside the clip's box can still reach it with their disc, so the line
    // is cut to the grown box, not the clip.
    const Rect reach = clip.inflated(width, width);
    if (!reach.contains(steps.At(0)) || !reach.contains(steps.At(last - 1))) steps.ClipTo(reach, first, last);
    if (first >= last) return;
    Point a = steps.At(first), b = steps.At(last - 1);
    int y0 = std::max(std::min(a.y, b.y) + disc.top, clip.top);
    int y1 = std::min(std::max(a.y, b.y) + disc.bottom, clip.bottom);
    if (y0 >= y1) return;
    std::vector<Span>& rows = scratchRows_;
    // INT_MAX and INT_MIN mark a row that no disc has reached yet, so the first stamp sets both
    // ends.
    rows.assign(y1 - y0, Span{INT_MAX, INT_MIN});
    steps.ForEach(first, last, [&](int, Point p) {
        for (int dy = disc.top; dy < disc.bottom; ++dy) {
            int y = p.y + dy;
            if (y < y0 || y >= y1) continue;
            Span s = discRows[dy - disc.top];
            if (s.x0 >= s.x1) continue;
            Span& r = rows[y - y0];
            r.x0 = std::min(r.x0, p.x + s.x0);
            r.x1 = std::max(r.x1, p.x + s.x1);
        }
    });
    // Wide pens fill in the pen colour whatever the pen style; dots are drawn only by StrokeThin.
    Paint paint{state_.pen.color};
    for (int y = y0; y < y1; ++y) {
        if (rows[y - y0].x0 < rows[y - y0].x1) FillSpan(y, rows[y - y0].x0, rows[y - y0].x1, paint);
    }
}

void DrawContext::StrokePath(std::span<const Point> points, bool closed) {
    // A None pen or fewer than two points draws nothing.
    if (state_.pen.style == PenStyle::None || points.size() < 2) return;
    DamageBatch batch(*this);
    std::size_t n = points.size();
    // A closed path adds the segment from the last point back to the first through the modulo
    // below.
    std::size_t segments = closed ? n : n - 1;
    // One phase runs through the whole path, so dots continue around corners.
    int phase = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        Point a = ToDevice(points[i]), b = ToDevice(points[(i + 1) % n]);
        if (penWidth() == 1) StrokeThin(a, b, phase);
        else StrokeWide(a, b, penWidth());
    }
}

// The current position is stored in logical coordinates and moves to p even when the pen draws
// nothing.
void DrawContext::LineTo(Point p) {
    Point path[2] = {state_.position, p};
    StrokePath(path, false);
    state_.position = p;
}

void DrawContext::Polyline(std::span<const Point> points) { StrokePath(points, false); }

// The fill goes first and the outline after, so the pen covers the fill's edge.
void DrawContext::Polygon(std::span<const Point> points) {
    if (points.size() < 2) return;
    DamageBatch batch(*this);
    if (auto paint = BrushPaint(state_.brush)) {
        scratchPoints_.assign(points.begin(), points.end());
        for (Point& p : scratchPoints_) p = ToDevice(p);
        detail::PolygonScan scan(scratchPoints_);
        // Only rows inside both the polygon's box and the clip's box are scanned.
        Rect area = scan.bounds().intersected(state_.clip.bounds());
        for (int y = area.top; y < area.bottom; ++y) {
            scratchSpans_.clear();
            scan.Row(y, scratchSpans_);
            for (Span s : scratchSpans_) FillSpan(y, s.x0, s.x1, *paint);
        }
    }
    StrokePath(points, true);
}

// Brush over the shape's rows; the pen on the ring between the box grown by
// half the pen and the interior of the box shrunk by the other half (for a
// one-pixel pen: the shape's pixels that have a neighbour outside it).
template <class RowFn>
void DrawContext::DrawShape(const Rect& box, RowFn rowOf) {
    // An empty box draws neither fill nor outline.
    if (box.empty()) return;
    DamageBatch batch(*this);
    Rect clip = state_.clip.bounds();
    if (auto paint = BrushPaint(state_.brush)) {
        Rect area = box.intersected(clip);
        for (int y = area.top; y < area.bottom; ++y) {
            Span s = rowOf(box, y);
            FillSpan(y, s.x0, s.x1, *paint);
        }
    }
    if (state_.pen.style == PenStyle::None) return;
    int w = penWidth();
    // A one-pixel solid pen of the fill's colour: its ring lies within the fill.
    const std::optional<Paint> fill = BrushPaint(state_.brush);
    // A one-pixel solid pen in the solid fill's colour would repaint pixels the fill already
    // wrote, so it is skipped; a tiled fill or another pen style still gets its ring.
    if (w == 1 && state_.pen.style == PenStyle::Solid && fill && !fill->tile && fill->color == state_.pen.color)
        return;
    // For width 3 and box {0,0,10,10}: outer is {-1,-1,11,11} and inner is {1,1,9,9}; for width 2
    // outer is the box itself and inner shrinks by 1.
    Rect outer = box.inflated((w - 1) / 2, (w - 1) / 2);
    Rect inner = box.inflated(-(w / 2), -(w / 2));
    bool dotted = state_.pen.style == PenStyle::Dotted && w == 1;
    int y0 = std::max(outer.top, clip.top), y1 = std::min(outer.bottom, clip.bottom);
    Paint paint{state_.pen.color};
    for (int y = y0; y < y1; ++y) {
        // The hole on row y comes from inner's rows y-1, y and y+1, so inner's first and last rows
        // stay in the ring.
        Span hole = detail::InteriorOfRow(rowOf(inner, y - 1), rowOf(inner, y), rowOf(inner, y + 1));
        Span parts[2];
        // Taking the hole out of the outer row leaves 0, 1 or 2 parts, e.g. the left and right
        // edge of a rectangle's middle row.
        int n = detail::SubtractSpan(rowOf(outer, y), hole, parts);
        for (int k = 0; k < n; ++k) {
            if (!dotted) {
                FillSpan(y, parts[k].x0, parts[k].x1, paint);
                continue;
            }
            // Dotted pixels go one by one through PlotPen, so x is kept inside the clip's box
            // here; the (x + y) parity gives a checkerboard fixed to device pixels.
            int a = std::max(parts[k].x0, clip.left), b = std::min(parts[k].x1, clip.right);
            for (int x = a; x < b; ++x) PlotPen({x, y}, ((x + y) & 1) == 0);
        }
    }
}

// The box is moved to device coordinates first, so rows, ring and dots are worked out in device
// pixels.
void DrawContext::Rectangle(const Rect& r) { DrawShape(ToDevice(r), RectRow); }
void DrawContext::Ellipse(const Rect& box) { DrawShape(ToDevice(box), detail::EllipseRow); }

// Rows top to bottom with the boxes that reach each row. Boxes of one size
// share their rows, worked out once (a trail holds many dots of each size);
// a row's many spans are joined by counting how many cover each pixel, so
// the work per row is the boxes reaching it and the width they cover.
void DrawContext::FillEllipses(std::span<const Rect> boxes, Color c) {
    // Fewer spans than this are sorted and joined; more are counted.
    constexpr std::size_t kFewSpans = 24;
    // Boxes are tested against the clip's box here; FillSpan applies the full region.
    const Rect clip = state_.clip.bounds();
    struct Shape {
        Rect box;
        std::vector<detail::Span>* rows;  // relative to the box; x0 > x1 until worked out
    };
    std::map<std::pair<int, int>, std::vector<detail::Span>> bySize;
    std::vector<Shape> shapes;
    shapes.reserve(boxes.size());
    for (const Rect& b : boxes) {
        const Rect d = ToDevice(b);
        // Empty boxes and those wholly outside the clip's box add no work.
        if (d.empty() || d.top >= clip.bottom || d.bottom <= clip.top || d.left >= clip.right || d.right <= clip.left)
            continue;
        const long long w = static_cast<long long>(d.right) - d.left, h = static_cast<long long>(d.bottom) - d.top;
        std::vector<detail::Span>* rows = nullptr;
        // The rows stay the same as the box moves, its doubled centre moving by even steps.
        if (w <= INT_MAX && h <= INT_MAX && h <= 4LL * (clip.bottom - clip.top) + 4) {
            auto [at, added] = bySize.try_emplace({static_cast<int>(w), static_cast<int>(h)});
            // Span{1, 0} has x0 > x1 and marks a row not yet worked out; rows are filled in only
            // when the sweep reaches them.
            if (added) at->second.assign(static_cast<std::size_t>(h), detail::Span{1, 0});
            // std::map nodes do not move when others are inserted, so this pointer stays valid
            // while more sizes are added.
            rows = &at->second;
        }
        shapes.push_back({d, rows});
    }
    if (shapes.empty()) return;
    // Sorting by top lets the sweep take in each shape once the row reaches it; y1 is the lowest
    // bottom within the clip.
    std::sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) { return a.box.top < b.box.top; });
    int y1 = clip.top;
    for (const Shape& d : shapes) y1 = std::max(y1, std::min(d.box.bottom, clip.bottom));
    DamageBatch batch(*this);
    const Paint paint{c};
    std::vector<Shape> reaching;
    std::vector<detail::Span> spans;
    std::vector<int> cover;
    std::size_t next = 0;
    for (int y = std::max(shapes.front().box.top, clip.top); y < y1; ++y) {
        while (next < shapes.size() && shapes[next].box.top <= y) reaching.push_back(shapes[next++]);
        std::erase_if(reaching, [y](const Shape& d) { return d.box.bottom <= y; });
        spans.clear();
        int lo = clip.right, hi = clip.left;
        for (const Shape& d : reaching) {
            detail::Span s;
            if (d.rows) {
                detail::Span& row = (*d.rows)[static_cast<std::size_t>(y - d.box.top)];
                // The row is worked out against a box at (0, 0) and shifted by the box's left, so
                // every box of this size reuses it.
                if (row.x0 > row.x1) row = detail::EllipseRowExact({0, 0, d.box.width(), d.box.height()}, y - d.box.top);
                // Shift and clamp in long long, so a box near the int limits cannot wrap before
                // the clamp to the clip.
                s = {static_cast<int>(std::clamp<long long>(static_cast<long long>(d.box.left) + row.x0, clip.left, clip.right)),
                     static_cast<int>(std::clamp<long long>(static_cast<long long>(d.box.left) + row.x1, clip.left, clip.right))};
            } else {
                s = detail::EllipseRow(d.box, y);
                s = {std::clamp(s.x0, clip.left, clip.right), std::clamp(s.x1, clip.left, clip.right)};
            }
            if (s.x0 >= s.x1) continue;
            spans.push_back(s);
            lo = std::min(lo, s.x0);
            hi = std::max(hi, s.x1);
        }
        if (spans.size() <= kFewSpans) {
            std::sort(spans.begin(), spans.end(), [](detail::Span a, detail::Span b) { return a.x0 < b.x0; });
            for (std::size_t i = 0; i < spans.size();) {
                detail::Span run = spans[i++];
                while (i < spans.size() && spans[i].x0 <= run.x1) run.x1 = std::max(run.x1, spans[i++].x1);
                FillSpan(y, run.x0, run.x1, paint);
            }
            continue;
        }
        // Each span adds 1 at its start and takes 1 at its end; the running sum is how many spans
        // cover x. One extra slot holds the ends at hi.
        cover.assign(static_cast<std::size_t>(hi - lo) + 1, 0);
        for (const detail::Span s : spans) {
            ++cover[static_cast<std::size_t>(s.x0 - lo)];
            --cover[static_cast<std::size_t>(s.x1 - lo)];
        }
        int depth = 0, start = lo;
        // For [2,5) and [4,9): depth becomes 1 at x 2, 2 at 4, 1 at 5 and 0 at 9, so one fill of
        // [2,9) is made.
        for (int x = lo; x <= hi; ++x) {
            const int before = depth;
            depth += cover[static_cast<std::size_t>(x - lo)];
            if (before == 0 && depth > 0) start = x;
            else if (before > 0 && depth == 0) FillSpan(y, start, x, paint);
        }
    }
}

// Uses the given brush, not the state's; a hollow brush fills nothing. The area is cut to the
// clip's box here and to the region in FillSpan.
void DrawContext::FillRect(const Rect& r, const Brush& b) {
    auto paint = BrushPaint(b);
    if (!paint) return;
    Rect area = DeviceArea(r, state_.clip.bounds());
    DamageBatch batch(*this);
    for (int y = area.top; y < area.bottom; ++y) FillSpan(y, area.left, area.right, *paint);
}

// One pixel is one clip test and one write: the span path's region walk
// costs more than the pixel, and a replay plots one per record.
void DrawContext::SetPixel(Point p, Color c) {
    const Point d = ToDevice(p);
    if (!state_.clip.Contains(d)) return;
    if (surface_) surface_->row(d.y)[d.x] = c.value();
    else mask_->row(d.y)[d.x] = MaskBit(c);
    MarkDamage(d.y, d.x, d.x + 1);
}

// Outside the clip gives nullopt even where the target has a pixel; mask bytes are turned into
// colours through MaskColor.
std::optional<Color> DrawContext::Pixel(Point p) const {
    Point d = ToDevice(p);
    if (!state_.clip.Contains(d)) return std::nullopt;
    return surface_ ? surface_->At(d.x, d.y) : MaskColor(mask_->At(d.x, d.y));
}

// sourceTopLeft is taken in the source's logical coordinates, shifted by its origin; the source's
// clip is not applied.
void DrawContext::Blit(const Rect& dest, const DrawContext& source, Point sourceTopLeft, RasterOp op) {
    long long x = static_cast<long long>(sourceTopLeft.x) + source.origin().x;
    long long y = static_cast<long long>(sourceTopLeft.y) + source.origin().y;
    if (source.surface_) BlitFrom(dest, *source.surface_, x, y, op);
    else BlitFrom(dest, *source.mask_, x, y, op);
}
// The union cut into bands between the rectangles' top and bottom edges, and
// each band into the runs of the rectangles spanning it. A run that goes on
// unchanged into the next band is copied once, when it ends: scattered small
// squares cost a copy each, as one by one, however the bands cut them.
void DrawContext::CopyRects(std::span<const Rect> rects, const DrawContext& source) {
    std::vector<Rect> byTop;
    std::vector<int> edges;
    byTop.reserve(rects.size());
    for (const Rect& r : rects) {
        if (r.empty()) continue;
        byTop.push_back(r);
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    if (byTop.empty()) return;
    // Sorting by top lets each band take in the rectangles that start at or above its top edge.
    std::sort(byTop.begin(), byTop.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
    std::sort(edges.begin(), edges.end());
    // Duplicate edges would make empty bands, so only distinct ones are kept.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    struct Run {
        int left, right, top;
    };
    const auto copy = [&](const Run& r, int bottom) {
        Blit({r.left, r.top, r.right, bottom}, source, {r.left, r.top}, RasterOp::Copy);
    };
    std::vector<Rect> active;  // those spanning the band, by left
    std::vector<Run> open, runs;
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k];
        std::erase_if(active, [top](const Rect& r) { return r.bottom <= top; });
        for (; next < byTop.size() && byTop[next].top <= top; ++next) {
            // Inserting in left order keeps active sorted, so the run building below is one pass.
            const auto at = std::upper_bound(active.begin(), active.end(), byTop[next],
                                             [](const Rect& a, const Rect& b) { return a.left < b.left; });
            active.insert(at, byTop[next]);
        }
        runs.clear();
        for (const Rect& r : active) {
            // A rectangle that touches or overlaps the current run widens it; one that starts past
            // it opens a new run.
            if (!runs.empty() && r.left <= runs.back().right) runs.back().right = std::max(runs.back().right, r.right);
            else runs.push_back({r.left, r.right, top});
        }
        // Runs of a band are apart and by left: each open one either goes on as it was or ends here.
        std::size_t j = 0;
        for (const Run& o : open) {
            while (j < runs.size() && runs[j].left < o.left) ++j;
            // A run with the same left and right as an open one keeps the open one's top and is
            // copied later; any other open run is copied down to this band's top. Rectangles
            // {0,0,10,10} and {0,10,10,20} thus become one copy of {0,0,10,20}.
            if (j < runs.size() && runs[j].left == o.left && runs[j].right == o.right) runs[j].top = o.top;
            else copy(o, top);
        }
        std::swap(open, runs);
    }
    // Runs still open at the last edge end there.
    for (const Run& o : open) copy(o, edges.back());
}

void DrawContext::Blit(const Rect& dest, const Surface& source, Point sourceTopLeft, RasterOp op) {
    BlitFrom(dest, source, sourceTopLeft.x, sourceTopLeft.y, op);
}
void DrawContext::Blit(const Rect& dest, const Mask& source, Point sourceTopLeft, RasterOp op) {
    BlitFrom(dest, source, sourceTopLeft.x, sourceTopLeft.y, op);
}

template <class Source>
void DrawContext::BlitFrom(const Rect& dest, const Source& src, long long srcX, long long srcY, RasterOp op) {
    // Offsets from destination to source pixels; exact, then small once the area is not empty.
    long long dx = srcX - (static_cast<long long>(dest.left) + state_.origin.x);
    // dx and dy turn a device destination pixel into a source pixel: source x is device x plus dx.
    long long dy = srcY - (static_cast<long long>(dest.top) + state_.origin.y);
    Rect area = DeviceArea(dest, state_.clip.bounds());
    // The area is cut so that x + dx stays in [0, source width) and y + dy in [0, source height):
    // with dx = 5 the right edge is at most width - 5.
    long long l = std::max<long long>(area.left, -dx), t = std::max<long long>(area.top, -dy);
    long long r = std::min<long long>(area.right, src.width() - dx), b = std::min<long long>(area.bottom, src.height() - dy);
    if (l >= r || t >= b) return;
    area = {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)};
    Point off{static_cast<int>(dx), static_cast<int>(dy)};
    std::optional<Paint> brush;
    // Painting the brush where the source is set does nothing with a hollow brush.
    if (op == RasterOp::BrushWhereSourceSet) {
        brush = BrushPaint(state_.brush);
        if (!brush) return;
    }
    // Reading from the target itself: take the block first so overlaps copy right.
    const Source* from = &src;
    std::unique_ptr<Source> copy;
    // Blitting a store onto itself copies the needed block first, so overlapping areas read the
    // old pixels rather than ones already overwritten.
    if (static_cast<const void*>(&src) == static_cast<const void*>(surface_) ||
        static_cast<const void*>(&src) == static_cast<const void*>(mask_)) {
        copy = Source::Create(area.width(), area.height());
        if (!copy) return;
        for (int y = 0; y < area.height(); ++y) {
            const auto* s = src.row(area.top + off.y + y) + area.left + off.x;
            std::copy(s, s + area.width(), copy->row(y));
        }
        from = copy.get();
        // The offset now points into the copy: row y + off.y is y - area.top.
        off = Point{} - area.topLeft();
    }
    DamageBatch batch(*this);
    // The raster operation is chosen once per span, not once per pixel; a copy
    // between stores of one kind is a block move.
    constexpr bool kFromSurface = std::is_same_v<Source, Surface>;
    for (int y = area.top; y < area.bottom; ++y) {
        const auto* srow = from->row(y + off.y) + off.x;
        state_.clip.ForEachSpan(y, area.left, area.right, [&](int a, int b) {
            if (surface_) {
                std::uint32_t* drow = surface_->row(y);
                switch (op) {
                    case RasterOp::Copy:
                        if constexpr (kFromSurface) std::copy(srow + a, srow + b, drow + a);
                        else
                            for (int x = a; x < b; ++x) drow[x] = SourceWord(srow[x]);
                        break;
                    case RasterOp::DestAndNotSource:
                        // Clears the destination bits that are set in the source word, and the
                        // 0xFFFFFF mask also clears the top byte of every word written.
                        for (int x = a; x < b; ++x) drow[x] &= ~SourceWord(srow[x]) & 0xFFFFFFu;
                        break;
                    case RasterOp::BrushWhereSourceSet:
                        for (int x = a; x < b; ++x)
                            if (SourceWord(srow[x]) == kWhite.value())
                                drow[x] = brush->tile ? TileWord(*brush->tile, x, y) : brush->color.value();
                        break;
                }
            } else {
                std::uint8_t* drow = mask_->row(y);
                switch (op) {
                    case RasterOp::Copy:
                        if constexpr (!kFromSurface) std::copy(srow + a, srow + b, drow + a);
                        else
                            for (int x = a; x < b; ++x) drow[x] = SourceBit(srow[x]);
                        break;
                    case RasterOp::DestAndNotSource:
                        // A mask byte stays set only where it was set and the source is not.
                        for (int x = a; x < b; ++x) drow[x] = drow[x] & !SourceBit(srow[x]);
                        break;
                    case RasterOp::BrushWhereSourceSet:
                        for (int x = a; x < b; ++x)
                            if (SourceBit(srow[x]))
                                drow[x] = brush->tile ? SourceBit(TileWord(*brush->tile, x, y)) : MaskBit(brush->color);
                        break;
                }
            }
            MarkDamage(y, a, b);
        });
    }
}

void DrawContext::StretchImage(const Rect& dest, const Surface& image, const Rect& source) {
    if (dest.empty() || source.empty()) return;
    Rect area = DeviceArea(dest, state_.clip.bounds());
    if (area.empty()) return;
    DamageBatch batch(*this);
    long long dl = static_cast<long long>(dest.left) + state_.origin.x;
    long long dt = static_cast<long long>(dest.top) + state_.origin.y;
    long long dw = static_cast<long long>(dest.right) - dest.left, dh = static_cast<long long>(dest.bottom) - dest.top;
    long long sw = static_cast<long long>(source.right) - source.left;
    long long sh = static_cast<long long>(source.bottom) - source.top;
    // Nearest source pixel to each destination pixel centre; outside the image: skipped.
    auto sample = [](long long i, long long from, long long dn, long long sn) {
        // Maps the centre of destination pixel i to floor((2i+1)·sn / 2dn); with dn 4 and sn 2,
        // pixels 0 to 3 take source 0, 0, 1, 1. The 128-bit product cannot overflow.
        return from + static_cast<long long>((static_cast<__int128>(2 * i + 1) * sn) / (2 * dn));
    };
    Rect inside = image.bounds();
    // Same size and a surface target: rows are copied straight; a mask target takes the sampled
    // path even when not scaled.
    if (dw == sw && dh == sh && surface_) {
        // One to one: every pixel is its source's, row by row.
        const long long dx = source.left - dl, dy = source.top - dt;
        // The columns are further cut to those whose source pixel lies inside the image.
        const int first = static_cast<int>(std::max<long long>(area.left, inside.left - dx));
        const int last = static_cast<int>(std::min<long long>(area.right, inside.right - dx));
        for (int y = area.top; y < area.bottom && first < last; ++y) {
            const long long sy = y + dy;
            if (sy < inside.top || sy >= inside.bottom) continue;
            const std::uint32_t* srow = image.row(static_cast<int>(sy)) + dx;
            std::uint32_t* drow = surface_->row(y);
            state_.clip.ForEachSpan(y, first, last, [&](int a, int b) {
                std::copy(srow + a, srow + b, drow + a);
                MarkDamage(y, a, b);
            });
        }
        return;
    }
    std::vector<int> columns(area.width());
    for (int x = area.left; x < area.right; ++x) {
        long long sx = sample(x - dl, source.left, dw, sw);
        // A column whose source falls outside the image is marked -1, and its pixels are left
        // unchanged.
        columns[x - area.left] = sx >= inside.left && sx < inside.right ? static_cast<int>(sx) : -1;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        long long syl = sample(y - dt, source.top, dh, sh);
        if (syl < inside.top || syl >= inside.bottom) continue;
        int sy = static_cast<int>(syl);
        if (sy < inside.top || sy >= inside.bottom) continue;
        const std::uint32_t* srow = image.row(sy);
        state_.clip.ForEachSpan(y, area.left, area.right, [&](int a, int b) {
            int lo = b, hi = a;
            for (int x = a; x < b; ++x) {
                int sx = columns[x - area.left];
                if (sx < 0) continue;
                if (surface_) surface_->row(y)[x] = srow[sx];
                else mask_->row(y)[x] = SourceBit(srow[sx]);
                lo = std::min(lo, x);
                hi = std::max(hi, x + 1);
            }
            // Damage covers only the pixels written, from the first to the last.
            if (lo < hi) MarkDamage(y, lo, hi);
        });
    }
}

// With no font the metrics are default-constructed.
TextMetrics DrawContext::textMetrics() const { return state_.font ? state_.font->metrics() : TextMetrics{}; }

Size DrawContext::TextExtent(std::string_view text) const {
    if (!state_.font) return {};
    return {state_.font->Width(text), state_.font->metrics().height};
}

// pen is the baseline point; each glyph row is scanned for runs of set bytes, each filled as one
// span in the text colour, and the pen then moves by the glyph's advance.
void DrawContext::DrawGlyphs(const Font& f, Point pen, std::string_view text) {
    Paint paint{state_.textColor};
    for (char ch : text) {
        // The char is read as unsigned, so bytes 0x80 and above are not negative codes.
        const Glyph& g = f.GlyphOf(static_cast<unsigned char>(ch));
        for (int gy = 0; gy < g.rows; ++gy) {
            const std::uint8_t* bits = g.bits.data() + static_cast<std::size_t>(gy) * g.width;
            int y = pen.y - g.top + gy;
            for (int gx = 0; gx < g.width;) {
                if (!bits[gx]) {
                    ++gx;
                    continue;
                }
                int run = gx;
                while (run < g.width && bits[run]) ++run;
                FillSpan(y, pen.x + g.left + gx, pen.x + g.left + run, paint);
                gx = run;
            }
        }
        pen.x += g.advance;
    }
}

void DrawContext::TextOut(Point p, std::string_view text) {
    if (!state_.font) return;
    const Font& f = *state_.font;
    const TextMetrics& m = f.metrics();
    int width = f.Width(text);
    Point d = ToDevice(p);
    int x = d.x;
    // Centre moves left by half the width rounded down: width 7 moves it by 3.
    if (state_.hAlign == HAlign::Center) x -= width / 2;
    else if (state_.hAlign == HAlign::Right) x -= width;
    int baseline = d.y;
    // Top puts the ascent below p, so p is the text's top; Bottom puts p at the bottom of the
    // descent; otherwise p is the baseline.
    if (state_.vAlign == VAlign::Top) baseline += m.ascent;
    else if (state_.vAlign == VAlign::Bottom) baseline -= m.descent;
    // The opaque background covers the full text height, from ascent above to descent below the
    // baseline, across the measured width.
    if (state_.backMode == BackMode::Opaque) {
        Paint back{state_.backColor};
        for (int y = baseline - m.ascent; y < baseline + m.descent; ++y) FillSpan(y, x, x + width, back);
    }
    DrawGlyphs(f, {x, baseline}, text);
}

// Each line of the text, split at '\n' with a trailing '\r' dropped, is broken greedily at spaces;
// an empty line still takes one line height. covered gets the cells' left and right extent and the
// lines' total height.
std::vector<DrawContext::LaidLine> DrawContext::LayoutWrapped(const Rect& box, std::string_view text, HAlign align,
                                                              Rect& covered) const {
    std::vector<LaidLine> lines;
    covered = {box.left, box.top, box.left, box.top};
    if (!state_.font) return lines;
    const Font& f = *state_.font;
    int lineHeight = f.metrics().height;
    auto place = [&](std::string_view line) {
        int w = f.Width(line);
        int x = box.left;
        if (align == HAlign::Center) x = box.left + (box.width() - w) / 2;
        else if (align == HAlign::Right) x = box.right - w;
        // Lines stack from the box's top at one line height each; they are not stopped at the
        // box's bottom.
        int y = box.top + static_cast<int>(lines.size()) * lineHeight;
        lines.push_back({line, {x, y, x + w, y + lineHeight}});
    };
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // A trailing '\r' is dropped so text with CRLF line ends measures as with '\n' alone.
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        std::size_t pos = 0;
        do {
            // The longest run of whole words that fits; a lone word always goes.
            std::size_t end = std::string_view::npos;
            std::size_t i = pos;
            while (true) {
                std::size_t j = i;
                while (j < para.size() && para[j] == ' ') ++j;
                if (j >= para.size()) {
                    if (end == std::string_view::npos) end = para.size();
                    break;
                }
                std::size_t k = j;
                while (k < para.size() && para[k] != ' ') ++k;
                // Once a word is on the line, the next is added only if the text from pos through
                // it fits; a word wider than the box still gets a line of its own.
                if (end != std::string_view::npos && f.Width(para.substr(pos, k - pos)) > box.width()) break;
                end = k;
                i = k;
            }
            // Leading spaces of a paragraph stay in its first line; after a break the spaces at
            // the break are skipped.
            place(para.substr(pos, end - pos));
            pos = end;
            while (pos < para.size() && para[pos] == ' ') ++pos;
        } while (pos < para.size());
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    int left = INT_MAX, right = INT_MIN;
    for (const LaidLine& l : lines) {
        left = std::min(left, l.cell.left);
        right = std::max(right, l.cell.right);
    }
    // A centred or right-aligned line wider than the box makes covered reach past the box's sides.
    covered = {left, box.top, right, box.top + static_cast<int>(lines.size()) * lineHeight};
    return lines;
}

// The same layout as DrawWrapped, without drawing.
Rect DrawContext::MeasureWrapped(const Rect& box, std::string_view text, HAlign align) const {
    Rect covered;
    LayoutWrapped(box, text, align, covered);
    return covered;
}

Rect DrawContext::DrawWrapped(const Rect& box, std::string_view text, HAlign align) {
    Rect covered;
    std::vector<LaidLine> lines = LayoutWrapped(box, text, align, covered);
    if (lines.empty()) return covered;
    StateSaver saver(*this);
    // The clip is narrowed to the box, so lines that overhang are cut at its edges; the returned
    // rectangle is the unclipped layout.
    IntersectClip(box);
    const Font& f = *state_.font;
    for (const LaidLine& l : lines) {
        Rect cell = ToDevice(l.cell);
        if (state_.backMode == BackMode::Opaque) {
            Paint back{state_.backColor};
            for (int y = cell.top; y < cell.bottom; ++y) FillSpan(y, cell.left, cell.right, back);
        }
        // Cells are in logical coordinates and are moved to device ones; the baseline sits one
        // ascent below the cell top.
        DrawGlyphs(f, {cell.left, cell.top + f.metrics().ascent}, l.text);
    }
    return covered;
}

}  // namespace platform::gfx

/*
 * Turns lines, ellipses and polygons into integer pixel spans, and keeps areas as Regions. Lines
 * are stepped one pixel along their longer axis and clipped by binary search on the other. Ellipse
 * rows come from an exact integer test on doubled coordinates, and polygon rows from the even-odd
 * rule at pixel centres. Line and polygon points are clamped by ClampPoint first, so the products
 * below stay within long long. A Region is a bounding rectangle, plus per-row spans held in a
 * shared_ptr only when they are not one full-width span per row. SetRows is the one step that
 * trims empty rows and picks between the two forms.
 */
#include "platform/gfx/raster.h"

#include <algorithm>
#include <cmath>

namespace platform::gfx::detail {
namespace {

// Rounds toward negative infinity where C++ division truncates. FloorDiv(-7, 2) is -4, not -3, and
// CeilDiv uses ceil(a / b) = -floor(-a / b).
long long FloorDiv(long long a, long long b) {  // b > 0
    long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// Floor of the square root. The floating estimate is corrected by stepping so rounding in sqrt
// cannot leave it one off: ISqrt(15) is 3, ISqrt(16) is 4.
long long ISqrt(long long v) {
    if (v <= 0) return 0;
    auto s = static_cast<long long>(std::sqrt(static_cast<long double>(v)));
    while (s > 0 && s * s > v) --s;
    while ((s + 1) * (s + 1) <= v) ++s;
    return s;
}

// The offsets k, as [low, high), for which start + sign * k lies in [lo, hi); sign is 1 or -1.
struct Offsets {
    long long low, high;
};
// For sign -1 the point moves left. Start 10 with [2, 8) gives k in [3, 9), points 7 down to 2.
Offsets OffsetsWithin(int start, int sign, int lo, int hi) {
    if (sign > 0) return {static_cast<long long>(lo) - start, static_cast<long long>(hi) - start};
    return {static_cast<long long>(start) - hi + 1, static_cast<long long>(start) - lo + 1};
}

}  // namespace

int ClampCoord(long long v) { return static_cast<int>(std::clamp<long long>(v, -kCoordLimit, kCoordLimit)); }
Point ClampPoint(Point p) { return {ClampCoord(p.x), ClampCoord(p.y)}; }

// Both ends are clamped first. The longer axis is the major one, ties going to x, and the steps
// run i = 0..count_, both ends included.
LineSteps::LineSteps(Point from, Point to) : from_(ClampPoint(from)), to_(ClampPoint(to)) {
    to = to_;
    int dx = to.x - from_.x;
    int dy = to.y - from_.y;
    xMajor_ = std::abs(dx) >= std::abs(dy);
    int major = xMajor_ ? dx : dy;
    int minor = xMajor_ ? dy : dx;
    dMajor_ = std::abs(major);
    dMinor_ = std::abs(minor);
    sMajor_ = major < 0 ? -1 : 1;
    sMinor_ = minor < 0 ? -1 : 1;
    count_ = dMajor_;
}

// The minor offset of step i, i * dMinor / dMajor rounded half up in integers. From (0,0) to
// (4,1), steps 0..4 give 0, 0, 1, 1, 1. A single-point line has every step at offset 0.
long long LineSteps::Minor(int i) const {
    if (dMajor_ == 0) return 0;
    return (2LL * i * dMinor_ + dMajor_) / (2LL * dMajor_);
}

Point LineSteps::At(int i) const {
    // The ends, asked for at every clip test, without dividing.
    if (i == 0) return from_;
    if (i == count_) return to_;
    // Between the ends, each step moves one pixel along the major axis and Minor(i) along the
    // other, each signed by the line's direction.
    int major = i * sMajor_;
    int minor = static_cast<int>(Minor(i)) * sMinor_;
    return xMajor_ ? Point{from_.x + major, from_.y + minor} : Point{from_.x + minor, from_.y + major};
}

// Narrows [first, last), which comes in as the range to search, to the steps whose points lie in
// r. When none do, both are left equal.
void LineSteps::ClipTo(const Rect& r, int& first, int& last) const {
    int majorStart = xMajor_ ? from_.x : from_.y;
    int minorStart = xMajor_ ? from_.y : from_.x;
    int lo = xMajor_ ? r.left : r.top;
    int hi = xMajor_ ? r.right : r.bottom;
    int mlo = xMajor_ ? r.top : r.left;
    int mhi = xMajor_ ? r.bottom : r.right;
    // Major axis: linear in i.
    const Offsets major = OffsetsWithin(majorStart, sMajor_, lo, hi);
    // The major coordinate moves exactly one per step, so its window is a plain range of offsets.
    first = static_cast<int>(std::max<long long>(first, major.low));
    last = static_cast<int>(std::min<long long>(last, major.high));
    if (first >= last) {
        last = first;
        return;
    }
    // Minor axis: Minor(i) is non-decreasing, so the wanted steps are a run.
    const Offsets want = OffsetsWithin(minorStart, sMinor_, mlo, mhi);
    // Binary search for the first step in [first, last) whose Minor is at least value; it relies
    // on Minor never decreasing as i grows.
    auto lowerBound = [&](long long value) {
        int l = first, h = last;
        while (l < h) {
            int m = l + (h - l) / 2;
            if (Minor(m) < value) l = m + 1;
            else h = m;
        }
        return l;
    };
    int f = lowerBound(want.low);
    int e = lowerBound(want.high);
    first = f;
    // max keeps the result a valid empty range when the minor window is empty.
    last = std::max(f, e);
}

// The pixels of row y whose centres lie inside the ellipse inscribed in box, as [x0, x1). Centres
// sit at half coordinates, so everything is doubled: row y's centre is 2y + 1 and the box's
// doubled centre is left + right.
Span EllipseRowExact(const Rect& box, int y) {
    if (box.empty() || y < box.top || y >= box.bottom) return {};
    long long w = static_cast<long long>(box.right) - box.left;
    long long h = static_cast<long long>(box.bottom) - box.top;
    long long cx2 = static_cast<long long>(box.left) + box.right;
    long long cy2 = static_cast<long long>(box.top) + box.bottom;
    long long dy = 2LL * y + 1 - cy2;
    // The row's centre lies above or below the ellipse.
    if (dy * dy > h * h) return {};
    // In doubled coordinates the semi-axes are w and h: dx^2 h^2 + dy^2 w^2 <= w^2 h^2.
    long long q;
    // For sides up to 40000, w^2 * h^2 is at most 2.56e18, below 2^63.
    if (w <= 40000 && h <= 40000) {
        q = w * w * (h * h - dy * dy) / (h * h);  // fits in 63 bits
    } else {
        __int128 num = static_cast<__int128>(w) * w * (h * h - dy * dy);
        q = static_cast<long long>(num / (static_cast<__int128>(h) * h));
    }
    long long m = ISqrt(q);
    // Pixel x is inside when |2x + 1 - cx2| <= m. Box 0..4 on row 2 gives dy = 1, q = 16 * 15 / 16
    // = 15, m = 3, so x0 = 0 and x1 = 4; row 0 gives q = 7, m = 2 and [1, 3).
    long long x0 = CeilDiv(cx2 - 1 - m, 2);
    long long x1 = FloorDiv(cx2 - 1 + m, 2) + 1;
    if (x0 >= x1) return {};
    return {static_cast<int>(x0), static_cast<int>(x1)};
}

namespace {

// Dots are small and drawn by the thousand, each row asked for several times:
// the rows of small boxes, relative to the box's left and top, are worked out
// once per size. They do not change when the box moves, as the box's doubled
// centre moves by even steps.
constexpr int kTabledSide = 64;

// One table per thread, so no locking is needed. Each size's rows are computed on first request
// and kept; indices run to kTabledSide inclusive.
const std::vector<Span>& SmallEllipseRows(int w, int h) {
    thread_local std::vector<Span> table[kTabledSide + 1][kTabledSide + 1];
    std::vector<Span>& rows = table[w][h];
    if (rows.empty()) {
        const Rect origin{0, 0, w, h};
        rows.reserve(static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) rows.push_back(EllipseRowExact(origin, y));
    }
    return rows;
}

}  // namespace

Span EllipseRow(const Rect& box, int y) {
    if (box.empty() || y < box.top || y >= box.bottom) return {};
    const long long w = static_cast<long long>(box.right) - box.left;
    const long long h = static_cast<long long>(box.bottom) - box.top;
    // Boxes wider or taller than the table take the exact computation every time.
    if (w > kTabledSide || h > kTabledSide) return EllipseRowExact(box, y);
    // The tabled span is relative to the box's left edge and is shifted back onto it.
    const Span s = SmallEllipseRows(static_cast<int>(w), static_cast<int>(h))[static_cast<std::size_t>(y - box.top)];
    if (s.x0 >= s.x1) return {};
    return {box.left + s.x0, box.left + s.x1};
}

// Pixels of row with a neighbour on both sides in the row, also covered by the rows above and
// below. Row [2,10), above [3,9) and below [1,12) give [3,9).
Span InteriorOfRow(Span above, Span row, Span below) {
    if (row.x0 >= row.x1 || above.x0 >= above.x1 || below.x0 >= below.x1) return {};
    int i0 = std::max({row.x0 + 1, above.x0, below.x0});
    int i1 = std::min({row.x1 - 1, above.x1, below.x1});
    if (i0 >= i1) return {};
    return {i0, i1};
}

// Writes row minus cut into out as zero, one or two spans, left piece first: [0,10) minus [3,5)
// gives [0,3) and [5,10).
int SubtractSpan(Span row, Span cut, Span out[2]) {
    if (row.x0 >= row.x1) return 0;
    if (cut.x0 >= cut.x1 || cut.x1 <= row.x0 || cut.x0 >= row.x1) {
        out[0] = row;
        return 1;
    }
    int n = 0;
    if (row.x0 < cut.x0) out[n++] = {row.x0, cut.x0};
    if (cut.x1 < row.x1) out[n++] = {cut.x1, row.x1};
    return n;
}

// Edges join each point to the next, and the last back to the first. Horizontal edges are dropped
// because they cross no row of centres, and each edge is stored top to bottom. The first edge past
// kInlineEdges copies the inline ones into heap_, which then holds them all.
PolygonScan::PolygonScan(std::span<const Point> points) {
    if (points.size() < 2) return;
    int minX = kCoordLimit, minY = kCoordLimit, maxX = -kCoordLimit, maxY = -kCoordLimit;
    for (std::size_t i = 0; i < points.size(); ++i) {
        Point a = ClampPoint(points[i]);
        Point b = ClampPoint(points[(i + 1) % points.size()]);
        minX = std::min(minX, a.x);
        maxX = std::max(maxX, a.x);
        minY = std::min(minY, a.y);
        maxY = std::max(maxY, a.y);
        if (a.y == b.y) continue;
        if (a.y > b.y) std::swap(a, b);
        const Edge e{a.x, a.y, b.x, b.y};
        if (heap_.empty() && inlineCount_ < kInlineEdges) {
            inline_[inlineCount_++] = e;
            continue;
        }
        if (heap_.empty()) heap_.assign(inline_, inline_ + inlineCount_);
        heap_.push_back(e);
    }
    bounds_ = edges().empty() ? Rect{} : Rect{minX, minY, maxX, maxY};
}

std::span<const PolygonScan::Edge> PolygonScan::edges() const {
    if (!heap_.empty()) return heap_;
    return {inline_, inlineCount_};
}

// Appends row y's spans by the even-odd rule: crossings are sorted and paired, and a pair with
// equal x covers no pixel.
void PolygonScan::Row(int y, std::vector<Span>& out) const {
    const std::span<const Edge> all = edges();
    long long small[kInlineEdges];
    long long* xs = small;
    if (all.size() > kInlineEdges) {
        xs_.resize(all.size());
        xs = xs_.data();
    }
    std::size_t n = 0;
    if (heap_.empty()) {
        // Doubled x of the crossing at the pixel centre row is num / d; the
        // first pixel centre at or right of it is ceil((num - d) / 2d).
        const bool stepping = y == nextRow_;
        for (std::size_t k = 0; k < inlineCount_; ++k) {
            const Edge& e = inline_[k];
            Crossing& c = crossings_[k];
            const long long d = e.y1 - e.y0, twoD = 2 * d;
            if (stepping) {
                c.q += c.stepQ;
                c.r += c.stepR;
                if (c.r >= twoD) {
                    c.r -= twoD;
                    ++c.q;
                }
            } else {
                // m is num - d. Edge (0,0)-(4,4) on row 1 has d = 4, num = 12 and m = 8, so q = 1,
                // r = 0 and x = 1: the pixel whose centre is at the 1.5 crossing.
                const long long m = 2 * e.x0 * d + (2LL * y + 1 - 2 * e.y0) * (e.x1 - e.x0) - d;
                // q and r satisfy m = q * 2d + r with 0 <= r < 2d, so ceil(m / 2d) is q, plus one
                // when r is nonzero.
                c.q = FloorDiv(m, twoD);
                c.r = m - c.q * twoD;
                // One row down adds 2 * (x1 - x0) to num, split the same way into stepQ and stepR.
                const long long step = 2 * (e.x1 - e.x0);
                c.stepQ = FloorDiv(step, twoD);
                c.stepR = step - c.stepQ * twoD;
            }
            if (y < e.y0 || y >= e.y1) continue;
            xs[n++] = c.q + (c.r > 0 ? 1 : 0);
        }
        nextRow_ = static_cast<long long>(y) + 1;
    } else {
        for (const Edge& e : all) {
            if (y < e.y0 || y >= e.y1) continue;
            long long d = e.y1 - e.y0;
            long long num = 2 * e.x0 * d + (2LL * y + 1 - 2 * e.y0) * (e.x1 - e.x0);
            // With edges on the heap, the same crossing is computed afresh for each row.
            xs[n++] = CeilDiv(num - d, 2 * d);
        }
    }
    std::sort(xs, xs + n);
    for (std::size_t i = 0; i + 1 < n; i += 2) {
        if (xs[i] < xs[i + 1]) out.push_back({static_cast<int>(xs[i]), static_cast<int>(xs[i + 1])});
    }
}

// Scans only the rows of the polygon's bounds inside limit and clips each span to them. SetRows
// then settles the final bounds and form.
Region Region::FromPolygon(std::span<const Point> points, const Rect& limit) {
    Region region;
    PolygonScan scan(points);
    Rect area = scan.bounds().intersected(limit);
    if (area.empty()) return region;
    Rows rows(area.height());
    std::vector<Span> spans;
    for (int y = area.top; y < area.bottom; ++y) {
        spans.clear();
        scan.Row(y, spans);
        auto& row = rows[y - area.top];
        for (Span s : spans) {
            s.x0 = std::max(s.x0, area.left);
            s.x1 = std::min(s.x1, area.right);
            if (s.x0 < s.x1) row.push_back(s);
        }
    }
    region.SetRows(area, std::move(rows));
    return region;
}

// Asks ForEachSpan for the one-pixel window at p; any span reported there means p is inside.
bool Region::Contains(Point p) const {
    bool in = false;
    ForEachSpan(p.y, p.x, p.x + 1, [&](int, int) { in = true; });
    return in;
}

// A rectangle-only region is expanded into one full-width span per row, so callers can edit rows
// alike.
Region::Rows Region::MaterialisedRows() const {
    if (rows_) return *rows_;
    return Rows(bounds_.height(), std::vector<Span>{{bounds_.left, bounds_.right}});
}

// A plain rectangle stays plain and only its bounds shrink, with an empty overlap normalised to an
// empty Rect. Otherwise rows are rebuilt from the spans ForEachSpan reports inside the overlap.
void Region::Intersect(const Rect& r) {
    if (!rows_) {
        bounds_ = bounds_.intersected(r);
        if (bounds_.empty()) bounds_ = {};
        return;
    }
    Rect area = bounds_.intersected(r);
    if (area.empty()) {
        *this = Region();
        return;
    }
    Rows rows(area.height());
    for (int y = area.top; y < area.bottom; ++y) {
        ForEachSpan(y, area.left, area.right, [&](int a, int b) { rows[y - area.top].push_back({a, b}); });
    }
    SetRows(area, std::move(rows));
}

// Only rows crossing the cut change. Each span loses its part inside [cut.left, cut.right) and
// splits in two when the cut lies strictly inside it.
void Region::Subtract(const Rect& r) {
    Rect cut = bounds_.intersected(r);
    if (cut.empty()) return;
    Rect area = bounds_;
    Rows rows = MaterialisedRows();
    for (int y = cut.top; y < cut.bottom; ++y) {
        std::vector<Span> kept;
        for (Span s : rows[y - area.top]) {
            if (s.x1 <= cut.left || s.x0 >= cut.right) {
                kept.push_back(s);
                continue;
            }
            if (s.x0 < cut.left) kept.push_back({s.x0, cut.left});
            if (s.x1 > cut.right) kept.push_back({cut.right, s.x1});
        }
        rows[y - area.top] = std::move(kept);
    }
    SetRows(area, std::move(rows));
}

// rows[i] is row area.top + i, and each row's front and back give its extent, so a row's spans are
// expected left to right. Empty rows at the top and bottom are trimmed and the bounds shrink to
// the spans. When every remaining row is one full-width span, the rows are dropped.
void Region::SetRows(Rect area, Rows&& rows) {
    int first = -1, last = -1;
    // left and right start crossed, so the first non-empty row sets them.
    int left = area.right, right = area.left;
    bool plain = true;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (rows[i].empty()) continue;
        if (first < 0) first = i;
        last = i;
        left = std::min(left, rows[i].front().x0);
        right = std::max(right, rows[i].back().x1);
    }
    // With no spans at all, the region becomes empty.
    if (first < 0) {
        *this = Region();
        return;
    }
    // An empty row between first and last has size 0, which also makes the region not plain.
    for (int i = first; i <= last && plain; ++i) {
        plain = rows[i].size() == 1 && rows[i][0].x0 == left && rows[i][0].x1 == right;
    }
    bounds_ = {left, area.top + first, right, area.top + last + 1};
    if (plain) {
        rows_.reset();
        return;
    }
    // The tail is erased before the head, so last + 1 still indexes the original positions.
    rows.erase(rows.begin() + last + 1, rows.end());
    rows.erase(rows.begin(), rows.begin() + first);
    rows_ = std::make_shared<const Rows>(std::move(rows));
}

}  // namespace platform::gfx::detail

/*
 * Places earthquakes and map lines in two views: a vertical cross-section along a line at
 * gViewAzimuth, and a 3-D perspective view of a depth box under the map. Each view has a set-up
 * call that stores its scale in a global state (CrossSectionPoint mode 0, or Project3D mode -1 or
 * 0), followed by per-point calls that read only that state. The 3-D view also has a pen with a
 * current point: MoveTo3D sets it, and LineTo3D clips from it and draws. Map3DPen hands that pen
 * to the plate drawing. Draw3DView repaints by replaying the map buffer and the buffered quake
 * points through the same pen.
 */
#include "map/section3d.h"

#include <algorithm>
#include <cmath>

#include "core/config.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/eruption_symbols.h"
#include "map/quake_symbols.h"
#include "map/segments.h"

namespace gfx = platform::gfx;

// Filled by CrossSectionPoint mode 0; mode 1 and CrossSectionAxisPoint read it.
CrossSectionState gCrossSection;
// Camera, area and current pen point of the 3-D view, shared by every 3-D call in this file.
View3DState g3D;
// Quake points kept by Project3D mode 1, so that a repaint can draw them again.
std::vector<Buffered3DPoint> g3DPoints;

namespace {

constexpr double kMinEyeDistance = 1e-9;  // km; closer counts as an eye at the target
constexpr double kNearE = 1e-9;           // the clip keeps a point in front of the eye
// Pixels: far enough off the view for any clip, near enough that their sums stay in range.
constexpr double kPixelLimit = 1.0e6;

// A point after g3D.M: E is its distance along the line of sight, and the view is the cone |g| <=
// E, |u| <= E.
struct Eye3 {
    double g, u, E;
};

// Row vector times matrix with an implied w of 1: row 3 of M is the translation, and column 3 is
// ignored.
Eye3 Transform(const Point3& p) {
    const Matrix4& M = g3D.M;
    return {p.x * M[0][0] + p.y * M[1][0] + p.z * M[2][0] + M[3][0],
            p.x * M[0][1] + p.y * M[1][1] + p.z * M[2][1] + M[3][1],
            p.x * M[0][2] + p.y * M[1][2] + p.z * M[2][2] + M[3][2]};
}

// Maps g/E and u/E from -1..1 to 0..2*half. For example, with halfW 400 and g/E = 0.5 the column
// is 600. Callers make sure E is above 0 first.
gfx::Point ScreenOf(const Eye3& e) {
    return {TruncToInt((e.g / e.E + 1) * g3D.halfW, kPixelLimit), TruncToInt((e.u / e.E + 1) * g3D.halfH, kPixelLimit)};
}

void Line2D(gfx::DrawContext& dc, int x0, int y0, int x1, int y1, int colorNumber, int pen) {
    dc.MoveTo({x0, y0});
    DrawLineTo(dc, x1, y1, colorNumber, pen);
}

// Adapts plate segments to the 3-D pen at depth 0. With no context bound, MoveTo still moves the
// current point but LineTo draws nothing.
class Map3DPenImpl final : public Segment3DPen {
public:
    gfx::DrawContext* dc = nullptr;
    void MoveTo(double lat, double lonOffset) override { MoveTo3D(To3D(lat, lonOffset, 0)); }
    void LineTo(double lat, double lonOffset, int colorNumber) override {
        if (dc) (void)LineTo3D(*dc, To3D(lat, lonOffset, 0), colorNumber);
    }
};
// One shared pen; Map3DPen rebinds its context on each call.
Map3DPenImpl gMap3DPen;

}  // namespace

// ---- Cross-section -----------------------------------------------------------------------

double KmPerDegreeLongitude(double latitude) {
    // The clamp keeps the cosine above 0, so callers can divide by the result. A non-finite
    // latitude counts as the equator. At 60° the result is half of kKmPerDegree.
    const double lat = std::clamp(std::isfinite(latitude) ? latitude : 0.0, -89.9, 89.9);
    return kKmPerDegree * std::cos(lat * kRadPerDeg);
}

// Mode 0 fits the section to gMapRect and stores its scale. Mode 1 places a point and returns
// whether it lies inside the section and between the near and far planes. Any other mode returns
// false.
bool Proj::CrossSectionPoint(int mode, double lat, double lonOffset, double depth, std::int32_t* row,
                             std::int32_t* column) {
    CrossSectionState& x = gCrossSection;
    if (mode == 0) {
        // Drops the previous set-up before anything can fail.
        x = {};
        x.c0 = Proj::LonOffset(gXsLongitude, gWestEdge);
        const double kmLon = KmPerDegreeLongitude(gXsLatitude);
        const double az = gViewAzimuth * kRadPerDeg;
        const double range = gMaxDepth - gMinDepth;
        std::int32_t left = gMapRect.left, top = gMapRect.top, right = gMapRect.right, bottom = gMapRect.bottom;
        // No length, no depth range or no area: nothing can be placed, and nothing divides by zero.
        if (!(gViewWidth > 0) || !(range > 0) || right <= left || bottom <= top) {
            gMapWidth = std::max(right - left, 0);
            gMapHeight = std::max(bottom - top, 0);
            return false;
        }
        // Pixels per km along the section (sx) and down in depth (sz). The smaller one serves
        // both, and the other side of the area shrinks about its centre. For example, an 800×600
        // area with a 400 km width and a 100 km range gives sx 2 and sz 6. So s is 2, the height
        // becomes 200, and top and bottom move to 200 and 400.
        const double sx = (right - left) / gViewWidth;
        const double sz = (bottom - top) / range;
        if (sz < sx) {
            x.s = sz;
            const std::int32_t sum = left + right, width = TruncToInt(gViewWidth * x.s, kPixelLimit);
            left = (sum - width) / 2;
            right = (sum + width) / 2;
        } else {
            x.s = sx;
            const std::int32_t sum = top + bottom, height = TruncToInt(range * x.s, kPixelLimit);
            top = (sum - height) / 2;
            bottom = (sum + height) / 2;
        }
        gMapRect = {left, top, right, bottom};
        gMapWidth = right - left;
        gMapHeight = bottom - top;
        x.width = gMapWidth;
        x.height = gMapHeight;
        // A and B turn degrees of longitude and latitude into pixels along the section, while C
        // and D turn them into km across it. At azimuth 0, along is east and across is north.
        x.A = x.s * kmLon * std::cos(az);
        x.B = -kKmPerDegree * x.s * std::sin(az);
        xScale = x.A;
        yScale = x.B;
        x.C = kmLon * std::sin(az);
        x.D = kKmPerDegree * std::cos(az);
        x.nearPlane = gViewNearPlane;
        x.farPlane = gViewFarPlane;
        x.minDepth = gMinDepth;
        x.valid = true;
        return true;
    }
    // Mode 1 needs an earlier mode 0 that succeeded.
    if (mode != 1 || !x.valid) return false;
    const double dLat = lat - gXsLatitude, dLon = lonOffset - x.c0;
    // Row 0 is MINIMUM DEPTH: the scale fits the depth range, not depth 0 onward.
    *row = TruncToInt(x.s * (depth - x.minDepth), kPixelLimit);
    *column = TruncToInt(x.B * dLat + x.A * dLon + x.width / 2, kPixelLimit);
    // Across stays in km, unscaled, because it is compared with the near and far planes. Its
    // truncation makes those bounds whole km.
    const std::int32_t across = TruncToInt(x.C * dLon + x.D * dLat, kPixelLimit);
    // Row and column are written even when the point falls outside and false is returned.
    return *column >= 0 && *column <= x.width && *row >= 0 && *row <= x.height && across >= x.nearPlane &&
           across <= x.farPlane;
}

// The along distance is measured from the section centre: along = -gViewWidth/2 gives column 0.
// The validity of the set-up is not checked.
void CrossSectionAxisPoint(double depth, double along, std::int32_t* row, std::int32_t* column) {
    *row = TruncToInt(gCrossSection.s * (depth - gCrossSection.minDepth), kPixelLimit);
    *column = TruncToInt(gCrossSection.s * (gViewWidth / 2 + along), kPixelLimit);
}

// Draws the sea-level line when the depth range crosses 0. When labels are shown, it puts distance
// labels above and below the section and depth labels on both sides.
void DrawCrossSectionAxes(childMap& pane) {
    if (!gCrossSection.valid) return;
    gfx::DrawContext& dc = *pane.screen();
    const double width = gViewWidth;
    std::int32_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    if (gMinDepth < 0 && gMaxDepth > 0) {
        CrossSectionAxisPoint(0, -width / 2, &r0, &c0);
        CrossSectionAxisPoint(0, width / 2, &r1, &c1);
        Line2D(dc, c0, r0, c1, r1, kWhiteColor, 1);
    }
    if (!gShowLabels) return;
    // For example, a 300 km width with a 50 km interval gives n = 3, so distances are labelled
    // from -150 to 150.
    const double interval = CrossSectionInterval(std::max(width, gMaxDepth - gMinDepth) / 6);
    const int n = static_cast<int>(std::trunc(width / (2 * interval)));
    for (int k = -n; k <= n; ++k) {
        const double along = k * interval;
        CrossSectionAxisPoint(gMaxDepth, along, &r0, &c0);
        // Rows grow with depth, so the gMaxDepth row is the bottom edge and its labels hang below
        // it.
        DrawNumberLabel(dc, c0, r0 + 3, gLegendFont, std::trunc(along), HJust::Center, VJust::Top, 0);
        CrossSectionAxisPoint(gMinDepth, along, &r0, &c0);
        DrawNumberLabel(dc, c0, r0 - 3, gLegendFont, std::trunc(along), HJust::Center, VJust::Bottom, 0);
    }
    // The first multiple of the interval at or below the shallowest depth. For example, a minimum
    // of -5 with an interval of 10 starts at 0. The loop stops after 1000 labels at most.
    const double first = std::ceil(gMinDepth / interval) * interval;
    for (int i = 0; i < 1000; ++i) {
        const double depth = first + i * interval;
        if (depth > gMaxDepth) break;
        CrossSectionAxisPoint(depth, 0, &r0, &c0);
        DrawNumberLabel(dc, -3, r0, gLegendFont, depth, HJust::Right, VJust::Center, 0);
        DrawNumberLabel(dc, gCrossSection.width + 3, r0, gLegendFont, depth, HJust::Left, VJust::Center, 0);
    }
}

// ---- 3-D ---------------------------------------------------------------------------------

void Clear3DPoints() { g3DPoints.clear(); }

// x is km east of the map centre, using one km-per-degree value for the whole map (kmMid, at
// mid-latitude). y is km north, and z is the depth unchanged.
Point3 To3D(double latitude, double lonOffset, double depth) {
    return {(lonOffset - g3D.originLonOffset) * g3D.kmMid, (latitude - g3D.originLat) * kKmPerDegree, depth};
}

// Builds the product in r first, so out may be the same array as a or b.
void MatrixMultiply4(Matrix4 out, const Matrix4 a, const Matrix4 b) {
    double r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = r[i][j];
}

// T moves the eye to the origin. R turns about the vertical axis so that the horizontal line of
// sight lies along +y; looking straight up or down keeps R as the identity. P tilts by the dip and
// scales by the magnification, so the target lands at g = u = 0 with E = r. The m/a factor on u
// makes one unit of u as many pixels tall as one unit of g is wide.
bool LookAtPerspective(const Point3& eye, double magnification, const Point3& target, Matrix4 out) {
    const double dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
    const double h = std::sqrt(dx * dx + dy * dy), r = std::sqrt(h * h + dz * dz);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = 0;
    // An eye at the target has no line of sight: the zero matrix puts every point at E = 0, rejected.
    if (!(r > kMinEyeDistance) || !std::isfinite(r)) return false;
    const double m = magnification, a = g3D.aspect;
    Matrix4 T = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-eye.x, -eye.y, -eye.z, 1}};
    Matrix4 R = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (h > 0) {
        R[0][0] = R[1][1] = dy / h;
        R[0][1] = dx / h;
        R[1][0] = -dx / h;
    }
    Matrix4 P = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    P[0][0] = m;
    P[1][1] = -(m / a) * dz / r;
    P[1][2] = h / r;
    P[2][1] = (m / a) * h / r;
    P[2][2] = dz / r;
    Matrix4 TR;
    MatrixMultiply4(TR, T, R);
    MatrixMultiply4(out, TR, P);
    return true;
}

// Clamps the dip to ±90 and wraps the azimuth by one turn only. The eye sits d km from the middle
// depth; azimuth 0 puts it due south, and a positive dip raises it. Setup3DView must have set the
// target, aspect and area first.
void Compute3DCamera() {
    if (gViewDip > 90) gViewDip = 90;
    if (gViewDip < -90) gViewDip = -90;
    if (gViewAzimuth > 180) gViewAzimuth -= 360;
    if (gViewAzimuth < -180) gViewAzimuth += 360;
    const double az = gViewAzimuth * kRadPerDeg, dip = gViewDip * kRadPerDeg, d = gViewDistance;
    const Point3 eye{-std::sin(az) * d * std::cos(dip), -std::cos(az) * d * std::cos(dip),
                     (gMinDepth + gMaxDepth) / 2 - std::sin(dip) * d};
    const bool seeing = LookAtPerspective(eye, gMagnification, g3D.target, g3D.M);
    // An empty area also counts as unseeable.
    g3D.valid = seeing && g3D.w > 0 && g3D.h > 0;
}

// Reserving kMax3DPoints once means Project3D mode 1 never reallocates the buffer while it fills.
// X and Y are the box's half-widths in km.
void Setup3DView(gfx::DrawContext* dc, bool drawBox, double X, double Y, int w, int h) {
    if (g3DPoints.capacity() < kMax3DPoints) g3DPoints.reserve(kMax3DPoints);
    g3D.X = X;
    g3D.Y = Y;
    g3D.w = std::max(w, 0);
    g3D.h = std::max(h, 0);
    // Integer halving: an odd width leaves the centre half a pixel to the left.
    g3D.halfW = g3D.w / 2;
    g3D.halfH = g3D.h / 2;
    g3D.minDepth = gMinDepth;
    g3D.maxDepth = gMaxDepth;
    g3D.aspect = w > 0 && h > 0 ? static_cast<double>(h) / w : 1.0;  // a zero-width area draws nothing
    // The camera looks at the point halfway down to gMaxDepth, under the map centre.
    g3D.target = {0, 0, gMaxDepth / 2};
    Compute3DCamera();
    if (drawBox && dc) Draw3DBox(*dc);
}

bool Project3DPoint(const Point3& p, std::int32_t* column, std::int32_t* row) {
    if (!g3D.valid) return false;
    const Eye3 e = Transform(p);
    // The test uses the unrounded eye coordinates, so a point exactly on the edge of the cone is
    // kept.
    if (!(e.E > 0) || e.g < -e.E || e.g > e.E || e.u < -e.E || e.u > e.E) return false;
    const gfx::Point s = ScreenOf(e);
    *column = s.x;
    *row = s.y;
    return true;
}

// Only moves the current point; works even when the view is invalid.
void MoveTo3D(const Point3& p) {
    const Eye3 e = Transform(p);
    g3D.current[0] = e.g;
    g3D.current[1] = e.u;
    g3D.current[2] = e.E;
}

// The current point becomes the unclipped end before any clipping or rejection, so the next
// segment starts from the true point. Each plane is E ± g >= 0 or E ± u >= 0, then E >= kNearE. An
// end on the wrong side moves to the crossing. For example, f0 = -2 and f1 = 6 give t = 0.25, a
// quarter of the way toward b.
bool LineTo3D(gfx::DrawContext& dc, const Point3& p, int colorNumber) {
    const Eye3 to = Transform(p);
    Eye3 a{g3D.current[0], g3D.current[1], g3D.current[2]}, b = to;
    g3D.current[0] = to.g;
    g3D.current[1] = to.u;
    g3D.current[2] = to.E;
    if (!g3D.valid) return false;
    constexpr double planes[5][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 0}};
    for (const auto& pl : planes) {
        // The last plane keeps the ends a hair in front of the eye, so no end divides by 0.
        const double margin = pl[0] == 0 && pl[1] == 0 ? kNearE : 0;
        const double f0 = a.E + pl[0] * a.g + pl[1] * a.u - margin;
        const double f1 = b.E + pl[0] * b.g + pl[1] * b.u - margin;
        // Both ends outside one plane: none of the segment can show.
        if (f0 < 0 && f1 < 0) return false;
        if (f0 < 0 || f1 < 0) {
            const double t = f0 / (f0 - f1);
            const Eye3 cut{a.g + t * (b.g - a.g), a.u + t * (b.u - a.u), a.E + t * (b.E - a.E)};
            (f0 < 0 ? a : b) = cut;
        }
    }
    if (!(a.E > 0) || !(b.E > 0)) return false;
    const gfx::Point s0 = ScreenOf(a), s1 = ScreenOf(b);
    Line2D(dc, s0.x, s0.y, s1.x, s1.y, colorNumber, 3);
    return true;
}

// Draws the area frame in pixels, then in 3-D: the top and bottom rectangles of the box, N–S and
// E–W axes at depth 0 with letters at their ends, and the central and corner verticals.
void Draw3DBox(gfx::DrawContext& dc) {
    const int w = g3D.w, h = g3D.h;
    dc.MoveTo({0, 0});
    DrawLineTo(dc, w, 0, kWhiteColor, 1);
    DrawLineTo(dc, w, h, kWhiteColor, 1);
    DrawLineTo(dc, 0, h, kWhiteColor, 1);
    DrawLineTo(dc, 0, 0, kWhiteColor, 1);
    const double X = g3D.X, Y = g3D.Y;
    for (double z : {g3D.maxDepth, g3D.minDepth}) {
        MoveTo3D({-X, -Y, z});
        LineTo3D(dc, {-X, Y, z}, kWhiteColor);
        LineTo3D(dc, {X, Y, z}, kWhiteColor);
        LineTo3D(dc, {X, -Y, z}, kWhiteColor);
        LineTo3D(dc, {-X, -Y, z}, kWhiteColor);
    }
    auto letter = [&](const Point3& p, const char* text) {
        std::int32_t col = 0, row = 0;
        if (Project3DPoint(p, &col, &row))
            DrawJustifiedText(dc, col, row, nullptr, text, kWhiteColor, gConfigBackgroundColor, HJust::Left,
                              VJust::Bottom);
    };
    // The letter lambda only projects a point and leaves the current point alone, so the LineTo
    // that follows still starts from this move.
    MoveTo3D({0, -Y, 0});
    letter({0, -Y, 0}, "S");
    LineTo3D(dc, {0, Y, 0}, kWhiteColor);
    letter({0, Y, 0}, "N");
    MoveTo3D({-X, 0, 0});
    letter({-X, 0, 0}, "W");
    LineTo3D(dc, {X, 0, 0}, kWhiteColor);
    letter({X, 0, 0}, "E");
    MoveTo3D({0, 0, g3D.minDepth});
    LineTo3D(dc, {0, 0, g3D.maxDepth}, kWhiteColor);
    for (const auto& c : {Point3{-X, -Y, 0}, Point3{-X, Y, 0}, Point3{X, Y, 0}, Point3{X, -Y, 0}}) {
        MoveTo3D({c.x, c.y, g3D.minDepth});
        LineTo3D(dc, {c.x, c.y, g3D.maxDepth}, kWhiteColor);
    }
}

// Modes -1 and 0 set up the view from the map extent, and 0 also draws the box. Mode 1 buffers and
// projects a quake. Mode 2 moves the pen and mode 3 draws a line; both always return false.
bool Project3D(gfx::DrawContext* dc, int mode, double latitude, double lonOffset, double depth, std::int32_t* row,
               std::int32_t* column, int colorNumber) {
    if (mode == -1 || mode == 0) {
        // (N+S)·π/360 is the mid-latitude in radians. The box spans the map's longitude width and
        // its full latitude span in km.
        g3D.kmMid = kKmPerDegree * std::cos((gMapNorth + gMapSouth) * kPi / 360);
        g3D.originLonOffset = gLonSpan / 2;
        g3D.originLat = (gMapNorth + gMapSouth) / 2;
        Setup3DView(dc, mode == 0, 0.5 * gLonSpan * g3D.kmMid, (gMapNorth - gMapSouth) * kHalfKmPerDegree, gMapWidth,
                    gMapHeight);
        return g3D.valid;
    }
    const Point3 p = To3D(latitude, lonOffset, depth);
    switch (mode) {
        case 1:
            // Points past kMax3DPoints are still projected but are not kept for repaints.
            if (g3DPoints.size() < kMax3DPoints) g3DPoints.push_back({p});
            return Project3DPoint(p, column, row);
        case 2:
            MoveTo3D(p);
            return false;
        case 3:
            if (dc) (void)LineTo3D(*dc, p, colorNumber);
            return false;
        default:
            return false;
    }
}

// The pen keeps a pointer to dc until the next call, so dc must outlive the pen's use.
Segment3DPen& Map3DPen(gfx::DrawContext& dc) {
    gMap3DPen.dc = &dc;
    return gMap3DPen;
}

// ---- The pane's 3-D repaint and the section outline --------------------------------------

void childMap::Draw3DView() {
    // Reuses the area and target stored at set-up; only the camera follows the current azimuth,
    // dip and distance.
    Compute3DCamera();
    gfx::DrawContext& dc = *screen();
    {
        // Fills the whole client area with clipping and origin reset; the inner saver then
        // restores both for the map drawing.
        gfx::StateSaver keep(dc);
        dc.ResetClip();
        dc.SetOrigin({0, 0});
        dc.FillRect(clientRect(), gfx::Brush::Solid(ColorOf(gConfigBackgroundColor)));
    }
    gfx::StateSaver keep(dc);
    ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, false);
    Draw3DBox(dc);
    // A record with pen 0 starts a line; any other pen value is the colour of a segment ending
    // there.
    for (const MapBufferRecord& r : ReadMapBuffer()) {
        const Point3 p = To3D(r.lat, r.lonOffset, 0);
        if (r.pen == 0)
            MoveTo3D(p);
        else
            (void)LineTo3D(dc, p, r.pen);
    }
    // What a full rendering keeps too: the new lines in the map image, which
    // erasing a symbol copies back, then the plates over them.
    if (mapImage_) {
        gfx::StateSaver keepImage(*mapImage_);
        mapImage_->ResetClip();
        mapImage_->SetOrigin({0, 0});
        mapImage_->Blit(clientRect(), backBuffer(), {0, 0}, gfx::RasterOp::Copy);
    }
    // The quakes as the replay left them, in the map image too, under the plates.
    DrawBuffered3DPoints();
    if (gShowPlates) DrawPlatesLayer(*this, dc, &Map3DPen(dc));
    ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, false);
    // The shown eruptions at their new places; their points are in the buffer already.
    const std::size_t buffered = g3DPoints.size();
    PlaceDisplayedEruptionsAgain(*this);
    g3DPoints.resize(buffered);
}

// Turns local km points (u, v) into latitude f + b·u + d·v and longitude offset e + a·u + c·v,
// then into pixels. A count of 0 or less draws an empty polyline.
void DrawLocalPolyline(gfx::DrawContext& dc, const Proj& proj, const double (*points)[2], int count,
                       const LocalTransform& t, int colorNumber) {
    std::vector<gfx::Point> pixels;
    pixels.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double u = points[i][0], v = points[i][1];
        std::int32_t row = 0, col = 0;
        proj.LatLonToPixel(t.f + t.b * u + t.d * v, t.e + t.a * u + t.c * v, &row, &col);
        pixels.push_back({col, row});
    }
    DrawPolyline(dc, pixels, colorNumber, 2);
}

void childMap::DrawCrossSectionOutline() {
    gfx::DrawContext& dc = *screen();
    ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, true);
    // Copies the map image back over the area first, which erases any outline drawn before.
    if (mapImageSurface_)
        dc.Blit({0, 0, gMapWidth, gMapHeight}, *mapImageSurface_, {gMapRect.left, gMapRect.top}, gfx::RasterOp::Copy);
    DrawSectionOutline(dc, *this);
    ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, false);
}

// t inverts CrossSectionPoint's along/across mapping: u is km along the section and v is km across
// it. The box spans ±half along and runs from the near plane to the far plane. For example, a
// gViewWidth of 201 gives a half of 100.
void DrawSectionOutline(gfx::DrawContext& dc, const Proj& proj) {
    const double kmLon = KmPerDegreeLongitude(gXsLatitude);
    const double az = gViewAzimuth * kRadPerDeg;
    const double c0 = Proj::LonOffset(gXsLongitude, gWestEdge);
    const LocalTransform t{std::cos(az) / kmLon, -std::sin(az) / kKmPerDegree, std::sin(az) / kmLon,
                           std::cos(az) / kKmPerDegree, c0, gXsLatitude};
    const double half = std::trunc(gViewWidth / 2);
    const double box[5][2] = {{-half, gViewNearPlane}, {half, gViewNearPlane}, {half, gViewFarPlane},
                              {-half, gViewFarPlane}, {-half, gViewNearPlane}};
    DrawLocalPolyline(dc, proj, box, 5, t, kWhiteColor);

    std::int32_t cRow = 0, cCol = 0, row = 0, east = 0, west = 0;
    proj.LatLonToPixel(gXsLatitude, c0, &cRow, &cCol);
    proj.LatLonToPixel(gXsLatitude, c0 + half / kmLon, &row, &east);
    proj.LatLonToPixel(gXsLatitude, c0 - half / kmLon, &row, &west);
    // Pixel distance from the centre to each end along the centre row, 20 px further out. The axis
    // is a line through the centre with a 10 px triangle on a 5 px stem at each end, and every
    // point is turned by the azimuth.
    const double L = east - cCol + 20, L2 = west - cCol - 20;
    const double axis[12][2] = {{L, 5},  {L + 4, 5},  {L, 15},  {L - 4, 5},  {L, 5},      {L, 0},
                                {L2, 0}, {L2, 5},     {L2 + 4, 5}, {L2, 15}, {L2 - 4, 5}, {L2, 5}};
    std::vector<gfx::Point> pixels;
    for (const auto& p : axis)
        pixels.push_back({TruncToInt(cCol + p[0] * std::cos(az) + p[1] * std::sin(az), kPixelLimit),
                          TruncToInt(cRow + p[0] * std::sin(az) - p[1] * std::cos(az), kPixelLimit)});
    DrawPolyline(dc, pixels, kLightRedColor, 2);
}

// ---- Set-up and points for the pane and the symbols ---------------------------------------

void SetUp3DProjection(childMap& pane, bool withBox) {
    // withBox chooses mode 0, which draws the box, over mode -1; the coordinates are ignored in
    // both.
    std::int32_t row = 0, col = 0;
    (void)Project3D(pane.screen(), withBox ? 0 : -1, 0, 0, 0, &row, &col, 0);
}

// Mode 0 fits the section to the pane's map area and stores the scale in gCrossSection.
void SetUpCrossSection(childMap& pane) {
    std::int32_t row = 0, col = 0;
    (void)pane.CrossSectionPoint(0, 0, 0, 0, &row, &col);
}

// Mode 1 reads only gCrossSection and the section globals, so a fresh Proj serves as well as the
// pane.
bool CrossSectionEventPoint(double lat, double lonOffset, double depth, std::int32_t* row, std::int32_t* column) {
    Proj unused;
    return unused.CrossSectionPoint(1, lat, lonOffset, depth, row, column);
}

// With no context, mode 1 still buffers the point and projects it.
bool Project3DEvent(double lat, double lonOffset, double depth, std::int32_t* row, std::int32_t* column) {
    return Project3D(nullptr, 1, lat, lonOffset, depth, row, column, 0);
}

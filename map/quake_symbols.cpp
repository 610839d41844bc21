// Earthquake dots, transient markers, the marker icon and the alert highlight.
#include "map/quake_symbols.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "core/config.h"
#include "core/helpers.h"
#include "core/number_text.h"
#include "core/quake.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/image_files.h"
#include "map/section3d.h"
#include "platform/gfx/image.h"
#include "platform/gfx/raster.h"
#include "platform/sys/files.h"

namespace gfx = platform::gfx;

double gDotSlope = 0.0;
double gDotIntercept = 0.0;
std::unique_ptr<EnergyBins> gEnergyBins;

namespace {

constexpr int kStyleSmall = 0;
constexpr int kStyleWhite = 1;
constexpr int kStyleKeep = 2;
constexpr int kStyleCircles = 3;
constexpr int kStyleMoment = 4;
constexpr int kMomentCell = 5;       // pixels of the energy grid
constexpr int kMomentRadius = 3;     // pixels of an energy disc
constexpr int kMarkerEraseSide = 36; // pixels restored around the icon
constexpr int kHighlightLeft = 85;   // pixels left of and above the icon position
constexpr int kHighlightWidth = 175;
constexpr int kHighlightHeight = 165;
constexpr int kRingCounterTop = 48;
constexpr int kRingCounterRestart = 36;

// A pointer arrow, tip at the top-left: 'K' outline, 'W' fill.
constexpr std::array<std::string_view, 16> kArrow = {
    "K..........", "KK.........", "KWK........", "KWWK.......", "KWWWK......", "KWWWWK.....",
    "KWWWWWK....", "KWWWWWWK...", "KWWWWWWWK..", "KWWWWWWWWK.", "KWWWWWKKKKK", "KWWKWWK....",
    "KWK.KWWK...", "KK..KWWK...", "K....KWWK..", ".....KKKK..",
};

// The square of side 2s + 1 centred on (x, y).
// Saturating: a marker may be far larger than any map.
gfx::Rect Square(int x, int y, int s) {
    auto sat = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    const long long X = x, Y = y, S = s;
    return {sat(X - S), sat(Y - S), sat(X + S + 1), sat(Y + S + 1)};
}

// The markers' squares, where each has one. Copied back together, each pixel
// once: at the largest dot sizes they all but cover the map, tick after tick.
std::vector<gfx::Rect> MarkerSquares(const std::vector<TransientMarker>& markers) {
    std::vector<gfx::Rect> squares;
    squares.reserve(markers.size());
    for (const TransientMarker& m : markers)
        if (m.size > 0) squares.push_back(Square(m.x, m.y, m.size));
    return squares;
}

// Each marker's square copied back from the clean image, then (but in KEEP)
// shrunk by a pixel; those shrunk away leave the list.
void RestoreMarkerSquares(std::vector<TransientMarker>& markers, gfx::DrawContext& shown, gfx::DrawContext& clean,
                          bool keepStyle) {
    shown.CopyRects(MarkerSquares(markers), clean);
    if (keepStyle) return;
    for (TransientMarker& m : markers) --m.size;
    std::erase_if(markers, [](const TransientMarker& m) { return m.size < 0; });
}

// The shrinking dots, drawn in list order; a marker at its last size shows a
// small white dot, or nothing. A run of one colour is painted as its union,
// which is what drawing its dots one by one leaves.
void DrawShrunkMarkers(gfx::DrawContext& dc, const std::vector<TransientMarker>& markers, gfx::Color outline,
                       bool whiteAtTheLast) {
    std::vector<gfx::Rect> run;
    gfx::Color runColor = outline;
    for (const TransientMarker& m : markers) {
        const bool last = m.size <= 0;
        if (last && !whiteAtTheLast) continue;
        const gfx::Color c = last ? gfx::kWhite : outline;
        if (!run.empty() && c != runColor) {
            dc.FillEllipses(run, runColor);
            run.clear();
        }
        runColor = c;
        run.push_back(DotBox(m.x, m.y, last ? 3 : m.size));
    }
    if (!run.empty()) dc.FillEllipses(run, runColor);
}

// The screen's origin on the map area for one dot, put back after it: the
// only state a dot changes, and far cheaper than saving all of it.
class MapOriginScope {
public:
    explicit MapOriginScope(gfx::DrawContext& dc) : dc_(dc), saved_(dc.origin()) { dc.SetOrigin(MapOrigin()); }
    ~MapOriginScope() { dc_.SetOrigin(saved_); }
    MapOriginScope(const MapOriginScope&) = delete;
    MapOriginScope& operator=(const MapOriginScope&) = delete;

private:
    gfx::DrawContext& dc_;
    gfx::Point saved_;
};

// The map image's pixel without its damage: nothing reads the image's
// damage, and a replay plots a pixel per record.
void PutMapImagePixel(gfx::DrawContext& dc, int x, int y, gfx::Color c) {
    gfx::Surface* target = dc.surface();
    if (!target) {
        dc.SetPixel({x, y}, c);
        return;
    }
    if (!dc.InClip({x, y})) return;
    const gfx::Point o = dc.origin();
    target->row(gfx::detail::ClampCoord(static_cast<long long>(y) + o.y))[gfx::detail::ClampCoord(
        static_cast<long long>(x) + o.x)] = c.value();
}

// The pixel a prefetch worked out, kept for the draw that follows it: the
// same inputs to the projection give the same pixel.
struct ProjectedDot {
    const Proj* proj = nullptr;
    double lat = 0, lon = 0, mercSouth = 0, yScale = 0, xScale = 0;
    std::int32_t heightPx = 0, row = 0, column = 0;
};
ProjectedDot gProjected;

void ProjectDot(const Proj& p, double lat, double lon, std::int32_t* row, std::int32_t* column) {
    ProjectedDot& k = gProjected;
    if (k.proj == &p && k.lat == lat && k.lon == lon && k.mercSouth == p.mercSouth && k.yScale == p.yScale &&
        k.xScale == p.xScale && k.heightPx == p.heightPx) {
        *row = k.row;
        *column = k.column;
        return;
    }
    p.LatLonToPixel(lat, lon, row, column);
    k = {&p, lat, lon, p.mercSouth, p.yScale, p.xScale, p.heightPx, *row, *column};
}

// Clipped to the map area with the origin at its top-left corner, as the dots expect.
void ClipMapImage(gfx::DrawContext& dc) {
    ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, true);
}

std::optional<gfx::Rect> LegendBox(const childMap& pane) {
    gfx::Rect box;
    if (PaneSeams().FloatingLegendBox(pane, &box)) return box;
    return std::nullopt;
}

}  // namespace

// ---- Classes and sizes ------------------------------------------------------------------

int DepthClass(double depthKm) {
    if (!(gMaxDepth > 0)) return depthKm > 0 ? 9 : 0;
    const double c = depthKm * 10 / gMaxDepth;
    if (!(c > 0)) return 0;
    return c >= 9 ? 9 : static_cast<int>(c);
}

int MagnitudeClass(double magnitude) {
    double range = static_cast<double>(gMaxMagnitude) - gMinMagnitude;
    if (range == 0) range = 1;
    const double c = (magnitude - gMinMagnitude) * 10 / range;
    if (!(c > 0)) return 0;
    return c >= 9 ? 9 : static_cast<int>(c);
}

int MarkerOutlineColor() { return gBackgroundColor == kWhiteColor ? kBlackColor : kLightGrayColor; }

double DotRadius(double magnitude) {
    if (magnitude < gMinMagnitude) return 0;
    return magnitude * gDotSlope + gDotIntercept;
}

bool IsInView(QuakeDisplayRecord& r) {
    r.magnitude = r.quake.magnitude / 10.0;
    r.depth = r.quake.depth / 100000.0;
    r.latitude = MasToDegrees(r.quake.latitude);
    r.longitude = Proj::LonOffset(MasToDegrees(r.quake.longitude), gWestEdge);
    if (!(gMapSouth < r.latitude && r.latitude < gMapNorth)) return false;
    if (gMagnitudeCutoff > 0 && r.magnitude < gMagnitudeCutoff) return false;
    if (!(0 < r.longitude && r.longitude < gLonSpan)) return false;
    if (r.depth < gMinDepth) return false;
    if (gMapView) return true;
    if (r.depth > gMaxDepth) return false;
    if (g3DView) return true;
    if (gCrossSectionView) {
        std::int32_t row = 0, column = 0;
        return CrossSectionEventPoint(r.latitude, r.longitude, r.depth, &row, &column);
    }
    return false;
}

bool PlaceEventLabelOnSphere(EventLabelRecord& label) {
    if (!label.IsInView()) return false;
    LatLonToMapPixel(label.latitude, label.longitude, &label.x, &label.y);
    return true;
}

void PrefetchEventDot(childMap& pane, const QuakeRecord& q) {
    if (!gMapView) return;
    const gfx::Mask* mask = pane.protectionMaskBits();
    const gfx::Surface* image = pane.mapImageSurface();
    if (!mask || !image) return;
    std::int32_t x = 0, y = 0;
    ProjectDot(pane, MasToDegrees(q.latitude), Proj::LonOffset(MasToDegrees(q.longitude), gWestEdge), &y, &x);
    if (!mask->bounds().contains({x, y})) return;
    __builtin_prefetch(mask->row(y) + x);
    const gfx::Point o = MapOrigin();
    const gfx::Point d{x + o.x, y + o.y};
    const gfx::Surface& screen = pane.backBuffer();
    if (image->bounds().contains(d)) __builtin_prefetch(image->row(d.y) + d.x, 1);
    if (screen.bounds().contains(d)) __builtin_prefetch(screen.row(d.y) + d.x, 1);
}

// ---- Icons --------------------------------------------------------------------------------

void DrawIconResource(gfx::DrawContext& dc, int id, gfx::Point p) {
    if (id != kSmallMarkerIcon && id != kBigMarkerIcon) return;
    const bool big = id == kBigMarkerIcon;
    const gfx::Color ink = ColorOf(kBlackColor), fill = ColorOf(big ? kYellowColor : kWhiteColor);
    const int scale = big ? 2 : 1;
    const int width = static_cast<int>(kArrow[0].size()) * scale;
    for (int row = 0; row < static_cast<int>(kArrow.size()); ++row) {
        for (int col = 0; col < static_cast<int>(kArrow[row].size()); ++col) {
            const char c = kArrow[row][col];
            if (c == '.') continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx) {
                    const int x = col * scale + dx;
                    // The big arrow is mirrored so that its tip is the icon's top-right corner.
                    const int ix = big ? kMarkerIconSize - width + (width - 1 - x) : x;
                    dc.SetPixel({p.x + ix, p.y + row * scale + dy}, c == 'K' ? ink : fill);
                }
        }
    }
}

// ---- The pane's symbols ---------------------------------------------------------------------

double childMap::DrawEventDot(QuakeDisplayRecord& r, bool marker) {
    if (!IsInView(r)) return 0;
    if (!mapImage_ || !mask_) return 0;
    EnsureScreen();
    const int radius = TruncToInt(DotRadius(r.magnitude));
    ClipMapImage(*mapImage_);
    const int color = gDepthColors[DepthClass(r.depth)];
    const bool sphere = gControls[kControlScienceOnASphere] && sphereDisplay_ && spherePermanent_;

    std::int32_t x = 0, y = 0;
    std::int32_t sx = 0, sy = 0;
    std::size_t buffered = kMax3DPoints;  // the event's point in the 3-D buffer, when it got one
    if (gMapView) {
        ProjectDot(*this, r.latitude, r.longitude, &y, &x);
        if (auto box = LegendBox(*this)) {
            const gfx::Point o = MapOrigin();
            const int l = x - radius + o.x, t = y - radius + o.y, rt = x + radius + o.x, b = y + radius + o.y;
            if (l < box->right && rt > box->left && t < box->bottom && b > box->top) return 0;
        }
    } else if (gCrossSectionView) {
        if (!CrossSectionEventPoint(r.latitude, r.longitude, r.depth, &y, &x)) return 0;
    } else if (g3DView) {
        buffered = g3DPoints.size();
        if (!Project3DEvent(r.latitude, r.longitude, r.depth, &y, &x)) return 0;
    } else {
        return 0;
    }
    // The sphere is a whole globe: it takes the true longitude, not the offset from this map's west edge.
    if (sphere) LatLonToMapPixel(r.latitude, MasToDegrees(r.quake.longitude), &sx, &sy);

    gfx::DrawContext& screen = *screen_;
    const MapOriginScope onMap(screen);
    // What stays of the symbol, for a redraw of the 3-D view from another camera.
    auto remember = [&](int radius, int outline, int fill, int pen) {
        if (buffered < g3DPoints.size()) {
            Buffered3DPoint& b = g3DPoints[buffered];
            b.radius = radius;
            b.outline = outline;
            b.fill = fill;
            b.pen = pen;
        }
    };
    remember(0, color, color, 0);  // the pixel of the small and white styles
    switch (gSymbolStyle) {
        case kStyleSmall: {
            const auto here = mapImage_->Pixel({x, y});
            if (here && *here != gfx::kWhite) {
                SetPixelColour(*mapImage_, x, y, color);
                SetPixelColour(screen, x, y, color);
            }
            break;
        }
        case kStyleCircles:
            remember(radius, color, color, 3);
            if (radius > 0) {
                DrawDot(*mapImage_, mask_.get(), x, y, radius, ColorOf(color), ColorOf(color), 3);
                const gfx::Rect sq = Square(x, y, radius);
                screen.Blit(sq, *mapImage_, sq.topLeft(), gfx::RasterOp::Copy);
                if (sphere) DrawDot(*spherePermanent_, nullptr, sx, sy, radius, ColorOf(color), ColorOf(color), 3);
            }
            break;
        case kStyleMoment: {
            const int cx = x / kMomentCell * kMomentCell + 2, cy = y / kMomentCell * kMomentCell + 2;
            if (!gEnergyBins) gEnergyBins = std::make_unique<EnergyBins>();
            const EnergyBin* bin = gEnergyBins->Add(cx, cy, r.magnitude);
            const int binColor = gDepthColors[MagnitudeClass(bin ? bin->Magnitude() : r.magnitude)];
            remember(kMomentRadius, binColor, binColor, 2);
            DrawDot(*mapImage_, mask_.get(), cx, cy, kMomentRadius, ColorOf(binColor), ColorOf(binColor), 2);
            const gfx::Rect sq = Square(cx, cy, kMomentRadius);
            screen.Blit(sq, *mapImage_, sq.topLeft(), gfx::RasterOp::Copy);
            break;
        }
        case kStyleWhite:
        case kStyleKeep:
        default: {
            // KEEP leaves the dot that its flash shrinks to (EraseMarkers).
            if (gSymbolStyle == kStyleKeep && radius > 0) remember(radius, MarkerOutlineColor(), color, 2);
            if (marker) EraseMarker();
            DrawTransientDot(x, y, radius, color);
            if (sphere) DrawTransientSphereDot(sx, sy, 2 * radius, color);
            if (marker) {
                const int d = TruncToInt(radius * 0.707);
                SetMarkerIcon(x + d, y + d, false);
            }
            break;
        }
    }
    return r.magnitude > 0 ? r.magnitude : 0;
}

void childMap::DrawBuffered3DPoints() {
    if (!mapImage_) return;
    EnsureScreen();
    ClipMapImage(*mapImage_);
    gfx::DrawContext& screen = *screen_;
    const MapOriginScope onMap(screen);
    for (const Buffered3DPoint& b : g3DPoints) {
        std::int32_t x = 0, y = 0;
        if (!Project3DPoint(b.at, &x, &y)) continue;
        const gfx::Color c = ColorOf(b.fill);
        if (b.radius > 0) {
            DrawDot(*mapImage_, mask_.get(), x, y, b.radius, ColorOf(b.outline), c, b.pen);
            const gfx::Rect sq = Square(x, y, b.radius);
            screen.Blit(sq, *mapImage_, sq.topLeft(), gfx::RasterOp::Copy);
        } else {
            PutMapImagePixel(*mapImage_, x, y, c);
            screen.SetPixel({x, y}, c);
        }
    }
}

void childMap::DrawTransientDot(int x, int y, int radius, int color) {
    if (!mapImage_ || !maskBits_) return;
    EnsureScreen();
    gfx::DrawContext& screen = *screen_;
    const MapOriginScope onMap(screen);
    if (maskBits_->Bit({x, y}) == false) {
        const gfx::Color c = ColorOf(color);
        PutMapImagePixel(*mapImage_, x, y, c);
        screen.SetPixel({x, y}, c);
    }
    // A negative radius would leave a record that never shrinks away.
    if (radius <= 0) return;
    markers_.push_back({x, y, radius, color});
    DrawDot(screen, nullptr, x, y, radius, gfx::kWhite, gfx::kWhite, 2);
}

void childMap::DrawTransientSphereDot(int x, int y, int radius, int color) {
    if (radius <= 0 || !sphereDisplay_) return;
    sphereMarkers_.push_back({x, y, radius, color});
    DrawDot(*sphereDisplay_, nullptr, x, y, radius, gfx::kWhite, gfx::kWhite, 2);
}

// Every style but KEEP shrinks its records, so the list always runs empty,
// even after the style changed under records of another style.
bool childMap::EraseMarkers() {
    if (markers_.empty()) return false;
    if (!mapImage_) {
        markers_.clear();
        return false;
    }
    EnsureScreen();
    gfx::DrawContext& screen = *screen_;
    gfx::StateSaver keep(screen);
    screen.SetOrigin(MapOrigin());
    if (auto box = LegendBox(*this)) screen.ExcludeClip(box->translated({-MapOrigin().x, -MapOrigin().y}));
    const bool keepStyle = gSymbolStyle == kStyleKeep;

    RestoreMarkerSquares(markers_, screen, *mapImage_, keepStyle);

    const gfx::Color outline = ColorOf(MarkerOutlineColor());
    if (keepStyle) {
        if (mask_) ClipMapImage(*mapImage_);
        for (const TransientMarker& m : markers_) {
            if (m.size <= 0) continue;
            DrawDot(*mapImage_, mask_.get(), m.x, m.y, m.size, outline, ColorOf(m.color), 2);
            const gfx::Rect sq = Square(m.x, m.y, m.size);
            screen.Blit(sq, *mapImage_, sq.topLeft(), gfx::RasterOp::Copy);
        }
        markers_.clear();
        return false;
    }
    DrawShrunkMarkers(screen, markers_, outline, false);
    return true;
}

// The passes of EraseMarkers each restore what the last one drew, inside the
// squares the first restored: the squares restored once are where they end.
// KEEP ends in one pass anyway.
void childMap::EraseAllMarkers() {
    if (markers_.empty()) return;
    if (gSymbolStyle == kStyleKeep || !mapImage_) {
        (void)EraseMarkers();
        markers_.clear();
        return;
    }
    EnsureScreen();
    gfx::DrawContext& screen = *screen_;
    gfx::StateSaver keep(screen);
    screen.SetOrigin(MapOrigin());
    if (auto box = LegendBox(*this)) screen.ExcludeClip(box->translated({-MapOrigin().x, -MapOrigin().y}));
    screen.CopyRects(MarkerSquares(markers_), *mapImage_);
    markers_.clear();
}

bool childMap::EraseSphereMarkers() {
    if (sphereMarkers_.empty()) return false;
    if (!sphereDisplay_ || !spherePermanent_) {
        sphereMarkers_.clear();
        return false;
    }
    gfx::DrawContext& display = *sphereDisplay_;
    const bool keepStyle = gSymbolStyle == kStyleKeep;
    RestoreMarkerSquares(sphereMarkers_, display, *spherePermanent_, keepStyle);

    const gfx::Color outline = ColorOf(MarkerOutlineColor());
    if (keepStyle) {
        for (const TransientMarker& m : sphereMarkers_) {
            if (m.size <= 0) continue;
            DrawDot(*spherePermanent_, nullptr, m.x, m.y, m.size, outline, ColorOf(m.color), 2);
            const gfx::Rect sq = Square(m.x, m.y, m.size);
            display.Blit(sq, *spherePermanent_, sq.topLeft(), gfx::RasterOp::Copy);
        }
        sphereMarkers_.clear();
        return false;
    }
    DrawShrunkMarkers(display, sphereMarkers_, outline, true);
    return true;
}

void childMap::SetMarkerIcon(int x, int y, bool big) {
    iconX_ = big ? x - kMarkerIconSize : x;
    iconY_ = y;
    // (0, 0) is how callers say "no icon".
    if (x == 0 && y == 0) {
        iconShown_ = false;
        return;
    }
    iconBig_ = big;
    iconShown_ = true;
    DrawMarkerIcon();
}

void childMap::DrawMarkerIcon() {
    if (!iconShown_) return;
    EnsureScreen();
    gfx::StateSaver keep(*screen_);
    screen_->SetOrigin(MapOrigin());
    DrawIconResource(*screen_, iconBig_ ? kBigMarkerIcon : kSmallMarkerIcon, {iconX_, iconY_});
}

void childMap::EraseMarker() {
    if (!iconShown_) return;
    iconShown_ = false;
    if (!mapImage_) return;
    EnsureScreen();
    gfx::StateSaver keep(*screen_);
    screen_->SetOrigin(MapOrigin());
    const gfx::Rect area = gfx::Rect::FromSize(iconX_, iconY_, kMarkerEraseSide, kMarkerEraseSide);
    screen_->Blit(area, *mapImage_, area.topLeft(), gfx::RasterOp::Copy);
    EraseHighlightLabel();
}

void childMap::EraseHighlight() {
    const bool icon = iconShown_;
    iconShown_ = false;
    // Rings outlive the icon position when the marker's erase took it first.
    if ((!icon && highlightRings_.empty()) || !mapImage_) return;
    EnsureScreen();
    gfx::StateSaver keep(*screen_);
    screen_->SetOrigin(MapOrigin());
    if (icon) {
        const gfx::Rect area =
            gfx::Rect::FromSize(iconX_ - kHighlightLeft, iconY_ - kHighlightLeft, kHighlightWidth, kHighlightHeight);
        screen_->Blit(area, *mapImage_, area.topLeft(), gfx::RasterOp::Copy);
    }
    // A big dot's rings reach past the fixed area.
    if (!highlightRings_.empty()) screen_->Blit(highlightRings_, *mapImage_, highlightRings_.topLeft(), gfx::RasterOp::Copy);
    highlightRings_ = {};
    EraseHighlightLabel();
}

// The large magnitude reaches beyond the ring area; the screen is kept, so
// nothing but this takes it away.
void childMap::EraseHighlightLabel() {
    if (highlightLabel_.empty() || !mapImage_) return;
    gfx::StateSaver keep(*screen_);
    screen_->SetOrigin(MapOrigin());
    screen_->Blit(highlightLabel_, *mapImage_, highlightLabel_.topLeft(), gfx::RasterOp::Copy);
    highlightLabel_ = {};
}

void childMap::HighlightEvent(const QuakeRecord* q, bool withDot, bool withRings) {
    if (!q || !mapImage_) return;
    EnsureScreen();
    const double lat = MasToDegrees(q->latitude), lon = MasToDegrees(q->longitude);
    if (withRings) EraseHighlight();
    else EraseMarker();

    const double m = q->magnitude * 0.1;
    const double radius = DotRadius(m);
    const int r = TruncToInt(radius);
    std::int32_t x = 0, y = 0;
    LatLonToPixel(lat, Proj::LonOffset(lon, gWestEdge), &y, &x);

    gfx::DrawContext& screen = *screen_;
    gfx::StateSaver keep(screen);
    screen.SetOrigin(MapOrigin());
    if (withRings) {
        highlightRings_ = HighlightRingsBox({x, y}, r);
        screen.SetBrush(gfx::Brush::Hollow());
        if (ringCounter_ > kRingCounterTop) ringCounter_ = kRingCounterRestart;
        const int u = ++ringCounter_;
        const int w = u <= 11 ? 4 : u <= 23 ? 3 : u <= 35 ? 2 : 1;
        const int big = u + r;
        auto ring = [&](int radiusPx, int width) {
            if (radiusPx <= 0) return;  // nothing to draw, and no inverted box
            screen.SetPen(gfx::Pen::Solid(ColorOf(kYellowColor), width));
            screen.Ellipse({x - radiusPx, y - radiusPx, x + radiusPx, y + radiusPx});
        };
        ring(big, w);
        if (u > 12) ring(big - 13, w + 1);
        if (u > 24) ring(big - 26, w + 2);
        if (u > 36) ring(big - 39, w + 3);
    }
    if (withDot) {
        const int color = gDepthColors[DepthClass(q->depth / 100000.0)];
        DrawDot(screen, nullptr, x, y, r, gfx::kWhite, ColorOf(color), 2);
    }

    const int d = TruncToInt(0.7 * radius);
    iconX_ = x + d;
    iconY_ = y + d;
    iconShown_ = true;

    DrawHighlightMagnitude(screen, {x, y}, radius, m);
    highlightLabel_ = HighlightLabelBox(screen, {x, y}, radius, m);
}

namespace {

// Made once and never freed: the type library may be gone by the time statics are.
const std::shared_ptr<const gfx::Font>& HighlightFont() {
    static const auto* font =
        new std::shared_ptr<const gfx::Font>(gfx::Font::Create("arial black", 67, gfx::kNormalWeight));
    return *font;
}

}  // namespace

void DrawHighlightMagnitude(gfx::DrawContext& dc, gfx::Point centre, double dotRadius, double magnitude) {
    const int d = TruncToInt(0.7 * dotRadius);
    const auto& font = HighlightFont();
    // DrawJustifiedText shifts left-aligned text by half a character; the highlight sits without it.
    const int halfChar = (font ? font->metrics() : dc.textMetrics()).aveCharWidth / 2;
    DrawJustifiedText(dc, centre.x + 2 * d - halfChar, centre.y, font, FormatFixed(magnitude, 1, 3), kYellowColor,
                      kNoColor, HJust::Left, VJust::Bottom, 2, kBlackColor);
}

gfx::Rect HighlightLabelBox(gfx::DrawContext& dc, gfx::Point centre, double dotRadius, double magnitude) {
    // Where the text's cells lie, not the shrunk box labels are kept apart
    // by: a glyph of the heavy face may reach past its cell, so a margin.
    gfx::StateSaver keep(dc);
    dc.SetFont(HighlightFont());
    const gfx::TextMetrics tm = dc.textMetrics();
    const gfx::Size extent = dc.TextExtent(FormatFixed(magnitude, 1, 3));
    const int left = centre.x + 2 * TruncToInt(0.7 * dotRadius);
    const int top = centre.y - tm.descent - tm.ascent;
    const int margin = std::max(2, tm.height / 6);
    constexpr int kShadow = 2;
    return {left - margin, top - margin, left + extent.width + kShadow + margin,
            top + extent.height + kShadow + margin};
}

gfx::Rect HighlightRingsBox(gfx::Point c, int dotRadius) {
    // The outer ring's radius peaks at the counter's top plus one; a pen of
    // at most 4 pixels straddles it.
    const int reach = std::max(dotRadius, 0) + kRingCounterTop + 1 + 4;
    return {c.x - reach, c.y - reach, c.x + reach + 1, c.y + reach + 1};
}

void childMap::HideHighlight(bool keepOff) {
    if (!highlightShown_) return;
    EraseHighlight();
    highlightShown_ = false;
    if (!keepOff && gAlertEvent) HighlightEvent(gAlertEvent, true, false);
}

void childMap::DrawPlantSymbol(double latitude, double longitude, bool operating) {
    const auto image = ReadPngBitmap(FindDataFile(operating ? kPlantSymbolFile : kInactivePlantSymbolFile));
    if (!image || image->width <= 0 || image->height <= 0) return;
    EnsureScreen();
    std::int32_t x = 0, y = 0;
    LatLonToPixel(latitude, Proj::LonOffset(longitude, gWestEdge), &y, &x);
    const int left = x - image->width / 2, top = y - image->height / 2;
    gfx::DrawContext* targets[] = {screen_.get(), mapImage_.get()};
    for (gfx::DrawContext* dc : targets) {
        if (!dc) continue;
        gfx::StateSaver keep(*dc);
        ClipMapImage(*dc);
        for (int row = 0; row < image->height; ++row)
            for (int col = 0; col < image->width; ++col) {
                const gfx::RgbaPixel& p = image->at(col, row);
                // Transparent pixels read as white, and white is left out.
                if (p.a == 0) continue;
                const gfx::Color c{p.r, p.g, p.b};
                if (c == gfx::kWhite) continue;
                dc->SetPixel({left + col, top + row}, c);
            }
    }
}

bool childMap::PlaceEventLabel(EventLabelRecord& label) {
    if (!label.IsInView()) return false;
    const double offset = Proj::LonOffset(label.longitude, gWestEdge);
    std::int32_t row = 0, column = 0;
    if (gMapView) {
        LatLonToPixel(label.latitude, offset, &row, &column);
    } else if (gCrossSectionView) {
        if (!CrossSectionEventPoint(label.latitude, offset, 0, &row, &column)) return false;
    } else if (g3DView) {
        if (!Project3DEvent(label.latitude, offset, 0, &row, &column)) return false;
    } else {
        return false;
    }
    label.x = column;
    label.y = row;
    return true;
}

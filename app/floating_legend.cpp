/*
 * Sizes, places, draws and drags the floating magnitude-and-depth legend, a child window of the
 * map pane. ShowFloatingLegend creates the window on the first rendering with the QMX legend
 * control on, at LegendPlace's point. On every rendering it re-places the window through
 * LegendPlaceInMap, which clamps with LegendDragPosition, moves a default coordinate off the scale
 * box and then moves the legend clear of the pane's buttons. A drag runs the same clamp and button
 * check on each mouse move, writes gLegendPosition as it goes and saves the view when the button
 * is released. The date read-out is copied into readout_ and blitted at the legend's bottom centre
 * on each paint.
 */
#include "app/floating_legend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/control_panel.h"
#include "app/display_commands.h"
#include "app/event_step.h"
#include "app/frame.h"
#include "app/globals.h"
#include "app/layout.h"
#include "core/config.h"
#include "core/number_text.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/draw.h"
#include "map/proj.h"

namespace gfx = platform::gfx;
namespace ui = platform::ui;

namespace {

// The depth bar has ten cells, one per gDepthColors entry; every second cell gets a label.
constexpr int kDepthCells = 10;
constexpr double kMilesPerKm = 0.62;

// Raised with the fill, then sunken inside it: the panes' double frame.
void DoubleBevel(gfx::DrawContext& dc, const gfx::Rect& r, int fill, int w, int h) {
    DrawBevelFrame(dc, r, fill, false, w, h);
    // The inner frame is inset by w+h on every side, so DoubleBevel(dc, r, fill, 2, 2) sinks it 4
    // pixels in.
    DrawBevelFrame(dc, r.inflated(-(w + h), -(w + h)), kNoColor, true, w, 0);
}

void BaselineText(gfx::DrawContext& dc, int x, int y, const std::string& text, gfx::HAlign h) {
    gfx::StateSaver keep(dc);
    dc.SetBackMode(gfx::BackMode::Transparent);
    dc.SetTextColor(ColorOf(kBlackColor));
    dc.SetTextAlign(h, gfx::VAlign::Baseline);
    dc.TextOut({x, y}, text);
}

}  // namespace

// ---- arithmetic -------------------------------------------------------------------------

ui::Point LegendDragPosition(const ui::Rect& window, const MapRect& map, ui::Point p, ui::Point anchor,
                             int aveCharWidth, int paneHeight) {
    // Client mouse point minus anchor, plus the window's pane position; for example left 100, p.x
    // 30, anchor.x 10 gives 120. The sum is done in long long so it cannot overflow int.
    const long long x = static_cast<long long>(window.left) + p.x - anchor.x;
    const long long y = static_cast<long long>(window.top) + p.y - anchor.y;
    const long long left = map.left, right = static_cast<long long>(map.right) - window.width();
    // The map's bottom, not the pane's: below it stand the axis labels.
    const long long top = map.top + 3LL * aveCharWidth,
                    bottom = std::min<long long>(paneHeight, map.bottom) - window.height();
    // Each axis takes min with the far edge first, then max with the near edge, so the near edge
    // wins. For a 600-wide legend in a 0..500 map, right is -100 and x ends at 0.
    return {static_cast<int>(std::max(left, std::min(x, right))), static_cast<int>(std::max(top, std::min(y, bottom)))};
}

ui::Point LegendPlace(ui::Size pane, ui::Size legend, int storedX, int storedY) {
    // maxX and maxY are floored at 0, so clamp still has a valid range when the legend is bigger
    // than the pane.
    const int maxX = std::max(0, pane.width - legend.width), maxY = std::max(0, pane.height - legend.height);
    // A stored 0 counts as no position. For an 800x600 pane and a 520x180 legend, 0,0 gives
    // 140,420.
    const int x = storedX != 0 ? storedX : (pane.width - legend.width) / 2;
    const int y = storedY != 0 ? storedY : pane.height - legend.height;
    return {std::clamp(x, 0, maxX), std::clamp(y, 0, maxY)};
}

namespace {

// Where the legend covers none of the buttons: where it is, or the nearest
// place just beside one of them that the map holds.
ui::Point LegendClearOfButtons(ui::Point at, ui::Size legend, const std::vector<ui::Rect>& buttons,
                               const std::function<ui::Point(ui::Point)>& held) {
    // Whether the legend, with its top-left corner at p, overlaps any button.
    auto covering = [&](ui::Point p) {
        const ui::Rect r = ui::Rect::FromSize(p.x, p.y, legend.width, legend.height);
        return std::any_of(buttons.begin(), buttons.end(), [&](const ui::Rect& b) { return r.intersects(b); });
    };
    if (!covering(at)) return at;
    std::optional<ui::Point> best;
    auto distance = [&](ui::Point p) { return std::abs(p.x - at.x) + std::abs(p.y - at.y); };
    for (const ui::Rect& b : buttons) {
        // For each button, four spots are tried: above, left, right and below it, each keeping the
        // other coordinate. Each spot is clamped by held and kept only if it then covers no
        // button. The nearest by Manhattan distance wins, and strict < keeps the first spot on
        // ties. If none qualifies, the original point stays.
        for (ui::Point p : {ui::Point{at.x, b.top - legend.height}, ui::Point{b.left - legend.width, at.y},
                            ui::Point{b.right, at.y}, ui::Point{at.x, b.bottom}}) {
            const ui::Point q = held(p);
            if (!covering(q) && (!best || distance(q) < distance(*best))) best = q;
        }
    }
    return best.value_or(at);
}

// The pane's buttons (every shown child but the legend), in pane pixels.
std::vector<ui::Rect> PaneButtons(const ui::Window& pane, const ui::Window* legend) {
    std::vector<ui::Rect> r;
    // The legend itself, hidden children and children being destroyed are not buttons.
    for (const ui::Window* child : pane.children())
        if (child != legend && child->visible() && !child->destroying()) r.push_back(child->rect());
    return r;
}

}  // namespace

ui::Point LegendPlaceInMap(const MapRect& map, int paneWidth, int paneHeight, ui::Size legend, int aveCharWidth,
                           int storedX, int storedY, const ui::Rect& scale, const std::vector<ui::Rect>& buttons) {
    // With the window at the origin and a {0,0} anchor, LegendDragPosition treats p as the
    // top-left corner and only clamps it.
    const ui::Rect window = ui::Rect::FromSize(0, 0, legend.width, legend.height);
    auto held = [&](ui::Point p) {
        return LegendDragPosition(window, map, p, {0, 0}, aveCharWidth, paneHeight);
    };
    auto covers = [&](ui::Point p) {
        return !scale.empty() && !ui::Rect::FromSize(p.x, p.y, legend.width, legend.height).intersected(scale).empty();
    };
    auto offTheScale = [&] {
        const int x = storedX != 0 ? storedX : (paneWidth - legend.width) / 2;
        const int y = storedY != 0 ? storedY : paneHeight - legend.height;
        const ui::Point first = held({x, y});
        // With both coordinates stored, the point is kept even when it covers the scale box.
        if (!covers(first) || (storedX != 0 && storedY != 0)) return first;
        // The user's own coordinate stays; only a default one gives way.
        const int gap = aveCharWidth;
        std::vector<ui::Point> tries;
        // Tries in order: right of the scale box, above it, then against the map's right edge.
        // Each is clamped, and the first that misses the box is taken.
        if (storedX == 0) tries.push_back({scale.right + gap, y});
        if (storedY == 0) tries.push_back({x, scale.top - gap - legend.height});
        if (storedX == 0) tries.push_back({map.right - legend.width, y});
        for (ui::Point p : tries)
            if (const ui::Point at = held(p); !covers(at)) return at;
        return first;
    };
    // Button avoidance runs last, so its result may cover the scale box again.
    return LegendClearOfButtons(offTheScale(), legend, buttons, held);
}

// With an 8-pixel average character and 20-pixel text, 520x180.
ui::Size LegendSize(int textHeight, int aveCharWidth) { return {65 * aveCharWidth, 9 * textHeight}; }

// ---- the window -----------------------------------------------------------------------------

childQMXControl::childQMXControl(ui::Window* pane) : Window(pane) { SetStyle(ui::style::kChild); }

// Releases the mouse capture if the window goes while dragging.
childQMXControl::~childQMXControl() { AbandonDrag(); }

void childQMXControl::SetupWindow() {
    Window::SetupWindow();
    background_ = kLightGrayColor;
    // A font given earlier through SetLegendFont is kept.
    if (!font_) font_ = gfx::Font::Create("arial", 20, gfx::kNormalWeight);
}

void childQMXControl::SetLegendFont(std::shared_ptr<const gfx::Font> font) { font_ = std::move(font); }

void childQMXControl::Paint(ui::BackBuffer& buffer, const ui::Rect&) {
    gfx::DrawContext dc(buffer);
    const int fill = gControls[kControlDoviredezur] ? kDoviredezurLightColor : background_;
    dc.FillRect(clientRect(), gfx::Brush::Solid(ColorOf(fill)));
    DoubleBevel(dc, clientRect(), fill, 2, 2);
    // The background and frame are drawn even with the legend control off; only the contents are
    // skipped.
    if (!gControls[kControlQmxLegend]) return;
    DrawLegend(dc);
    DrawReadout(dc);
}

void childQMXControl::DrawLegend(gfx::DrawContext& dc) {
    gfx::StateSaver keep(dc);
    const int tmH = gScreenMetrics.height;
    const int cw = gAveCharWidth;
    // Dots with a radius at or below a quarter text height get no label.
    const int quarter = TruncToInt(gTextHeight / 4.0);
    // Every dot is centred at y0+R, where R is the radius of the largest magnitude's dot.
    const int R = TruncToInt(DotRadius(gMaxMagnitude));
    if (font_) dc.SetFont(font_);

    BaselineText(dc, 5 * cw, 2 * tmH, "Magnitude", gfx::HAlign::Left);
    const int y0 = 2 * tmH + TruncToInt(3.0 * tmH / 2);
    int x = 5 * cw;
    // One dot per whole magnitude above gMinMagnitude's integer part, up to gMaxMagnitude. Dots at
    // or above gMagnitudeCutoff are filled red.
    for (long long m = static_cast<long long>(gMinMagnitude) + 1; m <= gMaxMagnitude; ++m) {
        const double r = DotRadius(static_cast<double>(m));
        if (r > quarter) BaselineText(dc, x - cw, y0, FormatGeneral(static_cast<double>(m)), gfx::HAlign::Right);
        const int fill = static_cast<double>(m) >= gMagnitudeCutoff ? kRedColor : kLightGrayColor;
        DrawDot(dc, nullptr, x, y0 + R, std::max(0, TruncToInt(r)), ColorOf(kBlackColor), ColorOf(fill), 0);
        // Advance by the diameter plus half a text height: x 40, r 6, text 20 gives 62.
        x = TruncToInt(x + 2 * r + TruncToInt(gTextHeight / 2.0));
        if (x > clientRect().right) break;  // a view may name any range: nothing more can be seen
    }

    x += 2 * cw;
    BaselineText(dc, x, 2 * tmH, gScaleInKm ? "Depth (km)" : "Depth (Miles)", gfx::HAlign::Left);
    const double f = gScaleInKm ? 1.0 : kMilesPerKm;
    dc.SetPen(gfx::Pen::None());
    for (int i = 0; i < kDepthCells; ++i) {
        // Labels sit at the left edges of cells 0, 2, 4, 6 and 8; the maximum is added after the
        // loop. For depths 0..700 in miles, cell 2 reads 140 × 0.62 = 86.8.
        if (i % 2 == 0)
            BaselineText(dc, x, y0, FormatGeneral(f * (gMinDepth + (gMaxDepth - gMinDepth) * i / kDepthCells)),
                         gfx::HAlign::Center);
        const int top = y0 + quarter;
        // Each cell runs one pixel into the next.
        dc.FillRect({x, top, x + 3 * cw + 1, top + gTextHeight}, gfx::Brush::Solid(ColorOf(gDepthColors[i])));
        x += 3 * cw;
    }
    BaselineText(dc, x, y0, FormatGeneral(f * gMaxDepth), gfx::HAlign::Center);
}

void childQMXControl::DrawReadout(gfx::DrawContext& dc) {
    if (!readout_) return;
    const int w = readout_->width(), h = readout_->height();
    // Centred horizontally, 5 pixels above the bottom, inside a 2-pixel frame.
    const int x0 = (clientRect().width() - w) / 2, y0 = clientRect().height() - h - 5;
    DoubleBevel(dc, {x0 - 2, y0 - 2, x0 + w + 2, y0 + h + 2}, kNoColor, 1, 0);
    dc.Blit({x0, y0, x0 + w, y0 + h}, *readout_, {0, 0}, gfx::RasterOp::Copy);
}

void childQMXControl::CopyDateReadout(const gfx::Surface& source, const ui::Rect& readout) {
    // The rectangle is clipped to the source; if nothing is left, the previous read-out stays.
    const ui::Rect r = readout.intersected({0, 0, source.width(), source.height()});
    if (r.empty()) return;
    readout_ = gfx::Surface::Create(r.width(), r.height());
    // A failed surface creation leaves the legend with no read-out.
    if (!readout_) return;
    gfx::DrawContext copy(*readout_);
    copy.Blit({0, 0, r.width(), r.height()}, source, r.topLeft(), gfx::RasterOp::Copy);
    // Before the window exists, the copy waits for the first paint.
    if (!created()) return;
    gfx::DrawContext dc(backBuffer());
    DrawReadout(dc);
}

void childQMXControl::EvLButtonDown(ui::Point p, std::uint32_t) {
    if (VisitorLocked()) return;  // its drop rewrites the view file
    dragging_ = true;
    // The anchor is the click point in the legend's own pixels, so the legend keeps its offset
    // from the pointer.
    anchor_ = p;
    // Capture lets moves outside the legend still arrive here.
    SetCapture();
}

void childQMXControl::EvMouseMove(ui::Point p, std::uint32_t) {
    if (!dragging_) return;
    // Another window took the mouse (a dialog, the desktop): the drag is over.
    if (CaptureWindow() != this) {
        AbandonDrag();
        return;
    }
    ui::Point at = LegendDragPosition(rect(), gMapRect, p, anchor_, gAveCharWidth, gPaneHeight);
    // A drag stops beside the pane's buttons, as it does at the map's edges.
    if (parent()) {
        const ui::Rect window = ui::Rect::FromSize(0, 0, rect().width(), rect().height());
        auto held = [&](ui::Point q) {
            return LegendDragPosition(window, gMapRect, q, {0, 0}, gAveCharWidth, gPaneHeight);
        };
        // The same button avoidance that placement uses.
        at = LegendClearOfButtons(at, window.size(), PaneButtons(*parent(), this), held);
    }
    if (at != rect().topLeft()) MoveWindow(ui::Rect::FromSize(at.x, at.y, rect().width(), rect().height()));
    // The position is updated on every move; EvLButtonUp saves it.
    gLegendPosition = {at.x, at.y};
}

void childQMXControl::EvLButtonUp(ui::Point, std::uint32_t) {
    if (!dragging_) return;
    // The drag ends before the save.
    AbandonDrag();
    (void)SaveViewSetting();  // a failure is reported to the user there
}

void childQMXControl::EvShowWindow(bool shown) {
    // Hiding the window mid-drag ends the drag without saving.
    if (!shown) AbandonDrag();
}

void childQMXControl::AbandonDrag() {
    dragging_ = false;
    anchor_ = {};
    ReleaseCapture();
}

// ---- the pane's legend -----------------------------------------------------------------------

childQMXControl* FloatingLegendOf(const childMap& pane) {
    // The first of the pane's children that is a childQMXControl and is not being destroyed.
    for (ui::Window* child : pane.children())
        if (auto* legend = dynamic_cast<childQMXControl*>(child); legend && !legend->destroying()) return legend;
    return nullptr;
}

void ShowFloatingLegend(childMap& pane) {
    childQMXControl* legend = FloatingLegendOf(pane);
    const ui::Size size = LegendSize(gTextHeight, gAveCharWidth);
    if (!legend) {
        // A legend is created only with the QMX legend control on; gFloatingLegend then decides
        // whether it is shown.
        if (!gControls[kControlQmxLegend]) return;
        legend = new childQMXControl(&pane);
        // The first placement uses the pane's client size, before any map area is known.
        const ui::Point at = LegendPlace(pane.clientRect().size(), size, gLegendPosition.x, gLegendPosition.y);
        legend->MoveWindow(ui::Rect::FromSize(at.x, at.y, size.width, size.height));
        if (pane.created()) legend->Create();
    }
    // Placed in the map the pane has drawn; the stored position stays as the
    // user left it, so a larger pane brings the legend back there.
    if (!pane.paneRect().empty() && !legend->dragging()) {
        ui::Rect scale;
        // The scale box is translated by the map's top-left corner into pane pixels.
        if (pane.scaleBox()) scale = pane.scaleBoxRect().translated({gMapRect.left, gMapRect.top});
        const ui::Point at = LegendPlaceInMap(gMapRect, gPaneWidth, gPaneHeight, size, gAveCharWidth,
                                              gLegendPosition.x, gLegendPosition.y, scale, PaneButtons(pane, legend));
        const ui::Rect r = ui::Rect::FromSize(at.x, at.y, size.width, size.height);
        if (r != legend->rect()) legend->MoveWindow(r);
    }
    legend->Show(gFloatingLegend ? ui::ShowCommand::Show : ui::ShowCommand::Hide);
    // Repainted so it picks up the current controls and ranges.
    if (gFloatingLegend) legend->Invalidate();
}

bool FloatingLegendBox(const childMap& pane, gfx::Rect* box) {
    const childQMXControl* legend = FloatingLegendOf(pane);
    if (!legend || !legend->visible()) return false;
    if (box) *box = legend->rect();
    return true;
}

namespace {

childQMXControl* CurrentLegend() {
    // Without a frame, a layout or a map pane there is no legend.
    if (!gMainFrame || !gMainFrame->layout()) return nullptr;
    const childMap* pane = gMainFrame->layout()->mapPane();
    return pane ? FloatingLegendOf(*pane) : nullptr;
}

}  // namespace

void HideFloatingLegend() {
    if (childQMXControl* legend = CurrentLegend()) legend->Show(ui::ShowCommand::Hide);
}

void CopyDateReadoutToLegend(const gfx::Surface& panel, const ui::Rect& readout) {
    if (childQMXControl* legend = CurrentLegend()) legend->CopyDateReadout(panel, readout);
}

void AppPaneSeams::FloatingLegend(childMap& pane) { ShowFloatingLegend(pane); }
bool AppPaneSeams::FloatingLegendBox(const childMap& pane, gfx::Rect* box) { return ::FloatingLegendBox(pane, box); }

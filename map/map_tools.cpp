// The map pane's tools: a rubber band for a new user map, the coordinates
// under the pointer, the cross-section's centre, digitising a region outline
// and dragging the scale box.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/config.h"
#include "core/helpers.h"
#include "core/number_text.h"
#include "core/places.h"
#include "core/view.h"
#include "map/borders.h"
#include "map/child_map.h"
#include "map/draw.h"
#include "map/label_box.h"
#include "platform/sys/files.h"
#include "platform/ui/frame.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {

// Commands sent to the frame: the first after a new user map's view is written, the second after a
// cross-section centre is picked.
constexpr int kCmRedraw = 149;
constexpr int kCmCrossSectionPicked = 1048;
// Matches the four one-pixel rings DrawRubberBand draws at insets 0 to 3, so a strip this wide
// covers all of them.
constexpr int kBandWidth = 4;
// BandBounds widens a smaller band to this size in each direction, so a click without a drag still
// makes a map a quarter degree on a side.
constexpr double kSmallestMap = 0.25;  // degrees
constexpr std::size_t kRegionNameMax = 143;

// Draws a one-pixel outline of r shrunk by inset on every side, as four fills: the top row, bottom
// row, left column and right column. When the shrunk rectangle has no area nothing is drawn; a
// band 5 wide at inset 3 is left with width -1.
void FillEdges(gfx::DrawContext& dc, const gfx::Rect& r, int inset, gfx::Color c) {
    const gfx::Rect in{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    if (in.right <= in.left || in.bottom <= in.top) return;
    const gfx::Brush b = gfx::Brush::Solid(c);
    dc.FillRect({in.left, in.top, in.right, in.top + 1}, b);
    dc.FillRect({in.left, in.bottom - 1, in.right, in.bottom}, b);
    dc.FillRect({in.left, in.top, in.left + 1, in.bottom}, b);
    dc.FillRect({in.right - 1, in.top, in.right, in.bottom}, b);
}

// The box two corners span, whichever way the drag went: (10,20) and (4,30) give {4,20,10,30}.
gfx::Rect Normalized(gfx::Point a, gfx::Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

// Lists every pixel from the first point to the second, both ends included. Each step moves one
// pixel along the longer axis, and err, starting at half that span, decides when to step along the
// shorter one. (0,0) to (4,2) gives (0,0) (1,0) (2,1) (3,1) (4,2), which is max(dx,dy)+1 points;
// equal ends give one point.
std::vector<gfx::Point> LinePoints(int x1, int y1, int x2, int y2) {
    std::vector<gfx::Point> points;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    points.reserve(static_cast<std::size_t>(std::max(dx, dy)) + 1);
    if (dx >= dy) {
        int err = dx / 2;
        for (int x = x1, y = y1, i = 0; i <= dx; ++i, x += sx) {
            points.push_back({x, y});
            err -= dy;
            if (err < 0) {
                y += sy;
                err += dx;
            }
        }
    } else {
        int err = dy / 2;
        for (int x = x1, y = y1, i = 0; i <= dy; ++i, y += sy) {
            points.push_back({x, y});
            err -= dx;
            if (err < 0) {
                x += sx;
                err += dy;
            }
        }
    }
    return points;
}

// Black, white, white, black from the outside in, so the band shows on dark and light maps alike.
void DrawRubberBand(gfx::DrawContext& dc, const gfx::Rect& r) {
    const gfx::Color black = ColorOf(kBlackColor), white = ColorOf(kWhiteColor);
    FillEdges(dc, r, 0, black);
    FillEdges(dc, r, 1, white);
    FillEdges(dc, r, 2, white);
    FillEdges(dc, r, 3, black);
}

// Copies the band's four edge strips back from the map image at the same coordinates, so only the
// band's pixels change. Callers set the screen's origin to 0,0 so the screen and the image line
// up.
void EraseRubberBand(gfx::DrawContext& dc, const gfx::Surface& image, const gfx::Rect& r) {
    const int w = kBandWidth;
    const gfx::Rect edges[] = {{r.left, r.top, r.right, r.top + w},
                               {r.left, r.bottom - w, r.right, r.bottom},
                               {r.left, r.top, r.left + w, r.bottom},
                               {r.right - w, r.top, r.right, r.bottom}};
    for (const gfx::Rect& e : edges)
        if (!e.empty()) dc.Blit(e, image, e.topLeft(), gfx::RasterOp::Copy);
}

// In full-screen mode, moves the end point so the band's height to width matches the map's. For a
// map of 800 by 400 from (100,100) to (300,150), dy/dx is 0.25, no more than 0.5, so the height
// becomes 200*400/800 = 100 and the end is (300,200), clamped to the map.
gfx::Point BandEnd(gfx::Point start, gfx::Point end) {
    if (!gControls[kControlUseFullScreen] || gMapWidth <= 0 || gMapHeight <= 0) return end;
    const int dx = end.x - start.x, dy = end.y - start.y;
    // A pointer within two pixels of the start, left or right, keeps its end; this also keeps dx
    // off zero for the division below.
    if (std::abs(dx) <= 2) return end;
    // The band keeps the map's proportions, in the direction the pointer went.
    const double h = gMapHeight, w = gMapWidth;
    if (std::abs(static_cast<double>(dy) / dx) <= h / w) {
        const int along = static_cast<int>(std::abs(dx) * h / w);
        end.y = std::clamp(start.y + (dy < 0 ? -along : along), gMapRect.top, gMapRect.top + gMapHeight);
    } else {
        const int along = static_cast<int>(std::abs(dy) * w / h);
        end.x = std::clamp(start.x + (dx < 0 ? -along : along), gMapRect.left, gMapRect.left + gMapWidth);
    }
    return end;
}

std::string CoordinateText(double lat, double lon) {
    // Zero gets a blank instead of a letter. For -12.5 and 130 the letters are S and E, and both
    // numbers are printed without a sign.
    const char ns = lat > 0 ? 'N' : lat < 0 ? 'S' : ' ';
    const char ew = lon > 0 ? 'E' : lon < 0 ? 'W' : ' ';
    return FormatFixed(std::fabs(lat), 3, 7) + ns + " " + FormatFixed(std::fabs(lon), 3, 8) + ew;
}

// Takes the band in map-relative pixels. The top-left corner gives north and west, the
// bottom-right gives south and east. Longitudes come back as offsets east of gWestEdge and wrap
// past 180: a west edge of 170 plus 15 gives 185, then -175.
UserMapBounds BandBounds(const Proj& proj, const gfx::Rect& band) {
    UserMapBounds b{};
    double offset = 0;
    proj.ScreenToLatLon(band.top, band.left, &b.north, &offset);
    b.west = gWestEdge + offset;
    proj.ScreenToLatLon(band.bottom, band.right, &b.south, &offset);
    b.east = gWestEdge + offset;
    // The minimum size is applied before the wrap, while east and west are still on the same
    // unwrapped scale.
    if (b.east < b.west + kSmallestMap) b.east = b.west + kSmallestMap;
    if (b.north < b.south + kSmallestMap) b.north = b.south + kSmallestMap;
    if (b.west > 180) b.west -= 360;
    if (b.east > 180) b.east -= 360;
    return b;
}

// Returns the message for the first problem found, or an empty string when the name is accepted.
// The name becomes "<name>.txt" in the working folder, so separators and ".." are refused.
std::string DigitizedNameProblem(const std::string& name) {
    if (name.find_first_not_of(' ') == std::string::npos) return "Enter a name for the region.";
    if (name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos)
        return "A region name is a file name in this folder: it cannot hold /, \\, : or \"..\".";
    const std::string file = name + ".txt";
    // The data the program draws from is never written over by an outline.
    bool reserved = false;
    for (const char* data : {kStateBorderFile, kCountryBorderFile, kOceanBorderFile, kCityTableFile, kPlantTableFile})
        reserved |= EqualsIgnoringCase(file, data);
    for (StringListNode* list : {gMapFiles, gLineFiles, gTextFiles, gSymbolFiles})
        reserved |= FindStringNode(list, file) != nullptr;
    // The program folder is searched only when it is known.
    if (!gProgramDir.empty()) reserved |= platform::FindPath(JoinPathString(gProgramDir, file)).has_value();
    if (reserved) return file + " is one of the program's data files; choose another name for the region.";
    return {};
}

// ---- user map -------------------------------------------------------------------------------

void childMap::BandDown(ui::Point p) {
    // A second press while a band is active is ignored. Capture makes moves and the release arrive
    // even outside the pane.
    if (band_.active) return;
    band_.start = ClampPointToMap(p);
    band_.rect = {band_.start.x, band_.start.y, band_.start.x, band_.start.y};
    band_.active = true;
    SetCapture();
    SetDragInProgress(true);
}

void childMap::BandMove(ui::Point p) {
    if (!band_.active || !mapImageSurface_) return;
    EnsureScreen();
    {
        gfx::StateSaver keep(*screen_);
        screen_->ResetClip();
        screen_->SetOrigin({0, 0});
        // The old band is erased before the new rectangle is computed and drawn; erasing in any
        // other order would leave old edges on the screen.
        EraseRubberBand(*screen_, *mapImageSurface_, band_.rect);
        const gfx::Point end = BandEnd(band_.start, ClampPointToMap(p));
        band_.rect = Normalized(band_.start, end);
        DrawRubberBand(*screen_, band_.rect);
    }
    // The saver's scope ends first, so the screen's clip and origin are back before AfterAction.
    AfterAction();
}

void childMap::BandUp() {
    if (mapImageSurface_) {
        EnsureScreen();
        gfx::StateSaver keep(*screen_);
        screen_->ResetClip();
        screen_->SetOrigin({0, 0});
        EraseRubberBand(*screen_, *mapImageSurface_, band_.rect);
    }
    // The band is erased and the mouse released even when no band was active; only the question
    // needs one.
    mouseMode_ = kMouseIdle;
    const bool had = band_.active;
    band_.active = false;
    ReleaseMouse();
    if (!had) return;
    if (ui::MessageBox(this, "Want to make a new map?", "", ui::Buttons::YesNo, ui::Icon::Question) != ui::IdYes)
        return;
    // The band is in screen coordinates; BandBounds expects coordinates relative to the map's
    // top-left corner.
    const gfx::Rect r = band_.rect.translated({-gMapRect.left, -gMapRect.top});
    const UserMapBounds b = BandBounds(*this, r);
    gMapNorth = b.north;
    gMapSouth = b.south;
    gMapWest = b.west;
    gMapEast = b.east;
    // The band's bounds become the map, with fixed "yours" file names, so each new user map
    // replaces the last.
    gViewZoomed = false;
    gMapName = "Yours";
    gCityFile = "yours.caf";
    gPlantFile = "yours.npp.txt";
    // The last user map's places belong to its area, not to the new one.
    std::remove(platform::ResolvePath(gCityFile).c_str());
    std::remove(platform::ResolvePath(gPlantFile).c_str());
    gMapImageFile = "yours.jpg";
    gViewTitle.clear();
    gFloatingLegend = false;
    gQmxScale = false;
    (void)WriteViewFile();
    if (ui::Frame* f = frame()) f->SendCommand(kCmRedraw);
}

// ---- coordinates ----------------------------------------------------------------------------

void childMap::SetMouseMode(int mode) {
    // Another tool ends the probe: its text goes with it.
    if (mode != kMouseProbe) EraseProbeText();
    mouseMode_ = mode;
}

// probeBox_ and probeUnder_ are taken before any return, so a second call finds nothing to erase.
// probeBox_ is map-relative, and MapOrigin puts it back on the screen.
void childMap::EraseProbeText() {
    const gfx::Rect box = probeBox_;
    probeBox_ = {};
    std::unique_ptr<gfx::Surface> under = std::move(probeUnder_);
    if (box.empty()) return;
    // What the text covered comes back as it was, the plates and titles drawn
    // after the map image included; the map image serves when nothing was kept.
    EnsureScreen();
    gfx::StateSaver keep(*screen_);
    screen_->ResetClip();
    screen_->SetOrigin({0, 0});
    const gfx::Rect pane = box.translated(MapOrigin());
    // The saved copy is used only when its size matches the box.
    if (under && under->width() == pane.width() && under->height() == pane.height())
        screen_->Blit(pane, *under, {0, 0}, gfx::RasterOp::Copy);
    else if (mapImageSurface_)
        screen_->Blit(pane, *mapImageSurface_, pane.topLeft(), gfx::RasterOp::Copy);
}

// q is pane-relative. The old text is erased first, and a point off the pane leaves no text at
// all.
void childMap::ProbeMove(ui::Point q) {
    EraseProbeText();
    if (q.x < 0 || q.x >= gPaneWidth || q.y < 0 || q.y >= gPaneHeight) return;
    double lat = 0, lon = 0;
    PointToLatLon(q, &lat, &lon, true);
    const std::string text = CoordinateText(lat, lon);
    EnsureScreen();
    {
        gfx::StateSaver keep(*screen_);
        screen_->ResetClip();
        screen_->SetOrigin(MapOrigin());
        // With no colours, this call only measures the text.
        const gfx::Rect m = DrawJustifiedText(*screen_, q.x, q.y, nullptr, text, kNoColor, kNoColor, HJust::Left,
                                              VJust::Bottom);
        const int width = std::max(clientRect().width(), 1);
        // The text slides left in proportion to the pointer's place across the pane: at x 750 of
        // 1000 with text 100 wide, x is 675. It sits 24 pixels plus its height below the pointer.
        const int x = q.x - m.width() * q.x / width;
        const int y = q.y + m.height() + 24;
        // The yellow cell starts half a character right of x and so reaches past
        // the box labels are placed by: the box kept is both, and a pixel of overhang.
        const gfx::Rect box =
            DrawJustifiedText(*screen_, x, y, nullptr, text, kNoColor, kNoColor, HJust::Left, VJust::Bottom);
        const gfx::TextMetrics tm = screen_->textMetrics();
        const int left = x + tm.aveCharWidth / 2, baseline = y - tm.descent;
        const gfx::Rect cell{left, baseline - tm.ascent, left + screen_->TextExtent(text).width, baseline + tm.descent};
        const gfx::Rect screenBounds{0, 0, backBuffer().width(), backBuffer().height()};
        // Clipped to the back buffer, so the copy taken below never reads outside it.
        const gfx::Rect pane = box.united(cell.inflated(1, 1)).translated(MapOrigin()).intersected(screenBounds);
        probeBox_ = pane.translated({-gMapRect.left, -gMapRect.top});
        // The pixels under the box are copied before the text is drawn, so EraseProbeText can put
        // back whatever was there.
        probeUnder_ = pane.empty() ? nullptr : gfx::Surface::Create(pane.width(), pane.height());
        if (probeUnder_)
            gfx::DrawContext(*probeUnder_).Blit({0, 0, pane.width(), pane.height()}, backBuffer(), pane.topLeft(),
                                                gfx::RasterOp::Copy);
        (void)DrawJustifiedText(*screen_, x, y, nullptr, text, 0, kYellowColor, HJust::Left, VJust::Bottom);
    }
    AfterAction();
}

// ---- cross-section centre -----------------------------------------------------------------

void childMap::CrossSectionPick(ui::Point q) {
    // The pointer's position becomes the cross-section centre, and the frame is told afterwards.
    PointToLatLon(q, &gXsLatitude, &gXsLongitude, false);
    if (ui::Frame* f = frame()) f->SendCommand(kCmCrossSectionPicked);
}

// ---- digitising --------------------------------------------------------------------------

void childMap::CmDigitize() {
    DropPreview(true);
    mouseMode_ = kMouseDigitize;
    digitized_.clear();
}

// preview_ holds each pixel the preview segment changed, with its old colour. Restoring in reverse
// means that if a pixel were saved twice, its first and original colour is written last. With
// restore false, the list is dropped and those pixels stay as drawn.
void childMap::DropPreview(bool restore) {
    if (restore && !preview_.empty()) {
        EnsureScreen();
        gfx::StateSaver keep(*screen_);
        screen_->ResetClip();
        screen_->SetOrigin(MapOrigin());
        for (auto it = preview_.rbegin(); it != preview_.rend(); ++it) screen_->SetPixel(it->p, it->saved);
    }
    preview_.clear();
}

void childMap::DigitizeDown(ui::Point q) {
    // The preview runs from the last point to the pointer, the same segment about to be drawn for
    // good, so it is kept and not restored.
    DropPreview(false);
    // The second press of a double click lands where the first one did.
    if (!digitized_.empty() && digitized_.back() == q) return;
    EnsureScreen();
    gfx::StateSaver keep(*screen_);
    screen_->ResetClip();
    screen_->SetOrigin(MapOrigin());
    const gfx::Color white = ColorOf(kWhiteColor);
    // The first point is a single dot; each later one is joined to the one before.
    if (digitized_.empty()) {
        screen_->SetPixel(q, white);
    } else {
        const gfx::Point last = digitized_.back();
        for (gfx::Point p : LinePoints(last.x, last.y, q.x, q.y)) screen_->SetPixel(p, white);
    }
    digitized_.push_back(q);
}

// The previous preview is restored, then a new one is drawn from the last fixed point to the
// pointer. A pixel for which Pixel returns nothing is neither saved nor drawn.
void childMap::DigitizeMove(ui::Point q) {
    DropPreview(true);
    if (digitized_.empty()) return;
    EnsureScreen();
    gfx::StateSaver keep(*screen_);
    screen_->ResetClip();
    screen_->SetOrigin(MapOrigin());
    const gfx::Point last = digitized_.back();
    const gfx::Color white = ColorOf(kWhiteColor);
    for (gfx::Point p : LinePoints(last.x, last.y, q.x, q.y)) {
        const std::optional<gfx::Color> old = screen_->Pixel(p);
        if (!old) continue;
        preview_.push_back({p, *old});
        screen_->SetPixel(p, white);
    }
}

void childMap::DigitizeEnd() {
    // The mode and the preview are cleared before any dialog. The points are taken from digitized_
    // at once, so a cancelled name discards the outline.
    mouseMode_ = kMouseIdle;
    DropPreview(true);
    const std::vector<gfx::Point> points = std::move(digitized_);
    digitized_.clear();
    std::string name;
    // Asks again until the name passes DigitizedNameProblem or the dialog is cancelled.
    for (;;) {
        if (!PaneSeams().AskText(*this, "Digitize", "Enter region name", name, kRegionNameMax)) return;
        const std::string problem = DigitizedNameProblem(name);
        if (problem.empty()) break;
        ui::MessageBox(this, problem, "", ui::Buttons::Ok, ui::Icon::Exclamation);
    }
    const std::string file = name + ".txt";
    if (platform::PathExists(file) &&
        ui::MessageBox(this, file + " exists. Replace it with this outline?", "", ui::Buttons::YesNo,
                       ui::Icon::Question) != ui::IdYes)
        return;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The file holds a header of the point count and the upper-cased name, then one "latitude
    // longitude" line per point. The latitude text is padded to at least six characters.
    std::string text = FormatFixed(static_cast<double>(points.size()), 0, 5) + " " + upper + "\n";
    for (gfx::Point p : points) {
        double lat = 0, lon = 0;
        PointToLatLon(p, &lat, &lon, true);
        std::string latText = FormatFixed(lat, 3);
        if (latText.size() < 6) latText.append(6 - latText.size(), ' ');
        text += latText + " " + FormatFixed(lon, 3, 7) + "\n";
    }
    platform::SafeFileWriter out(file);
    // Counts as written only when the writer opened, every byte went out and the commit succeeded;
    // any failure is reported.
    const bool written = out.ok() && std::fwrite(text.data(), 1, text.size(), out.file()) == text.size() && out.Commit();
    if (!written)
        ui::MessageBox(this, "The outline could not be written to " + file + ".", "", ui::Buttons::Ok,
                       ui::Icon::Exclamation);
}

// ---- scale box ------------------------------------------------------------------------------

void childMap::BuildScaleBox() {
    scaleBox_ = CreateScaleBox(*this);
    scaleRect_ = {};
    // scaleRect_ stays empty when no box could be made.
    if (scaleBox_) scaleRect_ = DrawScaleBox(*scaleBox_, *screen_);
}

// scaleRect_ is map-relative, so the background is read at that rectangle plus MapOrigin. The box
// moves by the pointer's change since the last step, which scaleLast_ records.
void childMap::ScaleDragMove(ui::Point q) {
    if (!scaleBox_ || !mapImageSurface_) return;
    EnsureScreen();
    gfx::StateSaver keep(*screen_);
    screen_->ResetClip();
    screen_->SetOrigin(MapOrigin());
    screen_->Blit(scaleRect_, DragBackground(), scaleRect_.topLeft() + MapOrigin(), gfx::RasterOp::Copy);
    MoveScaleBox(*scaleBox_, q.x - scaleLast_.x, q.y - scaleLast_.y);
    scaleRect_ = DrawScaleBox(*scaleBox_, *screen_);
    scaleLast_ = q;
}

void childMap::ScaleDragUp() {
    mouseMode_ = kMouseIdle;
    ReleaseMouse();
    if (scaleBox_) {
        EnsureScreen();
        gfx::StateSaver keep(*screen_);
        screen_->ResetClip();
        screen_->SetOrigin(MapOrigin());
        // The box is drawn once more at its final place before Repeat.
        scaleRect_ = DrawScaleBox(*scaleBox_, *screen_);
    }
    Repeat();
}

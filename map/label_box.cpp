/*
 * Keeps the registry of label boxes placed by one rendering and the rectangle tests that placement
 * and the map editor run against it, and carries one label through a mouse drag. A drag calls
 * BeginDrag once. Each mouse step then asks MovedBox for a candidate box; once the caller accepts
 * it, RestoreBackground erases the old spot and DragTo moves the box and anchor.
 * SaveDraggedPosition ends the drag: it turns the anchor back into latitude and longitude,
 * rewrites the label's node in the list read for the drag, and writes that list to its file.
 * gDraggedLabel points into gLabelBoxes, so clearing the registry resets it first.
 */
#include "map/label_box.h"

#include <algorithm>
#include <cstdio>

#include "core/number_text.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/proj.h"

namespace gfx = platform::gfx;

std::vector<std::unique_ptr<LabelBox>> gLabelBoxes;
LabelBox* gDraggedLabel = nullptr;
std::vector<gfx::Rect> gPngSymbolRects;

const char* const kOverlayColorNames[16] = {
    "BLACK",     "BLUE",        "GREEN",      "CYAN",      "RED",       "MAGENTA",       "BROWN",  "LIGHT GRAY",
    "DARK GRAY", "LIGHT BLUE",  "LIGHT GREEN", "LIGHT CYAN", "LIGHT RED", "LIGHT MAGENTA", "YELLOW", "WHITE",
};

namespace {

// Works on a copy because TrimTrailingBlanks changes its argument in place.
std::string Trimmed(std::string_view s) {
    std::string t(s);
    TrimTrailingBlanks(t);
    return t;
}

}  // namespace

// hasLine follows only whether a line pointer was given, so an empty data line still makes a box
// that LabelAtPoint can return.
LabelBox::LabelBox(gfx::Point anchorPoint, const gfx::Rect& r, std::string_view labelText,
                   std::shared_ptr<const gfx::Font> labelFont, int colorNumber, HJust h, VJust v,
                   const std::string* dataLine, int shadowOffset)
    : box(r),
      text(Trimmed(labelText)),
      hasLine(dataLine != nullptr),
      line(dataLine ? Trimmed(*dataLine) : std::string()),
      anchor(anchorPoint),
      font(std::move(labelFont)),
      hJust(h),
      vJust(v),
      color(colorNumber),
      shadow(shadowOffset) {}

void LabelBox::BeginDrag(int x, int y) {
    // dragStart and last stay equal until DragTo runs; EndLabelDrag compares them to tell a plain
    // press from a move.
    dragStart = last = {x, y};
    currentBox = box;
}

// The step is measured from last, the last accepted point, so a rejected move does not advance it.
// With last at (10,10) and the mouse at (15,12), the box shifts by (5,2); if that leaves the pane,
// currentBox comes back unchanged.
gfx::Rect LabelBox::MovedBox(int x, int y) const {
    const gfx::Rect moved = currentBox.translated({x - last.x, y - last.y});
    return InsidePaneBox(moved) ? moved : currentBox;
}

// No bounds check here: callers run it only after MovedBox and their own region test accept the
// move. box keeps the placed rectangle, so hit tests during the drag still use the original spot.
void LabelBox::DragTo(int x, int y) {
    const gfx::Point step{x - last.x, y - last.y};
    currentBox = currentBox.translated(step);
    anchor = {anchor.x + step.x, anchor.y + step.y};
    last = {x, y};
}

gfx::Rect LabelBox::Draw(gfx::DrawContext& dc, bool highlighted) const {
    // A box without a font draws nothing and reports an empty rectangle.
    if (!font) return {};
    return DrawJustifiedText(dc, anchor.x, anchor.y, font, text, highlighted ? kDarkGrayColor : color, kNoColor,
                             hJust, vJust, shadow, 0);
}

void LabelBox::RestoreBackground(gfx::DrawContext& dc, const gfx::Surface& mapImage, gfx::Point mapOrigin) const {
    // The saver restores the context's origin when the call returns.
    gfx::StateSaver keep(dc);
    dc.SetOrigin(mapOrigin);
    dc.Blit(currentBox, mapImage, currentBox.topLeft() + mapOrigin, gfx::RasterOp::Copy);
}

bool LabelBox::SaveDraggedPosition(const Proj& proj) {
    double lat = 0, offset = 0;
    // ScreenToLatLon takes the row before the column and yields an offset east of gWestEdge. For
    // example, a west edge of 170 and an offset of 20 give 190, which becomes -170.
    proj.ScreenToLatLon(anchor.y, anchor.x, &lat, &offset);
    double lon = gWestEdge + offset;
    if (lon > 180) lon -= 360;

    std::string shown = text;
    // Leading blanks go; text made only of blanks ends up empty.
    shown.erase(0, shown.find_first_not_of(' ') == std::string::npos ? shown.size() : shown.find_first_not_of(' '));
    if (quoted) shown = "\"" + shown + "\"";
    const std::string head = FormatGeneral(lat, 6, 6) + " " + FormatGeneral(lon, 6, 7) + " ";
    // The options of the old line (forcing, offset, a plant's operating flag) stay with it.
    std::string newLine = head + shown + options;
    TrimTrailingBlanks(newLine);

    // Without a node, nothing is written and the list stays held for a later call.
    if (!lineNode) return false;
    lineNode->text = newLine;
    lineNode->length = static_cast<std::int32_t>(newLine.size());
    if (!lineList) return false;
    const bool written = WriteStringList(lineList.get(), fileName);
    // After any write attempt, the list and node are dropped, so a second call returns false
    // without writing.
    lineList.reset();
    lineNode = nullptr;
    return written;
}

// ---- The registry ----------------------------------------------------------------------

void ClearLabelBoxes() {
    // Cleared first, so the pointer never outlives the boxes freed next.
    gDraggedLabel = nullptr;
    gLabelBoxes.clear();
}

void ForgetPngSymbols() { gPngSymbolRects.clear(); }

LabelBox& RegisterLabel(std::unique_ptr<LabelBox> box) {
    gLabelBoxes.push_back(std::move(box));
    return *gLabelBoxes.back();
}

// Right and bottom edges are excluded: a box spanning 0 to 10 holds x = 9 but not x = 10.
bool BoxContains(const gfx::Rect& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

bool BoxesOverlap(const gfx::Rect& a, const gfx::Rect& b) {
    // Boxes that only touch, with a.right equal to b.left, do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool InsidePaneBox(const gfx::Rect& r) {
    return r.left >= 0 && r.right <= gPaneWidth && r.top >= 0 && r.bottom <= gPaneHeight;
}

LabelBox* LabelAtPoint(gfx::Point p) {
    // The earliest placed box wins where boxes overlap.
    for (auto& b : gLabelBoxes)
        if (b->hasLine && BoxContains(b->box, p.x, p.y)) return b.get();
    return nullptr;
}

LabelBox* FirstOverlappingLabel(const gfx::Rect& r, EventSymbol symbol) {
    for (auto& b : gLabelBoxes)
        if (!(b->eventSymbol && symbol == EventSymbol::Passes) && BoxesOverlap(b->box, r)) return b.get();
    return nullptr;
}

int ColorIndexByName(std::string_view name) {
    // The search stops before index 15, so "WHITE" reaches the fallback return.
    for (int i = 0; i < 15; ++i)
        if (EqualsIgnoringCase(name, kOverlayColorNames[i])) return i;
    return kWhiteColor;
}

gfx::Point ClampPointToMap(gfx::Point p) {
    // Both map edges are allowed, unlike the half-open BoxContains.
    p.x = std::clamp(p.x, gMapRect.left, gMapRect.right);
    p.y = std::clamp(p.y, gMapRect.top, gMapRect.bottom);
    return p;
}

/*
 * Renders the map pane. RenderView drives RenderOnce, which clears the last layout's mouse and
 * label state and calls DrawBaseMap. It then adds the legend, the section outline, plates, titles
 * and eruptions. DrawBaseMap frames the pane, sets up the projection, and either reuses a JPEG
 * cache checked against a file stamp and the stored image bounds or redraws the map, then adds
 * grid and overlays. The back buffer is the screen, and mapImageSurface_ keeps a copy that Paint
 * and FlushUpdateRect blit back; KeepDragBackground, EndDragBackground and DragBackground keep
 * what lies under the labels so a dragged label can be erased. drawing_ blocks re-entry while
 * steps pump messages, and the layout is published in shared globals such as gMapRect and
 * gMapWidth.
 */
#include "map/child_map.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "core/config.h"
#include "core/missing_seam.h"
#include "core/view.h"
#include "map/eruption_symbols.h"
#include "map/info_spots.h"
#include "map/label_box.h"
#include "map/population.h"
#include "map/section3d.h"
#include "map/segments.h"
#include "map/terrain.h"
#include "platform/gfx/image.h"
#include "platform/sys/files.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {

// Candidate spacings in degrees, ascending. FirstAtLeast takes the first one not below the wanted
// value, so 0.7 gives 1 and anything above 120 gives 1000.
constexpr double kGridIntervals[] = {0.00001, 0.00002, 0.00005, 0.0001, 0.0002, 0.0005, 0.001, 0.002,
                                     0.005,   0.01,    0.02,    0.05,   0.1,    0.2,    0.5,   1,
                                     2,       5,       10,      15,     30,     60,     120,   1000};
// 0.2 is followed by 1, not 0.5, as the section labels have always had it.
constexpr double kCrossSectionIntervals[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 1,
                                             2,     5,     10,    20,   50,   100,  200, 500, 1000};

// A linear scan of an ascending table. A value above the last entry, or a NaN (every comparison is
// false), falls through to the last entry.
template <std::size_t N>
double FirstAtLeast(const double (&table)[N], double q) {
    for (double v : table)
        if (v >= q) return v;
    return table[N - 1];
}

// The pane margin on each side; DrawBaseMap widens it when labels are shown.
constexpr int kMargin = 10;
constexpr double kCacheTolerance = 0.01;  // degrees a bound may move and still use the cached image

// Null for a slot out of range or unset; callers then use gTextHeight instead of the font's
// height.
std::shared_ptr<const gfx::Font> ConfigFontOf(int slot) {
    if (slot < 0 || slot >= kFontSlotCount || !gFonts[slot]) return nullptr;
    const ConfigFont& f = *gFonts[slot];
    return gfx::Font::Create(f.face, f.height, f.weight);
}

// Strips an extension only from the last path component. In "maps/a.b/c" the dot comes before the
// slash, so the name is returned whole; "maps/c.dat" gives "maps/c".
std::string WithoutFinalExtension(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

// All four bounds must lie within kCacheTolerance of those the cache was saved with; a north of
// 45.005 still matches a stored 45.
bool NearImageBounds() {
    // gImageBounds: south, north, west, east
    return std::fabs(gMapSouth - gImageBounds[0]) < kCacheTolerance &&
           std::fabs(gMapNorth - gImageBounds[1]) < kCacheTolerance &&
           std::fabs(gMapWest - gImageBounds[2]) < kCacheTolerance &&
           std::fabs(gMapEast - gImageBounds[3]) < kCacheTolerance;
}

void MoveAndLine(gfx::DrawContext& dc, int x0, int y0, int x1, int y1, int colorNumber) {
    dc.MoveTo({x0, y0});
    DrawLineTo(dc, x1, y1, colorNumber, 1);
}

}  // namespace

double GridInterval(double q) { return FirstAtLeast(kGridIntervals, q); }
double CrossSectionInterval(double q) { return FirstAtLeast(kCrossSectionIntervals, q); }

// A larger xScale gives a lower digit: 2.5 gives '4', 5 gives '3', 8 gives '2', and 12 or more
// gives '1'.
char ResolutionDigit(double xScale) {
    if (xScale < 3) return '4';
    if (xScale < 6) return '3';
    if (xScale < 12) return '2';
    return '1';
}

// Every '?' is replaced, so "coast?.dat" at xScale 8 becomes "coast2.dat"; a name without '?' is
// unchanged.
std::string ResolveMapFileName(std::string name, double xScale) {
    for (char& c : name)
        if (c == '?') c = ResolutionDigit(xScale);
    return name;
}

// "world.map" gives "world.jpg", and PopulationCacheImageName gives "world-pop.jpg".
std::string CacheImageName(const std::string& name) { return WithoutFinalExtension(name) + ".jpg"; }

std::string PopulationCacheImageName(const std::string& name) { return WithoutFinalExtension(name) + "-pop.jpg"; }

// ---- The pane -------------------------------------------------------------------------------

const ui::ResponseTable& childMap::Table() {
    using R = ui::ResponseTableOf<childMap, ui::Window>;
    // Built on the first call. Event navigation goes through PassCommand to PaneSeams, and the
    // point edits act at the last right click.
    static const ui::ResponseTable table = R::Build({
        R::Command(1037, &childMap::CmNextEvent),
        R::Command(1038, &childMap::CmPreviousEvent),
        R::Command(1071, &childMap::CmCurrentEvent),
        R::Command(1053, &childMap::CmInformation),
        R::Command(1054, &childMap::CmHelpText),
        R::Command(1068, &childMap::CmKeyText),
        R::Command(1064, &childMap::CmTimeoutText),
        R::Command(40014, &childMap::CmAddCity),
        R::Command(40040, &childMap::CmAddCitiesFromList),
        R::Command(40020, &childMap::CmDeleteCity),
        R::Command(40039, &childMap::CmAddNewCity),
        R::Command(40061, &childMap::CmAddPlant),
        R::Command(40059, &childMap::CmAddPlantFromList),
        R::Command(40060, &childMap::CmDeletePlant),
        R::Command(40031, &childMap::CmAddState),
        R::Command(40034, &childMap::CmAddBodyOfWater),
        R::Command(40030, &childMap::CmAddCountry),
        R::Command(40032, &childMap::CmDeleteState),
        R::Command(40033, &childMap::CmDeleteCountry),
        R::Command(40021, &childMap::CmDeleteBodyOfWater),
        R::Command(40044, &childMap::CmAddLocation),
        R::Command(40045, &childMap::CmDeleteLocation),
        R::Command(1015, &childMap::CmDigitize),
    });
    return table;
}

childMap::childMap(ui::Window* parent) : ui::Window(parent) {
    SetStyle(ui::style::kChild | ui::style::kVisible);
    LoadBorderSets();
}

// Releases the mouse capture and closes any text window before PaneSeams is told the pane is gone.
childMap::~childMap() {
    ReleaseMouse();
    CloseTextWindow();
    PaneSeams().PaneDestroyed(*this);
}

// EnsureScreen may replace the context after a resize, so the pointer is valid only until the next
// call.
gfx::DrawContext* childMap::screen() {
    EnsureScreen();
    return screen_.get();
}

// The back buffer is replaced when the pane is resized; the context follows it.
void childMap::EnsureScreen() {
    // Rebuilt when there is no context yet, when the back buffer is a different object, or when
    // its size changed.
    const gfx::Surface* target = &backBuffer();
    if (!screen_ || screenTarget_ != target || screenSize_ != target->size()) {
        screen_ = std::make_unique<gfx::DrawContext>(backBuffer());
        screenTarget_ = target;
        screenSize_ = target->size();
    }
}

void childMap::EvSize(ui::Size client) {
    ui::Window::EvSize(client);
    // Not before the first view, not for a pane squeezed to nothing (a minimised frame).
    if (paneRect_.empty() || drawing_ || paneRect_.size() == client || client.width < 16 || client.height < 16) return;
    // Renders into the back buffer; Invalidate then gets it shown.
    RenderView();
    Invalidate();
}

void childMap::RenderView() {
    // The terrain and population steps pump messages; a command that asks
    // for a rendering meanwhile gets it once this one has ended.
    if (drawing_) {
        // Only the request is recorded. The loop below runs RenderOnce again once the current pass
        // returns, so any number of requests during one pass cause a single extra pass.
        renderAgain_ = true;
        return;
    }
    do {
        renderAgain_ = false;
        RenderOnce();
    } while (renderAgain_);
}

void childMap::RenderOnce() {
    // State tied to the previous layout is cleared first: hover spot, scale box, probe, band,
    // digitized and preview points, drag patches and held damage.
    ReleaseMouse();
    currentSpot_ = -1;
    scaleBox_.reset();
    probeBox_ = {};
    band_ = {};
    digitized_.clear();
    preview_.clear();
    // Busy while drawing; set back to idle on both exits below.
    mouseMode_ = kMouseBusy;
    dragPatches_.clear();
    dragBackground_.reset();
    heldDamage_.reset();
    EnsureScreen();
    screen_->SetOrigin({0, 0});
    drawing_ = true;

    const gfx::Rect client = clientRect();
    const gfx::TextMetrics tm = screen_->textMetrics();
    // The text metrics go into globals that layout code reads during this rendering.
    gTextHeight = tm.height;
    gAveCharWidth = tm.aveCharWidth;

    const bool sphere = gControls[kControlScienceOnASphere] != 0;

    // The pane is passed by its last column and row. On failure the parked map image and held
    // damage are put back, and paneRect_ keeps the last good layout for EvSize to compare against.
    if (!DrawBaseMap(gMapFiles, client.left, client.top, client.right - 1, client.bottom - 1)) {
        RestoreHeldDamage();
        mouseMode_ = kMouseIdle;
        drawing_ = false;
        return;
    }
    // Set only after success; EvSize does nothing until this is set.
    paneRect_ = client;

    // Reallocated only when the size changes. A failed allocation leaves both pointers null, and
    // the map-image steps below are skipped.
    if (!mapImageSurface_ || mapImageSurface_->size() != client.size()) {
        mapImageSurface_ = gfx::Surface::Create(client.width(), client.height());
        mapImage_ = mapImageSurface_ ? std::make_unique<gfx::DrawContext>(*mapImageSurface_) : nullptr;
    }
    // DrawBaseMap left the clip and origin at the map area; the steps that follow work in pane
    // coordinates.
    screen_->ResetClip();
    screen_->SetOrigin({0, 0});
    if (mapImage_) {
        mapImage_->ResetClip();
        mapImage_->SetOrigin({0, 0});
    }

    if (sphere) {
        // New black surfaces are made at the configured sphere size on every rendering.
        sphereDisplaySurface_ = gfx::Surface::Create(gSphereImageSize.width, gSphereImageSize.height, gfx::kBlack);
        spherePermanentSurface_ = gfx::Surface::Create(gSphereImageSize.width, gSphereImageSize.height, gfx::kBlack);
        sphereDisplay_ = sphereDisplaySurface_ ? std::make_unique<gfx::DrawContext>(*sphereDisplaySurface_) : nullptr;
        spherePermanent_ =
            spherePermanentSurface_ ? std::make_unique<gfx::DrawContext>(*spherePermanentSurface_) : nullptr;
    }

    if (gControls[kControlShowInformationButton]) PaneSeams().InformationButton(*this);
    // After the base map and the pane's button: the legend is placed in the
    // map, off the scale box just drawn and off the button.
    if (gControls[kControlQmxLegend]) PaneSeams().FloatingLegend(*this);

    // In the map image too, so that erasing the events keeps the outline.
    if (gMapView && gShowCrossSectionOutline) {
        gfx::StateSaver keep(*screen_);
        ClipToRect(*screen_, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, true);
        DrawSectionOutline(*screen_, *this);
    }
    // The map image takes the whole back buffer here, including the outline and legend, so later
    // restores from it keep them.
    if (mapImage_) mapImage_->Blit(client, backBuffer(), {0, 0}, gfx::RasterOp::Copy);

    // Plates are drawn after the copy and on the screen only; Paint draws them again over each
    // blit from the map image.
    if (gShowPlates && !gCrossSectionView) DrawPlatesLayer(*this, *screen_, g3DView ? &Map3DPen(*screen_) : nullptr);
    if (gMapView) DrawMapTitles();
    PlaceDisplayedEruptionsAgain(*this);

    // From here on both contexts draw in map-area pixels, with the origin at gMapRect's top-left
    // corner.
    const gfx::Point mapOrigin{gMapRect.left, gMapRect.top};
    screen_->ResetClip();
    screen_->SetOrigin(mapOrigin);
    if (mapImage_) {
        mapImage_->ResetClip();
        mapImage_->SetOrigin(mapOrigin);
    }
    mouseMode_ = kMouseIdle;
    drawing_ = false;
}

// The screen's damage from before the labels is put back: all of it is still to be shown.
void childMap::RestoreHeldDamage() {
    // The map image parked by KeepDragBackground comes back first, even when no damage is held.
    if (parkedImage_) mapImage_ = std::move(parkedImage_);
    if (!heldDamage_) return;
    // Each held rectangle is marked on the back buffer again, alongside the damage the labels
    // made.
    for (const gfx::Rect& r : *heldDamage_) backBuffer().MarkDamaged(r);
    heldDamage_.reset();
}

bool childMap::DrawBaseMap(StringListNode* mapFiles, int left, int top, int right, int bottom) {
    EnsureScreen();
    gfx::DrawContext& dc = *screen_;

    // Bounds held to what the projection can draw, stored back into the view.
    gMapNorth = std::min(gMapNorth, 89.0);
    gMapSouth = std::max(gMapSouth, -89.0);
    gMapWest = std::max(gMapWest, -180.0);
    gMapEast = std::min(gMapEast, 180.0);
    // The span is taken from the clamped bounds; a north of 95 becomes 89 first.
    SpanFromMapBounds();

    // Created once and kept in the global; if that fails, the context's own metrics are used.
    if (!gLegendFont) gLegendFont = gfx::Font::Create("MS Sans Serif", 7, gfx::kNormalWeight);
    const gfx::TextMetrics legend = gLegendFont ? gLegendFont->metrics() : dc.textMetrics();

    int mx = kMargin, my = kMargin;
    // Labels widen both margins: with a 5-pixel average character and a 12-pixel legend height, mx
    // = 10 + 35 = 45 and my = 22. A cross-section view always turns labels on.
    if ((gMapView && gShowLabels) || gCrossSectionView) {
        mx += 7 * legend.aveCharWidth;
        my += legend.height;
        gShowLabels = true;
    }
    // A pane too small to hold a map is left alone, without a box: kiosk and
    // alert screens have nobody to answer one.
    if (right - left - 2 * mx <= 0 || bottom - top - 2 * my <= 0) return false;

    // Stored only once the pane is known to hold a map.
    gPaneWidth = right - left;
    gPaneHeight = bottom - top;
    const gfx::Rect pane{left, top, right, bottom};
    gMapRect = {left + mx, top + my, right - mx, bottom - my};

    // A configured border colour wins over the default, and the kControlDoviredezur control wins
    // over both.
    int border = gConfigBorderColor != 0 ? gConfigBorderColor : gBorderColor;
    if (gControls[kControlDoviredezur]) border = kDoviredezurLightColor;
    dc.ResetClip();
    dc.SetOrigin({0, 0});
    dc.SetClip(pane);
    dc.SetPen(gfx::Pen::Solid(ColorOf(kLightGrayColor)));
    dc.SetBrush(gfx::Brush::Solid(ColorOf(border)));
    dc.Rectangle(pane);
    DrawBevelFrame(dc, pane, kLightGrayColor, false, 3, mx);
    gMapWidth = gMapRect.right - gMapRect.left;
    gMapHeight = gMapRect.bottom - gMapRect.top;

    if (gMapView) {
        // SetMapScale changes the rectangle through its pointers, so the width and height are
        // taken again. A failure leaves the pane framed but without a map.
        if (!SetMapScale(&gLonSpan, &gMapHeight, &gMapWidth, gMapSouth, gMapNorth, &gMapRect.left, &gMapRect.top,
                         &gMapRect.right, &gMapRect.bottom, &xScale, &yScale))
            return false;
        gMapWidth = gMapRect.right - gMapRect.left;
        gMapHeight = gMapRect.bottom - gMapRect.top;
    } else if (g3DView) {
        SetUp3DProjection(*this, false);
    } else if (gCrossSectionView) {
        SetUpCrossSection(*this);
    }

    // The mask covers the map area as the projection left it.
    const gfx::Size maskSize{std::max(gMapWidth, 1), std::max(gMapHeight, 1)};
    // A mask of the same size is cleared row by row instead of being made again.
    if (maskBits_ && maskBits_->size() == maskSize) {
        for (int y = 0; y < maskSize.height; ++y) std::fill_n(maskBits_->row(y), maskSize.width, std::uint8_t{0});
        maskBits_->ClearDamage();
    } else {
        maskBits_ = gfx::Mask::Create(maskSize.width, maskSize.height, false);
    }
    // On failure the old mask context is dropped too, so nothing draws into a mask sized for an
    // earlier layout.
    if (!maskBits_) {
        mask_.reset();
        ui::MessageBox(this, "Problem getting memory", "Error", ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }
    mask_ = std::make_unique<gfx::DrawContext>(*maskBits_);

    const gfx::Rect area{gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom};
    dc.SetPen(gfx::Pen::Solid(ColorOf(kLightGrayColor)));
    dc.SetBrush(gfx::Brush::Solid(ColorOf(gConfigBackgroundColor)));
    dc.Rectangle(area);
    ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, false);
    Validate();

    // The cached image of the map area.
    const bool population = gControls[kControlPopulation] != 0;
    bool populationFirst = false;
    std::string imageFile;
    if (gMapView) {
        // A forced redraw with population on draws population first and names the plain map cache.
        // Population alone uses the population cache, and otherwise the plain map cache is used.
        if (gRedrawMap && population) {
            populationFirst = true;
            gRedrawMap = false;
            imageFile = gMapImageFile.empty() ? std::string() : CacheImageName(gMapImageFile);
        } else if (population) {
            imageFile = gPopulationImageFile.empty() ? std::string() : PopulationCacheImageName(gPopulationImageFile);
        } else {
            imageFile = gMapImageFile.empty() ? std::string() : CacheImageName(gMapImageFile);
        }
        // A pending redraw, bounds drift beyond kCacheTolerance, a missing name or a failed load
        // each force a redraw. UseCachedImage runs only when the earlier tests pass, and when it
        // succeeds it has already drawn the image.
        if (gRedrawMap || !NearImageBounds() || imageFile.empty() || !UseCachedImage(imageFile)) gRedrawMap = true;
    }

    if (populationFirst) DrawPopulation(dc, *this, gPopulationFile);
    // A map over a short or refused elevation grid is drawn, never cached.
    bool terrainWhole = true;
    if (gMapView && gRedrawMap && gTopo != 0 && !population) terrainWhole = DrawTerrain(dc, *this, this);

    DrawBevelFrame(dc, {-3, -3, gMapWidth + 3, gMapHeight + 3}, kNoColor, true, 3, 0);

    if (g3DView) {
        SetUp3DProjection(*this, true);
        gRedrawMap = true;  // a 3-D view always redraws
    }

    if (gRedrawMap && (gMapView || g3DView)) {
        // The probe hears only of real redraws, not of renderings served from the cache.
        if (renderProbe_) renderProbe_->FreshRendering();
        ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, true);
        if (g3DView) (void)BeginMapBuffer();
        // Each listed file is drawn in order, its name first resolved for the current scale.
        for (StringListNode* n = mapFiles; n; n = n->next) {
            const std::string name = ResolveMapFileName(n->text, xScale);
            (void)DrawNamedSegmentFile(*this, name, LayoutForFileName(name), dc, g3DView ? &Map3DPen(dc) : nullptr);
        }
        if (g3DView) EndMapBuffer();
    }

    if (gMapView && gRedrawMap && gShowEruptions) DrawAllEruptions(*this);

    // A reused image is not written again, so it never drifts through
    // repeated compression.
    if (gMapView && terrainWhole && !imageFile.empty() && (gRedrawMap || populationFirst)) {
        // After a population-first pass the screen shows population over the map, so it is saved
        // under the population cache name.
        if (populationFirst && !gPopulationImageFile.empty())
            imageFile = PopulationCacheImageName(gPopulationImageFile);
        SaveCachedImage(imageFile);
    }

    ClipToRect(dc, 0, 0, gPaneWidth, gPaneHeight, true);
    ClipToRect(dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, false);

    if (gMapView) DrawGrid(gMapSouth, gMapNorth, gMapWest, gMapEast);
    if (gCrossSectionView) DrawCrossSectionAxes(*this);

    if (gMapView) {
        DrawInfoSpots(false);
        // The order matters. The screen is copied before any label or the scale box is drawn,
        // EndDragBackground then collects patches from the damage those overlays made, and
        // RestoreHeldDamage last brings back the earlier damage and the parked map image.
        KeepDragBackground();
        ClearLabelBoxes();
        ReserveSpotRooms(*screen_);
        // A rendering draws every symbol afresh: the last one's places are no longer taken.
        ForgetPngSymbols();
        DrawOverlayFiles(&gLineFiles, &gSymbolFiles, &gTextFiles);
        if (gShowMapScale) BuildScaleBox();
        EndDragBackground();
        RestoreHeldDamage();
    }
    return true;
}

// The map under its labels and scale box, what a dragged one leaves behind,
// goes to the map image, which the screen is copied to later anyway; from
// here on the screen's damage tells what the labels drew over, and only that
// part of it is kept aside.
void childMap::KeepDragBackground() {
    const gfx::Surface& screen = backBuffer();
    if (!mapImageSurface_ || mapImageSurface_->size() != screen.size()) {
        mapImageSurface_ = gfx::Surface::Create(screen.width(), screen.height());
        mapImage_ = mapImageSurface_ ? std::make_unique<gfx::DrawContext>(*mapImageSurface_) : nullptr;
    }
    if (!mapImageSurface_) return;
    // The whole back buffer is copied row by row, so the map image equals the screen without
    // labels.
    for (int y = 0; y < screen.height(); ++y) std::copy_n(screen.row(y), screen.width(), mapImageSurface_->row(y));
    // The damage so far is held aside and then cleared, so the damage rectangles after this are
    // exactly the overlays' areas.
    heldDamage_ = backBuffer().damageRects();
    backBuffer().ClearDamage();
    // Overlays drawn now go to the screen only: the map image gets the
    // whole screen once the rendering ends.
    parkedImage_ = std::move(mapImage_);
}

// For each rectangle the overlays damaged, the map pixels under it are kept. Nothing is kept when
// KeepDragBackground held no damage or had no image.
void childMap::EndDragBackground() {
    if (!heldDamage_ || !mapImageSurface_) return;
    for (const gfx::Rect& r : backBuffer().damageRects()) {
        DragPatch patch{r, {}};
        // Pixels are stored row after row, width times height: a 20x10 rectangle keeps 200.
        patch.pixels.reserve(static_cast<std::size_t>(r.width()) * r.height());
        for (int y = r.top; y < r.bottom; ++y)
            patch.pixels.insert(patch.pixels.end(), mapImageSurface_->row(y) + r.left, mapImageSurface_->row(y) + r.right);
        dragPatches_.push_back(std::move(patch));
    }
}

// Built once after each rendering, since RenderOnce clears it: a copy of the map image with every
// kept patch written back. With no patches, the map image itself is returned.
const gfx::Surface& childMap::DragBackground() {
    if (!dragBackground_ && !dragPatches_.empty() && mapImageSurface_) {
        dragBackground_ = gfx::Surface::Create(mapImageSurface_->width(), mapImageSurface_->height());
        if (dragBackground_) {
            for (int y = 0; y < dragBackground_->height(); ++y)
                std::copy_n(mapImageSurface_->row(y), dragBackground_->width(), dragBackground_->row(y));
            for (const DragPatch& p : dragPatches_)
                for (int y = p.rect.top; y < p.rect.bottom; ++y)
                    std::copy_n(p.pixels.data() + static_cast<std::size_t>(y - p.rect.top) * p.rect.width(),
                                p.rect.width(), dragBackground_->row(y) + p.rect.left);
        }
    }
    return dragBackground_ ? *dragBackground_ : *mapImageSurface_;
}

namespace {

// Only regular files get a stamp; a missing path or a directory gives nullopt, which the cache
// treats as no cache.
std::optional<FileStamp> StampOf(const std::string& file) {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp::Of(st);
}

}  // namespace

bool childMap::UseCachedImage(const std::string& file) {
    const std::optional<FileStamp> stamp = StampOf(file);
    // The decoded image is reused only when the file has a stamp, an image is held, the name
    // matches and the stamp is unchanged; anything else decodes again.
    if (!stamp || !decoded_.image || decoded_.file != file || !(decoded_.stamp == *stamp)) {
        decoded_ = {};
        std::unique_ptr<gfx::Surface> image = gfx::LoadJpeg(file);
        if (!image) return false;
        // Kept only while the stamp tells a change apart: the file as this
        // pane wrote it, or one quiet for longer than a stamp's granularity,
        // and the same after the decoding as before it.
        const std::optional<FileStamp> after = StampOf(file);
        const bool ours = file == ownFile_ && stamp && *stamp == ownStamp_;
        // Drawn but not kept: this rendering uses the image, and the next one decodes it again.
        if (!stamp || !after || !(*after == *stamp) || (!ours && stamp->ChangedWithin(2.0))) {
            screen_->StretchImage({0, 0, gMapWidth, gMapHeight}, *image, image->bounds());
            return true;
        }
        decoded_ = {file, *stamp, std::move(image)};
    }
    // Stretched to the map area whatever the JPEG's size.
    screen_->StretchImage({0, 0, gMapWidth, gMapHeight}, *decoded_.image, decoded_.image->bounds());
    return true;
}

void childMap::SaveCachedImage(const std::string& file) {
    if (gViewZoomed) return;  // the cache and its bounds belong to the view as stored
    // A map taller or wider than the pane is saved black beyond it.
    const gfx::Rect area{gMapRect.left, gMapRect.top, gMapRect.left + gMapWidth, gMapRect.top + gMapHeight};
    // Encodes the map area of the back buffer. A failed encoding or write removes the file, so no
    // earlier cache stays beside bounds that no longer match it.
    const std::optional<std::string> bytes = gfx::EncodeJpeg(backBuffer(), area);
    // Rewritten in place: the cache is written at every fresh rendering.
    if (decoded_.file == file) decoded_ = {};
    // ownFile_ is set again only after a successful write that yields a stamp; for that file
    // UseCachedImage keeps the decoded image even when the stamp is recent.
    ownFile_.clear();
    if (!bytes || !platform::OverwriteFile(file, *bytes)) {
        std::remove(file.c_str());
        return;
    }
    if (const std::optional<FileStamp> stamp = StampOf(file)) {
        ownFile_ = file;
        ownStamp_ = *stamp;
    }
    if (renderProbe_) renderProbe_->CacheImageWritten();
    // The bounds are stored only after a successful write, and the view file is rewritten so
    // NearImageBounds compares against them later.
    gImageBounds[0] = gMapSouth;
    gImageBounds[1] = gMapNorth;
    gImageBounds[2] = gMapWest;
    gImageBounds[3] = gMapEast;
    (void)WriteViewFile();
}

GridTicks GridTicksFor(double south, double north, double west, double east, double lonSpan) {
    GridTicks g;
    // About 12 longitude and 5 latitude intervals: a 60-degree span gives GridInterval(5) = 5, and
    // south 10 with north 50 gives GridInterval(8) = 10.
    const double dLon = GridInterval(lonSpan / 12);
    const double dLat = GridInterval((north - south) / 5);
    // l1 and p1 are the first multiples inside the bounds, l2 and p2 the last. West -7 with step 5
    // gives floor(-1.4) * 5 = -10, which is below -7, so l1 = -5.
    double l1 = std::floor(west / dLon) * dLon;
    if (l1 < west) l1 += dLon;
    double l2 = std::ceil(east / dLon) * dLon;
    if (l2 > east) l2 -= dLon;
    if (l2 == l1) l2 = l1 + 361;  // a whole-world view
    double p1 = std::floor(south / dLat) * dLat;
    if (p1 < south) p1 += dLat;
    double p2 = std::ceil(north / dLat) * dLat;
    if (p2 > north) p2 -= dLat;
    // Offsets are measured east from west, so the walk works across the dateline, where lon wraps
    // from above 180 back to -180.
    const double lastOffset = Proj::LonOffset(l2, west);

    // Takes at most `most` longitudes and stops at the first one east of l2; ticks take up to 12,
    // lines up to 13.
    auto walk = [&](std::vector<double>& out, int most) {
        double lon = l1;
        for (int i = 0; i < most; ++i, lon += dLon) {
            if (lon > 180) lon -= 360;
            if (Proj::LonOffset(lon, west) > lastOffset) break;
            out.push_back(lon);
        }
    };
    walk(g.tickLons, 12);
    walk(g.lineLons, 13);
    // Bounded by count as well, so a NaN or an endless table cannot loop.
    for (double lat = p1; lat < p2 + dLat / 2 && g.tickLats.size() < 1000; lat += dLat) g.tickLats.push_back(lat);
    // Lines skip a latitude equal to south, which lies on the border, while ticks keep it. Ticks
    // run to p2 with half a step of slack for rounding, and lines stop below north.
    for (double lat = p1 == south ? p1 + dLat : p1; lat < north && g.lineLats.size() < 1000; lat += dLat)
        g.lineLats.push_back(lat);
    return g;
}

void childMap::DrawGrid(double south, double north, double west, double east) {
    gfx::DrawContext& dc = *screen_;
    const GridTicks g = GridTicksFor(south, north, west, east, gLonSpan);
    const int w = gMapWidth, h = gMapHeight;
    // Columns are projected along the south edge at the longitude's offset from west; rows at
    // offset 0.
    auto column = [&](double lon) {
        std::int32_t row = 0, col = 0;
        LatLonToPixel(south, Proj::LonOffset(lon, west), &row, &col);
        return col;
    };
    auto rowOf = [&](double lat) {
        std::int32_t row = 0, col = 0;
        LatLonToPixel(lat, 0, &row, &col);
        return row;
    };

    if (gShowLabels) {
        // Ticks are 1% of the map width: 600 pixels give 6-pixel ticks, and a map narrower than
        // 100 pixels gets ticks of length 0.
        const int t = w / 100;
        // Each longitude gets a tick and a label at the bottom and the top, each latitude at the
        // right and the left, with labels placed outside the map area.
        for (double lon : g.tickLons) {
            const int x = column(lon);
            MoveAndLine(dc, x, h, x, h - t, kWhiteColor);
            DrawLatLonLabel(dc, x, h + 4, gLegendFont, lon, HJust::Center, VJust::Top, kBlackColor, false);
            MoveAndLine(dc, x, 0, x, t, kWhiteColor);
            DrawLatLonLabel(dc, x, -6, gLegendFont, lon, HJust::Center, VJust::Bottom, kBlackColor, false);
        }
        for (double lat : g.tickLats) {
            const int y = rowOf(lat);
            MoveAndLine(dc, w, y, w - t, y, kWhiteColor);
            DrawLatLonLabel(dc, w + 3, y, gLegendFont, lat, HJust::Left, VJust::Center, kBlackColor, true);
            MoveAndLine(dc, 0, y, t, y, kWhiteColor);
            DrawLatLonLabel(dc, -3, y, gLegendFont, lat, HJust::Right, VJust::Center, kBlackColor, true);
        }
    }
    // Interior tick marks are left out: the setting never drew anything.
    if (gShowLatLonLines) {
        for (double lon : g.lineLons) {
            const int x = column(lon);
            MoveAndLine(dc, x, h, x, 0, kGridColor);
        }
        for (double lat : g.lineLats) {
            const int y = rowOf(lat);
            MoveAndLine(dc, 0, y, w, y, kGridColor);
        }
    }
}

void childMap::DrawMapTitles() {
    EnsureScreen();
    // Titles go to both the screen and the map image, so a later restore from the map image keeps
    // them; a null map image is skipped.
    gfx::DrawContext* targets[] = {screen_.get(), mapImage_.get()};
    for (gfx::DrawContext* dc : targets)
        if (dc) ClipToRect(*dc, gMapRect.left, gMapRect.top, gMapRect.right, gMapRect.bottom, true);

    // Points are in map-area pixels and the same on every surface: the mask
    // protects exactly where the text is.
    if (gShowLogo && !gLogoText.empty()) {
        auto font = ConfigFontOf(kFontLogo);
        const int th = font ? font->metrics().height : gTextHeight;
        // Centred across the pane, with its top at the font height plus 9 but no lower than the
        // map's bottom: a 16-pixel font gives y = 25.
        const gfx::Point p{gPaneWidth / 2, std::min(gMapHeight, th + 9)};
        for (gfx::DrawContext* dc : targets)
            if (dc) DrawJustifiedText(*dc, p.x, p.y, font, gLogoText, kWhiteColor, kNoColor, HJust::Center, VJust::Top, 2, kBlackColor);
        // The mask gets the same text in white, so its pixels are marked exactly where the title
        // lies.
        if (mask_)
            DrawJustifiedText(*mask_, p.x, p.y, font, gLogoText, kWhiteColor, kNoColor, HJust::Center, VJust::Top, 2,
                              kWhiteColor);
    }
    if (!gInfoText.empty()) {
        auto font = ConfigFontOf(kFontInfo);
        const int th = font ? font->metrics().height : gTextHeight;
        // Left-aligned an eighth of the pane in plus four average characters: 800 pixels wide with
        // 6-pixel characters gives x = 124, bottom-aligned th + 4 above the pane's bottom.
        const gfx::Point p{gPaneWidth / 8 + 4 * gAveCharWidth, gPaneHeight - th - 4};
        for (gfx::DrawContext* dc : targets)
            if (dc) DrawJustifiedText(*dc, p.x, p.y, font, gInfoText, kWhiteColor, kNoColor, HJust::Left, VJust::Bottom, 2, kBlackColor);
        if (mask_)
            DrawJustifiedText(*mask_, p.x, p.y, font, gInfoText, kWhiteColor, kNoColor, HJust::Left, VJust::Bottom, 2,
                              kWhiteColor);
    }
}

void childMap::ShowPlates() {
    EnsureScreen();
    // Draws the plates over the screen, on the sphere too when that control and its context exist,
    // and then the information button again.
    DrawPlatesLayer(*this, *screen_, g3DView ? &Map3DPen(*screen_) : nullptr);
    if (gControls[kControlScienceOnASphere] && sphereDisplay_) DrawPlatesOnSphere(*sphereDisplay_);
    if (gControls[kControlShowInformationButton]) PaneSeams().InformationButton(*this);
}

void childMap::Paint(ui::BackBuffer& buffer, const ui::Rect& damaged) {
    // drawing_ is set during the blit so that a resize cannot start a rendering; symbol places are
    // forgotten, as in a rendering.
    drawing_ = true;
    ForgetPngSymbols();
    gfx::DrawContext dc(buffer);
    // Only the damaged rectangle is copied from the map image, at the same position; before any
    // map image exists nothing is copied.
    if (mapImageSurface_) dc.Blit(damaged, *mapImageSurface_, damaged.topLeft(), gfx::RasterOp::Copy);
    if (mapImageSurface_ && gShowPlates && !gCrossSectionView) DrawPlatesLayer(*this, dc, g3DView ? &Map3DPen(dc) : nullptr);
    drawing_ = false;
    // The step checks the pause itself: the flag belongs to the application.
    if (gAlertEvent) PaneSeams().HighlightAlertEvent(*this);
}

// Grows one bounding rectangle; FlushUpdateRect copies that area back from the map image and
// clears it.
void childMap::AddUpdateRect(const gfx::Rect& r) { updateRect_ = updateRect_.united(r); }

void childMap::FlushUpdateRect() {
    // Without an image there is nothing to copy; the pending rectangle is dropped in either case.
    if (updateRect_.empty() || !mapImageSurface_) {
        updateRect_ = {};
        return;
    }
    EnsureScreen();
    // Save and Restore keep the clip and the map-area origin left by the rendering around a copy
    // done in pane coordinates.
    screen_->Save();
    screen_->ResetClip();
    screen_->SetOrigin({0, 0});
    screen_->Blit(updateRect_, *mapImageSurface_, updateRect_.topLeft(), gfx::RasterOp::Copy);
    screen_->Restore();
    updateRect_ = {};
}

void childMap::CloseTextWindow() {
    PaneSeams().CloseTextWindow(*this);
}

void childMap::UnhighlightInformationButton() {
    // Redrawn plain by the owner-drawn button once it exists.
}

void childMap::OpenText(const std::string& file) {
    // One text window at a time: any open one is closed first.
    CloseTextWindow();
    PaneSeams().OpenTextWindow(*this, file);
}

void childMap::CmInformation() { OpenText(gViewInformation); }
void childMap::CmHelpText() { OpenText("HELP.TXT"); }
void childMap::CmKeyText() { OpenText("KEY.TXT"); }
void childMap::CmTimeoutText() { OpenText("TIMEOUT.TXT"); }

// A pop-up edit acts as a left click where the menu was opened.
void childMap::EditAtRightClick(int mode) {
    // The mode is set before the synthetic click, so EvLButtonDown treats it as that edit at
    // rightClick_; modes 9 to 16 are the edits wired below.
    mouseMode_ = mode;
    EvLButtonDown(rightClick_, 0);
}
void childMap::CmAddCity() { EditAtRightClick(9); }
void childMap::CmAddNewCity() { EditAtRightClick(10); }
void childMap::CmDeleteCity() { EditAtRightClick(11); }
void childMap::CmAddCitiesFromList() { EditAtRightClick(12); }
void childMap::CmAddPlant() { EditAtRightClick(13); }
void childMap::CmAddPlantFromList() { EditAtRightClick(14); }
void childMap::CmDeletePlant() { EditAtRightClick(15); }
void childMap::CmAddLocation() { EditAtRightClick(16); }

void childMap::PassCommand(int id) {
    // PaneSeams handles the event navigation with the same ID the menu sent.
    PaneSeams().Command(*this, id);
}
void childMap::CmNextEvent() { PassCommand(1037); }
void childMap::CmPreviousEvent() { PassCommand(1038); }
void childMap::CmCurrentEvent() { PassCommand(1071); }
void childMap::CmAddState() { AddRegionLabelAtClick("state"); }
void childMap::CmAddBodyOfWater() { AddRegionLabelAtClick("ocean"); }
void childMap::CmAddCountry() { AddRegionLabelAtClick("country"); }
void childMap::CmDeleteState() { DeleteRegionLabel("state"); }
void childMap::CmDeleteCountry() { DeleteRegionLabel("country"); }
void childMap::CmDeleteBodyOfWater() { DeleteRegionLabel("ocean"); }
void childMap::CmDeleteLocation() { DeleteRegionLabel("location"); }

void childMap::BuildAlertView(const QuakeRecord& record) {
    PaneSeams().BuildAlertView(*this, record);
}

// A probe or a band the user chose outlasts the busy state.
void childMap::SetBusy(bool busy) {
    // Clearing busy returns to idle only from the busy mode, so a probe or band mode chosen
    // meanwhile stays.
    if (busy) mouseMode_ = kMouseBusy;
    else if (mouseMode_ == kMouseBusy) mouseMode_ = kMouseIdle;
}

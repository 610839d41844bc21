// What the control panel's buttons, rollers and check boxes do.
#include "app/control_panel.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/buttons.h"
#include "app/clock.h"
#include "app/control_panel_parts.h"
#include "app/dialog_conventions.h"
#include "app/floating_legend.h"
#include "app/frame.h"
#include "app/globals.h"
#include "app/housekeeping.h"
#include "app/layout.h"
#include "app/legend.h"
#include "app/menus.h"
#include "app/region_dialogs.h"
#include "app/slider.h"
#include "app/sound.h"
#include "app/speed.h"
#include "app/view_list.h"
#include "app/view_open.h"
#include "core/config.h"
#include "core/eruption.h"
#include "core/quake.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/proj.h"

namespace gfx = platform::gfx;

namespace ui = platform::ui;
using gfx::Point;
using gfx::Rect;
using namespace control_panel;

// Builds the bounds for zooming around a point: the current longitude span is shrunk or grown by
// 1.8 and centred on lon, and the latitude extent is set in Mercator ordinates so the box follows
// the pane's shape. Example: west -30, east 60 gives span 90; zooming in gives half 25, so for lon
// 10 the box runs from -15 to 35.
ZoomBox ZoomAround(double lat, double lon, double west, double east, bool zoomIn, int paneWidth, int paneHeight) {
    // Below 90 degrees, where the Mercator ordinate is still finite.
    constexpr double kPole = 89.9;
    double span = east - west;
    // A view across the antimeridian has east below west: west 170, east -170 gives -340, wrapped
    // to a span of 20.
    if (span < 0) span += 360;
    if (span == 0) span = 360;  // a whole-world view, as the projection reads it
    // Never wider than the world, so zooming out of it keeps it whole.
    const double half = std::min(zoomIn ? span / 1.8 * 0.5 : span * 1.8 * 0.5, 180.0);
    // Near the equator the scale is taken as 1; elsewhere it is the Mercator distance across one
    // degree of latitude centred on lat, with both ends kept inside the poles.
    const double k = std::fabs(lat) < 10
                         ? 1.0
                         : std::fabs(MercatorY(std::min(lat + 0.5, kPole)) - MercatorY(std::max(lat - 0.5, -kPole)));
    // A pane with zero or negative width or height counts as square, so no division by zero
    // happens here.
    const double aspect = paneWidth > 0 && paneHeight > 0 ? static_cast<double>(paneWidth) / paneHeight : 1.0;
    ZoomBox box;
    // Both edges are wrapped back into -180..180: lon 170 with half 25 gives east 195, stored as
    // -165, so east can end below west as the span reading at the top expects.
    box.east = lon + half;
    if (box.east > 180) box.east -= 360;
    box.west = lon - half;
    if (box.west < -180) box.west += 360;
    const double y = MercatorY(std::clamp(lat, -kPole, kPole));
    // Half the longitude span turned into a Mercator half-height; a zero scale falls back to 1.
    // For a pane 800 by 400 near the equator, dy is half / 2.
    const double dy = half / ((k > 0 ? k : 1.0) * aspect);
    box.north = InverseMercator(y + dy);
    box.south = InverseMercator(y - dy);
    return box;
}

// ---- alert buttons ------------------------------------------------------------------------

void childControl::ShowAlertButtons() {
    // alertPending_ makes CmStopAnimation reopen the stored view when the alert is dismissed.
    ShowIf(zoomToQuake_, true);
    ShowIf(stopAnimation_, true);
    alertPending_ = true;
}

void childControl::ShowZoomButtons(bool on) {
    zoomButtonsShown_ = on;
    ShowIf(zoomIn_, on);
    ShowIf(zoomOut_, on);
}

// ---- highlights -----------------------------------------------------------------------------

std::vector<textButton*> childControl::KioskTextButtons() const {
    return {back_, exit_, worldMenu_, startOver_, plates_, repeat_, pause_, resume_};
}

// The standard panel's bitmap buttons plus the left and right arrows of each roller that exists;
// an absent roller adds nothing.
std::vector<myButton*> childControl::BitmapButtons() const {
    std::vector<myButton*> all = {play_, backArrow_, repeatArrow_, stepBack_, pauseBars_, stepForward_,
                                  rewind_, fastForward_, faster_, slower_};
    for (Roller* r : {quakeRoller_, eruptionRoller_}) {
        if (!r) continue;
        all.push_back(r->leftButton());
        all.push_back(r->rightButton());
    }
    return all;
}

// Sent when one button lights up: every other button of this panel's kind, matched against the id
// in the LParam, loses its highlight, so only the new one stays lit among these lists.
ui::Result childControl::EvButtonHighlighted(ui::WParam, ui::LParam id) {
    if (kind_ == Kind::Kiosk) {
        for (textButton* b : KioskTextButtons()) {
            if (b && b->id() != id) UnhighlightTextButton(this, b);
        }
    } else {
        for (myButton* b : BitmapButtons()) {
            if (b && b->id() != id) UnhighlightMyButton(this, b);
        }
    }
    return 0;
}

// Clears all highlights: the text buttons always, the bitmap ones only on a Standard panel.
void childControl::UnhighlightButtons() {
    for (textButton* b : KioskTextButtons()) UnhighlightTextButton(this, b);
    if (kind_ == Kind::Standard) {
        for (myButton* b : BitmapButtons()) UnhighlightMyButton(this, b);
    }
}

// ---- commands -------------------------------------------------------------------------------

void childControl::Flush() {
    // Flushes the map's pending update rectangle; with no layout it does nothing, as do CloseText
    // and SendMap.
    if (myLayoutWindow* layout = Layout(this)) layout->map().FlushUpdateRect();
}

void childControl::CloseText() {
    if (myLayoutWindow* layout = Layout(this)) layout->map().CloseTextWindow();
}

void childControl::SendFrame(int id) {
    if (gMainFrame) gMainFrame->SendCommand(id);
}

void childControl::SendMap(int id) {
    if (myLayoutWindow* layout = Layout(this)) layout->map().window().SendCommand(id);
}

// Brings the buttons in line with paused_: the pause bars latch while paused, and the pause and
// resume text buttons swap only when both exist.
void childControl::FollowPaused() {
    if (pauseBars_) pauseBars_->SetLatched(paused_);
    if (!pause_ || !resume_) return;
    ShowIf(resume_, paused_);
    ShowIf(pause_, !paused_);
}

void childControl::ShowPaused(bool paused) {
    paused_ = paused;
    FollowPaused();
}

// Clears both the panel's and the global pause flag and any scrubbing, and closes the eruption
// catalogue and info windows before the frame is told to play.
void childControl::CmPlay() {
    paused_ = false;
    gPaused = false;
    scrub_ = 0;
    if (myLayoutWindow* layout = Layout(this)) layout->map().SetBusy(false);
    CloseEruptionCatalogue();
    if (gMainFrame) gMainFrame->CloseInfoWindows();
    SendFrame(kFrameCmPlay);
    FollowPaused();
}

// Only the panel's own flag is set here; the pause itself is left to the frame command, sent after
// pending map updates are flushed.
void childControl::CmPause() {
    paused_ = true;
    if (gMainFrame) gMainFrame->CloseInfoWindows();
    Flush();
    SendFrame(kFrameCmPause);
    scrub_ = 0;
    FollowPaused();
}

// scrub_ of -1 marks rewind held down, 1 fast forward, 0 neither; the release handlers put it back
// to 0.
void childControl::CmRewind() {
    if (gMainFrame) gMainFrame->CloseInfoWindows();
    if (myLayoutWindow* layout = Layout(this)) ClearDisplayedEruptions(layout->mapPane());
    else ClearDisplayedEruptions();
    CloseEruptionCatalogue();
    scrub_ = -1;
}

void childControl::CmFastForward() {
    if (gMainFrame) gMainFrame->CloseInfoWindows();
    if (myLayoutWindow* layout = Layout(this)) ClearDisplayedEruptions(layout->mapPane());
    else ClearDisplayedEruptions();
    CloseEruptionCatalogue();
    if (paused_) Flush();
    CloseText();
    scrub_ = 1;
}

// On release a paused animation stays paused and the map steps to the previous event; a running
// one resumes through CmPlay.
void childControl::CmRewindRelease() {
    if (paused_) Flush();
    scrub_ = 0;
    if (paused_) {
        CmPause();
        SendMap(kMapCmPreviousEvent);
    } else {
        CmPlay();
    }
}

// The fast-forward counterpart of CmRewindRelease, stepping to the next event when paused.
void childControl::CmFastForwardRelease() {
    if (paused_) Flush();
    scrub_ = 0;
    if (paused_) {
        CmPause();
        SendMap(kMapCmNextEvent);
    } else {
        CmPlay();
    }
}

// Pauses first so the single step the map takes is not followed by playing on.
void childControl::CmStepBack() {
    paused_ = true;
    CmPause();
    scrub_ = 0;
    SendMap(kMapCmPreviousEvent);
}

void childControl::CmStepForward() {
    paused_ = true;
    CmPause();
    scrub_ = 0;
    SendMap(kMapCmNextEvent);
}

void childControl::CmRepeat() {
    scrub_ = 0;
    paused_ = false;
    FollowPaused();
    Flush();
    CloseText();
    SendFrame(kFrameCmRepeat);
}

// With one entry in the group view list and gExitWhenDone set, going back leaves the program
// instead of showing the group selection; otherwise the population control is reset to 0 first.
void childControl::CmBack() {
    scrub_ = 0;
    Flush();
    CloseText();
    HideFloatingLegend();
    const int entries = gGroupViewList.Count();
    if (entries == 1 && gExitWhenDone) {
        SendFrame(kCmExit);
        return;
    }
    gControls[kControlPopulation] = 0;
    SendFrame(kFrameCmShowSelectGroup);
}

// Sounding notes are stopped before the speed changes; the speed box is redrawn to show the new
// index.
void childControl::CmFaster() {
    AllNotesOff();
    SetSpeedIndex(SpeedIndex() + 1);
    DrawSpeedBox();
}

void childControl::CmSlower() {
    AllNotesOff();
    SetSpeedIndex(SpeedIndex() - 1);
    DrawSpeedBox();
}

// Shared by the four cutoff commands: steps the roller, redraws it, then calls the given legend
// member so the matching key follows the new cutoff. Notes are stopped even when the roller is
// null.
void childControl::StepRoller(Roller* roller, bool up, int (childLegend::*redrawKey)()) {
    AllNotesOff();
    if (!roller) return;
    if (up) roller->StepUp();
    else roller->StepDown();
    roller->Draw();
    if (myLayoutWindow* layout = Layout(this); layout && layout->legend()) (layout->legend()->*redrawKey)();
}

void childControl::CmQuakeCutoffUp() { StepRoller(quakeRoller_, true, &childLegend::DrawMagnitudeKey); }
void childControl::CmQuakeCutoffDown() { StepRoller(quakeRoller_, false, &childLegend::DrawMagnitudeKey); }
void childControl::CmEruptionCutoffUp() { StepRoller(eruptionRoller_, true, &childLegend::DrawEruptionKey); }
void childControl::CmEruptionCutoffDown() { StepRoller(eruptionRoller_, false, &childLegend::DrawEruptionKey); }

void childControl::CmPlates() {
    Flush();
    CloseText();
    SendFrame(kCmPlates);
}

void childControl::CmExit() { SendFrame(kCmExit); }

void childControl::CmStartOver() {
    scrub_ = 0;
    paused_ = false;
    FollowPaused();
    Flush();
    CloseText();
    SendFrame(kCmStartScreen);
}

void childControl::CmSelectMenu() {
    scrub_ = 0;
    Flush();
    CloseText();
    SendFrame(kFrameCmSelectMenu);
}

// Ends the alert's wait (gAlertPauseLeft 0) and trades the zoom-to-quake button for the zoom
// buttons, keeping the stop button, before a redraw.
void childControl::CmZoomToEarthquake() {
    gAlertPauseLeft = 0;
    ShowIf(zoomToQuake_, false);
    alertPending_ = false;
    ShowZoomButtons(true);
    ShowIf(stopAnimation_, true);
    SendFrame(kCmRedraw);
}

// The new bounds stay in memory: the redraw reopens the view with them, and
// the view file is left as the user saved it.
void childControl::Zoom(bool in) {
    // Without an alert event there is no point to zoom around.
    if (!gAlertEvent) return;
    gAlertPauseLeft = 0;
    // Event coordinates are integers in 1/3600000 of a degree: 126000000 is 35 degrees.
    const double lat = gAlertEvent->latitude / 3600000.0;
    const double lon = gAlertEvent->longitude / 3600000.0;
    const ZoomBox box = ZoomAround(lat, lon, gMapWest, gMapEast, in, gPaneWidth, gPaneHeight);
    // gViewZoomed makes CmStopAnimation reopen the stored view instead of repeating.
    gViewZoomed = true;
    gMapNorth = box.north;
    gMapSouth = box.south;
    gMapEast = box.east;
    gMapWest = box.west;
    SendFrame(kCmRedraw);
}

void childControl::CmZoomIn() { Zoom(true); }
void childControl::CmZoomOut() { Zoom(false); }

// Dismisses the alert: hides the map highlight and the alert buttons and forgets the event; then
// either the stored view is reopened (an alert was pending or the view was zoomed) or the
// animation repeats.
void childControl::CmStopAnimation() {
    myLayoutWindow* layout = Layout(this);
    if (childMap* map = layout ? layout->mapPane() : nullptr; map && map->highlightShown()) map->HideHighlight(true);
    ShowIf(stopAnimation_, false);
    gAlertEvent = nullptr;
    ShowZoomButtons(false);
    ShowIf(zoomToQuake_, false);
    const bool pending = alertPending_;
    alertPending_ = false;
    // A zoom ends with the alert: the view comes back as stored.
    if ((pending || gViewZoomed) && gMainFrame) {
        const std::string name = gMainFrame->currentViewName();
        gMainFrame->OpenView(name.c_str());
    } else {
        SendFrame(kFrameCmRepeat);
    }
}

// The inner block ends the pause, restoring gPaused, before the panel is repainted and the
// animation repeated.
void childControl::CmSetDate() {
    {
        // Held, as behind every modal dialog: the clock's timer still runs meanwhile.
        PauseForDialog pause;
        initDateDialog(this, kInitialDateDialogTemplate).Execute();
    }
    Invalidate();
    SendFrame(kFrameCmRepeat);
}

// Copies the box into gShowEarthquakes and clears the held-off flag, since the user's choice
// overrides it; the legend repaints either way.
void childControl::CmEarthquakesBox() {
    AllNotesOff();
    if (quakesBox_) {
        gShowEarthquakes = quakesBox_->checked();
        gEarthquakesHeldOff = false;
    }
    if (myLayoutWindow* layout = Layout(this); layout && layout->legend()) layout->legend()->Invalidate();
}

void childControl::CmEruptionsBox() {
    AllNotesOff();
    if (eruptionsBox_) {
        gShowEruptions = eruptionsBox_->checked();
        gEruptionsHeldOff = false;
    }
    if (myLayoutWindow* layout = Layout(this); layout && layout->legend()) layout->legend()->Invalidate();
}

// Stores the box as 1 or 0 in the info-spots control, redraws the spots, then repeats the
// animation through CmRepeat.
void childControl::CmInfoBoxesBox() {
    AllNotesOff();
    if (infoBox_) gControls[kControlShowInfoSpots] = infoBox_->checked() ? 1 : 0;
    myLayoutWindow* layout = Layout(this);
    if (childMap* map = layout ? layout->mapPane() : nullptr) map->DrawInfoSpots(false);
    CmRepeat();
}

// Copies the box into gAudio; unlike the other boxes it does not stop sounding notes.
void childControl::CmSoundBox() {
    if (soundBox_) gAudio = soundBox_->checked() ? 1 : 0;
    if (myLayoutWindow* layout = Layout(this); layout && layout->legend()) layout->legend()->Invalidate();
}

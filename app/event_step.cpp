/*
 * Steps the map pane to the next, previous or current earthquake or eruption. Each press builds a
 * Step, which pauses play, clears the markers, opens the catalogues, searches each shown kind for
 * a candidate from its cursor (turning back at an end), picks one, draws it with an information
 * box, and then moves the catalogue cursors and the animation clock to it. EventStepState is one
 * object shared by every pane. It remembers what the last press showed, so the next press starts
 * beside it, unless play, scrubbing or a new view has moved the cursors or the clock since. The
 * free functions at the end hold the start-index, search, choice and box-placement arithmetic.
 */
#include "app/event_step.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/clock.h"
#include "app/commands.h"
#include "app/frame.h"
#include "app/globals.h"
#include "app/layout.h"
#include "app/network_link.h"
#include "app/sound.h"
#include "core/config.h"
#include "core/quake.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/section3d.h"
#include "map/draw.h"
#include "map/eruption_symbols.h"
#include "map/quake_symbols.h"

namespace gfx = platform::gfx;

namespace {

// The three commands that MapPaneCommand passes on to stepping.
constexpr int kMapCmNextEvent = 1037;
constexpr int kMapCmPreviousEvent = 1038;
constexpr int kMapCmCurrentEvent = 1071;

constexpr int kBoxMargin = 5;  // pixels between the text and the box
constexpr int kShadow = 10;    // pixels: width and offset of the drop shadow
constexpr int kMeasureHeight = 50;
// A measuring width wide enough that text breaks only at its own line ends.
constexpr int kNoWrap = 1 << 20;  // texts break at their own line ends only

// A function-local static, so every pane shares one state; ResetEventStepping replaces it with a
// fresh one.
EventStepState& State() {
    static EventStepState state;
    return state;
}

// Returns null when no info font is configured.
std::shared_ptr<const gfx::Font> InfoFont() {
    if (!gFonts[kFontInfo]) return nullptr;
    const ConfigFont& f = *gFonts[kFontInfo];
    return gfx::Font::Create(f.face, f.height, f.weight);
}

TimeValue QuakeTime(const QuakeRecord& q) {
    TimeValue t;
    t.SetDateMinutes(q.date, q.minute);
    return t;
}

// The catalogue side of one step: the candidate found, its text and where it is drawn.
struct Candidate {
    // An index of -1 means nothing was found, and ForChoice then offers no candidate.
    int index = -1;
    bool behind = false;  // found only by turning back
    TimeValue time;
    std::string text;
    QuakeDisplayRecord quake;
    std::unique_ptr<EruptionEvent> eruption;
    std::optional<StepCandidate> ForChoice() const {
        if (index < 0) return std::nullopt;
        return StepCandidate{time, behind};
    }
};

// One press of a step command, in the order the steps run.
class Step {
public:
    // direction is 1 for next, -1 for previous and 0 for the current event.
    Step(childMap& pane, int direction) : pane_(pane), s_(State()), direction_(direction) {}

    // ForgetIfTheClockMoved must run before the searches, because StepStartIndex reads the last
    // direction and kind that it may clear. Eruptions are not searched for the current event.
    void Run() {
        Pause();
        ClearMap();
        OpenCatalogues();
        if (!ChooseMode()) return;
        ForgetIfTheClockMoved();
        if (quakes_) FindQuake();
        if (eruptions_ && direction_ != 0) FindEruption();
        const SteppedKind kind = ChooseStepped(direction_, quake_.ForChoice(), eruption_.ForChoice());
        if (kind == SteppedKind::None) {
            // Nothing is drawn and neither cursor moves.
            gQuakeIndex = quakeEntry_;
            gEruptionIndex = eruptionEntry_;
            return;
        }
        // The symbol's radius keeps the information box clear of the symbol.
        const double radius = kind == SteppedKind::Quake ? ShowQuake() : ShowSteppedEruption();
        DrawInformationBox(kind, radius);
        // Runs after drawing so that the saved cursors and clock are the final ones.
        Remember(kind);
    }

private:
    void Pause() {
        if (gMainFrame) gMainFrame->SendCommand(kCmPause);
    }

    void ClearMap() {
        ClearDisplayedEruptions(&pane_);
        pane_.EraseAllMarkers();
        // The pending alert stays marked, without its rings.
        pane_.HideHighlight(false);
        pane_.EraseMarker();
        pane_.CloseTextWindow();
        if (s_.steppedEruption) {
            EraseEruption(pane_, *s_.steppedEruption, true);
            s_.steppedEruption.reset();
        }
    }

    void OpenCatalogues() {
        // Opening the quake catalogue here also primes the display record and the next record that
        // Play reads.
        if (!gQuakeCatalogue && gShowEarthquakes) {
            if (QuakeDisplayRecord* opened = OpenQuakeCatalogue(false)) {
                gQuakeDisplayRecord = *opened;
                gNextQuakeRecord = opened->quake;
            }
        }
        if (!gEruptionCatalogue && gShowEruptions) OpenEruptionCatalogue();
        // Saved before the searches move the cursors, so a step that finds nothing can restore
        // them.
        quakeEntry_ = gQuakeIndex;
        eruptionEntry_ = gEruptionIndex;
    }

    // Earthquakes alone are searched only when eruptions are not shown, and eruptions alone only
    // when earthquakes are not shown. If both kinds are shown but only the quake catalogue is
    // open, neither is searched and the step does nothing.
    bool ChooseMode() {
        const bool quakesOpen = gShowEarthquakes && gQuakeCatalogue;
        const bool eruptionsOpen = gShowEruptions && gEruptionCatalogue;
        if (quakesOpen && !gShowEruptions) quakes_ = true;
        else if (eruptionsOpen && !gShowEarthquakes) eruptions_ = true;
        else if (quakesOpen && eruptionsOpen) quakes_ = eruptions_ = true;
        return quakes_ || eruptions_;
    }

    // The cursors say where the last step left off only while nothing else
    // moved them: after Play, scrubbing or a new view the clock's own
    // position (the next event to draw) is where stepping starts.
    void ForgetIfTheClockMoved() {
        // Nothing was shown last time, so there is nothing to forget.
        if (s_.shownKind == SteppedKind::None) return;
        // The cursors and clock match what Remember saved, so the last step still stands.
        if (gQuakeIndex == s_.quakeCursor && gEruptionIndex == s_.eruptionCursor && gAnimationTime == s_.clock) return;
        s_.lastDirection = 0;
        s_.shownKind = SteppedKind::None;
        s_.shownIndex = -1;
    }

    // An empty catalogue gives -1.
    static int Clamp(int index, int count) { return count > 0 ? std::clamp(index, 0, count - 1) : -1; }

    // Found behind the unclamped start: the search turned back at an end.
    bool Behind(int found, int start) const { return direction_ * (found - start) < 0; }

    // The start comes from the unclamped cursor, which lets Behind tell a turned-back result from
    // one ahead.
    void FindQuake() {
        const int count = gQuakeCount;
        const int start = StepStartIndex(gQuakeIndex, direction_, s_.lastDirection, s_.shownKind == SteppedKind::Quake);
        if (count <= 0) return;  // an empty catalogue has nothing to step to
        gQuakeIndex = Clamp(start, count);
        QuakeDisplayRecord r;
        // The current event reads the record at the cursor with no search, and it is taken only
        // when it is in view.
        if (direction_ == 0) {
            ReadQuakeAt(gQuakeCatalogue, gQuakeIndex, kFromStart, &r.quake);
            if (IsInView(r)) Take(gQuakeIndex, r);
            return;
        }
        // Records outside the view have their visible bit cleared, so later searches skip them
        // without reading.
        const int found = SearchStep(gQuakeIndex, count, direction_, [&](int i) {
            if (gQuakeVisibleBits && !gQuakeVisibleBits->Test(i)) return StepVerdict::Skip;
            r = QuakeDisplayRecord{};
            ReadQuakeAt(gQuakeCatalogue, i, kFromStart, &r.quake);
            if (IsInView(r)) return StepVerdict::Candidate;
            if (gQuakeVisibleBits) gQuakeVisibleBits->Clear(i);
            return StepVerdict::Skip;
        });
        if (found < 0) return;
        Take(found, r);
        quake_.behind = Behind(found, start);
    }

    void Take(int index, const QuakeDisplayRecord& r) {
        quake_.index = index;
        quake_.quake = r;
        quake_.time = QuakeTime(r.quake);
        quake_.text = FormatQuakeLabel(r.quake);
    }

    // One EruptionEvent is reused for every record tested. Since the search returns at the first
    // candidate, it still holds that candidate's data afterwards.
    void FindEruption() {
        const int count = gEruptionCount;
        const int start =
            StepStartIndex(gEruptionIndex, direction_, s_.lastDirection, s_.shownKind == SteppedKind::Eruption);
        if (count <= 0) return;
        gEruptionIndex = Clamp(start, count);
        auto e = std::make_unique<EruptionEvent>();
        const int found = SearchStep(gEruptionIndex, count, direction_, [&](int i) {
            if (gEruptionVisibleBits && !gEruptionVisibleBits->Test(i)) return StepVerdict::Skip;
            e->ReadAt(gEruptionCatalogue, i);
            if (e->start.t == 0.0) return StepVerdict::Skip;  // unreadable
            if (!PlaceEruption(pane_, *e)) {
                if (gEruptionVisibleBits) gEruptionVisibleBits->Clear(i);
                return StepVerdict::Skip;
            }
            // Only eruptions with a non-zero flag can be stepped to.
            return e->record.flag != 0 ? StepVerdict::Candidate : StepVerdict::Skip;
        });
        if (found < 0) return;
        eruption_.index = found;
        eruption_.behind = Behind(found, start);
        eruption_.time = e->start;
        eruption_.text = FormatEruptionInfo(e->record);
        eruption_.eruption = std::move(e);
    }

    // The cursor of the kind the last step showed, when this step shows the
    // other: the event left behind lies before the new one going forward
    // and after it going back.
    int CursorOfTheOtherKind(SteppedKind other, int entry) const {
        // Example: the last step showed eruption 12. A forward step to a quake leaves the eruption
        // cursor at 13, and a backward step leaves it at 12.
        if (s_.shownKind != other || direction_ == 0) return entry;
        return s_.shownIndex + (direction_ == 1 ? 1 : 0);
    }

    // The dot's radius.
    double ShowQuake() {
        gEruptionIndex = CursorOfTheOtherKind(SteppedKind::Eruption, eruptionEntry_);
        QuakeDisplayRecord r = quake_.quake;
        const double m = pane_.DrawEventDot(r, false);
        // The cursor sits past the shown record going forward and on it going back, which is what
        // StepStartIndex expects next time.
        gQuakeIndex = quake_.index + (direction_ == 1 ? 1 : 0);
        // The clock goes on from the record now at the cursor, so Play draws
        // neither the record it held before the step nor one twice.
        gQuakeDisplayRecord = QuakeDisplayRecord{};
        gNextQuakeTime = ReadQuakeAt(gQuakeCatalogue, gQuakeIndex, kFromStart, &gNextQuakeRecord);
        gQuakeDisplayRecord.quake = gNextQuakeRecord;
        gAnimationTime = quake_.time;
        // The tone sounds only for a positive magnitude at or above the cutoff.
        if (gQuakeSoundOn && gAudio && m > 0 && m >= gMagnitudeSoundCutoff) PlayEarthquakeTone(m);
        point_ = QuakePoint(quake_.quake);
        text_ = quake_.text;
        shownIndex_ = quake_.index;
        return DotRadius(m);
    }

    // Converts for whichever view is active; with none active it gives (0, 0). Rows become y and
    // columns x.
    gfx::Point QuakePoint(const QuakeDisplayRecord& r) {
        std::int32_t row = 0, column = 0;
        if (gMapView) {
            pane_.LatLonToPixel(r.latitude, r.longitude, &row, &column);
        } else if (gCrossSectionView) {
            CrossSectionEventPoint(r.latitude, r.longitude, r.depth, &row, &column);
        } else if (g3DView) {
            Project3DEvent(r.latitude, r.longitude, r.depth, &row, &column);
        }
        return {column, row};
    }

    double ShowSteppedEruption() {
        gQuakeIndex = CursorOfTheOtherKind(SteppedKind::Quake, quakeEntry_);
        EruptionEvent& e = *eruption_.eruption;
        ShowEruption(pane_, e, false, true);
        // Same cursor rule as for quakes: past the shown eruption going forward, on it going back.
        gEruptionIndex = eruption_.index + (direction_ == 1 ? 1 : 0);
        gAnimationTime = e.start;
        gNextEruptionTime = e.start;
        if (gEruptionSoundOn && gAudio && e.record.size >= gEruptionSoundCutoff) PlayEruptionTone(e.record.size);
        point_ = {e.display.x, e.display.y};
        text_ = eruption_.text;
        shownIndex_ = eruption_.index;
        // The state takes ownership so that the next ClearMap can erase this eruption.
        s_.steppedEruption = std::move(eruption_.eruption);
        // The eruption symbol's radius is taken as three times its size.
        return 3.0 * s_.steppedEruption->record.size;
    }

    // Saves the cursors and the clock for ForgetIfTheClockMoved to compare on the next press.
    void Remember(SteppedKind kind) {
        s_.lastDirection = direction_;
        s_.shownKind = kind;
        s_.shownIndex = shownIndex_;
        s_.quakeCursor = gQuakeIndex;
        s_.eruptionCursor = gEruptionIndex;
        s_.clock = gAnimationTime;
    }

    // The marker icon is placed even when the box itself is switched off; the early return at
    // infoBox comes after the icon.
    void DrawInformationBox(SteppedKind kind, double radius) {
        if (text_.empty()) return;
        gfx::DrawContext& dc = *pane_.screen();
        gfx::StateSaver keep(dc);
        dc.ResetClip();
        dc.SetOrigin(MapOrigin());
        const auto font = InfoFont();
        dc.SetFont(font);
        const gfx::Rect measured = dc.MeasureWrapped({0, 0, kNoWrap, kMeasureHeight}, text_, gfx::HAlign::Left);
        const int w = measured.width(), h = measured.height();
        // Roughly radius × cos 45° + 1, the diagonal clearance from the symbol: a radius of 10
        // gives 8.
        const int m = static_cast<int>(radius * 0.707 + 1);
        const InfoBoxPlace place = PlaceInfoBox(point_.x, point_.y, w, h, m, gMapWidth);
        pane_.SetMarkerIcon(place.bigIcon ? place.icon.x + kMarkerIconSize : place.icon.x, place.icon.y, place.bigIcon);

        if (!s_.infoBox) return;
        // The box is the measured text plus kBoxMargin on every side.
        const gfx::Rect box = gfx::Rect::FromSize(place.topLeft.x, place.topLeft.y, w, h).inflated(kBoxMargin, kBoxMargin);
        const bool quake = kind == SteppedKind::Quake;
        dc.SetPen(gfx::Pen::None());
        dc.FillRect(box, gfx::Brush::Solid(ColorOf(quake ? kRedColor : kYellowColor)));
        // The shadow is a strip under the box shifted right by kShadow and a strip at its right
        // side shifted down by kShadow.
        dc.FillRect({box.left + kShadow, box.bottom, box.right + kShadow, box.bottom + kShadow},
                    gfx::Brush::Solid(ColorOf(kBlackColor)));
        dc.FillRect({box.right, box.top + kShadow, box.right + kShadow, box.bottom}, gfx::Brush::Solid(ColorOf(kBlackColor)));
        dc.SetBackMode(gfx::BackMode::Transparent);
        dc.SetTextColor(ColorOf(quake ? kWhiteColor : kBlackColor));
        dc.DrawWrapped({box.left + kBoxMargin, box.top + 3, box.right - 1, box.bottom - 3}, text_, gfx::HAlign::Left);
        // Saved with the shadow included, so that StepCurrentEvent can restore the whole area from
        // the map image.
        s_.lastInfoBox = {box.left, box.top, box.right + kShadow, box.bottom + kShadow};
        // A flush of the pane (the panel's commands, Play) takes the box away again.
        pane_.AddUpdateRect(s_.lastInfoBox.translated(MapOrigin()));
    }

    childMap& pane_;
    EventStepState& s_;
    const int direction_;
    int quakeEntry_ = 0, eruptionEntry_ = 0;
    bool quakes_ = false, eruptions_ = false;
    Candidate quake_, eruption_;
    gfx::Point point_;
    std::string text_;
    int shownIndex_ = -1;
};

// The pane passes only its three event commands.
void MapPaneCommand(childMap& pane, int id) {
    // Next and Previous close the text window here; StepCurrentEvent closes it itself.
    switch (id) {
        case kMapCmNextEvent:
            pane.CloseTextWindow();
            StepEvent(pane, 1);
            break;
        case kMapCmPreviousEvent:
            pane.CloseTextWindow();
            StepEvent(pane, -1);
            break;
        case kMapCmCurrentEvent: StepCurrentEvent(pane); break;
    }
}

// The current event is always an earthquake: without them the map stays as it is.
bool NoCurrentEvent(int direction) { return direction == 0 && !gShowEarthquakes; }

}  // namespace

// Gives other code the shared stepping state.
EventStepState& EventStepping() { return State(); }

void ResetEventStepping() { State() = EventStepState{}; }

void StepEvent(childMap& pane, int direction) {
    // Directions outside -1..1 are ignored, as is a current-event request while earthquakes are
    // hidden.
    if (direction < -1 || direction > 1 || NoCurrentEvent(direction)) return;
    Step(pane, direction).Run();
}

// Each press toggles the information box. It first copies the map image back over the last box,
// then flips infoBox and redraws the current event, so the box shows and hides on alternate
// presses.
void StepCurrentEvent(childMap& pane) {
    EventStepState& s = State();
    pane.CloseTextWindow();
    if (NoCurrentEvent(0)) return;
    if (!s.lastInfoBox.empty()) {
        if (const gfx::Surface* image = pane.mapImageSurface()) {
            gfx::DrawContext& dc = *pane.screen();
            gfx::StateSaver keep(dc);
            dc.ResetClip();
            dc.SetOrigin({0, 0});
            const gfx::Rect r = s.lastInfoBox.translated(MapOrigin());
            // Copies from the same rectangle of the map image, which removes the box and its
            // shadow.
            dc.Blit(r, *image, r.topLeft(), gfx::RasterOp::Copy);
        }
        s.lastInfoBox = {};
    }
    s.infoBox = !s.infoBox;
    StepEvent(pane, 0);
}

void AppPaneSeams::Command(childMap& pane, int id) { MapPaneCommand(pane, id); }

void AppPaneSeams::HighlightAlertEvent(childMap& pane) {
    // The alert is highlighted only while play is paused and an alert event exists.
    if (gPaused && gAlertEvent) pane.HighlightEvent(gAlertEvent, true, true);
}

void AppPaneSeams::BuildAlertView(childMap& pane, const QuakeRecord& record) {
    // When no network link is found, no alert view is built.
    if (NetworkLink* net = NetworkLinkFor("alert view builder")) net->BuildAlertView(pane, record);
}

void InstallEventStepping() {
    // A static object, so the pointer handed to the pane stays valid for the rest of the run.
    static AppPaneSeams seams;
    InstallMapPaneSeams(&seams);
}

void myFrame::CmCurrentEvent() {
    // Nothing is sent when there is no layout.
    if (layout_) layout_->map().window().SendCommand(kMapCmCurrentEvent);
}

// ---- arithmetic -------------------------------------------------------------------------

int StepStartIndex(int index, int direction, int lastDirection, bool lastWasThisKind) {
    // Example with quake 7 shown going forward, so the cursor is at 8: next starts at 8 and
    // previous at 8 - 1 - 1 = 6. Shown going back, the cursor is at 7: next starts at 8 and
    // previous at 6. For the current event, a forward last step gives 7 and any other gives the
    // index itself.
    switch (direction) {
        case 1: return index + (lastDirection != 1 && lastWasThisKind ? 1 : 0);
        case -1: return index - 1 - (lastDirection != -1 && lastWasThisKind ? 1 : 0);
        default: return index - (lastDirection == 1 ? 1 : 0);
    }
}

// The first pass runs from start in the given direction and the second from start the other way,
// so start is tested twice. Example: count 5, start 3, direction 1 tests 3, 4, 3, 2, 1, 0. Returns
// -1 when nothing is found or the input is out of range.
int SearchStep(int start, int count, int direction, const std::function<StepVerdict(int)>& test) {
    if (count <= 0 || (direction != 1 && direction != -1)) return -1;
    start = std::clamp(start, 0, count - 1);
    for (int pass = 0; pass < 2; ++pass, direction = -direction) {
        for (int i = start; i >= 0 && i < count; i += direction)
            if (test(i) == StepVerdict::Candidate) return i;
    }
    return -1;
}

// A candidate found ahead beats one found by turning back. When both are ahead, a forward step
// takes the earlier time and a backward step the later, with ties going to the eruption forward
// and the quake backward.
SteppedKind ChooseStepped(int direction, std::optional<StepCandidate> quake, std::optional<StepCandidate> eruption) {
    if (!quake && !eruption) return SteppedKind::None;
    if (!eruption) return SteppedKind::Quake;
    if (!quake) return SteppedKind::Eruption;
    if (quake->behind != eruption->behind) return quake->behind ? SteppedKind::Eruption : SteppedKind::Quake;
    // Both turned back: the nearer the end is the one a step the other way would take.
    if (quake->behind) direction = -direction;
    if (direction == 1) return quake->time < eruption->time ? SteppedKind::Quake : SteppedKind::Eruption;
    return quake->time >= eruption->time ? SteppedKind::Quake : SteppedKind::Eruption;
}

// Puts the box above the event when there is room; its top is y - h - m - 20. Otherwise it goes 20
// pixels from the top, to the left of the event if a span of w + 2m + 14 fits, and to the right if
// not, with a big icon on the event's left.
InfoBoxPlace PlaceInfoBox(int x, int y, int w, int h, int m, int mapWidth) {
    InfoBoxPlace p;
    const int top = y - h - m - 20;
    if (top >= 0) {
        // A box shifts left by the share of its width that the event lies across the map.
        const double across = mapWidth > 0 ? static_cast<double>(x) / mapWidth : 0.0;
        // Example: x = 300 on a map 600 wide with w = 100 gives across = 0.5, so the box's left
        // edge is 250.
        p.topLeft = {x - static_cast<int>(across * w), top};
        p.icon = {x + m, y + m};
        return p;
    }
    // Example: w = 100 and m = 8 give a span of 130, so an event at x = 200 puts the box's left
    // edge at 70.
    const int span = w + 2 * m + 14;
    if (x - span >= 0) {
        p.topLeft = {x - span, 20};
        p.icon = {x + m, y + m};
    } else {
        p.topLeft = {x + m + span / 2, 20};
        p.icon = {x - m - kMarkerIconSize, y + m};
        p.bigIcon = true;
    }
    return p;
}

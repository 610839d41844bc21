/*
 * Lays out and runs the two live adjuster strips: AdjusterStrip holds the shared timer, buttons
 * and field helpers, while interDialog and XSDialog bind their own edit and up-down ids to the
 * view globals. LoadValues fills the fields and keeps the globals for Cancel. A spin moves an
 * up-down and its edit and restarts a one-shot timer whose tick, like Redraw, OK and
 * UpdateOutline, runs ReadValues and then the redraw callback. OK and Cancel both end in the
 * reopen callback, Cancel after putting the saved globals back.
 */
#include "app/adjusters.h"
#include "app/help.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/prompt_dialogs.h"
#include "core/number_text.h"
#include "core/view.h"

namespace ui = platform::ui;
using ui::ControlKind;
using ui::Rect;

namespace {

// Both the edits' typing limit and what ReadEdit reads back, so a field never holds more than is
// read.
constexpr std::uint16_t kReadChars = 7;
// Each Redraw id lies outside its own strip's field ids; both lead to CmRedraw.
constexpr int kInterRedraw = 109;
constexpr int kSectionRedraw = 111;

// Whole part of a value, held to what an up-down can take.
int WholePart(double v) { return TruncToInt(v, 1e9); }

// OK and Cancel side by side dx apart, with Help and Redraw dy below them.
void AddButtons(ui::DialogTemplate& t, int redrawId, int x, int y, int dx, int dy) {
    t.items.push_back({ControlKind::DefaultButton, ui::IdOk, "OK", 0, Rect::FromSize(x, y, 36, 14)});
    t.items.push_back({ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(x + dx, y, 36, 14)});
    t.items.push_back({ControlKind::Button, kDialogHelpButton, "Help", 0, Rect::FromSize(x, y + dy, 36, 14)});
    t.items.push_back({ControlKind::Button, redrawId, "Redraw", 0, Rect::FromSize(x + dx, y + dy, 36, 14)});
}

}  // namespace

double WrapAzimuth(double degrees) {
    // NaN and infinities give 0. fmod keeps its input's sign, so each loop runs at most once: 725
    // gives 5, -190 gives 170, and both 180 and -180 stay as they are.
    if (!std::isfinite(degrees)) return 0;
    // fmod first, so a huge value takes no loop of millions of turns.
    double a = std::fmod(degrees, 360.0);
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

ui::Rect PlaceClearOf(const ui::Rect& wanted, const ui::Rect& keepFree, ui::Size screen) {
    if (!wanted.intersects(keepFree)) return wanted;
    // Above puts the strip's bottom on the panel's top, below puts its top on the panel's bottom;
    // below wins only if it fits and is strictly nearer, or when above does not fit. Example:
    // wanted 500..580, panel 520..600 and screen height 768 give above at 440, 60 away, over below
    // at 600, 100 away.
    const ui::Rect above = wanted.translated({0, keepFree.top - wanted.bottom});
    const ui::Rect below = wanted.translated({0, keepFree.bottom - wanted.top});
    const bool aboveFits = above.top >= 0, belowFits = below.bottom <= screen.height;
    if (belowFits && (!aboveFits || below.top - wanted.top < wanted.top - above.top)) return below;
    return aboveFits ? above : above.translated({0, -above.top});
}

double AdjusterRange::Clamp(double v) const {
    // NaN and either infinity give low; 120 against kDipRange gives 90.
    if (!std::isfinite(v)) return low;
    return std::clamp(v, low, high);
}

void RegisterAdjusterTemplates() {
    // Registered only when not found, so the call each strip's constructor makes is harmless after
    // the first.
    if (!ui::FindDialogTemplate(kInteractiveTemplate)) {
        ui::DialogTemplate t{kInteractiveTemplate, "", "MS Sans Serif", 8, {10, 320, 258, 401}, ui::dlg::kNoCaption, {}};
        auto row = [&t](const char* label, int edit, int spin, int y) {
            // A spin of the toolkit is two buttons side by side: room for both.
            t.items.push_back({ControlKind::Static, -1, label, 0, Rect::FromSize(6, y + 2, 92, 10)});
            t.items.push_back({ControlKind::Edit, edit, "", ui::ctl::MaxChars(kReadChars), Rect::FromSize(98, y, 32, 12)});
            t.items.push_back({ControlKind::UpDown, spin, "", 0, Rect::FromSize(131, y, 36, 12)});
        };
        // The edit and up-down ids are not paired in order and must match the pairs interDialog
        // uses.
        row("Azimuth (deg from North)", 101, 102, 6);
        row("Pitch (deg from vertical)", 105, 104, 24);
        row("Distance (km)", 107, 106, 42);
        row("Magnification", 103, 108, 60);
        AddButtons(t, kInterRedraw, 172, 14, 38, 30);
        ui::RegisterDialogTemplate(std::move(t));
    }
    if (!ui::FindDialogTemplate(kCrossSectionTemplate)) {
        ui::DialogTemplate t{kCrossSectionTemplate, "", "MS Sans Serif", 8, {2, 382, 355, 423}, ui::dlg::kNoCaption, {}};
        auto column = [&t](const char* label, int edit, int spin, int x) {
            t.items.push_back({ControlKind::Static, -1, label, 0, Rect::FromSize(x, 5, 76, 10)});
            t.items.push_back({ControlKind::Edit, edit, "", ui::ctl::MaxChars(kReadChars), Rect::FromSize(x, 20, 36, 12)});
            t.items.push_back({ControlKind::UpDown, spin, "", 0, Rect::FromSize(x + 37, 20, 36, 12)});
        };
        column("Azimuth (deg)", 105, 106, 6);
        column("Length (km)", 107, 108, 86);
        column("Width (km)", 109, 110, 166);
        AddButtons(t, kSectionRedraw, 270, 4, 40, 20);
        ui::RegisterDialogTemplate(std::move(t));
    }
}

// ---- the shared strip

const ui::ResponseTable& AdjusterStrip::Table() {
    using R = ui::ResponseTableOf<AdjusterStrip, ui::Dialog>;
    static const ui::ResponseTable table = R::Build({
        R::Command(kInterRedraw, &AdjusterStrip::CmRedraw),
        R::Command(kSectionRedraw, &AdjusterStrip::CmRedraw),
        R::Command(kDialogHelpButton, &AdjusterStrip::CmHelp),
    });
    return table;
}

// The comma expression registers the templates before the Dialog base looks up templateId; the
// base still gets parent.
AdjusterStrip::AdjusterStrip(ui::Window* parent, int templateId, std::function<void()> redraw,
                             std::function<void()> reopen)
    : Dialog((RegisterAdjusterTemplates(), parent), templateId),
      redraw_(std::move(redraw)),
      reopen_(std::move(reopen)) {}

void AdjusterStrip::EvTimer(int id) {
    // Other timers go to the base. Spin restarts this one at each step, so the tick comes
    // kAdjusterDelayMs after the last step.
    if (id != kAdjusterTimer) return Dialog::EvTimer(id);
    KillTimer(kAdjusterTimer);  // one redraw per burst of spins
    ApplyAndRedraw();
}

void AdjusterStrip::EvShowWindow(bool shown) {
    if (!shown) KillTimer(kAdjusterTimer);
    Dialog::EvShowWindow(shown);
}

void AdjusterStrip::Spin(ui::Notification& n, int spinId, int editId, bool tenths) {
    n.refuse = true;
    auto* u = Item<ui::UpDown>(spinId);
    if (!u) return;
    // Not held to the range here: the value is held when it is read.
    const int position = u->position() + n.delta;
    // For magnification the position counts tenths: 15 and a step of +1 give 16, shown as 1.6;
    // ReadValues later reads that text, not the position.
    u->SetPosition(position);
    if (auto* e = Item<ui::Edit>(editId))
        e->SetText(tenths ? FormatFixed(position * 0.1, 1, 5) : std::to_string(position));
    SetTimer(kAdjusterTimer, kAdjusterDelayMs);
}

double AdjusterStrip::ReadEdit(int editId) const {
    double v = 0;
    if (auto* e = Item<ui::Edit>(editId)) {
        const std::string typed = e->Text(kReadChars);
        TextScanner scan(typed);
        if (!scan.Double(&v) || !std::isfinite(v)) v = 0;
    }
    return v;
}

bool AdjusterStrip::EditsHoldNumbers(std::initializer_list<NumberEdit> edits) {
    // Checked in the order given, skipping missing edits; only the first bad field is named.
    for (const NumberEdit& n : edits) {
        const auto* e = Item<ui::Edit>(n.id);
        if (!e) continue;
        const std::string typed = e->Text(kReadChars);
        if (TypedNumber(typed)) continue;
        ui::MessageBox(this, std::string(n.label) + ": \"" + typed + "\" is not a number.", "", ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        return false;
    }
    return true;
}

void AdjusterStrip::ShowWhole(int spinId, int editId, double value) {
    // Both get the whole part, so a stored 45.7 shows as 45 and becomes 45 at the next read.
    const int whole = WholePart(value);
    if (auto* u = Item<ui::UpDown>(spinId)) u->SetPosition(whole);
    if (auto* e = Item<ui::Edit>(editId)) e->SetText(std::to_string(whole));
}

void AdjusterStrip::ShowTenths(int spinId, int editId, double value) {
    // 2.37 becomes position 23, shown as 2.3.
    const int position = WholePart(value * 10);
    if (auto* u = Item<ui::UpDown>(spinId)) u->SetPosition(position);
    if (auto* e = Item<ui::Edit>(editId)) e->SetText(FormatFixed(position * 0.1, 1, 5));
}

void AdjusterStrip::SetSpinRange(int spinId, double low, double high) {
    if (auto* u = Item<ui::UpDown>(spinId)) u->SetRange(WholePart(low), WholePart(high));
}

void AdjusterStrip::ApplyAndRedraw() {
    // A bad field was already reported and nothing stored, so there is no redraw.
    if (!ReadValues()) return;
    if (redraw_) redraw_();
}

void AdjusterStrip::CmRedraw() {
    // Drops a pending timed redraw so that it does not follow this one.
    KillTimer(kAdjusterTimer);
    ApplyAndRedraw();
}

void AdjusterStrip::CmHelp() { ShowHelp(helpTopic(), this); }

void AdjusterStrip::CmOk() {
    KillTimer(kAdjusterTimer);
    // A bad field leaves the strip up; the strip is not ended here either way.
    if (!ReadValues()) return;
    if (reopen_) reopen_();
}

void AdjusterStrip::CmCancel() {
    KillTimer(kAdjusterTimer);
    // The globals saved by the last LoadValues go back; the fields are not rewritten.
    RestoreValues();
    if (reopen_) reopen_();
}

// ---- interDialog

const ui::ResponseTable& interDialog::Table() {
    using R = ui::ResponseTableOf<interDialog, AdjusterStrip>;
    static const ui::ResponseTable table = R::Build({
        R::Notify(102, ui::NotifyCode::Spin, &interDialog::EvSpinAzimuth),
        R::Notify(104, ui::NotifyCode::Spin, &interDialog::EvSpinDip),
        R::Notify(106, ui::NotifyCode::Spin, &interDialog::EvSpinDistance),
        R::Notify(108, ui::NotifyCode::Spin, &interDialog::EvSpinMagnification),
    });
    return table;
}

interDialog::interDialog(ui::Window* parent, int templateId, std::function<void()> redraw,
                         std::function<void()> reopen)
    : AdjusterStrip(parent, templateId, std::move(redraw), std::move(reopen)) {}

void interDialog::SetupWindow() {
    AdjusterStrip::SetupWindow();
    // The toolkit's spin stops at its range: the bundled views lie beyond the
    // narrow ranges of old, so the spins reach as far as a value may.
    SetSpinRange(102, -180, 180);
    SetSpinRange(104, kDipRange.low, kDipRange.high);
    SetSpinRange(106, kDistanceRange.low, kDistanceRange.high);
    // The magnification spin counts tenths, hence 1..500.
    SetSpinRange(108, kMagnificationRange.low * 10, kMagnificationRange.high * 10);
}

void interDialog::LoadValues() {
    azimuth_ = gViewAzimuth;
    dip_ = gViewDip;
    distance_ = gViewDistance;
    magnification_ = gMagnification;
    ShowWhole(102, 101, gViewAzimuth);
    ShowWhole(104, 105, gViewDip);
    ShowWhole(106, 107, gViewDistance);
    ShowTenths(108, 103, gMagnification);
}

bool interDialog::ReadValues() {
    // All fields are checked before any global changes. Each value is then wrapped or clamped,
    // stored and written back: azimuth 400 becomes 40, pitch 120 becomes 90, distance 0 becomes 1.
    if (!EditsHoldNumbers({{101, "Azimuth"}, {105, "Pitch"}, {107, "Distance"}, {103, "Magnification"}})) return false;
    gViewAzimuth = WrapAzimuth(ReadEdit(101));
    ShowWhole(102, 101, gViewAzimuth);
    gViewDip = kDipRange.Clamp(ReadEdit(105));
    ShowWhole(104, 105, gViewDip);
    gViewDistance = kDistanceRange.Clamp(ReadEdit(107));
    ShowWhole(106, 107, gViewDistance);
    gMagnification = kMagnificationRange.Clamp(ReadEdit(103));
    ShowTenths(108, 103, gMagnification);
    return true;
}

void interDialog::RestoreValues() {
    gViewAzimuth = azimuth_;
    gViewDip = dip_;
    gViewDistance = distance_;
    gMagnification = magnification_;
}

// ---- XSDialog

const ui::ResponseTable& XSDialog::Table() {
    using R = ui::ResponseTableOf<XSDialog, AdjusterStrip>;
    static const ui::ResponseTable table = R::Build({
        R::Notify(106, ui::NotifyCode::Spin, &XSDialog::EvSpinAzimuth),
        R::Notify(108, ui::NotifyCode::Spin, &XSDialog::EvSpinLength),
        R::Notify(110, ui::NotifyCode::Spin, &XSDialog::EvSpinWidth),
    });
    return table;
}

XSDialog::XSDialog(ui::Window* parent, int templateId, std::function<void()> redraw, std::function<void()> reopen)
    : AdjusterStrip(parent, templateId, std::move(redraw), std::move(reopen)) {}

void XSDialog::SetupWindow() {
    AdjusterStrip::SetupWindow();
    SetSpinRange(106, -180, 180);
    SetSpinRange(108, kSectionLengthRange.low, kSectionLengthRange.high);
    SetSpinRange(110, kSectionWidthRange.low, kSectionWidthRange.high);
}

void XSDialog::LoadValues() {
    // The Length column carries gViewWidth and the Width column the gap between the far and near
    // planes.
    azimuth_ = gViewAzimuth;
    width_ = gViewWidth;
    nearPlane_ = gViewNearPlane;
    farPlane_ = gViewFarPlane;
    ShowWhole(106, 105, gViewAzimuth);
    ShowWhole(108, 107, gViewWidth);
    ShowWhole(110, 109, gViewFarPlane - gViewNearPlane);
}

bool XSDialog::ReadValues() {
    if (!EditsHoldNumbers({{105, "Azimuth"}, {107, "Length"}, {109, "Width"}})) return false;
    gViewAzimuth = WrapAzimuth(ReadEdit(105));
    ShowWhole(106, 105, gViewAzimuth);
    // Held to 1..2000 and split evenly about 0: width 10 gives near -5 and far 5.
    const double w = kSectionWidthRange.Clamp(ReadEdit(109));
    gViewFarPlane = w / 2;
    gViewNearPlane = -w / 2;
    ShowWhole(110, 109, w);
    // The Length field, held to 1..20000, goes into gViewWidth.
    gViewWidth = kSectionLengthRange.Clamp(ReadEdit(107));
    ShowWhole(108, 107, gViewWidth);
    return true;
}

void XSDialog::RestoreValues() {
    gViewAzimuth = azimuth_;
    gViewWidth = width_;
    gViewNearPlane = nearPlane_;
    gViewFarPlane = farPlane_;
}

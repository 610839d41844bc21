/*
 * Shows and reads back the map box, the template search box with its ranges, and the period's
 * times with its loop lengths. Each dialog writes global settings only after OK finds every field
 * acceptable. SettingsDialog supplies Help, refusal messages and number reading that skips fields
 * left as shown. BoxDialog runs that reading over a list of NumberFields whose first four must be
 * north, south, left, right. The date dialogs convert between stored times and the zone-shifted
 * civil times the pickers show, keep an untouched picker at its exact stored time, then hold the
 * current time inside the period and close both catalogues.
 */
#include "app/region_dialogs.h"
#include "app/help.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/prompt_dialogs.h"
#include "core/eruption.h"
#include "core/number_text.h"
#include "core/quake.h"
#include "core/view.h"

namespace ui = platform::ui;
using platform::CivilTime;
using ui::ControlKind;
using ui::Rect;

namespace {

// Edit limits: fourteen characters for a box value and five for a loop length; OK reads back no
// more than these.
constexpr std::size_t kBoxChars = 14;
constexpr std::size_t kLoopChars = 5;
constexpr const char* kPickerFormat = "yyyy/MM/dd HH:mm:ss";
// As the view file takes them: its reader refuses more.
constexpr double kMaxLoopDays = 1000000, kMaxLoopMinutes = 1440000;

// Compares the six shown fields; a picker whose time still equals what was set counts as left
// alone.
bool SameTime(const CivilTime& a, const CivilTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

// Spreads two or three 50-wide buttons evenly: the width is split into n equal steps and each
// button is centred in its step. For the 215-wide box with Help, step is 71 and x0 is 10, so the
// buttons start at 10, 81 and 152.
void AddButtons(ui::DialogTemplate& t, int y, bool help) {
    const int w = t.rect.width();
    const int n = help ? 3 : 2;
    const int step = w / n;
    const int x0 = (step - 50) / 2;
    t.items.push_back({ControlKind::DefaultButton, ui::IdOk, "OK", 0, Rect::FromSize(x0, y, 50, 14)});
    t.items.push_back({ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(x0 + step, y, 50, 14)});
    if (help)
        t.items.push_back({ControlKind::Button, kDialogHelpButton, "Help", 0, Rect::FromSize(x0 + 2 * step, y, 50, 14)});
}

// The label has id -1 and sits 2 units lower than its edit; the edit starts 4 units past the
// label's width.
void AddLabelledEdit(ui::DialogTemplate& t, const char* label, int id, int x, int y, int labelWidth, int editWidth) {
    t.items.push_back({ControlKind::Static, -1, label, 0, Rect::FromSize(x, y + 2, labelWidth, 10)});
    t.items.push_back({ControlKind::Edit, id, "", 0, Rect::FromSize(x + labelWidth + 4, y, editWidth, 12)});
}

// With no label the picker moves left to 6 and takes the strip alone.
void AddPicker(ui::DialogTemplate& t, const char* label, int id, int y) {
    if (label) t.items.push_back({ControlKind::Static, -1, label, 0, Rect::FromSize(8, y + 2, 40, 10)});
    // Date and time side by side, each with room for its digits.
    t.items.push_back({ControlKind::DateTimePicker, id, "", 0, Rect::FromSize(label ? 48 : 6, y, 240, 14)});
}

// Both catalogues are opened again at the new time by the animation.
void CloseCatalogues() {
    CloseQuakeCatalogue();
    CloseEruptionCatalogue();
}

// Below the start becomes the start, past the end becomes the end; if the start were after the
// end, the end would win because it is applied second.
void ClampCurrentTime() {
    if (gAnimationTime < gPeriodStart) gAnimationTime = gPeriodStart;
    if (gAnimationTime > gViewEnd) gAnimationTime = gViewEnd;
}

}  // namespace

// ---- the arithmetic

std::optional<double> FieldNumber(std::string_view text) { return TypedNumber(text); }

// Adds the zone offset before splitting, so the pickers show local civil time; StoredTime
// subtracts the same offset.
CivilTime DisplayTime(TimeValue stored, TimeValue offset) {
    CivilTime c;
    SplitTime((stored + offset).t, &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second);
    return c;
}

// Each shown field is clamped into a calendar range before packing. The day is held only to 1..31,
// not to the month's length. With withSeconds false the seconds become 0.
TimeValue StoredTime(const CivilTime& shown, TimeValue offset, bool withSeconds) {
    PackedDate date;
    date.year = static_cast<std::uint16_t>(std::clamp(shown.year, 1, 9999));
    date.month = static_cast<std::uint8_t>(std::clamp(shown.month, 1, 12));
    date.day = static_cast<std::uint8_t>(std::clamp(shown.day, 1, 31));
    const int minute = std::clamp(shown.hour, 0, 23) * 60 + std::clamp(shown.minute, 0, 59);
    TimeValue t;
    t.SetDateMinuteSecond(date, minute, withSeconds ? std::clamp(shown.second, 0, 59) : 0);
    return t - offset;
}

PackedDate DateOf(TimeValue t) {
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    SplitTime(t.t, &y, &m, &d, &h, &mi, &s);
    PackedDate date;
    date.year = static_cast<std::uint16_t>(y);
    date.month = static_cast<std::uint8_t>(m);
    date.day = static_cast<std::uint8_t>(d);
    return date;
}

// Minutes since midnight with the seconds dropped: 13:45:30 gives 825.
int MinuteOfDay(TimeValue t) {
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    SplitTime(t.t, &y, &m, &d, &h, &mi, &s);
    return h * 60 + mi;
}

// Returns an empty string when the box is usable, and equal latitudes are reported before the
// order check. Longitudes are not compared, so a left longitude east of the right one passes.
std::string CheckLatLonBox(const LatLonBox& box, std::string_view northName, std::string_view southName) {
    if (box.north == box.south)
        return std::string(northName) + " and " + std::string(southName) + " are the same: the map has no height.";
    if (box.south > box.north)
        return std::string(southName) + " is north of " + std::string(northName) + ".";
    return {};
}

// ---- templates

void RegisterRegionDialogTemplates() {
    // The edit ids given here are the ones the matching dialogs' NumberFields look up.
    if (!ui::FindDialogTemplate(kLatLonDialogTemplate)) {
        ui::DialogTemplate t{kLatLonDialogTemplate, "Latitude & Longitude Limits", "MS Sans Serif", 8,
                             {0, 0, 215, 127}, 0, {}};
        AddLabelledEdit(t, "North Latitude", 101, 60, 10, 60, 60);
        AddLabelledEdit(t, "Left Longitude", 103, 8, 40, 56, 40);
        AddLabelledEdit(t, "Right Longitude", 102, 110, 40, 56, 40);
        AddLabelledEdit(t, "South Latitude", 104, 60, 70, 60, 60);
        AddButtons(t, 104, true);
        ui::RegisterDialogTemplate(std::move(t));
    }
    if (!ui::FindDialogTemplate(kTemplateBoxDialogTemplate)) {
        ui::DialogTemplate t{kTemplateBoxDialogTemplate, "Limits and Range for Templates", "MS Sans Serif", 8,
                             {0, 0, 262, 152}, 0, {}};
        AddLabelledEdit(t, "North Latitude", 361, 80, 8, 60, 60);
        AddLabelledEdit(t, "Left Longitude", 363, 8, 34, 56, 50);
        AddLabelledEdit(t, "Right Longitude", 364, 136, 34, 60, 50);
        AddLabelledEdit(t, "South Latitude", 362, 80, 60, 60, 60);
        AddLabelledEdit(t, "Latitude Range", 366, 8, 92, 56, 50);
        AddLabelledEdit(t, "Longitude Range", 367, 136, 92, 60, 50);
        AddButtons(t, 128, true);
        ui::RegisterDialogTemplate(std::move(t));
    }
    if (!ui::FindDialogTemplate(kDateDialogTemplate)) {
        ui::DialogTemplate t{kDateDialogTemplate, "Set Dates and Times", "MS Sans Serif", 8, {0, 0, 296, 122}, 0, {}};
        // dateDialog reads these picker ids; the one-picker template below reuses 1044 for its
        // Initial picker.
        AddPicker(t, "Initial", 1044, 8);
        AddPicker(t, "Current", 1045, 28);
        AddPicker(t, "Final", 1046, 48);
        AddLabelledEdit(t, "Days to Loop", 125, 8, 72, 56, 36);
        AddLabelledEdit(t, "Minutes to Loop", 126, 112, 72, 60, 36);
        AddButtons(t, 100, true);
        ui::RegisterDialogTemplate(std::move(t));
    }
    if (!ui::FindDialogTemplate(kInitialDateDialogTemplate)) {
        // The picker takes the strip's width; the buttons go under it.
        ui::DialogTemplate t{kInitialDateDialogTemplate, "Set Initial Time", "MS Sans Serif", 8, {0, 0, 268, 40}, 0, {}};
        AddPicker(t, nullptr, 1044, 4);
        t.items.push_back({ControlKind::DefaultButton, ui::IdOk, "OK", 0, Rect::FromSize(160, 22, 48, 14)});
        t.items.push_back({ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(212, 22, 48, 14)});
        ui::RegisterDialogTemplate(std::move(t));
    }
}

// ---- the shared dialog

const ui::ResponseTable& SettingsDialog::Table() {
    using R = ui::ResponseTableOf<SettingsDialog, ui::Dialog>;
    // The Help button in every template goes to CmHelp, which opens the topic given at
    // construction.
    static const ui::ResponseTable table = R::Build({
        R::Command(kDialogHelpButton, &SettingsDialog::CmHelp),
    });
    return table;
}

SettingsDialog::SettingsDialog(ui::Window* parent, int templateId, int helpTopic)
    : Dialog((RegisterRegionDialogTemplates(), parent), templateId), helpTopic_(helpTopic) {}

void SettingsDialog::CmHelp() { ShowHelp(helpTopic_, this); }

void SettingsDialog::Refuse(const std::string& text) {
    ui::MessageBox(this, text, caption(), ui::Buttons::Ok, ui::Icon::Exclamation);
}

// Keeps the text exactly as shown, so ReadNumber can tell whether the field was touched.
void SettingsDialog::ShowNumber(NumberField& f) {
    f.shown = FormatGeneral(*f.setting, 9);
    if (auto* e = Item<ui::Edit>(f.id)) e->SetText(f.shown);
}

// An untouched field keeps the exact stored value rather than its formatted text, so digits the
// text rounds away are not lost. The shown text is cut to maxChars for the comparison, to match
// what the edit returns. A changed value must parse and, when positive is set, be above 0. It is
// then clamped to low..high, so 95 typed as a latitude becomes 90.
bool SettingsDialog::ReadNumber(NumberField& f, std::size_t maxChars) {
    const auto* e = Item<ui::Edit>(f.id);
    // With no edit found, the shown text stands in, so the field counts as untouched.
    const std::string typed = e ? e->Text(maxChars) : f.shown;
    if (typed == f.shown.substr(0, maxChars)) {
        f.value = *f.setting;
        return true;
    }
    const std::optional<double> v = FieldNumber(typed);
    if (!v) {
        Refuse(std::string(f.label) + ": \"" + typed + "\" is not a number.");
        return false;
    }
    if (f.positive && !(*v > 0)) {
        Refuse(std::string(f.label) + " must be more than 0.");
        return false;
    }
    f.value = std::clamp(*v, f.low, f.high);
    return true;
}

// ---- the box dialogs

BoxDialog::BoxDialog(ui::Window* parent, int templateId, std::vector<NumberField> fields)
    : SettingsDialog(parent, templateId, 1023), fields_(std::move(fields)) {}

void BoxDialog::SetupWindow() {
    SettingsDialog::SetupWindow();
    for (NumberField& f : fields_) {
        if (auto* e = Item<ui::Edit>(f.id)) e->SetTextLimit(kBoxChars);
        ShowNumber(f);
    }
}

// Every field is read before any is stored, so a single refusal leaves all settings as they were
// and keeps the dialog open.
void BoxDialog::CmOk() {
    for (NumberField& f : fields_)
        if (!ReadNumber(f, kBoxChars)) return;
    // The first two fields give both the values and the names for the latitude check.
    const std::string fault =
        CheckLatLonBox({fields_[0].value, fields_[1].value, fields_[2].value, fields_[3].value}, fields_[0].label,
                       fields_[1].label);
    if (!fault.empty()) return Refuse(fault);
    // Reached only when every field and the box passed.
    for (NumberField& f : fields_) *f.setting = f.value;
    Dialog::CmOk();
}

// The order matters: north and south first, for the box check in CmOk.
latlonDialog::latlonDialog(ui::Window* parent, int templateId)
    : BoxDialog(parent, templateId,
                {{101, "North Latitude", -90, 90, &gMapNorth, {}},
                 {104, "South Latitude", -90, 90, &gMapSouth, {}},
                 {103, "Left Longitude", -180, 180, &gMapWest, {}},
                 {102, "Right Longitude", -180, 180, &gMapEast, {}}}) {}

// Both range fields are positive ones: 0 or less is refused, and larger values clamp to 180 and
// 360.
TlatlonDialog::TlatlonDialog(ui::Window* parent, int templateId)
    : BoxDialog(parent, templateId,
                {{361, "North Latitude", -90, 90, &gSearchNorth, {}},
                 {362, "South Latitude", -90, 90, &gSearchSouth, {}},
                 {363, "Left Longitude", -180, 180, &gSearchWest, {}},
                 {364, "Right Longitude", -180, 180, &gSearchEast, {}},
                 {366, "Latitude Range", 0, 180, &gTemplateLatRange, {}, 0, true},
                 {367, "Longitude Range", 0, 360, &gTemplateLonRange, {}, 0, true}}) {}

// ---- dateDialog

dateDialog::dateDialog(ui::Window* parent, int templateId) : SettingsDialog(parent, templateId, 1044) {}

// The shown times are kept so CmOk can tell which pickers the user changed.
void dateDialog::SetupWindow() {
    SettingsDialog::SetupWindow();
    shownStart_ = DisplayTime(gPeriodStart, gTimeZoneOffset);
    shownCurrent_ = DisplayTime(gAnimationTime, gTimeZoneOffset);
    shownEnd_ = DisplayTime(gViewEnd, gTimeZoneOffset);
    auto show = [this](int id, const CivilTime& t) {
        if (auto* p = Item<ui::DateTimePicker>(id)) {
            p->SetFormat(kPickerFormat);
            p->SetTime(t);
        }
    };
    show(1044, shownStart_);
    show(1045, shownCurrent_);
    show(1046, shownEnd_);
    // The loop lengths are shown as whole numbers, and their text is kept for the same comparison.
    shownDays_ = std::to_string(gDaysToLoop);
    shownMinutes_ = std::to_string(gMinutesToLoop);
    if (auto* e = Item<ui::Edit>(125)) {
        e->SetTextLimit(kLoopChars);
        e->SetText(shownDays_);
    }
    if (auto* e = Item<ui::Edit>(126)) {
        e->SetTextLimit(kLoopChars);
        e->SetText(shownMinutes_);
    }
}

void dateDialog::CmOk() {
    // A picker left as it was keeps its time exactly: the calendar shows no
    // time past 2099, and the seconds of a stored time may be fractional.
    auto read = [this](int id, const CivilTime& shown, TimeValue stored) {
        const auto* p = Item<ui::DateTimePicker>(id);
        if (!p || SameTime(p->time(), shown)) return stored;
        return StoredTime(p->time(), gTimeZoneOffset);
    };
    // Each picker is read on its own; the current time is not checked against start or end here,
    // but is pulled into the period afterwards.
    const TimeValue start = read(1044, shownStart_, gPeriodStart);
    const TimeValue current = read(1045, shownCurrent_, gAnimationTime);
    const TimeValue end = read(1046, shownEnd_, gViewEnd);
    // The fields point at local copies, so no global changes before every check passes.
    NumberField days{125, "Days to Loop", 0, kMaxLoopDays, nullptr, shownDays_};
    NumberField minutes{126, "Minutes to Loop", 0, kMaxLoopMinutes, nullptr, shownMinutes_};
    double storedDays = gDaysToLoop, storedMinutes = gMinutesToLoop;
    days.setting = &storedDays;
    minutes.setting = &storedMinutes;
    // The loop fields are read here rather than by ReadNumber: a negative gets its own refusal and
    // a fraction is cut to its whole part, so 2.9 days reads as 2.
    for (NumberField* f : {&days, &minutes}) {
        const auto* e = Item<ui::Edit>(f->id);
        const std::string typed = e ? e->Text(kLoopChars) : f->shown;
        if (typed == f->shown) {
            f->value = *f->setting;
            continue;
        }
        const std::optional<double> v = FieldNumber(typed);
        if (!v) return Refuse(std::string(f->label) + ": \"" + typed + "\" is not a number.");
        if (*v < 0) return Refuse(std::string(f->label) + " cannot be negative.");
        f->value = std::min(std::trunc(*v), f->high);
    }
    // Checked after both loop fields, so those refusals come first; a start equal to the end
    // passes.
    if (start > end) return Refuse("The Initial time is later than the Final time.");

    // The calendar fields follow a time that changed; an unchanged one keeps
    // them, as a time past 2099 has no calendar date of its own.
    if (start != gPeriodStart) {
        gPeriodStart = start;
        gViewMinDate = DateOf(start);
        gViewMinMinute = MinuteOfDay(start);
    }
    // The values are whole and fit in five characters, so these casts keep them exactly.
    gDaysToLoop = static_cast<std::int32_t>(days.value);
    gMinutesToLoop = static_cast<std::int32_t>(minutes.value);
    // The current time is stored as read and then held inside the new period.
    gAnimationTime = current;
    if (end != gViewEnd) {
        gViewEnd = end;
        gViewMaxDate = DateOf(end);
        gViewMaxMinute = MinuteOfDay(end);
    }
    // Runs after both ends are set, so it uses the new period.
    ClampCurrentTime();
    CloseCatalogues();
    Dialog::CmOk();
}

// ---- initDateDialog

initDateDialog::initDateDialog(ui::Window* parent, int templateId) : SettingsDialog(parent, templateId, 1044) {}

void initDateDialog::SetupWindow() {
    SettingsDialog::SetupWindow();
    // Kept so CmOk can tell whether the picker was changed.
    shown_ = DisplayTime(gPeriodStart, gTimeZoneOffset);
    if (auto* p = Item<ui::DateTimePicker>(1044)) {
        p->SetFormat(kPickerFormat);
        p->SetTime(shown_);
    }
}

void initDateDialog::CmOk() {
    const auto* p = Item<ui::DateTimePicker>(1044);
    // Only a changed picker moves the start. Its seconds are dropped and the start is rebuilt from
    // the date and minute, so 08:15:42 becomes 08:15:00.
    if (p && !SameTime(p->time(), shown_)) {
        const TimeValue t = StoredTime(p->time(), gTimeZoneOffset, false);
        // A time equal to the view's end passes.
        if (t > gViewEnd) return Refuse("The Initial time is later than the end of the view's period.");
        gViewMinDate = DateOf(t);
        gViewMinMinute = MinuteOfDay(t);
        gPeriodStart.SetDateMinutes(gViewMinDate, gViewMinMinute);
    }
    // Runs even when nothing changed, and the catalogues are closed either way.
    ClampCurrentTime();
    CloseCatalogues();
    Dialog::CmOk();
}

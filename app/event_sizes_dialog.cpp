/*
 * Builds the Event Sizes template and runs dsDialog over it: edits for the magnitude range, the
 * depth range and the two dot sizes, with up-down controls beside the magnitude and depth edits. A
 * magnitude spin shows its position as the number. A depth spin's position is an index into
 * kDepthSteps, and the edit shows that step's depth. CmOk reads each edit as a whole number within
 * its allowed range, then stores the dot sizes, the magnitudes and the depths in that order,
 * checking each pair first. A refusal in a later group therefore leaves the earlier groups already
 * stored.
 */
#include "app/event_sizes_dialog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

#include "app/globals.h"
#include "app/help.h"
#include "app/prompt_dialogs.h"
#include "core/number_text.h"
#include "core/view.h"
#include "map/proj.h"

namespace ui = platform::ui;
using ui::ControlKind;
using ui::Rect;

namespace {

// Each edit holds four characters, and the same limit is used when reading them back.
constexpr std::uint16_t kFieldChars = 4;

}  // namespace

void RegisterEventSizesTemplate() {
    // Registered only once, on first use.
    if (ui::FindDialogTemplate(kEventSizesTemplate)) return;
    // The captions take two lines of the toolkit's own font, which is larger
    // than the one the dialog units come from: room for both, and a little more.
    ui::DialogTemplate t{kEventSizesTemplate, "Event Sizes", "MS Sans Serif", 8, {0, 0, 216, 255}, 0, {}};
    auto label = [&t](const char* text, int x, int y, int w, int h) {
        t.items.push_back({ControlKind::Static, -1, text, 0, Rect::FromSize(x, y, w, h)});
    };
    // A spin id of 0 means the edit has no up-down beside it.
    auto field = [&t](int edit, int spin, int x, int y) {
        t.items.push_back({ControlKind::Edit, edit, "", ui::ctl::MaxChars(kFieldChars), Rect::FromSize(x, y, 28, 14)});
        if (spin) t.items.push_back({ControlKind::UpDown, spin, "", 0, Rect::FromSize(x + 30, y, 20, 14)});
    };
    label("The minimum and maximum magnitudes control the scaling of the dot sizes.", 8, 4, 200, 26);
    label("Minimum Magnitude", 8, 34, 80, 10); field(101, 103, 96, 32);
    label("Maximum Magnitude", 8, 54, 80, 10); field(102, 104, 96, 52);
    label("Dot size is the radius, in pixels, the dot will be on a 640x480 screen.", 8, 74, 200, 26);
    label("Max. dot size", 8, 104, 80, 10); field(109, 0, 96, 102);
    label("Min. dot size", 8, 122, 80, 10); field(110, 0, 96, 120);
    label("The minimum and maximum depths control the earthquake colors.", 8, 142, 200, 26);
    label("Minimum Depth", 8, 172, 80, 10); field(105, 107, 96, 170);
    label("Maximum Depth", 8, 192, 80, 10); field(106, 108, 96, 190);
    t.items.push_back({ControlKind::DefaultButton, ui::IdOk, "OK", 0, Rect::FromSize(14, 230, 50, 14)});
    t.items.push_back({ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(83, 230, 50, 14)});
    t.items.push_back({ControlKind::Button, kDialogHelpButton, "Help", 0, Rect::FromSize(152, 230, 50, 14)});
    ui::RegisterDialogTemplate(std::move(t));
}

namespace {

// The range that SetupWindow gives to each up-down control.
struct SpinRange {
    int id, low, high;
};
// The magnitude spins range over magnitudes directly. The depth spins run from 0 to 10, which are
// indexes into the 11 entries of kDepthSteps.
constexpr SpinRange kRanges[] = {{103, -9, 6}, {104, 0, 10}, {107, 0, 9}, {108, 0, 10}};

// What the view file's reader takes for each field: magnitudes -10 to 10,
// depths any whole number (four characters hold). Dot sizes are held to what
// can be drawn (DotSizeLimit).
struct Field {
    int id;
    const char* label;
    int low, high;
};
// ReadWhole finds a field's label and limits by its edit id. For the two dot sizes, the upper
// limit here is replaced by DotSizeLimit() when the field is read.
constexpr Field kFields[] = {
    {101, "Minimum Magnitude", -10, 10}, {102, "Maximum Magnitude", -10, 10},
    {109, "Max. dot size", 1, INT_MAX}, {110, "Min. dot size", 1, INT_MAX},
    {105, "Minimum Depth", INT_MIN, INT_MAX}, {106, "Maximum Depth", INT_MIN, INT_MAX},
};

}  // namespace

// Returns the first step at or above the depth: 30 km gives index 6 (50 km), -10 km gives 0 and
// 800 km gives 10.
int DepthStepIndex(double depthKm) {
    for (std::size_t i = 0; i < kDepthSteps.size(); ++i)
        if (kDepthSteps[i] >= depthKm) return static_cast<int>(i);
    return static_cast<int>(kDepthSteps.size()) - 1;
}

// Built once on first call, it sends the four spin notifications and the Help button to their
// handlers.
const ui::ResponseTable& dsDialog::Table() {
    using R = ui::ResponseTableOf<dsDialog, ui::Dialog>;
    static const ui::ResponseTable table = R::Build({
        R::Notify(103, ui::NotifyCode::Spin, &dsDialog::EvSpinMinMagnitude),
        R::Notify(104, ui::NotifyCode::Spin, &dsDialog::EvSpinMaxMagnitude),
        R::Notify(107, ui::NotifyCode::Spin, &dsDialog::EvSpinMinDepth),
        R::Notify(108, ui::NotifyCode::Spin, &dsDialog::EvSpinMaxDepth),
        R::Command(kDialogHelpButton, &dsDialog::CmHelp),
    });
    return table;
}

// The comma expression registers the template before the Dialog base looks it up by templateId.
dsDialog::dsDialog(ui::Window* parent, int templateId)
    : Dialog((RegisterEventSizesTemplate(), parent), templateId) {}

void dsDialog::SetupWindow() {
    Dialog::SetupWindow();
    // Ranges are set before positions so that each position lies within its range.
    for (const SpinRange& r : kRanges)
        if (auto* u = Item<ui::UpDown>(r.id)) u->SetRange(r.low, r.high);
    auto show = [this](int editId, int value) {
        if (auto* e = Item<ui::Edit>(editId)) e->SetText(std::to_string(value));
    };
    auto place = [this](int spinId, int position) {
        if (auto* u = Item<ui::UpDown>(spinId)) u->SetPosition(position);
    };
    show(101, gMinMagnitude); place(103, gMinMagnitude);
    show(102, gMaxMagnitude); place(104, gMaxMagnitude);
    // A stored depth is shown as the step at or above it, so 30 km shows as 50 and is stored as 50
    // if OK is pressed.
    const int minStep = DepthStepIndex(gMinDepth), maxStep = DepthStepIndex(gMaxDepth);
    show(105, kDepthSteps[static_cast<std::size_t>(minStep)]); place(107, minStep);
    show(106, kDepthSteps[static_cast<std::size_t>(maxStep)]); place(108, maxStep);
    show(109, gMaxDotSize);
    show(110, gMinDotSize);
}

// Marks the notification refused so the control does not move itself; this handler sets the
// position. min and max allow for a range given high-to-low. For example, the minimum depth at
// position 5 with delta +1 moves to 6 and shows 50.
void dsDialog::Spin(ui::Notification& n, int spinId, int editId, bool depth) {
    n.refuse = true;
    auto* u = Item<ui::UpDown>(spinId);
    if (!u) return;
    const int position = std::clamp(u->position() + n.delta, std::min(u->low(), u->high()), std::max(u->low(), u->high()));
    u->SetPosition(position);
    // Clamping to 0..10 keeps the index inside the eleven depth steps.
    const int shown = depth ? kDepthSteps[static_cast<std::size_t>(std::clamp(position, 0, 10))] : position;
    if (auto* e = Item<ui::Edit>(editId)) e->SetText(std::to_string(shown));
}

void dsDialog::CmHelp() { ShowHelp(help_topic::kEventSizes, this); }

// Applies the header's formula to the current map and screen heights; for example map 360 and
// screen 480 give (359 × 240) / 480 = 179.
int DotSizeLimit() { return DotSizeLimit(gMapHeight, gScreenHeight); }

// Shows a message box for a failed field, so the caller only has to stop.
std::optional<int> dsDialog::ReadWhole(int editId) {
    const auto field = std::find_if(std::begin(kFields), std::end(kFields), [editId](const Field& f) { return f.id == editId; });
    const auto* e = Item<ui::Edit>(editId);
    if (field == std::end(kFields) || !e) return 0;
    const std::string typed = e->Text(kFieldChars);
    const std::optional<double> number = TypedNumber(typed);
    if (!number) {
        RefuseField(std::string(field->label) + ": \"" + typed + "\" is not a number.");
        return std::nullopt;
    }
    const bool dot = editId == 109 || editId == 110;
    const int high = dot ? DotSizeLimit() : field->high;
    // Truncates before the range check, so "3.7" is checked and returned as 3.
    const double whole = std::trunc(*number);
    if (whole < field->low || whole > high) {
        RefuseField(std::string(field->label) + " must be between " + std::to_string(field->low) + " and " +
                    std::to_string(high) +
                    (dot ? ", the largest radius on a 640x480 screen whose dot still fits the map." : "."));
        return std::nullopt;
    }
    return static_cast<int>(whole);
}

void dsDialog::RefuseField(const std::string& text) {
    ui::MessageBox(this, text, caption(), ui::Buttons::Ok, ui::Icon::Exclamation);
}

// Beeps and shows one fixed message under a caption that names the pair at fault.
void dsDialog::Refuse(const char* caption) {
    ui::Beep(ui::BeepKind::Default);
    ui::MessageBox(this, "Minimum must be less than maximum", caption, ui::Buttons::Ok, ui::Icon::None);
}

void dsDialog::CmOk() {
    // A field that is no number, or one the view file's reader would refuse,
    // keeps the dialog open before anything of its step is stored.
    const std::optional<int> minMagnitude = ReadWhole(101), maxMagnitude = ReadWhole(102);
    // All four fields are read before any result is checked, so one press can bring up a message
    // for each bad field.
    const std::optional<int> maxDot = ReadWhole(109), minDot = ReadWhole(110);
    if (!minMagnitude || !maxMagnitude || !maxDot || !minDot) return;
    // Equal dot sizes are allowed, but equal magnitudes or depths are refused below.
    if (*minDot > *maxDot) {
        RefuseField("Min. dot size must not be larger than Max. dot size.");
        return;
    }
    // The dot sizes are stored before the magnitudes are compared, so a magnitude or depth refusal
    // keeps the new dot sizes.
    gMaxDotSize = *maxDot;
    gMinDotSize = *minDot;
    if (*minMagnitude >= *maxMagnitude) {
        Refuse("Magnitude Error");
        return;
    }
    gMinMagnitude = *minMagnitude;
    gMaxMagnitude = *maxMagnitude;
    // The depths are read only after the magnitudes have been stored.
    const std::optional<int> minDepth = ReadWhole(105), maxDepth = ReadWhole(106);
    if (!minDepth || !maxDepth) return;
    if (*minDepth >= *maxDepth) {
        Refuse("Depth Error");
        return;
    }
    gMinDepth = *minDepth;
    gMaxDepth = *maxDepth;
    Dialog::CmOk();
}

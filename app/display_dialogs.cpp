/*
 * Defines the map-colour, scale and elevation-model dialogs and builds their three templates. Each
 * dialog's constructor registers any missing template before its base class is built. SetupWindow
 * copies global settings into the controls. CmOk reads the controls back into those globals and
 * asks for the settings to be saved. The elevation-model dialog checks every field before it
 * stores any of them, so a refusal leaves all of its settings unchanged.
 */
#include "app/display_dialogs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "app/display_commands.h"
#include "app/prompt_dialogs.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/view.h"

namespace ui = platform::ui;
using ui::ControlKind;
using ui::Rect;

namespace {

// The index of each name is the colour number that colorDialog stores through its pointer, and it
// is also the offset of that name's radio button from kColorButtonFirst.
constexpr const char* kColorNames[kColorButtonCount] = {
    "None",      "Blue",        "Green",      "Cyan",       "Red",           "Magenta", "Brown", "Light Gray",
    "Dark Gray", "Light Blue",  "Light Green", "Light Cyan", "Light Red", "Light Magenta", "Yellow", "White",
    "Black"};
constexpr int kColorName = 444;
// Control ids in the scale template; SetupWindow and CmOk look the controls up by the same ids.
constexpr int kShowScale = 101, kScaleMiles = 102, kScaleKm = 103;
// Terrain radio ids run from kTopoFirst to kTopoFirst + 11, and offset k is the value that goes
// into gTopo.
constexpr int kTopoFirst = 1101, kTopoCount = 12;
constexpr int kBathymetryBox = 1119, kHueFileEdit = 120;
// Edit length limits; the same limits are passed to Text() when the edits are read back, so stored
// text never runs longer than the box allows.
constexpr std::uint16_t kHueFileChars = 28, kFolderChars = 71, kNumberChars = 11;
// The highest number of bathymetry levels that CmOk will store; larger typed values are clamped to
// it.
constexpr int kMaxWaterBands = 30;

constexpr const char* kTopoNames[kTopoCount] = {
    "No shaded terrain",          "USA 5-minute  (USA.Z)",        "USA 30-second (TOPO30)",
    "USA 3-second (RMC CD-ROM)",  "Alaska 3-second (RMC CD-ROM)", "World 5-minute DEM (ETOPO5)",
    "USA 9-sec (ER Mapper CD-ROM)", "World 30-sec DEM (GTOPO30)", "World 2-minute DEM (ETOPO2)",
    "World 1-minute DEM (ETOPO1)", "USA 3 sec ER Mapper (CD_ROM)", "National Elev. Data (NED) 1-sec"};

// Ties one folder edit to its label and to the global string it shows in SetupWindow and that CmOk
// stores into.
struct Folder {
    int id;
    const char* label;
    std::string* setting;
};
// Ten folders, which the template lays out two to a row, even entries on the left.
const Folder kFolders[] = {
    {110, "ETOPO5", &gWorldEtopo5Dir}, {111, "USA.Z", &gUsaEtopo5Dir},      {112, "TOPO30", &gUsaTopo30Dir},
    {113, "*.3CD", &gUsaTopo3Dir},     {114, "USADEM.BIL", &gUsaTopo9Dir},  {115, "GTOPO30", &gWorldGtopo30Dir},
    {116, "ETOPO1", &gWorldEtopo1Dir}, {117, "ETOPO2", &gWorldEtopo2Dir},   {118, "USADEM?.BIL", &gErMapperDir},
    {119, "NED1", &gNed1Dir},
};

// Stacks OK, Cancel and Help in a column at x, each dy below the one before.
void AddStandardButtons(ui::DialogTemplate& t, int x, int y, int dy) {
    t.items.push_back({ControlKind::DefaultButton, ui::IdOk, "OK", 0, Rect::FromSize(x, y, 50, 14)});
    t.items.push_back({ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(x, y + dy, 50, 14)});
    t.items.push_back({ControlKind::Button, kDialogHelpButton, "Help", 0, Rect::FromSize(x, y + 2 * dy, 50, 14)});
}

}  // namespace

// A template is built only when none with its id is registered yet, so the call that each dialog
// constructor makes repeats no work after the first.
void RegisterDisplayDialogTemplates() {
    if (!ui::FindDialogTemplate(kColorDialogTemplate)) {
        ui::DialogTemplate t{kColorDialogTemplate, "Map Colors", "MS Sans Serif", 8, {0, 0, 223, 154}, 0, {}};
        t.items.push_back({ControlKind::Static, kColorName, "", 0, Rect::FromSize(8, 6, 150, 10)});
        for (int i = 0; i < kColorButtonCount; ++i) {
            // The first nine buttons fill the left column and the rest fill the right; for example
            // i = 12 gives column 1, row 3, at (84, 62).
            const int column = i < 9 ? 0 : 1, row = i < 9 ? i : i - 9;
            // Only the first radio carries the group flag, so all colour buttons belong to one
            // group.
            t.items.push_back({ControlKind::RadioButton, kColorButtonFirst + i, kColorNames[i],
                               i == 0 ? ui::ctl::kGroup : 0u, Rect::FromSize(8 + column * 76, 20 + row * 14, 72, 12)});
        }
        AddStandardButtons(t, 166, 20, 20);
        ui::RegisterDialogTemplate(std::move(t));
    }
    if (!ui::FindDialogTemplate(kScaleDialogTemplate)) {
        ui::DialogTemplate t{kScaleDialogTemplate, "Scale Dialog", "MS Sans Serif", 8, {0, 0, 199, 86}, 0, {}};
        t.items.push_back({ControlKind::CheckBox, kShowScale, "Show Scale", 0, Rect::FromSize(10, 10, 90, 12)});
        t.items.push_back({ControlKind::RadioButton, kScaleKm, "Scale in km", ui::ctl::kGroup,
                           Rect::FromSize(10, 32, 90, 12)});
        t.items.push_back({ControlKind::RadioButton, kScaleMiles, "Scale in miles", 0, Rect::FromSize(10, 48, 90, 12)});
        AddStandardButtons(t, 140, 8, 22);
        ui::RegisterDialogTemplate(std::move(t));
    }
    if (!ui::FindDialogTemplate(kDemDialogTemplate)) {
        ui::DialogTemplate t{kDemDialogTemplate, "Digital Elevation Models", "MS Sans Serif", 8, {0, 0, 356, 347}, 0, {}};
        auto text = [&t](const char* s, int x, int y, int w) {
            t.items.push_back({ControlKind::Static, -1, s, 0, Rect::FromSize(x, y, w, 10)});
        };
        // Places a label and then its edit 2 units to the right; the label sits 2 units lower so
        // its text lines up with the edit's.
        auto edit = [&t](const char* label, int id, int x, int y, int labelWidth, int editWidth, std::uint16_t chars) {
            t.items.push_back({ControlKind::Static, -1, label, 0, Rect::FromSize(x, y + 2, labelWidth, 10)});
            t.items.push_back({ControlKind::Edit, id, "", ui::ctl::MaxChars(chars),
                               Rect::FromSize(x + labelWidth + 2, y, editWidth, 12)});
        };
        text("Select which Digital Elevation Model (DEM) to use for THIS view.", 8, 6, 300);
        text("World wide", 8, 20, 120);
        text("USA", 180, 20, 120);
        // World models on the left, the American ones on the right.
        const int world[] = {0, 5, 7, 8, 9}, usa[] = {1, 2, 3, 4, 6, 10, 11};
        // Ids stay kTopoFirst + k whichever column a model sits in, so the layout has no effect on
        // which gTopo value a button means.
        int y = 32;
        for (int k : world) {
            t.items.push_back({ControlKind::RadioButton, kTopoFirst + k, kTopoNames[k], k == 0 ? ui::ctl::kGroup : 0u,
                               Rect::FromSize(8, y, 160, 12)});
            y += 14;
        }
        y = 32;
        for (int k : usa) {
            t.items.push_back({ControlKind::RadioButton, kTopoFirst + k, kTopoNames[k], 0,
                               Rect::FromSize(180, y, 168, 12)});
            y += 14;
        }
        // The left column's labels are the longest: their edits stop just short of the right column.
        edit("Contour Interval (m)", 147, 8, 136, 124, 40, kNumberChars);
        edit("Maximum slope", 134, 180, 136, 96, 40, kNumberChars);
        edit("Bathymetry Contour Interval (m)", 123, 8, 152, 124, 40, kNumberChars);
        edit("Bath. max slope", 121, 180, 152, 96, 40, kNumberChars);
        edit("Number of bathymetry levels", 122, 8, 168, 124, 40, kNumberChars);
        t.items.push_back({ControlKind::CheckBox, kBathymetryBox, "Bathymetry", 0, Rect::FromSize(180, 168, 80, 12)});
        edit("Hue file", kHueFileEdit, 8, 184, 124, 120, kHueFileChars);
        text("Specify the location and name of DEMs.  These locations are used for ALL views.", 8, 204, 340);
        y = 218;
        // Odd i goes in the right column and moves the row down after it: i = 0 and 1 sit at y =
        // 218, i = 2 and 3 at 234, and so on down to i = 8 and 9 at 282.
        for (std::size_t i = 0; i < std::size(kFolders); ++i) {
            const int x = i % 2 ? 180 : 8;
            edit(kFolders[i].label, kFolders[i].id, x, y, 56, 108, kFolderChars);
            if (i % 2) y += 16;
        }
        // This dialog puts its three buttons in a row along the bottom instead of calling
        // AddStandardButtons.
        t.items.push_back({ControlKind::DefaultButton, ui::IdOk, "OK", 0, Rect::FromSize(60, 324, 50, 14)});
        t.items.push_back({ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(153, 324, 50, 14)});
        t.items.push_back({ControlKind::Button, kDialogHelpButton, "Help", 0, Rect::FromSize(246, 324, 50, 14)});
        ui::RegisterDialogTemplate(std::move(t));
    }
}

// ---- colorDialog

colorDialog::colorDialog(ui::Window* parent, int templateId, int* color, std::string name)
    : SettingsDialog((RegisterDisplayDialogTemplates(), parent), templateId, 1031),
      color_(color),
      name_(std::move(name)) {}

// When color_ is null, or holds a number with no button, no button is checked.
void colorDialog::SetupWindow() {
    SettingsDialog::SetupWindow();
    if (auto* s = Item<ui::Static>(kColorName)) s->SetText(name_);
    for (int i = 0; i < kColorButtonCount; ++i)
        if (auto* b = Item<ui::CheckBox>(kColorButtonFirst + i)) b->SetCheck(color_ && *color_ == i);
}

// The first checked button in id order decides the colour, and color_ is written only when it is
// non-null.
void colorDialog::CmOk() {
    // No button set (a colour beyond Black was shown): the colour stays.
    for (int i = 0; i < kColorButtonCount; ++i) {
        const auto* b = Item<ui::CheckBox>(kColorButtonFirst + i);
        if (b && b->checked()) {
            if (color_) *color_ = i;
            break;
        }
    }
    Dialog::CmOk();
}

// ---- scaleDialog

scaleDialog::scaleDialog(ui::Window* parent, int templateId)
    : SettingsDialog((RegisterDisplayDialogTemplates(), parent), templateId, 1046) {}

// The two scale radios show gScaleInKm and its opposite.
void scaleDialog::SetupWindow() {
    SettingsDialog::SetupWindow();
    if (auto* b = Item<ui::CheckBox>(kShowScale)) b->SetCheck(gShowMapScale);
    if (auto* b = Item<ui::CheckBox>(kScaleKm)) b->SetCheck(gScaleInKm);
    if (auto* b = Item<ui::CheckBox>(kScaleMiles)) b->SetCheck(!gScaleInKm);
}

void scaleDialog::CmOk() {
    // One check box sets both gShowMapScale and gQmxScale. Only the km radio is read back: miles
    // is simply the km radio unchecked.
    if (const auto* b = Item<ui::CheckBox>(kShowScale)) gShowMapScale = gQmxScale = b->checked();
    if (const auto* b = Item<ui::CheckBox>(kScaleKm)) gScaleInKm = b->checked();
    (void)SaveViewSetting();
    Dialog::CmOk();
}

// ---- demDialog

demDialog::demDialog(ui::Window* parent, int templateId)
    : SettingsDialog((RegisterDisplayDialogTemplates(), parent), templateId, 1048),
      wholes_{{147, "Contour Interval (m)", 1, INT_MAX, &gContourInterval},
              {123, "Bathymetry Contour Interval (m)", 1, INT_MAX, &gBathymetryContourInterval},
              {122, "Number of bathymetry levels", 0, kMaxWaterBands, &gBathymetryContourLevels}},
      slopes_{{134, "Maximum slope", -1e300, 1e300, &gMaxSlope, {}},
              {121, "Bath. max slope", -1e300, 1e300, &gBathymetryMaxSlope, {}}} {}

// Fills every control from the globals. wholeShown_ keeps the exact text shown for each
// whole-number field so that CmOk can spot a field the user left alone.
void demDialog::SetupWindow() {
    SettingsDialog::SetupWindow();
    for (int k = 0; k < kTopoCount; ++k)
        if (auto* b = Item<ui::CheckBox>(kTopoFirst + k)) b->SetCheck(gTopo == k);
    for (const Folder& f : kFolders)
        if (auto* e = Item<ui::Edit>(f.id)) e->SetText(*f.setting);
    // Cleared first so that a repeated SetupWindow does not add to the list and throw off its
    // indexes.
    wholeShown_.clear();
    for (const Whole& w : wholes_) {
        wholeShown_.push_back(std::to_string(*w.setting));
        if (auto* e = Item<ui::Edit>(w.id)) e->SetText(wholeShown_.back());
    }
    for (NumberField& f : slopes_) ShowNumber(f);
    if (auto* e = Item<ui::Edit>(kHueFileEdit)) e->SetText(gTopoHueFile);
    if (auto* b = Item<ui::CheckBox>(kBathymetryBox)) b->SetCheck(gShowBathymetry);
}

// Runs in two phases: every field is first checked into locals, and each Refuse returns at once,
// so the globals are written only once everything has passed.
void demDialog::CmOk() {
    std::vector<std::int32_t> wholes;
    for (std::size_t i = 0; i < wholes_.size(); ++i) {
        const Whole& w = wholes_[i];
        const auto* e = Item<ui::Edit>(w.id);
        // A missing edit counts as untouched.
        const std::string typed = e ? e->Text(kNumberChars) : wholeShown_[i];
        // Untouched text keeps the stored value exactly as it is, even a value outside this
        // field's range.
        if (typed == wholeShown_[i]) {
            wholes.push_back(*w.setting);
            continue;
        }
        const std::optional<double> v = FieldNumber(typed);
        if (!v) return Refuse(std::string(w.label) + ": \"" + typed + "\" is not a number.");
        // Truncates toward zero, so "2.9" becomes 2.
        const double whole = std::trunc(*v);
        // Only fields with a positive minimum refuse low values. An interval typed as "0" is
        // refused as below 1, while levels typed as "-3" are clamped to 0 and "45" to 30.
        if (whole < w.low && w.low > 0) return Refuse(std::string(w.label) + " must be at least " + std::to_string(w.low) + ".");
        // Clamping while the value is still a double keeps the cast in range; for example 1e20
        // becomes INT_MAX.
        wholes.push_back(static_cast<std::int32_t>(std::clamp<double>(whole, w.low, w.high)));
    }
    for (NumberField& f : slopes_) {
        // A false return from ReadNumber ends CmOk with nothing stored.
        if (!ReadNumber(f, kNumberChars)) return;
        // The negated test also refuses a NaN value.
        if (!(f.value > 0)) return Refuse(std::string(f.label) + " must be greater than 0.");
    }
    // QUORVEL.INI and the view keep these as one word each.
    for (const Folder& f : kFolders)
        if (const auto* e = Item<ui::Edit>(f.id))
            if (const std::string p = StoredTextProblem(e->Text(kFolderChars), TextReach::Word); !p.empty())
                return Refuse(std::string("The ") + f.label + " location " + p + ".");
    // A non-empty problem text finishes the refusal sentence after "The hue file name".
    if (const auto* e = Item<ui::Edit>(kHueFileEdit))
        if (const std::string p = StoredTextProblem(e->Text(kHueFileChars), TextReach::Word); !p.empty())
            return Refuse("The hue file name " + p + ".");

    // wholes holds one value per entry of wholes_, in the same order, filled during the checking
    // phase.
    for (std::size_t i = 0; i < wholes_.size(); ++i) *wholes_[i].setting = wholes[i];
    for (NumberField& f : slopes_) *f.setting = f.value;
    // The first checked terrain radio sets gTopo; if none is checked, gTopo keeps its value.
    for (int k = 0; k < kTopoCount; ++k) {
        const auto* b = Item<ui::CheckBox>(kTopoFirst + k);
        if (b && b->checked()) {
            gTopo = k;
            break;
        }
    }
    for (const Folder& f : kFolders)
        if (const auto* e = Item<ui::Edit>(f.id)) *f.setting = e->Text(kFolderChars);
    if (const auto* e = Item<ui::Edit>(kHueFileEdit)) gTopoHueFile = e->Text(kHueFileChars);
    if (const auto* b = Item<ui::CheckBox>(kBathymetryBox)) gShowBathymetry = b->checked();
    (void)SaveConfigurationSetting();
    Dialog::CmOk();
}

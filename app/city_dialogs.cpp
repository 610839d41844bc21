/*
 * Provides two dialogs: one edits a city's names, codes, position and population through buffers
 * the caller owns, and one lists cities or power plants for multiple selection and returns the
 * chosen ones as pointers. Their templates are registered when the first dialog is constructed.
 * newCityDialog copies the buffers into its edits at setup and writes them all back only when
 * latitude, longitude and population pass their checks. PlacesFromListDialog adds its lines in the
 * order of the records it was given, so a selected line's index is directly the index of its
 * record.
 */
#include "app/city_dialogs.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/helpers.h"
#include "core/number_text.h"

namespace ui = platform::ui;
using ui::ControlKind;
using ui::Rect;

namespace {

constexpr int kHelpButton = 9;
constexpr int kNameEdit = 1045, kRegionEdit = 1047, kRegionCodeEdit = 1048, kCountryEdit = 1046,
              kCountryCodeEdit = 125, kLatitudeEdit = 126, kLongitudeEdit = 127, kPopulationEdit = 109;
// Read limits: names 78 characters, codes 2, numbers 15; Field puts the same limits on the edits,
// so what is read matches what can be typed.
constexpr std::size_t kTextRead = 78, kCodeRead = 2, kNumberRead = 15;
constexpr int kPlaceList = 1046, kPlaceListText = 1049;

// Every label is 100 wide and 10 high.
ui::DialogItem Label(const char* text, int x, int y) { return {ControlKind::Static, -1, text, 0, Rect::FromSize(x, y, 100, 10)}; }
// Each field takes no more than its buffer keeps of it.
ui::DialogItem Field(int id, int x, int y, int w, std::size_t chars, std::uint32_t style = 0) {
    return {ControlKind::Edit, id, "", style | ui::ctl::MaxChars(static_cast<std::uint16_t>(chars)),
            Rect::FromSize(x, y, w, 12)};
}

// A missing control reads as an empty string.
std::string EditText(const ui::Dialog& d, int id, std::size_t most) {
    auto* e = d.Item<ui::Edit>(id);
    return e ? e->Text(most) : std::string();
}

void SetEdit(const ui::Dialog& d, int id, const std::string& text) {
    if (auto* e = d.Item<ui::Edit>(id)) e->SetText(text);
}

// Accepts only digits between leading and trailing spaces: " 12345 " gives 12345, while "", "-5",
// "1,000" and tabs are refused; the total is checked against 2147483647 after each digit, so the
// long long cannot overflow.
std::optional<int> FieldDigits(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    long long n = 0;
    for (std::size_t i = first; i <= last; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        n = n * 10 + (text[i] - '0');
        if (n > 2147483647LL) return std::nullopt;
    }
    return static_cast<int>(n);
}

}  // namespace

// Each template is registered once; both dialog constructors call this, and the guards make the
// repeat calls do nothing.
void RegisterCityDialogTemplates() {
    if (!ui::FindDialogTemplate(kNewCityTemplate)) {
        ui::RegisterDialogTemplate({kNewCityTemplate, "Add New City", "MS Sans Serif", 8, {0, 0, 303, 158}, 0, {
            Label("City Name", 8, 8), Field(kNameEdit, 110, 6, 185, kTextRead),
            Label("State or Province Name", 8, 26), Field(kRegionEdit, 110, 24, 185, kTextRead),
            Label("State or Province code", 8, 44), Field(kRegionCodeEdit, 110, 42, 30, kCodeRead, ui::ctl::kUpperCase),
            Label("Country Name", 8, 62), Field(kCountryEdit, 110, 60, 185, kTextRead),
            Label("Country code", 8, 80), Field(kCountryCodeEdit, 110, 78, 30, kCodeRead, ui::ctl::kUpperCase),
            Label("Latitude", 8, 98), Field(kLatitudeEdit, 110, 96, 60, kNumberRead),
            Label("Longitude", 8, 116), Field(kLongitudeEdit, 110, 114, 60, kNumberRead),
            Label("Population", 180, 98), Field(kPopulationEdit, 230, 96, 65, kNumberRead),
            {ControlKind::DefaultButton, ui::IdOk, "OK", 0, Rect::FromSize(186, 136, 50, 14)},
            {ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(245, 136, 50, 14)},
        }});
    }
    if (!ui::FindDialogTemplate(kPlacesFromListTemplate)) {
        ui::RegisterDialogTemplate({kPlacesFromListTemplate, "Cities contained in this view", "MS Sans Serif", 8,
                                    {0, 0, 220, 198}, 0, {
            {ControlKind::Static, kPlaceListText,
             "Select cities you would like to add to the view. You can select multiple cities by clicking on them.", 0,
             Rect::FromSize(8, 6, 204, 26)},
            {ControlKind::ListBox, kPlaceList, "", ui::ctl::kMultiSelect | ui::ctl::kVScroll,
             Rect::FromSize(8, 34, 204, 136)},
            {ControlKind::DefaultButton, ui::IdOk, "OK", 0, Rect::FromSize(50, 176, 50, 14)},
            {ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(120, 176, 50, 14)},
        }});
    }
}

// ---- newCityDialog

const ui::ResponseTable& newCityDialog::Table() {
    using R = ui::ResponseTableOf<newCityDialog, ui::Dialog>;
    static const ui::ResponseTable table = R::Build({R::Command(kHelpButton, &newCityDialog::CmHelp)});
    return table;
}

// Every pointer is a caller buffer, read in SetupWindow and written only from CmOk, so all must
// stay valid while the dialog runs.
newCityDialog::newCityDialog(ui::Window* parent, int templateId, std::string* name, std::string* region,
                             std::string* regionCode, std::string* country, std::string* countryCode,
                             double* latitude, double* longitude, int* population)
    : Dialog((RegisterCityDialogTemplates(), parent), templateId),
      name_(name),
      region_(region),
      regionCode_(regionCode),
      country_(country),
      countryCode_(countryCode),
      latitude_(latitude),
      longitude_(longitude),
      population_(population) {}

void newCityDialog::SetupWindow() {
    Dialog::SetupWindow();
    SetEdit(*this, kNameEdit, *name_);
    SetEdit(*this, kRegionEdit, *region_);
    SetEdit(*this, kRegionCodeEdit, *regionCode_);
    SetEdit(*this, kCountryEdit, *country_);
    SetEdit(*this, kCountryCodeEdit, *countryCode_);
    SetEdit(*this, kLatitudeEdit, FormatFixed(*latitude_, 3, 7));
    SetEdit(*this, kLongitudeEdit, FormatFixed(*longitude_, 3, 7));
    SetEdit(*this, kPopulationEdit, std::to_string(*population_));
}

void newCityDialog::CmOk() {
    // Every number is checked before any buffer changes, so a refusal leaves the caller's row as it was.
    const std::string latitudeText = EditText(*this, kLatitudeEdit, kNumberRead);
    const std::string longitudeText = EditText(*this, kLongitudeEdit, kNumberRead);
    const std::string populationText = EditText(*this, kPopulationEdit, kNumberRead);
    const std::optional<double> latitude = TypedNumber(latitudeText);
    // Refuse returns void, so returning it ends CmOk with the dialog still open; typing 95 shows:
    // Latitude: "95" is not a number from -90 to 90.
    if (!latitude || std::fabs(*latitude) > 90) return Refuse("Latitude", latitudeText, "a number from -90 to 90");
    const std::optional<double> longitude = TypedNumber(longitudeText);
    if (!longitude || std::fabs(*longitude) > 180)
        return Refuse("Longitude", longitudeText, "a number from -180 to 180");
    const std::optional<int> population = FieldDigits(populationText);
    if (!population) return Refuse("Population", populationText, "a whole number, in digits only");

    *name_ = EditText(*this, kNameEdit, kTextRead);
    *region_ = EditText(*this, kRegionEdit, kTextRead);
    *regionCode_ = EditText(*this, kRegionCodeEdit, kCodeRead);
    *country_ = EditText(*this, kCountryEdit, kTextRead);
    *countryCode_ = EditText(*this, kCountryCodeEdit, kCodeRead);
    *latitude_ = *latitude;
    *longitude_ = *longitude;
    *population_ = *population;
    Dialog::CmOk();
}

// Uses the dialog's own caption and quotes the field exactly as read.
void newCityDialog::Refuse(const char* label, const std::string& typed, const char* wanted) {
    ui::MessageBox(this, std::string(label) + ": \"" + typed + "\" is not " + wanted + ".", caption(), ui::Buttons::Ok,
                   ui::Icon::Exclamation);
}

// ---- the list dialogs

std::string CityListLine(const CityRecord& c) {
    // A United States city is followed by its state or province, any other by its country, as in
    // "Portland, Oregon" but "Lyon, France"; the country match ignores case.
    return c.name + ", " + (EqualsIgnoringCase(c.country, "United States") ? c.region : c.country);
}

// Plant lines put the region first, then the name.
std::string PlantListLine(const PlaceRecord& p) { return p.region + ", " + p.name; }

template <class Record>
const ui::ResponseTable& PlacesFromListDialog<Record>::Table() {
    using R = ui::ResponseTableOf<PlacesFromListDialog<Record>, ui::Dialog>;
    // One static table per Record type, binding the same Help handler.
    static const ui::ResponseTable table = R::Build({R::Command(kHelpButton, &PlacesFromListDialog<Record>::CmHelp)});
    return table;
}

// Records are taken by value and moved in; result may be null.
template <class Record>
PlacesFromListDialog<Record>::PlacesFromListDialog(ui::Window* parent, int templateId,
                                                   std::vector<const Record*> records,
                                                   std::vector<const Record*>* result)
    : Dialog((RegisterCityDialogTemplates(), parent), templateId), records_(std::move(records)), result_(result) {}

template <class Record>
void PlacesFromListDialog<Record>::SetupWindow() {
    Dialog::SetupWindow();
    // For plants the shared cities template is retitled and its prompt replaced; city lists keep
    // the template's text.
    if constexpr (std::is_same_v<Record, PlaceRecord>) {
        SetCaption("Nuclear Power Plants contained in this view");
        if (auto* s = Item<ui::Static>(kPlaceListText))
            s->SetText("Select the Nuclear Power Plants you want to add. You can select multiple plants by clicking "
                       "on them.");
    }
    auto* list = Item<ui::ListBox>(kPlaceList);
    if (!list) return;
    // Line i shows records_[i], the order CmOk relies on.
    for (const Record* r : records_) {
        if constexpr (std::is_same_v<Record, PlaceRecord>) list->AddString(PlantListLine(*r));
        else list->AddString(CityListLine(*r));
    }
}

template <class Record>
void PlacesFromListDialog<Record>::CmOk() {
    // A null result skips collecting but still closes with OK; otherwise the result is cleared
    // first, then holds this run's picks in selIndexes order, skipping any index outside records_.
    if (result_) {
        result_->clear();
        if (auto* list = Item<ui::ListBox>(kPlaceList))
            for (int i : list->selIndexes())
                if (i >= 0 && i < static_cast<int>(records_.size())) result_->push_back(records_[i]);
    }
    Dialog::CmOk();
}

// The member templates are defined in this file, so these two instantiations give other files the
// only Record types they can use.
template class PlacesFromListDialog<CityRecord>;
template class PlacesFromListDialog<PlaceRecord>;

// The program's dialogs under their real owners: the city list of the WORLD
// view with the whole bundled table, and every template's controls clicked
// under the main frame, whose menu commands share some of their ids.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/about_dialog.h"
#include "app/adjusters.h"
#include "app/catalogue_editor.h"
#include "app/city_dialogs.h"
#include "core/places.h"
#include "app/display_dialogs.h"
#include "app/event_sizes_dialog.h"
#include "app/layout.h"
#include "app/prompt_dialogs.h"
#include "app/region_dialogs.h"
#include "app/string_edit_dialog.h"
#include "map/proj.h"
#include "tests/app/app_fixture.h"

namespace {

namespace hl = platform::headless;
namespace ui = platform::ui;

class DialogControls : public apptest::AppTest {
protected:
    DialogControls() { apptest::UseBundledData(); }
    ~DialogControls() override { SetMapPaneMaker(nullptr); }

    // The main frame on the WORLD view: its map pane.
    childMap* WorldPane() {
        myFrame* frame = Start();
        if (!frame) return nullptr;
        frame->OpenView("WORLD");
        return frame->layout() ? frame->layout()->mapPane() : nullptr;
    }
};

// Right-click > "Add Cities from List" on WORLD offers the bundled table's
// cities (23,461 rows) in the pane's dialog, all but Longyearbyen at 78 N,
// above the view's 75 N; the display gets each row once.
TEST_F(DialogControls, TheWorldCityListTakesTheWholeTableInOnePass) {
    childMap* pane = WorldPane();
    ASSERT_NE(pane, nullptr);

    int rows = -1;
    const hl::NativeList* shown = nullptr;
    std::size_t written = 0, calls = 0;
    ui::Window* owner = nullptr;
    std::vector<std::string> model;
    hl::ScriptDialog(kPlacesFromListTemplate, [&](ui::Dialog& d) {
        owner = d.parent();
        auto* list = d.Item<ui::ListBox>(1046);
        rows = list->count();
        shown = hl::NativeListOf(*list);
        if (shown) {
            written = shown->rowsWritten;
            calls = shown->calls;
            EXPECT_EQ(shown->faults, 0u);
            for (int i = 0; i < list->count(); i += 997) model.push_back(list->String(i));
            for (std::size_t i = 0, k = 0; i < shown->rows.size(); i += 997, ++k) EXPECT_EQ(shown->rows[i], model[k]);
        }
        return ui::IdCancel;
    });
    pane->SetRightClickPoint({gMapRect.left + gMapWidth / 2, gMapRect.top + gMapHeight / 2});
    pane->SendCommand(40040);
    ASSERT_EQ(hl::DialogCalls().size(), 1u);
    EXPECT_EQ(owner, pane);
    EXPECT_EQ(rows, 23460);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(written, 23460u) << "each row once";
    EXPECT_LE(calls, 23460u);
}

// The place lists of the WORLD view with the whole bundled tables, run by
// the pane as its commands run them: what the user selects on the display in
// one stroke (a click on the first row and Shift+End, or a click and a
// Shift+click) is what OK hands back, every row of it, and the display is
// never asked to set the selection back. Row by row, every city took minutes
// and OK then handed back two.
TEST_F(DialogControls, ThePlaceListsHandBackEveryRowSelectedOnTheDisplay) {
    struct Case {
        const char* name;
        bool cities;
        int first, last;  // -1: the last row
    } cases[] = {
        {"everyCity", true, 0, -1},
        {"aRangeOfCities", true, 100, 5099},
        {"everyPlant", false, 0, -1},
    };
    childMap* pane = WorldPane();
    ASSERT_NE(pane, nullptr);
    const auto cities = ReadCitiesInView();
    const auto plants = ReadPlantsInView();
    ASSERT_EQ(cities.size(), 23460u);
    ASSERT_GT(plants.size(), 100u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t selectionCalls = 99;
        ui::Window* owner = nullptr;
        hl::ScriptDialog(kPlacesFromListTemplate, [&](ui::Dialog& d) {
            owner = d.parent();
            auto* list = d.Item<ui::ListBox>(1046);
            EXPECT_TRUE(hl::SelectNativeRows(*list, c.first, c.first));
            EXPECT_TRUE(hl::SelectNativeRows(*list, c.first, c.last < 0 ? list->count() - 1 : c.last));
            selectionCalls = hl::NativeListOf(*list)->selectionCalls;
            return ui::IdOk;
        });
        std::vector<int> chosen;
        bool ok = false;
        std::size_t offered = 0;
        if (c.cities) {
            std::vector<const CityRecord*> records;
            for (const auto& r : cities) records.push_back(r.get());
            offered = records.size();
            ok = PaneSeams().ChooseCities(*pane, records, chosen);
        } else {
            std::vector<const PlaceRecord*> records;
            for (const auto& r : plants) records.push_back(r.get());
            offered = records.size();
            ok = PaneSeams().ChoosePlants(*pane, records, chosen);
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(owner, pane);
        EXPECT_EQ(selectionCalls, 0u);
        std::vector<int> want;
        for (int i = c.first; i <= (c.last < 0 ? static_cast<int>(offered) - 1 : c.last); ++i) want.push_back(i);
        EXPECT_EQ(chosen, want);
    }
}

// Every button, check box and radio button of every dialog of the program,
// clicked in a dialog of its template under the main frame, reaches that
// dialog alone: the frame's commands with the same ids (the elevation-model
// dialog's 1101 and 1102 are its next and previous view) never run.
TEST_F(DialogControls, NoControlOfAnyDialogRunsTheFramesCommandOfItsId) {
    myFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    RegisterPromptTemplates();
    RegisterCityDialogTemplates();
    RegisterRegionDialogTemplates();
    RegisterAdjusterTemplates();
    RegisterDisplayDialogTemplates();
    RegisterStringEditTemplate();
    {  // these register their templates as they are made
        QuakeRecord record{};
        newEvtDialog editor(frame, kAddEventTemplate, &record);
        dsDialog sizes(frame, kEventSizesTemplate);
    }
    RegisterAboutTemplate();
    const int templates[] = {kStringEditTemplate, kDateDialogTemplate, kEventSizesTemplate, kDemDialogTemplate,
                             kLatLonDialogTemplate, kMagnitudeDialogTemplate, kTemplateBoxDialogTemplate,
                             kInteractiveTemplate, kCrossSectionTemplate, kColorDialogTemplate, kEditEventsTemplate,
                             kAddEventTemplate, kNewCityTemplate, kPlacesFromListTemplate, kScaleDialogTemplate,
                             kInitialDateDialogTemplate, kInputDialogTemplate, kAboutTemplate};
    std::set<int> shared;  // ids the frame has a command for
    for (const int id : templates) {
        const ui::DialogTemplate* t = ui::FindDialogTemplate(id);
        ASSERT_NE(t, nullptr) << id;
        ui::Dialog d(frame, id);
        ASSERT_TRUE(d.Create()) << id;
        const std::size_t before = hl::Commands().size();
        const std::size_t boxes = hl::MessageBoxCalls().size(), dialogs = hl::DialogCalls().size();
        const std::size_t processes = hl::ProcessCalls().size();
        for (const ui::DialogItem& item : t->items) {
            if (item.id == ui::IdOk || item.id == ui::IdCancel || item.id <= 0) continue;
            ui::CommandEnabler ce(item.id);
            if (frame->RunEnabler(ce)) shared.insert(item.id);
            if (auto* b = d.Item<ui::Button>(item.id)) b->Click();
            else if (auto* c = d.Item<ui::CheckBox>(item.id)) c->Click();
        }
        for (std::size_t i = before; i < hl::Commands().size(); ++i) {
            EXPECT_EQ(hl::Commands()[i].target, &d) << t->caption << " " << hl::Commands()[i].id;
            EXPECT_FALSE(hl::Commands()[i].handled) << t->caption << " " << hl::Commands()[i].id;
        }
        EXPECT_EQ(hl::MessageBoxCalls().size(), boxes) << t->caption;
        EXPECT_EQ(hl::DialogCalls().size(), dialogs) << t->caption;
        EXPECT_EQ(hl::ProcessCalls().size(), processes) << t->caption;
        EXPECT_EQ(gMainFrame, frame);
    }
    EXPECT_TRUE(shared.count(1101) && shared.count(1102)) << "the test reaches the ids it is about";
}

// Every length-limited field of every dialog, as its dialog opens it: typed
// one key at a time, in the middle of a full field, pasted whole or set from
// a value, it never holds more than its limit, and the keys past it are
// refused rather than pushing out what was there.
TEST_F(DialogControls, EveryLengthLimitedFieldTakesNoMoreThanItsDialogReadsBack) {
    myFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    using Make = std::function<std::unique_ptr<ui::Dialog>(ui::Window*)>;
    static std::string name, region, code, country, countryCode, input;
    static double latitude, longitude, magnitude;
    static int population;
    static QuakeRecord record;
    struct Row {
        const char* dialog;
        std::vector<int> edits;
        std::size_t limit;
        Make make;
    };
    const auto none = [] {};
    const Row rows[] = {
        {"Event Sizes", {101, 102, 105, 106, 109, 110}, 4,
         [](ui::Window* p) { return std::make_unique<dsDialog>(p, kEventSizesTemplate); }},
        {"Digital Elevation Models, locations", {110, 111, 112, 113, 114, 115, 116, 117, 118, 119}, 71,
         [](ui::Window* p) { return std::make_unique<demDialog>(p, kDemDialogTemplate); }},
        {"Digital Elevation Models, numbers", {147, 134, 123, 121, 122}, 11,
         [](ui::Window* p) { return std::make_unique<demDialog>(p, kDemDialogTemplate); }},
        {"Digital Elevation Models, hue file", {120}, 28,
         [](ui::Window* p) { return std::make_unique<demDialog>(p, kDemDialogTemplate); }},
        {"Add New City, names", {1045, 1047, 1046}, 78,
         [](ui::Window* p) {
             return std::make_unique<newCityDialog>(p, kNewCityTemplate, &name, &region, &code, &country, &countryCode,
                                                    &latitude, &longitude, &population);
         }},
        {"Add New City, codes", {1048, 125}, 2,
         [](ui::Window* p) {
             return std::make_unique<newCityDialog>(p, kNewCityTemplate, &name, &region, &code, &country, &countryCode,
                                                    &latitude, &longitude, &population);
         }},
        {"Add New City, numbers", {126, 127, 109}, 15,
         [](ui::Window* p) {
             return std::make_unique<newCityDialog>(p, kNewCityTemplate, &name, &region, &code, &country, &countryCode,
                                                    &latitude, &longitude, &population);
         }},
        {"Add Event", {101, 103, 105, 107, 102, 104, 106, 111, 108, 112, 109, 110}, 14,
         [](ui::Window* p) { return std::make_unique<newEvtDialog>(p, kAddEventTemplate, &record); }},
        {"Latitude & Longitude Limits", {101, 102, 103, 104}, 14,
         [](ui::Window* p) { return std::make_unique<latlonDialog>(p, kLatLonDialogTemplate); }},
        {"Limits and Range for Templates", {361, 362, 363, 364, 366, 367}, 14,
         [](ui::Window* p) { return std::make_unique<TlatlonDialog>(p, kTemplateBoxDialogTemplate); }},
        {"Set Dates and Times", {125, 126}, 5,
         [](ui::Window* p) { return std::make_unique<dateDialog>(p, kDateDialogTemplate); }},
        {"Magnitude", {109}, 3,
         [](ui::Window* p) { return std::make_unique<magDialog>(p, kMagnitudeDialogTemplate, &magnitude, "Cutoff"); }},
        {"input", {4090}, 46,
         [](ui::Window* p) { return std::make_unique<inputDialog>(p, kInputDialogTemplate, input, "New Location"); }},
        {"Interactive (3D)", {101, 105, 107, 103}, 7,
         [none](ui::Window* p) { return std::make_unique<interDialog>(p, kInteractiveTemplate, none, none); }},
        {"Cross-Section", {105, 107, 109}, 7,
         [none](ui::Window* p) { return std::make_unique<XSDialog>(p, kCrossSectionTemplate, none, none); }},
    };
    for (const Row& row : rows) {
        std::unique_ptr<ui::Dialog> d = row.make(frame);
        ASSERT_TRUE(d->Create()) << row.dialog;
        for (const int id : row.edits) {
            SCOPED_TRACE(std::string(row.dialog) + ", edit " + std::to_string(id));
            auto* e = d->Item<ui::Edit>(id);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->textLimit(), row.limit);
            const std::string full(row.limit, '7');
            e->SetText("");
            for (std::size_t i = 0; i < row.limit + 3; ++i) e->UserType("7");
            EXPECT_EQ(e->text(), full) << "typed a key at a time";
            e->SetSelection(1, 1);
            e->UserType("8");
            EXPECT_EQ(e->text(), full) << "a key in the middle of a full field";
            e->SetSelection(0, 1);
            e->UserType("89");
            EXPECT_EQ(e->text(), "8" + full.substr(1)) << "a key over a selection takes its place, no more";
            e->SetSelection(0, e->text().size());
            e->UserType(full + "12345");
            EXPECT_EQ(e->text(), full) << "pasted";
            e->SetText(full + "9");
            EXPECT_EQ(e->text(), full) << "set from a value";
        }
    }
}

}  // namespace

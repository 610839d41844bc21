// The program's dialogs under their real owners: the city list of the WORLD
// view with the whole bundled table, and every template's controls clicked
// under the main frame, whose menu commands share some of their ids.
#include <filesystem>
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

namespace fs = std::filesystem;
namespace hl = platform::headless;
namespace ui = platform::ui;

class DialogControls : public apptest::AppTest {
protected:
    DialogControls() {
        const fs::path data = fs::weakly_canonical(fs::path(KESTRUNE_FIXTURES) / ".." / ".." / "data");
        fs::copy(data, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        EXPECT_EQ(ReadConfigFile(), 0);
        gControls[kControlMenuBar] = 1;
        gControls[kControlCanExit] = 1;
        gControls[kControlDebug] = 0;
        BuildMercatorTable();
        SetMapPaneMaker(nullptr);  // the real map pane
    }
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

}  // namespace

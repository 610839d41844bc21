// Every number field of every modal dialog, opened as the program opens it
// from the main frame: the field takes a text that is one number (blanks
// around it too) and refuses one with anything after its number, or with no
// number, with that dialog's own message, storing and writing nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/catalogue_editor.h"
#include "app/display_dialogs.h"
#include "app/event_sizes_dialog.h"
#include "app/prompt_dialogs.h"
#include "app/region_dialogs.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/number_text.h"
#include "core/quake.h"
#include "core/view.h"
#include "tests/app/app_fixture.h"
#include "tests/app/map_pane_double.h"
#include "tests/support/catalogue_file.h"

namespace ui = platform::ui;
namespace hl = platform::headless;
using apptest::AppTest;

namespace {

// The view the fixture opens: a box from -30 to 30 longitude and -20 to 20 latitude whose events
// come from ALPHA.HY4; the search box set in the constructor uses the same bounds.
constexpr const char* kAlpha =
    "LEFT LONGITUDE: -30\nRIGHT LONGITUDE: 30\nSOUTH LATITUDE: -20\nNORTH LATITUDE: 20\n"
    "TITLE: Alpha\nEVENT FILE: ALPHA.HY4\nEARTHQUAKES: YES\nMAP VIEW: YES\nTOPO: 0\n";
// Command the script for the edit-events dialog sends to it, which opens the add-event dialog that
// the event rows fill in.
constexpr int kEditorAddButton = 102;

// Opens ALPHA in a started frame so that each command of the table can open its dialog as a user
// would.
class NumberFields : public AppTest {
protected:
    NumberFields() {
        ResetViewSettings();
        // Set before Start so that the frame's layout builds a QuietMapPane, which draws nothing;
        // the destructor clears the maker again.
        SetMapPaneMaker(&apptest::MakePane<>);
        gControls[kControlAutoStartView] = 1;
        TempDir::Write("ALPHA", kAlpha);
        // One record, so that an accepted add-event entry is seen as the catalogue growing to two
        // and a refused one as it staying at one.
        EXPECT_TRUE(WriteQuakeFile("ALPHA.HY4", {MakeEventRecord(nullptr, 2011, 3, 11, 5, 46, 23.4, 10, 12, 29, 6.1)}));
        frame_ = Start();
        if (frame_) frame_->OpenView("ALPHA");
        // Starting values that differ from each row's good text (minimum magnitude 2 against "3",
        // maximum depth 700 against "500"), so that a stored good value is told apart from an
        // untouched one.
        gMinMagnitude = 2, gMaxMagnitude = 7, gMaxDotSize = 12, gMinDotSize = 3;
        gMinDepth = 0, gMaxDepth = 700;
        gSearchNorth = 20, gSearchSouth = -20, gSearchWest = -30, gSearchEast = 30;
        gTemplateLatRange = 5, gTemplateLonRange = 5;
    }
    ~NumberFields() override {
        SetMapPaneMaker(nullptr);
        ResetViewSettings();
    }
    // Everything a dialog of the table could store or write.
    static std::string Everything() {
        std::string s;
        // Each value is formatted and the results are joined with blanks, so a refused entry that
        // changed any one of them makes the string differ.
        for (double v : {double(gMinMagnitude), double(gMaxMagnitude), double(gMaxDotSize), double(gMinDotSize),
                         gMinDepth, gMaxDepth, gMagnitudeCutoff, double(gContourInterval), gMaxSlope,
                         double(gBathymetryContourInterval), gBathymetryMaxSlope, double(gBathymetryContourLevels),
                         gMapNorth, gMapSouth, gMapWest, gMapEast, gSearchNorth, gSearchSouth, gSearchWest,
                         gSearchEast, gTemplateLatRange, gTemplateLonRange, double(gDaysToLoop),
                         double(gMinutesToLoop), double(gPauseAtEndSeconds), double(gLocalTimeHours)})
            s += FormatGeneral(v, 17) + " ";
        // The view file, the settings file and the catalogue are added byte for byte, so a write
        // to any of them also shows.
        return s + TempDir::Read("ALPHA") + TempDir::Read("QUORVEL.INI") + TempDir::Read("ALPHA.HY4");
    }
    myFrame* frame_ = nullptr;
};

struct Field {
    const char* name;
    int command;     // of the main frame
    int templateId;  // the dialog holding the field
    int editId;
    // A text the field must take; for the rows with a stored getter it is not the value the
    // constructor set.
    const char* good;
    // Searched for in the message box's caption and text joined with a blank, so it may appear in
    // either.
    const char* said;  // in the refusal's text or caption
    std::function<double()> stored;  // null: the catalogue is checked instead
    // Only the pause and local-time rows set this; there an empty field is taken and 0 is expected
    // to be stored.
    bool emptyTaken = false;          // an empty field has a meaning here
};

// Edit ids belong to their dialog, so 101 appears in three templates; pause and local time share
// the input dialog and its field 4090 and differ only in the command that opens it.
const Field kFields[] = {
    {"minimum magnitude", kCmMagnitudeDepthScale, kEventSizesTemplate, 101, "3", "Minimum Magnitude", [] { return double(gMinMagnitude); }},
    {"maximum magnitude", kCmMagnitudeDepthScale, kEventSizesTemplate, 102, "8", "Maximum Magnitude", [] { return double(gMaxMagnitude); }},
    {"max. dot size", kCmMagnitudeDepthScale, kEventSizesTemplate, 109, "9", "Max. dot size", [] { return double(gMaxDotSize); }},
    {"min. dot size", kCmMagnitudeDepthScale, kEventSizesTemplate, 110, "2", "Min. dot size", [] { return double(gMinDotSize); }},
    {"minimum depth", kCmMagnitudeDepthScale, kEventSizesTemplate, 105, "10", "Minimum Depth", [] { return gMinDepth; }},
    {"maximum depth", kCmMagnitudeDepthScale, kEventSizesTemplate, 106, "500", "Maximum Depth", [] { return gMaxDepth; }},
    {"cutoff magnitude", kCmEarthquakeMagnitudeCutoff, kMagnitudeDialogTemplate, 109, "5", "Magnitude", [] { return gMagnitudeCutoff; }},
    {"contour interval", kCmElevationModels, kDemDialogTemplate, 147, "100", "Contour Interval", [] { return double(gContourInterval); }},
    {"maximum slope", kCmElevationModels, kDemDialogTemplate, 134, "2.5", "Maximum slope", [] { return gMaxSlope; }},
    {"bathymetry interval", kCmElevationModels, kDemDialogTemplate, 123, "200", "Bathymetry Contour Interval", [] { return double(gBathymetryContourInterval); }},
    {"bathymetry slope", kCmElevationModels, kDemDialogTemplate, 121, "1.5", "Bath. max slope", [] { return gBathymetryMaxSlope; }},
    {"bathymetry levels", kCmElevationModels, kDemDialogTemplate, 122, "5", "Number of bathymetry levels", [] { return double(gBathymetryContourLevels); }},
    {"map north", kCmLatitudeLongitude, kLatLonDialogTemplate, 101, "25", "North Latitude", [] { return gMapNorth; }},
    {"map south", kCmLatitudeLongitude, kLatLonDialogTemplate, 104, "-15", "South Latitude", [] { return gMapSouth; }},
    {"map left", kCmLatitudeLongitude, kLatLonDialogTemplate, 103, "-25", "Left Longitude", [] { return gMapWest; }},
    {"map right", kCmLatitudeLongitude, kLatLonDialogTemplate, 102, "25", "Right Longitude", [] { return gMapEast; }},
    {"template north", kCmTemplate, kTemplateBoxDialogTemplate, 361, "25", "North Latitude", [] { return gSearchNorth; }},
    {"template south", kCmTemplate, kTemplateBoxDialogTemplate, 362, "-15", "South Latitude", [] { return gSearchSouth; }},
    {"template left", kCmTemplate, kTemplateBoxDialogTemplate, 363, "-25", "Left Longitude", [] { return gSearchWest; }},
    {"template right", kCmTemplate, kTemplateBoxDialogTemplate, 364, "25", "Right Longitude", [] { return gSearchEast; }},
    {"latitude range", kCmTemplate, kTemplateBoxDialogTemplate, 366, "4", "Latitude Range", [] { return gTemplateLatRange; }},
    {"longitude range", kCmTemplate, kTemplateBoxDialogTemplate, 367, "4", "Longitude Range", [] { return gTemplateLonRange; }},
    {"days to loop", kCmSetDates, kDateDialogTemplate, 125, "12", "Days to Loop", [] { return double(gDaysToLoop); }},
    {"minutes to loop", kCmSetDates, kDateDialogTemplate, 126, "30", "Minutes to Loop", [] { return double(gMinutesToLoop); }},
    {"pause at end", kCmPauseTime, kInputDialogTemplate, 4090, "30", "Amount to pause at end", [] { return double(gPauseAtEndSeconds); }, true},
    {"local time", kCmLocalTime, kInputDialogTemplate, 4090, "5", "Local time", [] { return double(gLocalTimeHours); }, true},
    {"event year", kCmEditEarthquakeFile, kAddEventTemplate, 101, "2011", "Problem in year", nullptr},
    {"event month", kCmEditEarthquakeFile, kAddEventTemplate, 103, "3", "Problem in month", nullptr},
    {"event day", kCmEditEarthquakeFile, kAddEventTemplate, 105, "11", "Problem in day", nullptr},
    {"event hour", kCmEditEarthquakeFile, kAddEventTemplate, 107, "5", "Problem in hour", nullptr},
    {"event minute", kCmEditEarthquakeFile, kAddEventTemplate, 102, "46", "Problem in minute", nullptr},
    {"event second", kCmEditEarthquakeFile, kAddEventTemplate, 104, "23.4", "Problem in second", nullptr},
    {"event latitude", kCmEditEarthquakeFile, kAddEventTemplate, 106, "38.3", "Problem in latitude", nullptr},
    {"event longitude", kCmEditEarthquakeFile, kAddEventTemplate, 108, "142.4", "Problem in longitude", nullptr},
    {"event depth", kCmEditEarthquakeFile, kAddEventTemplate, 109, "29", "Problem in depth", nullptr},
    {"event magnitude", kCmEditEarthquakeFile, kAddEventTemplate, 110, "6.1", "Problem in magnitude", nullptr},
};

TEST_F(NumberFields, EachFieldTakesOneNumberAndRefusesTextAfterItWithItsOwnMessage) {
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(frame_->viewOpen());
    for (const Field& f : kFields) {
        const std::string good = f.good;
        // Blanks around a number are what a user leaves by accident: taken.
        const std::string typedTexts[] = {good, " " + good + " ", "9abc", "1e", "--1", ""};
        for (const std::string& typed : typedTexts) {
            SCOPED_TRACE(std::string(f.name) + " <- \"" + typed + "\"");
            // Whether a text counts as taken comes from TypedNumber, the same parser the fields
            // are held to, rather than from a fixed list.
            const bool taken = TypedNumber(typed).has_value() || (typed.empty() && f.emptyTaken);
            const std::string before = Everything();
            const std::size_t records = ReadCatalogueFile("ALPHA.HY4").size();
            const std::size_t boxes = hl::MessageBoxCalls().size();
            ui::Window* owner = nullptr;
            // The script types the text into the field and presses OK, and it also records the
            // dialog's parent, which is checked against the frame below.
            hl::ScriptDialog(f.templateId, [&](ui::Dialog& d) {
                owner = d.parent();
                d.Item<ui::Edit>(f.editId)->UserSetText(typed);
                return ui::IdOk;
            });
            // The add-event dialog opens only from the edit-events dialog, so a second script
            // presses its add button first and then closes it with OK.
            if (f.templateId == kAddEventTemplate) {
                hl::ScriptDialog(kEditEventsTemplate, [](ui::Dialog& d) {
                    d.SendCommand(kEditorAddButton);
                    return ui::IdOk;
                });
            }
            ASSERT_TRUE(frame_->SendCommand(f.command));
            ASSERT_NE(owner, nullptr);
            // Only dialogs opened by the frame itself must be owned by it; the add-event dialog
            // belongs to the editor.
            if (f.templateId != kAddEventTemplate) {
                EXPECT_EQ(owner, static_cast<ui::Window*>(frame_));
            }
            int result = 0;
            // Calls build up across every row and text, so the last call for this template is the
            // one just made.
            for (const hl::DialogCall& call : hl::DialogCalls())
                if (call.templateId == f.templateId) result = call.result;
            if (taken) {
                EXPECT_EQ(hl::MessageBoxCalls().size(), boxes)
                    << (hl::MessageBoxCalls().empty() ? "" : hl::MessageBoxCalls().back().text);
                EXPECT_EQ(result, ui::IdOk);
                if (f.stored) {
                    // stod skips the leading blank and stops at the trailing one, so " 3 " gives
                    // 3, the same as "3".
                    EXPECT_EQ(f.stored(), typed.empty() ? 0 : std::stod(typed));
                } else {
                    // The catalogue is read again for each text, so each accepted add is expected
                    // to grow it by exactly one record.
                    EXPECT_EQ(ReadCatalogueFile("ALPHA.HY4").size(), records + 1);
                }
                continue;
            }
            // Exactly one box: a refusal that gave none, or more than one, fails here before the
            // message is checked.
            ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1);
            const hl::MessageBoxCall& said = hl::MessageBoxCalls().back();
            EXPECT_NE((said.caption + " " + said.text).find(f.said), std::string::npos) << said.caption << ": " << said.text;
            EXPECT_NE(result, ui::IdOk) << "the dialog stays open until the user gives up";
            // Neither the globals nor any of the three files may change when the entry is refused.
            EXPECT_EQ(Everything(), before);
        }
    }
}

}  // namespace

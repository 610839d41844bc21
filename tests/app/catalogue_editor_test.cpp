// The catalogue editor: its page arithmetic, the fields of one record, and
// the dialogs driven as a user would, checked against the catalogue's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include "app/catalogue_editor.h"
#include "app/housekeeping.h"
#include "app/layout.h"
#include "core/catalogue_edit.h"
#include "core/catalogue_rebuild.h"
#include "core/quake.h"
#include "core/view.h"
#include "platform/sys/files.h"
#include "tests/app/app_fixture.h"
#include "tests/app/map_pane_double.h"
#include "tests/support/catalogue_file.h"

namespace ui = platform::ui;
namespace hl = platform::headless;
namespace fs = std::filesystem;
using apptest::AppTest;

namespace {

QuakeRecord At(int day, int hour, double magnitude) {
    // Builds a record for 2021-07-day at hour:00:00, at 35.5N 139.25E and 30 deep, with the given
    // magnitude. The day and hour put the records in time order.
    return MakeEventRecord(nullptr, 2021, 7, day, hour, 0, 0.0, 35.5, 139.25, 30.0, magnitude);
}

// ---- arithmetic -------------------------------------------------------------------------

TEST(EditorPage, ThePageShowsTheCurrentRecordAndFillsFromTheEnd) {
    // Each case gives the current index asked for, the record count and the lines that fit, then
    // the page expected as current, first, lines and selected.
    struct Case {
        std::int32_t current, count, lines;
        EditorPage want;
    } cases[] = {
        {4, 5, 20, {4, 0, 5, 4}},            // a short catalogue: all of it, the last selected
        {0, 5, 20, {0, 0, 5, 0}},
        {99, 100, 20, {99, 80, 20, 19}},     // at the end the page ends with the file
        {10, 100, 20, {10, 10, 20, 0}},      // elsewhere the current record is on top
        {85, 100, 20, {85, 80, 20, 5}},
        {500, 100, 20, {99, 80, 20, 19}},    // held inside the file
        {-3, 100, 20, {0, 0, 20, 0}},
        {-1, 0, 20, {0, 0, 0, -1}},          // an empty catalogue: an empty list, no line -1
    };
    // The cases show the rule. Current is held to 0..count-1, lines is the smaller of count and
    // the lines that fit, first is the smaller of current and count-lines, and selected is current
    // minus first. For 85 of 100 in 20 lines, first is min(85, 80) = 80 and selected is 5.
    for (const Case& c : cases) {
        const EditorPage p = PageFor(c.current, c.count, c.lines);
        SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.count));
        EXPECT_EQ(p.current, c.want.current);
        EXPECT_EQ(p.first, c.want.first);
        EXPECT_EQ(p.lines, c.want.lines);
        EXPECT_EQ(p.selected, c.want.selected);
    }
    // The step keeps the scroll range under 60000. 130000 records scroll 3 at a time over 43333
    // positions, while 59999 records still scroll one by one.
    EXPECT_EQ(ScrollStep(130000), 3);
    EXPECT_EQ(130000 / ScrollStep(130000), 43333);
    EXPECT_EQ(ScrollStep(59999), 1);
    // List lines number records from 1, right-aligned in five places, so index 4 shows as "    5:
    // ". A six-digit number widens the field rather than being cut.
    EXPECT_EQ(EditorListLine(4, At(5, 6, 4.4)).substr(0, 7), "    5: ");
    EXPECT_EQ(EditorListLine(123456, At(5, 6, 4.4)).substr(0, 8), "123457: ");
}

// ---- one record's fields ------------------------------------------------------------------

EventFields Typed(std::initializer_list<const char*> texts) {
    // Fills the fields in order from the first; any field not given keeps its default.
    EventFields f;
    std::size_t i = 0;
    for (const char* t : texts) f[i++] = t;
    return f;
}

TEST(EventFields, EachFieldOutsideItsRangeIsRefusedAndNothingIsStored) {
    // This record passes every check, and each case below changes one field of it. The field order
    // is year, month, day, hour, minute, second, latitude, North-South, longitude, East-West,
    // depth, magnitude.
    const EventFields good = Typed({"2011", "3", "11", "5", "46", "23.4", "38.3", "N", "142.4", "E", "29", "9.0"});
    struct Case {
        std::size_t field;
        const char* typed;
        const char* caption;  // empty: accepted
    } cases[] = {
        {0, "0", "Problem in year"},       {0, "2100", "Problem in year"},  {0, "-1", "Problem in year"},
        {0, "65537", "Problem in year"},   {0, "abc", "Problem in year"},   {0, "2099", ""},
        {0, "1", ""},                      {0, "2011xyz", "Problem in year"}, {0, "20x3", "Problem in year"},
        {0, " 2011 ", ""},                 {0, "1e", "Problem in year"},    {0, "--1", "Problem in year"},
        {5, "23.4s", "Problem in second"}, {6, "38.3N", "Problem in latitude"}, {8, "142.4 E", "Problem in longitude"},
        {10, "29km", "Problem in depth"},  {11, "9abc", "Problem in magnitude"},
        {1, "0", "Problem in month"},      {1, "13", "Problem in month"},
        {2, "0", "Problem in day"},        {2, "32", "Problem in day"},     {2, "31", ""},
        {3, "24", "Problem in hour"},      {3, "-1", "Problem in hour"},    {3, "23", ""},
        {4, "60", "Problem in minute"},    {4, "59", ""},                   {4, "", "Problem in minute"},
        {3, "abc", "Problem in hour"},     {3, "7.9", ""},                  {6, "", "Problem in latitude"},
        {8, "x", "Problem in longitude"},  {10, "", "Problem in depth"},    {11, "", "Problem in magnitude"},
        {5, "60", "Problem in second"},    {5, "59.96", "Problem in second"}, {5, "-0.1", "Problem in second"},
        {5, "59.94", ""},                  {5, "nan", "Problem in second"},
        {6, "91", "Problem in latitude"},  {6, "-1", "Problem in latitude"}, {6, "85", ""},
        {6, "86", "Problem in latitude"},  {6, "90", "Problem in latitude"}, {6, "85.0001", "Problem in latitude"},
        {7, "X", "Problem in North-South"}, {7, "", "Problem in North-South"}, {7, "s", ""},
        {8, "180.1", "Problem in longitude"}, {8, "180", ""},
        {9, "Q", "Problem in East-West"},  {9, "west", ""},
        {10, "-10.1", "Problem in depth"}, {10, "1000.5", "Problem in depth"}, {10, "-10", ""},
        {11, "10.1", "Problem in magnitude"}, {11, "-1", "Problem in magnitude"}, {11, "10", ""},
    };
    // The cases bound each field. Year runs 1 to 2099, with blanks around it taken but trailing or
    // inner junk refused. Second runs from 0 up to 59.94, and 59.96 is refused because it rounds
    // to 60.0 at the tenth. Latitude runs 0 to 85, longitude up to 180, depth from -10, and
    // magnitude 0 to 10. An hour of 7.9 is taken.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " \"" + c.typed + "\"");
        EventFields f = good;
        f[c.field] = c.typed;
        QuakeRecord q = At(1, 1, 1.0);
        // This copy is the comparison point: a refused field must leave every byte of the record
        // as it was, not half written.
        const QuakeRecord before = q;
        const auto problem = ReadEventFields(f, &q);
        if (*c.caption) {
            ASSERT_TRUE(problem.has_value());
            EXPECT_EQ(problem->caption, c.caption);
            // The message text is the entry exactly as typed.
            EXPECT_EQ(problem->text, c.typed);
            EXPECT_EQ(CatalogueBytes({q}), CatalogueBytes({before}));
        } else {
            // The streamed caption is evaluated only when the expectation fails, which is when
            // problem holds a value.
            EXPECT_FALSE(problem.has_value()) << problem->caption;
        }
    }
    // The day is checked against its month and year.
    for (const auto& [year, month, day, ok] : std::vector<std::tuple<const char*, const char*, const char*, bool>>{
             {"2021", "2", "29", false}, {"2020", "2", "29", true}, {"1900", "2", "29", false},
             {"2000", "2", "29", true}, {"2021", "4", "31", false}, {"2021", "4", "30", true}}) {
        EventFields f = good;
        // The day bound follows the Gregorian leap rule: 2020 and 2000 have a February 29th, while
        // 2021 and 1900 do not. April has 30 days.
        f[0] = year, f[1] = month, f[2] = day;
        QuakeRecord q;
        EXPECT_EQ(!ReadEventFields(f, &q).has_value(), ok) << year << "-" << month << "-" << day;
    }
}

TEST(EventFields, TypedValuesAreStoredRoundedToTheirUnits) {
    QuakeRecord q;
    // ReadEventFields returns the problem if there is one, so false here means every field was
    // taken.
    ASSERT_FALSE(ReadEventFields(Typed({"2011", "3", "11", "5", "46", "30.5", "38.3", "S", "142.4", "W", "-10", "4.25"}), &q));
    EXPECT_EQ(q.date, (PackedDate{2011, 3, 11}));
    EXPECT_EQ(q.minute, 5 * 60 + 46);
    // Seconds are kept in tenths, so 30.5 becomes 305.
    EXPECT_EQ(q.tenths, 305);
    // Degrees are kept in 3600000ths, with south and west negative: 38.3 S is -137880000 and 142.4
    // W is -512640000.
    EXPECT_EQ(q.latitude, -137880000);
    EXPECT_EQ(q.longitude, -512640000);
    // A depth of -10 is stored as -1000000, which is 100000 units for each unit typed.
    EXPECT_EQ(q.depth, -1000000);
    // Magnitude is kept in tenths, and 4.25 rounds up to 43.
    EXPECT_EQ(q.magnitude, 43);
    TimeValue t;
    // The stored date, minute and tenths give back the same time as the typed second.
    t.SetDateMinuteSecond(q.date, q.minute, 30.5);
    EXPECT_EQ(QuakeTime(q), t);
}

TEST(EventFields, AStoredRecordShownAndReadBackKeepsEveryByte) {
    // The fixed seed makes the 3000 records the same on every run.
    std::mt19937 random(7);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int i = 0; i < 3000; ++i) {
        QuakeRecord q;
        // Days stop at 28 so that every month of every year is valid.
        q.date = PackedDate{static_cast<std::uint16_t>(pick(1, 2099)), static_cast<std::uint8_t>(pick(1, 12)),
                            static_cast<std::uint8_t>(pick(1, 28))};
        q.minute = static_cast<std::uint16_t>(pick(0, 1439));
        q.tenths = static_cast<std::int16_t>(pick(0, 599));
        q.latitude = pick(-85 * 3600000, 85 * 3600000);  // the editor takes 85 at most
        q.longitude = pick(-180 * 3600000, 180 * 3600000);
        q.depth = pick(-1000000, 100000000);
        // Magnitude is drawn in tenths from 0 to 100, which matches the 0 to 10 range the fields
        // accept.
        q.magnitude = static_cast<std::uint8_t>(pick(0, 100));
        QuakeRecord back = q;
        // Zeroing the three scaled fields makes them come back from the shown text alone, so that
        // text must carry every unit of them.
        back.latitude = back.longitude = back.depth = 0;
        const EventFields shown = EventFieldsOf(q);
        const auto problem = ReadEventFields(shown, &back);
        ASSERT_FALSE(problem.has_value()) << problem->caption << " " << problem->text;
        // The whole record's bytes are compared, so drift in any field fails the test; the shown
        // latitude, longitude and depth are printed to help find it.
        ASSERT_EQ(CatalogueBytes({back}), CatalogueBytes({q})) << shown[6] << " " << shown[8] << " " << shown[10];
    }
    // The zero record the first Add starts from shows today's date, not a year 0.
    hl::Reset();
    const EventFields fresh = EventFieldsOf(QuakeRecord{});
    EXPECT_EQ(fresh[0], "2026");
    // A zero latitude shows as north.
    EXPECT_EQ(fresh[7], "N");
}

// ---- the dialogs on a running frame --------------------------------------------------------

std::vector<QuakeRecord> gAlerts;

// This map pane double appends each record it is asked to build an alert view for to gAlerts and
// does nothing else with it.
struct AlertRecordingPane : apptest::QuietMapPane {
    using QuietMapPane::QuietMapPane;
    void BuildAlertView(const QuakeRecord& q) override { gAlerts.push_back(q); }
};

// Five records a day apart, from July 1 to July 5, in time order, with magnitudes 4.0 to 4.4.
const std::vector<QuakeRecord> kFive = {At(1, 0, 4.0), At(2, 0, 4.1), At(3, 0, 4.2), At(4, 0, 4.3), At(5, 0, 4.4)};

class CatalogueEditor : public AppTest {
protected:
    // The view opens at start with no welcome or start screen in the way. The QUAKES view names
    // CAT.HY4 as its catalogue, and that file holds kFive.
    CatalogueEditor() {
        ResetViewSettings();
        gAlerts.clear();
        SetMapPaneMaker(&apptest::MakePane<AlertRecordingPane>);
        gControls[kControlAutoStartView] = 1;
        gControls[kControlWelcomeScreen] = 0;
        gControls[kControlStartScreen] = 0;
        TempDir::Write("QUAKES", "EVENT FILE: CAT.HY4\nEARTHQUAKES: YES\nMINIMUM YEAR: 2021\n");
        EXPECT_TRUE(WriteQuakeFile("CAT.HY4", kFive));
        frame_ = Start();
        frame_->OpenView("QUAKES");
        EXPECT_TRUE(frame_->viewOpen());
        hl::Advance(50);
    }
    ~CatalogueEditor() override {
        // The pane maker is cleared so that later tests build their usual pane.
        SetMapPaneMaker(nullptr);
        ResetViewSettings();
    }

    // Runs the editor with the script; what it saw is checked after it closed.
    void Edit(std::function<int(editEvtDialog&)> script) {
        // The script runs while the editor is open, inside SendCommand, and its return value
        // closes the dialog.
        hl::ScriptDialog(kEditEventsTemplate, [script](ui::Dialog& d) { return script(static_cast<editEvtDialog&>(d)); });
        ASSERT_TRUE(frame_->SendCommand(kCmEditEarthquakeFile));
        // These checks run after the command returns, whichever way the script closed the editor:
        // the update hold must be released and the catalogue closed.
        EXPECT_FALSE(CatalogueUpdateHold::Taken());
        EXPECT_EQ(gQuakeCatalogue, nullptr);  // closed whichever way the editor ended
    }
    static ui::ListBox& List(ui::Dialog& d) { return *d.Item<ui::ListBox>(101); }
    static void Press(ui::Dialog& d, int id) { d.Item<ui::Button>(id)->Click(); }
    // A catalogue index becomes a list line by subtracting the page's first record, so the record
    // must be on the page currently shown.
    static void SelectRecord(editEvtDialog& d, std::int32_t index) { List(d).UserClick(index - d.first()); }
    // The Add Event dialog takes these texts (null: as shown) and presses OK.
    static void ScriptFields(std::initializer_list<const char*> typed) {
        // Each text goes to the field at the same position in kEventFieldIds; a null leaves that
        // field as the dialog filled it.
        hl::ScriptDialog(kAddEventTemplate, [texts = std::vector<const char*>(typed)](ui::Dialog& d) {
            std::size_t i = 0;
            for (const char* t : texts) {
                if (t) d.Item<ui::Edit>(kEventFieldIds[i])->UserSetText(t);
                ++i;
            }
            return ui::IdOk;
        });
    }

    myFrame* frame_ = nullptr;
};

TEST_F(CatalogueEditor, AddEditAndDeleteAsAUserWouldEachRewriteTheFile) {
    // model follows every change the script makes, and the file's bytes are compared with it after
    // each step.
    std::vector<QuakeRecord> model = kFive;
    Edit([&](editEvtDialog& d) {
        // Five records in a longer list: numbered 1 to 5, the last selected; the clock held.
        EXPECT_TRUE(gPaused);
        EXPECT_TRUE(CatalogueUpdateHold::Taken());
        EXPECT_EQ(List(d).count(), 5);
        EXPECT_EQ(List(d).selIndex(), 4);
        EXPECT_GE(d.pageLength(), 5);
        EXPECT_EQ(List(d).String(0).substr(0, 7), "    1: ");
        EXPECT_EQ(List(d).String(4), "    5:  2021/07/05 00:00:00 35.5N 139.2E  30 4.4 ");

        // Add, between the second and the third.
        ScriptFields({"2021", "7", "2", "12", "30", "30.5", "10", "S", "20", "W", "15", "5.5"});
        // Button 102 adds a record through the scripted Add Event dialog. July 2 at 12:30 falls
        // between July 2 at 00:00 and July 3, so the new record goes in at index 2 and becomes
        // current and selected.
        Press(d, 102);
        const QuakeRecord added = MakeEventRecord(nullptr, 2021, 7, 2, 12, 30, 30.5, -10, -20, 15, 5.5);
        model.insert(model.begin() + 2, added);
        EXPECT_EQ(TempDir::Read("CAT.HY4"), CatalogueBytes(model));
        EXPECT_EQ(d.current(), 2);
        EXPECT_EQ(List(d).count(), 6);
        EXPECT_EQ(List(d).selIndex(), 2);

        // OK on a record left as it was changes no byte.
        SelectRecord(d, 4);
        // With no texts scripted, OK reads back the fields exactly as they were shown, so the file
        // stays the same byte for byte.
        hl::ScriptDialogAnswer(kAddEventTemplate, ui::IdOk);
        Press(d, 104);
        EXPECT_EQ(TempDir::Read("CAT.HY4"), CatalogueBytes(model));

        // Edit the fourth record's day to the 1st: it moves to the front.
        SelectRecord(d, 3);
        // Year and month are left as shown, and day 1 at 00:00:00 equals the July 1 record's time.
        // The expected bytes place the edited record ahead of that record, at index 0.
        ScriptFields({nullptr, nullptr, "1", "0", "0", "0"});
        // Button 104 edits the selected record.
        Press(d, 104);
        QuakeRecord moved = model[3];
        moved.date.day = 1;
        model.erase(model.begin() + 3);
        model.insert(model.begin(), moved);
        EXPECT_EQ(TempDir::Read("CAT.HY4"), CatalogueBytes(model));
        EXPECT_EQ(d.current(), 0);

        // Delete the last, after the question.
        SelectRecord(d, 5);
        hl::ScriptMessageBoxAnswer(ui::IdOk);
        // Button 103 asks first, and the scripted OK answer lets the delete go ahead.
        Press(d, 103);
        EXPECT_EQ(hl::MessageBoxCalls().back().caption, "Destroy this event?");
        // The question shows the record's own list line, numbered 6 for index 5.
        EXPECT_EQ(hl::MessageBoxCalls().back().text, EditorListLine(5, model[5]));
        model.pop_back();
        EXPECT_EQ(TempDir::Read("CAT.HY4"), CatalogueBytes(model));
        EXPECT_EQ(List(d).count(), 5);
        return ui::IdOk;
    });
    // Closing the editor releases the paused clock.
    EXPECT_FALSE(gPaused);
    EXPECT_EQ(TempDir::Read("CAT.HY4"), CatalogueBytes(model));
}

TEST_F(CatalogueEditor, ARefusedFieldKeepsTheDialogOpenAndCancelLeavesTheFile) {
    Edit([&](editEvtDialog& d) {
        // The year 2100 is refused. The second script then answers the same dialog, still open
        // after the message, and cancels.
        ScriptFields({"2100"});
        hl::ScriptDialog(kAddEventTemplate, [](ui::Dialog& add) {
            // Still open after the message, with what was typed.
            EXPECT_EQ(add.Item<ui::Edit>(101)->text(), "2100");
            return ui::IdCancel;
        });
        Press(d, 102);
        EXPECT_EQ(hl::MessageBoxCalls().back().caption, "Problem in year");
        EXPECT_EQ(hl::MessageBoxCalls().back().text, "2100");
        // Deleting asks first; Cancel keeps the record.
        SelectRecord(d, 1);
        hl::ScriptMessageBoxAnswer(ui::IdCancel);
        Press(d, 103);
        // Nothing selected: Edit, Delete and Create Alert do nothing.
        List(d).SetSelIndex(-1);
        for (int id : {103, 104, 1029}) Press(d, id);
        return 0;  // closed with Escape
    });
    // Neither the cancelled add nor the cancelled delete changed the catalogue.
    EXPECT_EQ(TempDir::Read("CAT.HY4"), CatalogueBytes(kFive));
    // No CAT.hyt is left beside the catalogue when the editor closes without a change.
    EXPECT_FALSE(fs::exists("CAT.hyt"));
    EXPECT_TRUE(gAlerts.empty());
}

// A record north of 85° (real catalogues hold some) can be edited: the
// latitude the editor showed and the user left is the record's own; one the
// user typed still keeps to 85°.
TEST_F(CatalogueEditor, ARecordNorthOf85CanBeEditedWithItsLatitudeLeftAsShown) {
    std::vector<QuakeRecord> model = kFive;
    // A sixth record at 86.11 N is added; it comes after kFive in time.
    model.push_back(MakeEventRecord(nullptr, 2021, 7, 6, 0, 0, 0.0, 86.11, 31.5, 10, 5.2));
    ASSERT_TRUE(WriteQuakeFile("CAT.HY4", model));
    // This is the record's own stored latitude, beyond anything a typed entry may reach.
    const std::int32_t polar = model[5].latitude;
    struct Case {
        const char* what;
        std::size_t field;  // of the Add Event dialog's twelve
        const char* typed;
        const char* refused;  // the caption, or null
        std::int32_t latitude;
    } cases[] = {
        {"only the magnitude changed", 11, "5.9", nullptr, polar},
        {"only the hemisphere changed", 7, "S", nullptr, -polar},
        {"the latitude typed north of 85", 6, "86.2", "Problem in latitude", -polar},
        {"the latitude typed anew, still south", 6, "84.5", nullptr, -static_cast<std::int32_t>(84.5 * 3600000)},
    };
    // The cases run in order on one file, each starting from what the previous one stored. Case
    // two flips the stored latitude south, case three's refusal keeps it there, and case four's
    // 84.5 is stored south because the hemisphere field still reads S.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file bytes and message count are taken before each case so a refusal can be told
        // from a save.
        const std::string before = TempDir::Read("CAT.HY4");
        const std::size_t boxes = hl::MessageBoxCalls().size();
        Edit([&](editEvtDialog& d) {
            // Index 5 is the polar record; the list opens at the end, so that record is on the
            // page.
            SelectRecord(d, 5);
            hl::ScriptDialog(kAddEventTemplate, [&c](ui::Dialog& add) {
                add.Item<ui::Edit>(kEventFieldIds[c.field])->UserSetText(c.typed);
                return ui::IdOk;
            });
            Press(d, 104);
            return ui::IdOk;
        });
        const std::vector<QuakeRecord> stored = ReadCatalogueFile("CAT.HY4");
        ASSERT_EQ(stored.size(), 6u);
        EXPECT_EQ(stored[5].latitude, c.latitude);
        if (c.refused) {
            ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1);
            EXPECT_EQ(hl::MessageBoxCalls().back().caption, c.refused);
            // A refused OK stores nothing, even though the script then closes the editor with OK.
            EXPECT_EQ(TempDir::Read("CAT.HY4"), before);
        } else {
            EXPECT_EQ(hl::MessageBoxCalls().size(), boxes) << hl::MessageBoxCalls().back().caption;
        }
    }
    // The first case's 5.9 is still kept as 59 tenths after all four cases.
    EXPECT_EQ(ReadCatalogueFile("CAT.HY4")[5].magnitude, 59);
}

// The list and its header are in a fixed-pitch face so the columns line up;
// the buttons read as in every other dialog.
TEST_F(CatalogueEditor, TheListIsFixedPitchAndTheButtonsInTheDialogsNormalFont) {
    // The normal font is taken from a default dialog template for a control with no style bits.
    const ui::ControlFont normal = ui::FontOfControl(ui::DialogTemplate{}, 0);
    int buttons = 0, fixed = 0;
    Edit([&](editEvtDialog& d) {
        for (ui::Window* w : d.children()) {
            const auto* c = dynamic_cast<ui::Control*>(w);
            if (!c) continue;
            const ui::ControlFont font = ui::FontOfControl(d.dialogTemplate(), c->controlStyle());
            // Default buttons count as buttons too.
            const bool button = c->kind() == ui::ControlKind::Button || c->kind() == ui::ControlKind::DefaultButton;
            if (button) {
                ++buttons;
                EXPECT_EQ(font, normal) << c->text() << ": " << font.face << " " << font.pointSize;
            } else if (c->kind() == ui::ControlKind::ListBox || c->kind() == ui::ControlKind::Static) {
                ++fixed;
                EXPECT_EQ(font, (ui::ControlFont{"Courier", 10})) << c->text();
            }
        }
        return ui::IdOk;
    });
    // Six buttons are expected, and two fixed-pitch controls: the list and its header.
    EXPECT_EQ(buttons, 6);
    EXPECT_EQ(fixed, 2);
    // Courier is not the normal face, so the fixed-pitch checks above cannot pass by chance.
    EXPECT_NE(normal.face, "Courier");
}

TEST_F(CatalogueEditor, TheScrollBarPagesThroughTheWholeFile) {
    // 400 records fit the scroll range one record per step, while 130000 need a step of 3.
    for (const int count : {400, 130000}) {
        SCOPED_TRACE(count);
        std::vector<QuakeRecord> many;
        many.reserve(static_cast<std::size_t>(count));
        // Record i falls in year 1900 + i/1200, month 1 + (i/100)%12 and day 1 + (i%100)/4, at
        // hour 0, 6, 12 or 18. Each day therefore takes four records, and the list stays in time
        // order.
        for (int i = 0; i < count; ++i)
            many.push_back(MakeEventRecord(nullptr, 1900 + i / 1200, 1 + i / 100 % 12, 1 + i % 100 / 4, i % 4 * 6, 0,
                                           0, 1, 1, 1, 3));
        ASSERT_TRUE(std::is_sorted(many.begin(), many.end(),
                                   [](const QuakeRecord& a, const QuakeRecord& b) { return QuakeTime(a) < QuakeTime(b); }));
        ASSERT_TRUE(WriteQuakeFile("CAT.HY4", many));
        // This matches what ScrollStep gives: 130000 / 60000 + 1 = 3, and 1 for 400.
        const int step = count / 60000 + 1;
        Edit([&](editEvtDialog& d) {
            auto& bar = *d.Item<ui::ScrollBar>(106);
            const int page = d.pageLength();
            // The editor opens at the end: the bar sits at its maximum of count/step, and the last
            // page is shown with its last line selected.
            EXPECT_EQ(bar.maximum(), count / step);
            EXPECT_EQ(bar.position(), count / step);
            EXPECT_EQ(d.first(), count - page);
            EXPECT_EQ(List(d).selIndex(), page - 1);
            bar.UserScroll(ui::ScrollAction::Top);
            EXPECT_EQ(d.current(), 0);
            EXPECT_EQ(List(d).String(0).substr(0, 7), "    1: ");
            // A line down moves the record on top by one step, which for 130000 records means
            // index 3.
            bar.UserScroll(ui::ScrollAction::LineDown);
            EXPECT_EQ(d.current(), step);
            EXPECT_EQ(d.first(), step);
            bar.UserScroll(ui::ScrollAction::PageDown);
            // A page down moves by step times the page length, taking first from step to step * (1
            // + page).
            EXPECT_EQ(d.first(), step * (1 + page));
            EXPECT_EQ(List(d).count(), page);
            return ui::IdOk;
        });
    }
}

TEST_F(CatalogueEditor, AnEmptyCatalogueOpensAnEmptyListThatTakesAnAdd) {
    ASSERT_TRUE(WriteQuakeFile("CAT.HY4", {}));
    Edit([&](editEvtDialog& d) {
        EXPECT_EQ(List(d).count(), 0);
        EXPECT_EQ(List(d).selIndex(), -1);
        // With an empty catalogue nothing is selected, so the three buttons that need a selection
        // do nothing.
        for (int id : {103, 104, 1029}) Press(d, id);
        ScriptFields({"2021", "7", "9", "1", "2", "3", "4", "N", "5", "E", "6", "7"});
        Press(d, 102);
        EXPECT_EQ(List(d).count(), 1);
        return ui::IdOk;
    });
    // The record added in the empty list is the file's only record.
    EXPECT_EQ(ReadCatalogueFile("CAT.HY4").size(), 1u);
}

TEST_F(CatalogueEditor, WhileOpenTheHousekeepingOpensNoViewAndAnUpdateIsRefused) {
    // A view open is left pending before the editor starts.
    gPendingOpenView = true;
    Edit([&](editEvtDialog&) {
        // Time passes while the editor is open, yet the pending open is not carried out.
        hl::Advance(2500);
        EXPECT_TRUE(gPendingOpenView);  // the tick left it for later
        // The editor holds the update, so a second hold is not granted and OpenQuakeCatalogue
        // gives null.
        CatalogueUpdateHold update;
        EXPECT_FALSE(update.held());
        EXPECT_EQ(OpenQuakeCatalogue(false), nullptr);
        return ui::IdOk;
    });
    // Once the editor is closed, the housekeeping tick carries out the pending open.
    hl::Advance(1000);
    EXPECT_FALSE(gPendingOpenView);
    // The flag is cleared for the tests that follow.
    gPendingOpenView = false;
}

TEST_F(CatalogueEditor, AMissingCatalogueOrARunningUpdateClosesTheEditorWithAMessage) {
    {
        // The test takes the hold itself, so the editor refuses to open and says the catalogue is
        // being updated. The hold is released at the closing brace.
        CatalogueUpdateHold update;
        ASSERT_TRUE(frame_->SendCommand(kCmEditEarthquakeFile));
        EXPECT_NE(hl::MessageBoxCalls().back().text.find("being updated"), std::string::npos);
    }
    fs::remove("CAT.HY4");
    // With the catalogue gone, the editor names the missing file, releases the hold and does not
    // create the file.
    ASSERT_TRUE(frame_->SendCommand(kCmEditEarthquakeFile));
    EXPECT_NE(hl::MessageBoxCalls().back().text.find("CAT.HY4"), std::string::npos);
    EXPECT_FALSE(CatalogueUpdateHold::Taken());
    EXPECT_FALSE(fs::exists("CAT.HY4"));
}

TEST_F(CatalogueEditor, CreateAlertEventBuildsTheSelectedRecordsViewAndCloses) {
    Edit([&](editEvtDialog& d) {
        SelectRecord(d, 2);
        // Button 1029 builds the alert view for the selected record and closes the editor from
        // within the script.
        Press(d, 1029);
        EXPECT_FALSE(d.running());
        return 0;
    });
    ASSERT_EQ(gAlerts.size(), 1u);
    // The alert's record bytes match the selected record, and the file is left as it was.
    EXPECT_EQ(CatalogueBytes({gAlerts[0]}), CatalogueBytes({kFive[2]}));
    EXPECT_EQ(TempDir::Read("CAT.HY4"), CatalogueBytes(kFive));
}

}  // namespace

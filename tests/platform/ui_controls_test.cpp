// Controls on the headless backend: what a long list asks of the display, where
// a control's command goes when its id is also a menu command of the frame
// behind its dialog, and the date-time picker's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/headless/headless.h"
#include "tests/platform/ui_fixture.h"

namespace ui = platform::ui;
namespace hl = platform::headless;
using uitest::Log;

namespace {

constexpr int kListTemplate = 9101;
constexpr int kBoxesTemplate = 9102;
constexpr int kList = 1046;

void RegisterList(std::uint32_t style) {
    ui::RegisterDialogTemplate({kListTemplate, "Cities", "MS Sans Serif", 8, {0, 0, 220, 198}, 0, {
        {ui::ControlKind::ListBox, kList, "", style, ui::Rect::FromSize(8, 34, 204, 136)},
        {ui::ControlKind::ComboBox, kList + 1, "", ui::ctl::kDropDownList, ui::Rect::FromSize(8, 8, 204, 60)},
    }});
}

// Lines that sort in another order than they come, with repeats.
std::vector<std::string> Lines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back("City " + std::to_string((i * 7919) % (n / 2 + 1)));
    return lines;
}

std::vector<std::string> ModelRows(const ui::ListBox& l) {
    std::vector<std::string> rows;
    for (int i = 0; i < l.count(); ++i) rows.push_back(l.String(i));
    return rows;
}

// A long fill costs the display each row once, in calls no more than rows,
// whether the lines come one by one or at once, before or after the list is
// shown, sorted or not; and the display ends with the model's rows.
TEST(ListFill, TwentyThousandRowsReachTheDisplayOnceEach) {
    struct Case {
        const char* name;
        std::uint32_t style;
        bool bulk;
        bool beforeCreate;
        std::size_t mostCalls;
    } cases[] = {
        {"oneByOne", ui::ctl::kMultiSelect, false, false, 20000},
        {"oneByOneSorted", ui::ctl::kSorted, false, false, 20000},
        {"bulk", ui::ctl::kMultiSelect, true, false, 1},
        {"bulkSorted", ui::ctl::kSorted, true, false, 1},
        {"beforeTheDisplay", 0, false, true, 1},
        {"bulkBeforeTheDisplay", ui::ctl::kSorted, true, true, 1},
    };
    const std::vector<std::string> lines = Lines(20000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::Reset();
        RegisterList(c.style);
        ui::Dialog d(nullptr, kListTemplate);
        auto* list = d.Item<ui::ListBox>(kList);
        ASSERT_NE(list, nullptr);
        auto fill = [&] {
            if (c.bulk) list->AddStrings(lines);
            else
                for (const std::string& l : lines) list->AddString(l);
        };
        if (c.beforeCreate) fill();
        ASSERT_TRUE(d.Create());
        if (!c.beforeCreate) fill();
        list->SetSelIndex(3);
        const hl::NativeList* shown = hl::NativeListOf(*list);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->rowsWritten, lines.size());
        EXPECT_LE(shown->calls, c.mostCalls);
        EXPECT_EQ(shown->faults, 0u);
        EXPECT_EQ(shown->rows, ModelRows(*list));
        if (c.style & ui::ctl::kSorted) {
            EXPECT_TRUE(std::is_sorted(shown->rows.begin(), shown->rows.end()));
        }
    }
}

// The bulk call orders a sorted list as the lines one by one would, repeats
// after the equal lines already there.
TEST(ListFill, InOneCallAsLineByLine) {
    hl::Reset();
    RegisterList(ui::ctl::kSorted);
    ui::Dialog one(nullptr, kListTemplate), bulk(nullptr, kListTemplate);
    ASSERT_TRUE(one.Create() && bulk.Create());
    auto* a = one.Item<ui::ListBox>(kList);
    auto* b = bulk.Item<ui::ListBox>(kList);
    for (ui::ListBox* l : {a, b}) l->AddString("m");
    a->SetSel(0, true);
    b->SetSel(0, true);
    const std::vector<std::string> more = {"z", "m", "a", "m", "b"};
    for (const std::string& s : more) a->AddString(s);
    EXPECT_EQ(b->AddStrings(more), 6);
    EXPECT_EQ(ModelRows(*a), ModelRows(*b));
    EXPECT_EQ(a->selIndex(), b->selIndex()) << "the first m stays the selected one";
    EXPECT_EQ(b->selIndex(), 2);
    EXPECT_EQ(hl::NativeListOf(*b)->rows, ModelRows(*b));
}

// Inserts, deletions and clears in the middle keep the display's rows the
// model's, the combo box's too, and each costs the display one call.
TEST(ListFill, EditsKeepTheDisplayInStep) {
    hl::Reset();
    RegisterList(0);
    ui::Dialog d(nullptr, kListTemplate);
    ASSERT_TRUE(d.Create());
    for (auto* l : {d.Item<ui::ListBox>(kList), static_cast<ui::ListBox*>(d.Item<ui::ComboBox>(kList + 1))}) {
        l->AddStrings({"a", "b", "c"});
        l->InsertString("x", 1);
        l->InsertString("end", -1);
        EXPECT_TRUE(l->DeleteString(0));
        EXPECT_FALSE(l->DeleteString(9));
        const hl::NativeList* shown = hl::NativeListOf(*l);
        EXPECT_EQ(shown->rows, (std::vector<std::string>{"x", "b", "c", "end"}));
        l->ClearList();
        EXPECT_TRUE(shown->rows.empty());
        EXPECT_EQ(shown->faults, 0u);
        EXPECT_EQ(shown->calls, 5u);
    }
}

// ---- a list's selection

// Counts what its list tells it.
class SelectionDialog : public ui::Dialog {
public:
    explicit SelectionDialog(ui::Window* parent) : Dialog(parent, kListTemplate) {}
    KESTRUNE_RESPONSE_TABLE(SelectionDialog);
    void EvSelection(ui::Notification&) { ++heard; }
    int heard = 0;
};

const ui::ResponseTable& SelectionDialog::Table() {
    using R = ui::ResponseTableOf<SelectionDialog, ui::Dialog>;
    static const ui::ResponseTable table = R::Build({R::Notify(kList, ui::NotifyCode::SelectionChanged, &SelectionDialog::EvSelection)});
    return table;
}

// A selection of any size crosses between the display and the model in one
// pass. What the user selects on the display (a click on a row, then a
// select-all, Shift+End or a Shift+click) is the model's at once, is told to
// the dialog once and is never set back on the display; what the program
// selects reaches the display in one call, and so does clearing it. Taken row
// by row, each row made the toolkit read its whole selection again: minutes
// for the city list, which then held two of the rows shown selected.
TEST(ListSelection, AnySizeCrossesInOneCallEachWay) {
    enum class From { Display, Program };
    struct Case {
        const char* name;
        std::uint32_t style;
        From from;
        int first, last;
        std::vector<int> (*want)(int first, int last);
    } cases[] = {
        {"selectAllOnTheDisplay", ui::ctl::kMultiSelect, From::Display, 0, 19999, nullptr},
        {"shiftEndOnTheDisplay", ui::ctl::kMultiSelect, From::Display, 3, 19999, nullptr},
        {"rangeOnTheDisplay", ui::ctl::kMultiSelect, From::Display, 500, 1499, nullptr},
        {"oneRowOfASingleList", 0, From::Display, 7, 19999, [](int first, int) { return std::vector<int>{first}; }},
        {"selectAllByTheProgram", ui::ctl::kMultiSelect, From::Program, 0, 19999, nullptr},
        {"rangeByTheProgram", ui::ctl::kMultiSelect, From::Program, 500, 1499, nullptr},
    };
    const std::vector<std::string> lines = Lines(20000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::Reset();
        RegisterList(c.style | ui::ctl::kVScroll);
        ui::Frame frame(nullptr, "frame");
        ASSERT_TRUE(frame.Create());
        SelectionDialog d(&frame);
        ASSERT_TRUE(d.Create());
        auto* list = d.Item<ui::ListBox>(kList);
        list->AddStrings(lines);
        const hl::NativeList* shown = hl::NativeListOf(*list);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(hl::SelectNativeRows(*list, c.first, c.first));  // the click on the first row
        EXPECT_EQ(list->selIndexes(), std::vector<int>{c.first});
        const std::size_t calls = shown->selectionCalls;
        const int heard = d.heard;

        if (c.from == From::Display) ASSERT_TRUE(hl::SelectNativeRows(*list, c.first, c.last));
        else list->SetSelRange(c.first, c.last, true);
        std::vector<int> want;
        if (c.want) want = c.want(c.first, c.last);
        else
            for (int i = c.first; i <= c.last; ++i) want.push_back(i);
        EXPECT_EQ(list->selIndexes(), want) << "the model holds what the display shows";
        EXPECT_EQ(shown->selected, want);
        EXPECT_EQ(shown->selectionCalls - calls, c.from == From::Display ? 0u : 1u);
        const bool changed = want != std::vector<int>{c.first};
        EXPECT_EQ(d.heard - heard, c.from == From::Display && changed ? 1 : 0);

        list->SetSelIndex(-1);
        EXPECT_TRUE(shown->selected.empty());
        EXPECT_EQ(shown->selectionCalls - calls, c.from == From::Display ? 1u : 2u);
        EXPECT_EQ(shown->faults, 0u);
    }
}

// Rows that go in or out before selected rows leave the display's selection
// on the same lines, as the model's; a display's rows outside the list are none.
TEST(ListSelection, StaysOnItsLinesThroughEdits) {
    hl::Reset();
    RegisterList(ui::ctl::kMultiSelect);
    ui::Dialog d(nullptr, kListTemplate);
    ASSERT_TRUE(d.Create());
    auto* list = d.Item<ui::ListBox>(kList);
    list->AddStrings({"a", "b", "c", "d"});
    ASSERT_TRUE(hl::SelectNativeRows(*list, 2, 3));
    list->InsertString("x", 0);
    EXPECT_TRUE(list->DeleteString(1));
    list->AddString("e");
    const hl::NativeList* shown = hl::NativeListOf(*list);
    EXPECT_EQ(list->selIndexes(), (std::vector<int>{2, 3}));
    EXPECT_EQ(shown->selected, list->selIndexes());
    EXPECT_EQ(shown->selectionCalls, 0u);
    EXPECT_FALSE(hl::SelectNativeRows(*list, 3, 5));
    EXPECT_FALSE(hl::SelectNativeRows(*list, 2, 1));
    EXPECT_EQ(list->selIndexes(), (std::vector<int>{2, 3}));
}

// ---- a control's command

// The frame's menu commands carry the ids the dialog's boxes carry.
class MenuFrame : public ui::Frame {
public:
    explicit MenuFrame(Log& log) : Frame(nullptr, "frame"), log_(log) {}
    KESTRUNE_RESPONSE_TABLE(MenuFrame);
    void CmMenu(int id) { log_.push_back("frame." + std::to_string(id)); }

private:
    Log& log_;
};

const ui::ResponseTable& MenuFrame::Table() {
    using R = ui::ResponseTableOf<MenuFrame, ui::Frame>;
    static const ui::ResponseTable table = R::Build({R::CommandRange(100, 120, &MenuFrame::CmMenu)});
    return table;
}

// Handles one of its boxes; the others it leaves alone.
class BoxDialog : public ui::Dialog {
public:
    BoxDialog(ui::Window* parent, Log& log) : Dialog(parent, kBoxesTemplate), log_(log) {}
    KESTRUNE_RESPONSE_TABLE(BoxDialog);
    void CmOwn() { log_.push_back("dialog.103"); }

private:
    Log& log_;
};

const ui::ResponseTable& BoxDialog::Table() {
    using R = ui::ResponseTableOf<BoxDialog, ui::Dialog>;
    static const ui::ResponseTable table = R::Build({R::Command(103, &BoxDialog::CmOwn)});
    return table;
}

void RegisterBoxes() {
    ui::RegisterDialogTemplate({kBoxesTemplate, "Controls", "MS Sans Serif", 8, {0, 0, 200, 120}, 0, {
        {ui::ControlKind::CheckBox, 102, "Title Bar", 0, ui::Rect::FromSize(8, 8, 80, 12)},
        {ui::ControlKind::CheckBox, 103, "Can Exit", 0, ui::Rect::FromSize(8, 22, 80, 12)},
        {ui::ControlKind::RadioButton, 105, "One", ui::ctl::kGroup, ui::Rect::FromSize(8, 36, 80, 12)},
        {ui::ControlKind::Button, 109, "Poll", 0, ui::Rect::FromSize(8, 50, 80, 14)},
        {ui::ControlKind::DefaultButton, 106, "Go", 0, ui::Rect::FromSize(8, 66, 50, 14)},
        {ui::ControlKind::Button, ui::IdCancel, "Cancel", 0, ui::Rect::FromSize(60, 66, 50, 14)},
    }});
}

// Clicks, the script's button and the keys for a button reach the dialog's
// own table only: never the frame behind it, though the ids are its menu's,
// and never the application.
TEST(ControlCommand, StopsAtTheDialogThatHoldsTheControl) {
    struct Case {
        const char* name;
        int id;
        const char* handled;  // by the dialog; empty: by nothing
    } cases[] = {
        {"checkBox", 102, ""}, {"ownCheckBox", 103, "dialog.103"}, {"radioButton", 105, ""},
        {"button", 109, ""},   {"scriptedButton", 106, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::Reset();
        RegisterBoxes();
        Log log;
        uitest::TestApp app(log);
        auto frame = std::make_unique<MenuFrame>(log);
        ASSERT_TRUE(frame->Create());
        frame->RouteCommand(102);
        ASSERT_EQ(log, Log{"frame.102"}) << "the frame's own route still runs them";
        log.clear();
        const std::size_t before = hl::Commands().size();
        hl::ScriptDialog(kBoxesTemplate, [&](ui::Dialog& d) {
            if (c.id == 106) return 106;  // the script presses it
            if (auto* box = d.Item<ui::CheckBox>(c.id)) box->Click();
            if (auto* b = d.Item<ui::Button>(c.id)) b->Click();
            return 0;
        });
        BoxDialog dialog(frame.get(), log);
        EXPECT_EQ(dialog.Execute(), ui::IdCancel);
        EXPECT_EQ(log, c.handled[0] ? Log{c.handled} : Log{});
        ASSERT_GT(hl::Commands().size(), before);
        const hl::CommandCall& call = hl::Commands()[before];
        EXPECT_EQ(call.target, &dialog);
        EXPECT_EQ(call.id, c.id);
        EXPECT_EQ(call.handled, c.handled[0] != 0);
    }
}

// A control in a plain window of the frame reports to that window alone.
TEST(ControlCommand, OfAPaneReachesThePaneOnly) {
    hl::Reset();
    Log log;
    MenuFrame frame(log);
    auto* pane = new uitest::Pane(&frame, "pane", log);
    auto* box = new ui::CheckBox(pane, ui::ControlKind::CheckBox, 104, "Sound", 0, ui::Rect::FromSize(0, 0, 80, 20));
    ASSERT_TRUE(frame.Create());
    box->Click();
    EXPECT_TRUE(box->checked());
    EXPECT_EQ(log, Log{});
}

// ---- the date-time picker

TEST(PickerText, ShowsTheFormatNotTheLocale) {
    const platform::CivilTime t{2011, 3, 1, 5, 46, 7, 250};
    struct Case {
        const char* format;
        const char* shown;
    } cases[] = {
        {"yyyy/MM/dd HH:mm:ss", "2011/03/01 05:46:07"},
        {"d/M/yy H:m:s", "1/3/11 5:46:7"},
        {"hh:mm tt", "05:46 AM"},
        {"'Day' dd", "Day 01"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::FormatPickerTime(c.format, t), c.shown) << c.format;
    ui::Window owner(nullptr);
    ui::DateTimePicker picker(&owner, ui::ControlKind::DateTimePicker, 1044, "", 0, {0, 0, 140, 14});
    picker.SetTime(t);
    EXPECT_EQ(picker.Text(), "2011/03/01 05:46:07") << "a picker's format before any is set";
}

TEST(PickerText, TakesOnlyATimeThatExists) {
    const platform::CivilTime base{1999, 12, 31, 23, 59, 58, 0};
    struct Case {
        const char* format;
        const char* text;
        std::optional<platform::CivilTime> taken;
    } cases[] = {
        {"yyyy/MM/dd HH:mm:ss", "2011/03/11 05:46:24", platform::CivilTime{2011, 3, 11, 5, 46, 24, 0}},
        {"yyyy/MM/dd HH:mm:ss", "2012/02/29 00:00:00", platform::CivilTime{2012, 2, 29, 0, 0, 0, 0}},
        {"yyyy/MM/dd HH:mm:ss", "2011/02/29 00:00:00", std::nullopt},
        {"yyyy/MM/dd HH:mm:ss", "2011/13/01 00:00:00", std::nullopt},
        {"yyyy/MM/dd HH:mm:ss", "2011/03/11 24:00:00", std::nullopt},
        {"yyyy/MM/dd HH:mm:ss", "2011/3/11 05:46:24", std::nullopt},
        {"yyyy/MM/dd HH:mm:ss", "2011/03/11 05:46:24 ", std::nullopt},
        {"yyyy/MM/dd HH:mm:ss", "2011/03/11", std::nullopt},
        {"yyyy/MM/dd HH:mm:ss", "", std::nullopt},
        {"HH:mm", "07:05", platform::CivilTime{1999, 12, 31, 7, 5, 58, 0}},
        {"hh:mm tt", "12:30 AM", platform::CivilTime{1999, 12, 31, 0, 30, 58, 0}},
        {"hh:mm tt", "01:30 PM", platform::CivilTime{1999, 12, 31, 13, 30, 58, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " \"" + c.text + "\"");
        const auto t = ui::ParsePickerTime(c.format, c.text, base);
        ASSERT_EQ(t.has_value(), c.taken.has_value());
        if (!t) continue;
        EXPECT_EQ(ui::FormatPickerTime("yyyy/MM/dd HH:mm:ss", *t), ui::FormatPickerTime("yyyy/MM/dd HH:mm:ss", *c.taken));
    }
}

// Up and down step the field at the caret, which wraps in its range; a day
// the new month lacks becomes its last. The parent hears each change.
TEST(PickerText, StepsTheFieldAtTheCaret) {
    struct Case {
        const char* name;
        platform::CivilTime from;
        std::size_t caret;
        int delta;
        const char* shown;  // nullptr: no field there, nothing changes
    } cases[] = {
        {"yearAtItsEnd", {2011, 3, 1, 5, 46, 7, 0}, 4, +1, "2012/03/01 05:46:07"},
        {"monthWraps", {2011, 12, 1, 5, 46, 7, 0}, 5, +1, "2011/01/01 05:46:07"},
        {"dayWrapsInItsMonth", {2011, 2, 28, 5, 46, 7, 0}, 9, +1, "2011/02/01 05:46:07"},
        {"dayDownWraps", {2012, 2, 1, 5, 46, 7, 0}, 8, -1, "2012/02/29 05:46:07"},
        {"monthLacksTheDay", {2011, 1, 31, 5, 46, 7, 0}, 6, +1, "2011/02/28 05:46:07"},
        {"hourWraps", {2011, 3, 1, 23, 46, 7, 0}, 11, +1, "2011/03/01 00:46:07"},
        {"minuteWrapsAlone", {2011, 3, 1, 5, 0, 7, 0}, 14, -1, "2011/03/01 05:59:07"},
        {"secondAtTheEnd", {2011, 3, 1, 5, 46, 59, 0}, 19, +1, "2011/03/01 05:46:00"},
        {"pastTheText", {2011, 3, 1, 5, 46, 7, 0}, 40, +1, nullptr},
    };
    struct Listener : ui::Window {
        using Window::Window;
        int heard = 0;
        void EvNotify(ui::Notification& n) override { heard += n.code == ui::NotifyCode::DateChanged; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener owner(nullptr);
        auto* picker = new ui::DateTimePicker(&owner, ui::ControlKind::DateTimePicker, 1044, "", 0, {0, 0, 140, 14});
        picker->SetTime(c.from);
        const std::string before = picker->Text();
        EXPECT_EQ(picker->UserStep(c.caret, c.delta), c.shown != nullptr);
        EXPECT_EQ(picker->Text(), c.shown ? c.shown : before);
        EXPECT_EQ(owner.heard, c.shown ? 1 : 0);
    }
}

TEST(PickerText, TypedTextIsTakenWhenItIsATime) {
    ui::Window owner(nullptr);
    ui::DateTimePicker picker(&owner, ui::ControlKind::DateTimePicker, 1044, "", 0, {0, 0, 140, 14});
    picker.SetTime({2011, 3, 1, 5, 46, 7, 0});
    EXPECT_FALSE(picker.UserSetText("2011/03/1"));  // half typed
    EXPECT_EQ(picker.Text(), "2011/03/01 05:46:07");
    EXPECT_TRUE(picker.UserSetText("2011/03/11 05:46:24"));
    EXPECT_EQ(picker.time().day, 11);
    EXPECT_EQ(picker.time().second, 24);
}

}  // namespace

/*
 * Tests the dialog and control layer against the headless backend, where scripts queued with
 * hl::ScriptDialog for a template id act as the user of each modal run and the backend records
 * every dialog and message box. RegisterTemplates is called at the start of each test so both
 * templates exist before any dialog is built. MagDialog writes its value into the edit during
 * set-up and reads it back at OK, refusing values above 10 with a box that leaves the run going.
 * AdjustDialog logs its controls' notifications through its response table, so one log string
 * shows which user actions reached the dialog and in what order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/headless/headless.h"
#include "tests/platform/ui_fixture.h"

namespace ui = platform::ui;
namespace hl = platform::headless;
using ui::ControlKind;

namespace {

constexpr int kMagnitude = 10;  // a small prompt: one edit, OK, Cancel, Help
constexpr int kAdjust = 13;     // a strip without caption: up-downs, a list, a scroll bar

void RegisterTemplates() {
    ui::RegisterDialogTemplate({kMagnitude, "Magnitude", "MS Sans Serif", 8, {0, 0, 217, 57}, 0, {
        {ControlKind::Static, -1, "Magnitude", 0, ui::Rect::FromSize(7, 9, 40, 8)},
        {ControlKind::Edit, 101, "", 0, ui::Rect::FromSize(50, 7, 40, 12)},
        {ControlKind::DefaultButton, ui::IdOk, "OK", 0, ui::Rect::FromSize(160, 6, 50, 14)},
        {ControlKind::Button, ui::IdCancel, "Cancel", 0, ui::Rect::FromSize(160, 23, 50, 14)},
        {ControlKind::Button, 9, "Help", 0, ui::Rect::FromSize(160, 40, 50, 14)},
    }});
    // 114 and 119 both carry kGroup, so 114 and 115 form one radio group and 119 starts another;
    // the Controls test relies on this when clicking 115 leaves 119 checked.
    ui::RegisterDialogTemplate({kAdjust, "", "MS Sans Serif", 8, ui::Rect::FromSize(10, 320, 248, 81), ui::dlg::kNoCaption, {
        {ControlKind::Edit, 101, "", ui::ctl::kUpperCase, ui::Rect::FromSize(5, 5, 30, 12)},
        {ControlKind::UpDown, 102, "", 0, ui::Rect::FromSize(35, 5, 10, 12)},
        {ControlKind::ListBox, 103, "", ui::ctl::kMultiSelect | ui::ctl::kNotify, ui::Rect::FromSize(5, 20, 80, 40)},
        {ControlKind::ScrollBar, 106, "", ui::ctl::kVertical, ui::Rect::FromSize(85, 20, 10, 40)},
        {ControlKind::RadioButton, 114, "None", ui::ctl::kGroup, ui::Rect::FromSize(100, 5, 40, 10)},
        {ControlKind::RadioButton, 115, "Blue", 0, ui::Rect::FromSize(100, 15, 40, 10)},
        {ControlKind::CheckBox, 119, "Bathymetry", ui::ctl::kGroup, ui::Rect::FromSize(100, 25, 40, 10)},
        {ControlKind::DateTimePicker, 1044, "", 0, ui::Rect::FromSize(150, 5, 90, 12)},
        {ControlKind::Button, ui::IdOk, "OK", 0, ui::Rect::FromSize(150, 60, 40, 14)},
    }});
}

// Writes its setting at set-up and reads it back at OK, refusing values above 10.
class MagDialog : public ui::Dialog {
public:
    // value_ refers to the caller's double, which must outlive the dialog; it is only written when
    // OK is accepted.
    MagDialog(ui::Window* parent, double& value) : Dialog(parent, kMagnitude), value_(value) {}
    KESTRUNE_RESPONSE_TABLE(MagDialog);
    // Reached through the response table's command 9, the id of the Help button; it leaves the run
    // going.
    void CmHelp() { ++helps; }
    int helps = 0;

protected:
    // The edit shows the first three characters of std::to_string, which prints six decimals: 2.5
    // gives "2.500000" and shows "2.5".
    void SetupWindow() override {
        Dialog::SetupWindow();
        Item<ui::Edit>(101)->SetText(std::to_string(value_).substr(0, 3));
    }
    void CmOk() override {
        // Text(14) takes at most 14 characters, and atof reads only the leading number: "7abc"
        // gives 7 and "abc" gives 0. The limit is strictly above 10, so 10 itself is accepted.
        const double v = std::atof(Item<ui::Edit>(101)->Text(14).c_str());
        if (v > 10) {
            // The box's text is the typed text itself, so typing "12" shows "12" under the caption
            // "Problem in magnitude".
            ui::MessageBox(this, Item<ui::Edit>(101)->text(), "Problem in magnitude", ui::Buttons::Ok, ui::Icon::None);
            // Without Dialog::CmOk the modal run goes on and the next answer queued for this
            // template is used.
            return;  // stays open
        }
        // Stored only after the check passes, so Cancel, Escape and refusals leave the caller's
        // value as it was.
        value_ = v;
        Dialog::CmOk();
    }

private:
    double& value_;
};

const ui::ResponseTable& MagDialog::Table() {
    using R = ui::ResponseTableOf<MagDialog, ui::Dialog>;
    // Built once on first use; only command 9 is listed here, with ui::Dialog named as the base
    // class.
    static const ui::ResponseTable table = R::Build({R::Command(9, &MagDialog::CmHelp)});
    return table;
}

// Selecting the whole text first makes the typing replace the set-up value rather than insert into
// it. Returns IdOk so a script can hand it straight back as the pressed button.
int TypeInto(ui::Dialog& d, int id, const std::string& text) {
    auto* e = d.Item<ui::Edit>(id);
    e->SetSelection(0, e->text().size());
    e->UserType(text);
    return ui::IdOk;
}

}  // namespace

TEST(Dialog, ModalRunReturnsTheButtonAndReadsBackAtOk) {
    RegisterTemplates();
    ui::Window owner(nullptr);
    ASSERT_TRUE(owner.Create());
    struct Case {
        const char* typed;
        int button;
        int result;
        double stored;
    } cases[] = {
        {"4.5", ui::IdOk, ui::IdOk, 4.5},
        {"7abc", ui::IdOk, ui::IdOk, 7.0},   // the leading number
        {"abc", ui::IdOk, ui::IdOk, 0.0},    // no number: 0
        {"6", ui::IdCancel, ui::IdCancel, 2.5},
        {"6", 0, ui::IdCancel, 2.5},         // no button: Escape
    };
    // Each case starts from 2.5 and a fresh dialog, so every script sees "2.5" in the edit and
    // cases do not affect one another.
    for (const Case& c : cases) {
        double value = 2.5;
        std::string shown;
        // One script per case, used by that case's single Execute; its return value is the button
        // pressed.
        hl::ScriptDialog(kMagnitude, [&](ui::Dialog& d) {
            shown = d.Item<ui::Edit>(101)->text();
            TypeInto(d, 101, c.typed);
            return c.button;
        });
        MagDialog dialog(&owner, value);
        EXPECT_EQ(dialog.Execute(), c.result) << c.typed;
        EXPECT_EQ(shown, "2.5");
        // The Cancel cases type "6" but keep 2.5, because only an accepted OK writes the value.
        EXPECT_EQ(value, c.stored) << c.typed;
        EXPECT_FALSE(dialog.visible());
    }
    // One record per run, five cases.
    ASSERT_EQ(hl::DialogCalls().size(), 5u);
    EXPECT_EQ(hl::DialogCalls()[0].caption, "Magnitude");
    // Index 3 is the first "6" case, which pressed Cancel.
    EXPECT_EQ(hl::DialogCalls()[3].result, ui::IdCancel);
}

TEST(Dialog, RefusedOkKeepsItOpenForTheNextScript) {
    RegisterTemplates();
    double value = 1;
    // Three answers queued for one run, used in order: "12" is refused, 9 presses Help, "9.5" is
    // accepted.
    hl::ScriptDialog(kMagnitude, [](ui::Dialog& d) { return TypeInto(d, 101, "12"); });
    hl::ScriptDialogAnswer(kMagnitude, 9);  // Help: still open
    hl::ScriptDialog(kMagnitude, [](ui::Dialog& d) { return TypeInto(d, 101, "9.5"); });
    MagDialog dialog(nullptr, value);
    EXPECT_EQ(dialog.Execute(), ui::IdOk);
    EXPECT_EQ(value, 9.5);
    EXPECT_EQ(dialog.helps, 1);
    // Only the refusal of "12" shows a box; Help and the accepted OK show none.
    ASSERT_EQ(hl::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(hl::MessageBoxCalls()[0].text, "12");
    EXPECT_EQ(hl::MessageBoxCalls()[0].caption, "Problem in magnitude");
}

// The program's end while a refusal box stands over one, two or three
// dialogs: the toolkit leaves only the innermost loop, so each run is ended
// once the one inside it has returned, outward, and every one answers as if
// cancelled. A run started after the end returns at once.
TEST(Dialog, TheProgramsEndClosesNestedRunsOneLevelAtATime) {
    RegisterTemplates();
    ui::Window owner(nullptr);
    ASSERT_TRUE(owner.Create());
    for (const int depth : {1, 2, 3}) {
        SCOPED_TRACE(depth);
        // Clears the end left by the previous depth; otherwise every run from the second depth on
        // would return at once.
        ui::ForgetModalLoopsEnded();
        // MessageBoxCalls accumulates across depths, so only the growth is compared.
        const std::size_t boxesBefore = hl::MessageBoxCalls().size();
        std::vector<std::unique_ptr<MagDialog>> dialogs;
        std::vector<double> values(static_cast<std::size_t>(depth), 2.5);
        std::vector<int> results;
        std::vector<bool> runningAtTheEnd;
        // Each dialog's script opens the next one over it; the innermost refuses 12.
        std::function<void(ui::Window*, int)> open = [&](ui::Window* parent, int level) {
            // The dialogs are held by unique_ptr, so the raw pointer taken next stays valid when
            // the vector grows.
            dialogs.push_back(std::make_unique<MagDialog>(parent, values[static_cast<std::size_t>(level)]));
            MagDialog* d = dialogs.back().get();
            // level and d are captured by value so each queued script acts on its own dialog,
            // since scripts outlive the call of open that queued them.
            hl::ScriptDialog(kMagnitude, [&, level, d](ui::Dialog&) {
                if (level + 1 < depth) {
                    open(d, level + 1);
                    // Returned only after the inner run has ended; 0 is no button, which the case
                    // table treats as Escape.
                    return 0;
                }
                return TypeInto(*d, 101, "12");
            });
            // The innermost Execute returns first, so results fill innermost first; all entries
            // are equal, so the order is not checked.
            results.push_back(d->Execute());
        };
        hl::ScriptMessageBox([&] {
            ui::EndModalLoops();
            // Recorded while the refusal box still stands, after the end was asked for: every
            // dialog opened so far must still report running.
            for (const auto& d : dialogs) runningAtTheEnd.push_back(d->running());
            return ui::IdOk;
        });
        open(&owner, 0);
        EXPECT_EQ(runningAtTheEnd, std::vector<bool>(static_cast<std::size_t>(depth), true));
        EXPECT_EQ(results, std::vector<int>(static_cast<std::size_t>(depth), ui::IdCancel));
        // No OK was accepted at any level, so every value stays 2.5.
        EXPECT_EQ(values, std::vector<double>(static_cast<std::size_t>(depth), 2.5));
        EXPECT_EQ(hl::MessageBoxCalls().size(), boxesBefore + 1);
        EXPECT_FALSE(ui::ModalLoopRunning());
        EXPECT_TRUE(ui::ModalLoopsEnded());
        while (!dialogs.empty()) dialogs.pop_back();  // each owned by the one below it: innermost first
    }
    // Nothing shows after the end: a dialog that would take OK, a box.
    double later = 2.5;
    hl::ScriptDialog(kMagnitude, [](ui::Dialog& d) { return TypeInto(d, 101, "4"); });
    // The dialog is not shown and answers Cancel, so the queued "4" never becomes an accepted OK.
    EXPECT_EQ(MagDialog(&owner, later).Execute(), ui::IdCancel);
    EXPECT_EQ(later, 2.5);
    const std::size_t boxes = hl::MessageBoxCalls().size();
    // After the end a box also answers Cancel without being shown, even when it offers Yes and No.
    EXPECT_EQ(ui::MessageBox(&owner, "Never shown", "After the end", ui::Buttons::YesNoCancel, ui::Icon::None),
              ui::IdCancel);
    EXPECT_EQ(hl::MessageBoxCalls().size(), boxes);
}

TEST(Dialog, PlacedInDialogUnitsFromTheOwner) {
    RegisterTemplates();
    ui::Window owner(nullptr);
    owner.MoveWindow({100, 50, 900, 700});
    ui::Dialog d(&owner, kAdjust);
    // 6 x 13 base units: x * 6 / 4, y * 13 / 8.
    EXPECT_EQ(d.rect(), (ui::Rect{100 + 15, 50 + 520, 100 + 387, 50 + 651}));
    // The control's FromSize(5, 20, 80, 40) is {5, 20, 85, 60}; scaled and truncated this gives 7,
    // 32, 127, 97, relative to the dialog rather than the owner.
    EXPECT_EQ(d.control(103)->rect(), (ui::Rect{7, 32, 127, 97}));
    EXPECT_EQ(d.caption(), "");
    // kNoCaption in the template leaves kCaption out of the dialog's style.
    EXPECT_EQ(d.style() & ui::style::kCaption, 0u);
    // An unregistered template id still builds a dialog, with no controls.
    ui::Dialog unknown(nullptr, 4711);
    EXPECT_TRUE(unknown.children().empty());
}

TEST(Dialog, ModelessShowsAndHidesAndEndsByDestroy) {
    RegisterTemplates();
    ui::Window owner(nullptr);
    ASSERT_TRUE(owner.Create());
    // Never deleted by the test: the base OK's close takes it out of the owner's children.
    auto* d = new ui::Dialog(&owner, kAdjust);
    ASSERT_TRUE(d->Create());
    d->Show(ui::ShowCommand::Show);
    EXPECT_TRUE(d->visible());
    d->Show(ui::ShowCommand::Hide);
    EXPECT_FALSE(d->visible());
    d->Item<ui::Button>(ui::IdOk)->Click();  // the base OK closes a modeless dialog
    EXPECT_TRUE(owner.children().empty());
}

namespace {
// Logs the notifications of its controls; refuses spins past 5.
class AdjustDialog : public ui::Dialog {
public:
    AdjustDialog() : Dialog(nullptr, kAdjust) {}
    KESTRUNE_RESPONSE_TABLE(AdjustDialog);
    void EvSpin(ui::Notification& n) {
        log += "spin" + std::to_string(n.delta) + " ";
        // Every spin is logged, refused or not. From 4, the first spin reaches 5 and is kept; the
        // second would give 6 and is refused.
        if (Item<ui::UpDown>(102)->position() + n.delta > 5) n.refuse = true;
    }
    // Reads the position inside the handler, so the log shows the value after the scroll has
    // moved.
    void EvScroll(ui::Notification&) { log += "scroll" + std::to_string(Item<ui::ScrollBar>(106)->position()) + " "; }
    void EvDouble(ui::Notification&) { log += "double "; }
    // The range is inclusive: both 115 and 119 reach this handler.
    void CmRadio(int id) { log += "radio" + std::to_string(id) + " "; }
    std::string log;
};

const ui::ResponseTable& AdjustDialog::Table() {
    using R = ui::ResponseTableOf<AdjustDialog, ui::Dialog>;
    static const ui::ResponseTable table = R::Build({
        R::Notify(102, ui::NotifyCode::Spin, &AdjustDialog::EvSpin),
        R::Notify(106, ui::NotifyCode::Scrolled, &AdjustDialog::EvScroll),
        R::Notify(103, ui::NotifyCode::DoubleClicked, &AdjustDialog::EvDouble),
        R::CommandRange(114, 119, &AdjustDialog::CmRadio),
    });
    return table;
}
}  // namespace

TEST(Controls, BehaveWithoutADisplay) {
    RegisterTemplates();
    AdjustDialog d;
    ASSERT_TRUE(d.Create());

    auto* edit = d.Item<ui::Edit>(101);
    edit->SetTextLimit(6);
    // Typed "ns" is stored as "NS"; selecting 1 to 2 then picks out "S".
    edit->UserType("ns");
    edit->SetSelection(1, 2);
    EXPECT_EQ(edit->SelectedText(), "S");
    // "ew west" replaces the selected "S": "N" plus "EW WEST" is "NEW WEST", 8 characters, cut to
    // 6.
    edit->UserType("ew west");
    EXPECT_EQ(edit->text(), "NEW WE");  // upper-cased, cut at the limit
    EXPECT_EQ(edit->Text(3), "NEW");
    // The display's text keeps the caret where the user's typing left it, so
    // the next key lands after the last one, not at the start.
    edit->SetText("0");
    edit->UserSetText("-", 1);
    EXPECT_EQ(edit->selectionStart(), 1u);
    EXPECT_EQ(edit->selectionEnd(), 1u);
    edit->UserSetText("-5", 9);
    EXPECT_EQ(edit->selectionEnd(), 2u);  // held to the text

    auto* spin = d.Item<ui::UpDown>(102);
    spin->SetRange(-180, 180);
    // The up-down stores values outside its range; the scroll bar below clamps instead.
    spin->SetPosition(181);  // taken as given
    EXPECT_EQ(spin->position(), 181);
    spin->SetPosition(4);
    spin->UserSpin(1);
    spin->UserSpin(1);  // refused: would pass 5
    EXPECT_EQ(spin->position(), 5);

    auto* list = d.Item<ui::ListBox>(103);
    for (const char* s : {"Quito", "Lima", "Bogota"}) list->AddString(s);
    EXPECT_EQ(list->String(1), "Lima");  // kept in the order added
    list->UserClick(0);
    list->UserClick(2);
    // Clicks toggle: 0 on, 2 on, 0 off, leaving {2}; the double click then adds 1 and is logged as
    // "double".
    list->UserClick(0);  // multiple selection toggles
    EXPECT_EQ(list->selIndexes(), (std::vector<int>{2}));
    list->UserDoubleClick(1);
    EXPECT_EQ(list->selIndexes(), (std::vector<int>{1, 2}));
    // A control built directly, without a dialog; kSorted places "a" first whatever the order
    // added.
    ui::ListBox sorted(nullptr, ControlKind::ListBox, 1, "", ui::ctl::kSorted, {});
    for (const char* s : {"b", "c", "a"}) sorted.AddString(s);
    EXPECT_EQ(sorted.String(0) + sorted.String(1) + sorted.String(2), "abc");
    sorted.SetSelIndex(1);
    sorted.SetSel(2, true);  // single selection: moves
    EXPECT_EQ(sorted.selIndex(), 2);

    auto* bar = d.Item<ui::ScrollBar>(106);
    bar->SetRange(0, 43333);
    bar->SetPageSize(20);
    // Clamped to 43333. Programmatic moves are not logged, only the UserScroll calls: PageUp with
    // page 20 gives 43313, LineDown 43314, Top 0.
    bar->SetPosition(50000);
    EXPECT_EQ(bar->position(), 43333);
    bar->UserScroll(ui::ScrollAction::PageUp);
    bar->UserScroll(ui::ScrollAction::LineDown);
    bar->UserScroll(ui::ScrollAction::Top);

    // The radio buttons are reached through the CheckBox type. Calling SetCheck logs nothing; only
    // Click reaches CmRadio.
    auto* none = d.Item<ui::CheckBox>(114);
    auto* blue = d.Item<ui::CheckBox>(115);
    auto* bathy = d.Item<ui::CheckBox>(119);
    none->SetCheck(true);
    bathy->SetCheck(true);
    blue->Click();  // takes the check from its group only
    EXPECT_FALSE(none->checked());
    EXPECT_TRUE(blue->checked());
    EXPECT_TRUE(bathy->checked());
    bathy->Click();
    EXPECT_FALSE(bathy->checked());

    auto* picker = d.Item<ui::DateTimePicker>(1044);
    EXPECT_EQ(picker->format(), "yyyy/MM/dd HH:mm:ss");
    picker->SetTime({2024, 5, 5, 0, 30, 0, 0});
    EXPECT_EQ(picker->time().minute, 30);

    // The spins, the double click, the three scrolls and the two clicks, in the order they
    // happened.
    EXPECT_EQ(d.log, "spin1 spin1 double scroll43313 scroll43314 scroll0 radio115 radio119 ");
}

// Smoke test of the real backend under a real (virtual) X server: a frame with
// a menu bar, a client that paints its back buffer and animates on a timer, a
// modal dialog from a template that a timer closes, a watched socket whose
// data arrives as a message, Windows-1252 text shown by the toolkit and typed
// text coming back in Windows-1252 (a character it lacks refused by name), a
// check box whose id is a menu command of the frame reaching its dialog only,
// the picker's own format, a spin button at its top that still reports, then Exit. The exit status
// says whether everything happened; --hold MS keeps the window up for a
// screenshot before leaving.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/draw_context.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/menu.h"
#include "platform/ui/wx/testing.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;

namespace {

constexpr const char* kEndCaption = "The program ends while this box waits";
int gPaints = 0;
int gTicks = 0;
bool gShownAsDrawn = false;  // the screen showed the back buffer pixel for pixel
// A child window's buffer where it stood, the client's around it (drawn after
// it came), then the client's under it once it was hidden.
bool gCoverShown = false;
int gDialogResult = 0;
int gHoldMs = 0;
int gSocketReads = 0;
int gTextFaults = 0;  // texts that did not cross the toolkit boundary intact
int gControlFaults = 0;  // the box's command, the picker and the spin button
int gDialogHeardBox = 0;
int gFrameRanBox = 0;
int gSpinsAtTheTop = 0;
std::vector<std::string> gRefusals;
int gPlaceFaults = 0;  // strips not where their template puts them
int gEndFaults = 0;    // modal runs that the program's end did not end
int gDecorFaults = 0;  // top-level windows decorated against their style
bool gInBox = false;
bool gEndTried = false;

void ExpectText(const char* what, const std::string& got, const std::string& want) {
    if (got == want) return;
    ++gTextFaults;
    std::printf("%s: \"%s\", not \"%s\"\n", what, got.c_str(), want.c_str());
}
constexpr ui::MessageId kSocketReady = 0x4321;

constexpr int kTemplate = 10;
constexpr int kStripTemplate = 11;

// A modeless strip without a caption, placed by its template under the owner's client area.
class Strip : public ui::Dialog {
public:
    explicit Strip(ui::Window* parent) : Dialog(parent, kStripTemplate) {}
};

// Closes itself through its OK button on its first timer tick.
class AutoDialog : public ui::Dialog {
public:
    explicit AutoDialog(ui::Window* parent) : Dialog(parent, kTemplate) {}
    KESTRUNE_RESPONSE_TABLE(AutoDialog);
    void CmBox() { ++gDialogHeardBox; }
    void EvSpin(ui::Notification& n) {
        if (n.delta == +1 && Item<ui::UpDown>(104)->position() == 9) ++gSpinsAtTheTop;
    }

protected:
    void SetupWindow() override {
        Dialog::SetupWindow();
        Item<ui::Edit>(101)->SetText("4.5 \xB1");
        // The program's strings are Windows-1252 both ways; the toolkit shows Unicode.
        ExpectText("dialog title", ui::wxtest::NativeText(*this), "Magnitude \xC2\xB1");
        ExpectText("edit shown", ui::wxtest::NativeText(*Item<ui::Edit>(101)), "4.5 \xC2\xB1");
        if (!ui::wxtest::TypeNative(*Item<ui::Edit>(101), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC")) ++gTextFaults;
        ExpectText("edit typed", Item<ui::Edit>(101)->text(), "\xE9t\xE9 \x80");
        ExpectText("check box", ui::wxtest::NativeText(*Item<ui::CheckBox>(102)), "Sound \xC3\xA0 la carte");
        // A label given a longer text keeps its template's box rather than growing to one long line.
        auto* note = Item<ui::Static>(107);
        note->SetText("Select the Nuclear Power Plants you want to add. You can select multiple plants by clicking on them.");
        if (ui::wxtest::NativeRect(*note) != note->rect()) {
            ++gTextFaults;
            const ui::Rect shown = ui::wxtest::NativeRect(*note);
            std::printf("label with a new text: %dx%d, its template's box %dx%d\n", shown.width(), shown.height(),
                        note->rect().width(), note->rect().height());
        }
        // A character the code page lacks is refused, named, and the text kept.
        gRefusals.clear();  // the late dialog after the end sets up once more
        ui::wxtest::ReportRefusalsTo([](const std::string& m) { gRefusals.push_back(m); });
        if (!ui::wxtest::TypeNative(*Item<ui::Edit>(101), "T\xC5\x8Dhoku")) ++gTextFaults;
        ExpectText("edit after a refusal", Item<ui::Edit>(101)->text(), "\xE9t\xE9 \x80");
        ExpectText("native after a refusal", ui::wxtest::NativeText(*Item<ui::Edit>(101)), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
        if (gRefusals.size() != 1 || gRefusals[0].find("\xE2\x80\x9C\xC5\x8D\xE2\x80\x9D (U+014D)") == std::string::npos) {
            ++gTextFaults;
            std::printf("refusals: %zu, \"%s\"\n", gRefusals.size(), gRefusals.empty() ? "" : gRefusals[0].c_str());
        }
        ui::wxtest::ReportRefusalsTo(nullptr);
        // The check box's id is a menu command of the frame: the click reaches this dialog only.
        if (!ui::wxtest::ClickNative(*Item<ui::CheckBox>(102))) ++gControlFaults;
        auto* picker = Item<ui::DateTimePicker>(105);
        picker->SetTime({2011, 3, 1, 5, 46, 7, 0});
        ExpectText("picker", ui::wxtest::NativeText(*picker), "2011/03/01 05:46:07");
        // Up at the top of the range still reaches the dialog, which may go past it.
        auto* spin = Item<ui::UpDown>(104);
        spin->SetRange(-5, 9);
        spin->SetPosition(9);
        if (!ui::wxtest::ClickNativeSpin(*spin, +1)) ++gControlFaults;
        // The picker's arrows step the field at the caret: the year, at the start.
        if (!ui::wxtest::ClickNativeSpin(*picker, +1)) ++gControlFaults;
        ExpectText("picker stepped", ui::wxtest::NativeText(*picker), "2012/03/01 05:46:07");
        for (int i = 0; i < 60; ++i) Item<ui::ListBox>(106)->AddString(" 3044" + std::to_string(i) + ":  2023/11/04 09:38:38 20.1N 147.8E  10 5.0");
        SetTimer(1, gHoldMs > 0 ? gHoldMs / 2 : 150);  // long enough to be seen when held
    }
    void EvTimer(int) override {
        KillTimer(1);
        // A page of the model is the rows the toolkit shows: none cut off, none left empty.
        auto* list = Item<ui::ListBox>(106);
        const int modelRows = list->rect().height() / list->itemHeight();
        const int nativeRows = ui::wxtest::NativeRowsPerPage(*list);
        // On a loaded machine the toolkit may not have laid the list out yet: look again a little later.
        if (nativeRows < 0 && ++layoutWaits_ < 50) {
            SetTimer(1, 100);
            return;
        }
        if (nativeRows != modelRows) {
            ++gControlFaults;
            std::printf("fixed-pitch list: the model pages %d rows, the toolkit shows %d (height %d, row %d)\n", modelRows, nativeRows, list->rect().height(), list->itemHeight());
        }
        Item<ui::Button>(ui::IdOk)->Click();
    }

private:
    int layoutWaits_ = 0;
};

const ui::ResponseTable& AutoDialog::Table() {
    using R = ui::ResponseTableOf<AutoDialog, ui::Dialog>;
    static const ui::ResponseTable table = R::Build({
        R::Command(102, &AutoDialog::CmBox),
        R::Notify(104, ui::NotifyCode::Spin, &AutoDialog::EvSpin),
    });
    return table;
}

// Whether the toolkit has the keyboard for w's window, at once or once the
// loop ran on a little: a closed window's owner gets it back as the loop runs.
bool KeyboardComesTo(const ui::Window& w) {
    for (int i = 0; i < 100 && !ui::wxtest::HasKeyboard(w); ++i) {
        ui::WaitForMessage(20);
        ui::Message m;
        while (ui::PeekMessage(m)) ui::DispatchMessage(m);
    }
    return ui::wxtest::HasKeyboard(w);
}

// ---- typed keys and a list's selection, by real input through the X server

constexpr int kKeysTemplate = 13;
constexpr int kCodeEdit = 201, kCityList = 202;
constexpr int kShortCodeEdit = 203;  // upper case, two letters at most
constexpr int kCityRows = 23461;  // the bundled city table's

// The city list's size and an upper-case code field, given real clicks and
// keys one at a time: each key reads back in order, also in the middle of the
// text with the caret after it; a click on the first row and Shift+End select
// every row, and so does the toolkit's own range change; OK reads every row.
class KeysDialog : public ui::Dialog {
public:
    explicit KeysDialog(ui::Window* parent) : Dialog(parent, kKeysTemplate) {}
    int okRows = -1;  // what OK read
    bool done = false;

protected:
    void SetupWindow() override {
        Dialog::SetupWindow();
        std::vector<std::string> rows;
        for (int i = 0; i < kCityRows; ++i) rows.push_back("City " + std::to_string(i) + ", Country");
        Item<ui::ListBox>(kCityList)->AddStrings(rows);
        namespace wt = ui::wxtest;
        auto* edit = Item<ui::Edit>(kCodeEdit);
        auto* list = Item<ui::ListBox>(kCityList);
        const auto key = [edit](const char* k) { return [edit, k] { return wt::TypeKeys(*edit, k); }; };
        const auto shows = [edit](std::string want, long caret) {
            return [edit, want, caret] {
                return wt::NativeText(*edit) == want && wt::NativeCaret(*edit) == caret && edit->text() == want &&
                       edit->selectionEnd() == static_cast<std::size_t>(caret);
            };
        };
        auto* shortCode = Item<ui::Edit>(kShortCodeEdit);
        const auto showsShort = [shortCode](std::string want, long caret) {
            return [shortCode, want, caret] {
                return wt::NativeText(*shortCode) == want && wt::NativeCaret(*shortCode) == caret &&
                       shortCode->text() == want && shortCode->selectionEnd() == static_cast<std::size_t>(caret);
            };
        };
        const auto rowsSelected = [list](int first, int last) {
            return [list, first, last] {
                std::vector<int> want;
                for (int i = first; i <= last; ++i) want.push_back(i);
                return list->selIndexes() == want && wt::NativeSelectedRows(*list) == want;
            };
        };
        steps_ = {
            // The dialog takes the keyboard once it is up, with or without a window
            // manager, and the toolkit then selects the field's text: a user types after that.
            {"the dialog up", [] { return true; },
             [this, edit, n = 0]() mutable { return wt::HasKeyboard(*this) && (wt::NativeFocused(*edit) || ++n > 15); }},
            {"a click into the field", [edit] { return wt::ClickAt(*edit, {4, edit->rect().height() / 2}); },
             [n = 0]() mutable { return ++n > 3; }, true},
            {"z", key("z"), shows("Z", 1)},
            {"a", key("a"), shows("ZA", 2)},
            {"Left", [edit] { return wt::PressKey(*edit, wt::Key::Left); }, [edit] { return wt::NativeCaret(*edit) == 1; }},
            {"q in the middle", key("q"), shows("ZQA", 2)},
            {"n", key("n"), shows("ZQNA", 3)},
            {"7", key("7"), shows("ZQN7A", 4)},
            // A field of two letters refuses the third key, before or after the caret, and a paste's rest.
            {"the short field takes the keyboard", [shortCode] { shortCode->SetFocus(); return true; },
             [shortCode] { return wt::NativeFocused(*shortCode); }, true},
            {"q", [shortCode] { return wt::TypeKeys(*shortCode, "q"); }, showsShort("Q", 1)},
            {"z", [shortCode] { return wt::TypeKeys(*shortCode, "z"); }, showsShort("QZ", 2)},
            {"a past the limit", [shortCode] { return wt::TypeKeys(*shortCode, "akl"); }, showsShort("QZ", 2)},
            {"Left", [shortCode] { return wt::PressKey(*shortCode, wt::Key::Left); },
             [shortCode] { return wt::NativeCaret(*shortCode) == 1; }},
            {"k in the middle", [shortCode] { return wt::TypeKeys(*shortCode, "k"); },
             [shortCode] { return wt::NativeText(*shortCode) == "QZ" && wt::NativeCaret(*shortCode) == 1 && shortCode->text() == "QZ"; }},
            {"a paste", [shortCode] { return wt::TypeNative(*shortCode, "jpxy"); },
             [shortCode] { return wt::NativeText(*shortCode) == "JP" && shortCode->text() == "JP"; }},
            {"a click on the first row", [list] { return wt::ClickAt(*list, {20, std::max(wt::NativeRowPitch(*list), 2) / 2}); },
             rowsSelected(0, 0), true},
            {"Shift+End", [list] { return wt::PressKey(*list, wt::Key::End, true); }, rowsSelected(0, kCityRows - 1)},
            {"the toolkit's range", [list] { return wt::SelectNativeRange(*list, 100, 5099); }, rowsSelected(100, 5099)},
            {"the toolkit's select-all", [list] { return wt::SelectNativeRange(*list, 0, kCityRows - 1); },
             rowsSelected(0, kCityRows - 1)},
        };
        SetTimer(1, 80);
    }
    void CmOk() override {
        okRows = static_cast<int>(Item<ui::ListBox>(kCityList)->selIndexes().size());
        Dialog::CmOk();
    }
    void EvTimer(int) override {
        if (step_ == steps_.size()) {
            KillTimer(1);
            done = true;
            if (!ui::wxtest::ClickNative(*Item<ui::Button>(ui::IdOk))) Fail("OK");
            return;
        }
        Step& s = steps_[step_];
        if ((waits_ == 0 || (s.again && waits_ % 12 == 0)) && !s.act()) return Fail("the input");
        if (s.reached()) {
            ++step_;
            waits_ = 0;
            return;
        }
        if (++waits_ > 60) Fail("no answer from the toolkit");
    }

private:
    struct Step {
        const char* name;
        std::function<bool()> act, reached;
        bool again = false;  // a click may come before the X server shows the dialog: it is given again
    };
    void Fail(const char* what) {
        ++gControlFaults;
        auto* edit = Item<ui::Edit>(kCodeEdit);
        std::printf("keys and selection, %s: %s; the field shows \"%s\" (caret %ld), holds \"%s\" (caret %zu); the list "
                    "shows %zu rows selected, holds %zu\n",
                    step_ < steps_.size() ? steps_[step_].name : "OK", what, ui::wxtest::NativeText(*edit).c_str(),
                    ui::wxtest::NativeCaret(*edit), edit->text().c_str(), edit->selectionEnd(),
                    ui::wxtest::NativeSelectedRows(*Item<ui::ListBox>(kCityList)).size(),
                    Item<ui::ListBox>(kCityList)->selIndexes().size());
        KillTimer(1);
        Item<ui::Button>(ui::IdCancel)->Click();
    }
    std::vector<Step> steps_;
    std::size_t step_ = 0;
    int waits_ = 0;
};

void RegisterKeysTemplate() {
    ui::RegisterDialogTemplate({kKeysTemplate, "Cities and codes", "MS Sans Serif", 8, ui::Rect::FromSize(0, 0, 220, 198), 0, {
        {ui::ControlKind::Edit, kCodeEdit, "", ui::ctl::kUpperCase, ui::Rect::FromSize(8, 8, 60, 12)},
        {ui::ControlKind::Edit, kShortCodeEdit, "", ui::ctl::kUpperCase | ui::ctl::MaxChars(2), ui::Rect::FromSize(150, 8, 30, 12)},
        {ui::ControlKind::ListBox, kCityList, "", ui::ctl::kMultiSelect | ui::ctl::kVScroll, ui::Rect::FromSize(8, 34, 204, 136)},
        {ui::ControlKind::DefaultButton, ui::IdOk, "OK", 0, ui::Rect::FromSize(50, 176, 50, 14)},
        {ui::ControlKind::Button, ui::IdCancel, "Cancel", 0, ui::Rect::FromSize(120, 176, 50, 14)},
    }});
}

// Runs the dialog under the frame; a fault until it ran through and OK read
// every row, and the frame has the keyboard back once it closed.
void CheckKeysAndSelection(ui::Window* frame) {
    RegisterKeysTemplate();
    KeysDialog dialog(frame);
    const int result = dialog.Execute();
    if (result != ui::IdOk || !dialog.done || dialog.okRows != kCityRows) {
        ++gControlFaults;
        std::printf("keys and selection: dialog %d, OK read %d rows of %d\n", result, dialog.okRows, kCityRows);
    }
    if (!KeyboardComesTo(*frame)) {
        ++gControlFaults;
        std::printf("keys and selection: the frame did not get the keyboard back\n");
    }
}

// ---- boxes over their owners, and the manual beside a modal dialog ----------------------

constexpr int kOwnerTemplate = 12;
int gBoxPlaceFaults = 0;  // boxes not centred over their owner, or their caption unseen
int gBoxesChecked = 0;
int gHelpFaults = 0;      // a manual that a modal dialog kept from closing
bool gHelpChecked = false;

// Looks at the box standing when its timer comes, then dismisses it, or
// presses Enter on the screen as a user would and waits for it to go.
class BoxProbe : public ui::Window {
public:
    explicit BoxProbe(ui::Window* parent) : Window(parent) {}
    // Centred over its owner, or over the screen when the owner is not on it; with the keyboard.
    void Expect(std::string caption, bool overTheScreen = false, bool byEnter = false) {
        caption_ = std::move(caption);
        overTheScreen_ = overTheScreen;
        byEnter_ = byEnter;
        SetTimer(1, gHoldMs > 0 ? gHoldMs / 4 : 300);
    }

protected:
    void EvTimer(int id) override {
        if (id == 2) {
            const std::vector<ui::wxtest::ShownBox> boxes = ui::wxtest::ShownBoxes();
            if (std::none_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.caption == caption_; })) {
                KillTimer(2);
            } else if (++enterWaits_ > 25) {
                KillTimer(2);
                ++gBoxPlaceFaults;
                std::printf("box \"%s\" did not take Enter\n", caption_.c_str());
                ui::wxtest::DismissShownBox();
            }
            return;
        }
        KillTimer(1);
        const std::vector<ui::wxtest::ShownBox> boxes = ui::wxtest::ShownBoxes();
        const auto box = std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.caption == caption_; });
        if (box == boxes.end()) {
            ++gBoxPlaceFaults;
            std::printf("box \"%s\" not shown\n", caption_.c_str());
        } else {
            ++gBoxesChecked;
            // Centres may differ by the title bar a window manager adds to one but not the other.
            const auto centre = [](const ui::Rect& r) { return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
            const ui::Size screen = ui::ScreenSize();
            const ui::Rect over = overTheScreen_ ? ui::Rect{0, 0, screen.width, screen.height} : box->owner;
            const ui::Point c = centre(box->outer), want = centre(over);
            const bool centred = std::abs(c.x - want.x) <= 4 && std::abs(c.y - want.y) <= 16;
            const bool captionSeen = ui::wxtest::TitleBarsShown() || box->captionInside;
            if (!centred || !captionSeen || over.empty() || !box->keyboard) {
                ++gBoxPlaceFaults;
                std::printf("box \"%s\" at %d,%d %dx%d over %d,%d %dx%d, caption inside %d, title bars %d, keyboard %d\n",
                            caption_.c_str(), box->outer.left, box->outer.top, box->outer.width(), box->outer.height(),
                            box->owner.left, box->owner.top, box->owner.width(), box->owner.height(),
                            box->captionInside ? 1 : 0, ui::wxtest::TitleBarsShown() ? 1 : 0, box->keyboard ? 1 : 0);
            }
            if (byEnter_ && parent() && ui::wxtest::PressKey(*parent(), ui::wxtest::Key::Enter)) {
                enterWaits_ = 0;
                SetTimer(2, 100);
                return;
            }
        }
        if (!ui::wxtest::DismissShownBox()) ++gBoxPlaceFaults;
    }

private:
    std::string caption_;
    bool overTheScreen_ = false;
    bool byEnter_ = false;
    int enterWaits_ = 0;
};

// A dialog over the frame: a box over it, then the manual opened from it,
// which must close while the dialog's modal run goes on.
class BoxOwner : public ui::Dialog {
public:
    BoxOwner(ui::Window* parent, BoxProbe& probe, std::string manual)
        : Dialog(parent, kOwnerTemplate), probe_(probe), manual_(std::move(manual)) {}

protected:
    void SetupWindow() override {
        Dialog::SetupWindow();
        SetTimer(1, 100);
    }
    void EvTimer(int) override {
        if (step_ == 0) {
            KillTimer(1);
            step_ = 1;
            probe_.Expect("Problem in latitude", false, true);
            ui::MessageBox(this, "86", "Problem in latitude", ui::Buttons::Ok, ui::Icon::None);
            // A box over a dialog gives the keyboard back to the dialog.
            if (!KeyboardComesTo(*this)) {
                ++gBoxPlaceFaults;
                std::printf("the dialog under a box did not get the keyboard back\n");
            }
            if (manual_.empty() || !ui::ShowHelpPage(this, {manual_, manual_, ""})) {
                ++gHelpFaults;
                EndDialog(ui::IdOk);
                return;
            }
            SetTimer(1, 200);
            return;
        }
        if (step_ == 1 && ui::wxtest::HelpWindowShown()) {
            step_ = 2;
            if (!ui::wxtest::AskHelpWindowToClose()) ++gHelpFaults;
            return;
        }
        // The toolkit closes it soon after it was asked; give up after a few seconds.
        if (step_ == 2 && (!ui::wxtest::HelpWindowShown() || ++waits_ > 25)) {
            KillTimer(1);
            if (ui::wxtest::HelpWindowShown()) {
                ++gHelpFaults;
                std::printf("the manual did not close while a dialog was modal\n");
                ui::CloseHelpViewer();
            }
            gHelpChecked = true;
            EndDialog(ui::IdOk);
        }
    }

private:
    BoxProbe& probe_;
    std::string manual_;
    int step_ = 0;
    int waits_ = 0;
};

// Boxes stand centred over the window they belong to, the frame and a dialog
// over it, take the keyboard (Enter answers one) and give it back to it;
// without a window manager their caption shows inside them. The
// manual a dialog opens closes while that dialog's run goes on.
void CheckBoxesAndManual(ui::Frame& frame) {
    char path[] = "/tmp/kestrune-manual-XXXXXX.html";
    const int fd = ::mkstemps(path, 5);
    std::string manual;
    if (fd >= 0) {
        const std::string page = "<html><body><h1>Event Sizes</h1><p>The dots.</p></body></html>";
        if (::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) manual = path;
        ::close(fd);
    }
    auto* probe = new BoxProbe(&frame);
    if (!probe->Create()) ++gBoxPlaceFaults;
    {
        // A box during the start: its owner is not on the screen yet.
        ui::Window hidden(nullptr, "hidden");
        hidden.MoveWindow(ui::Rect::FromSize(0, 0, 300, 200));
        if (!hidden.Create()) ++gBoxPlaceFaults;
        probe->Expect("Cannot find", true);
        ui::MessageBox(&hidden, "WORLD.VUS", "Cannot find", ui::Buttons::Ok, ui::Icon::Exclamation);
    }
    probe->Expect("Problem in year");
    ui::MessageBox(&frame, "0", "Problem in year", ui::Buttons::Ok, ui::Icon::None);
    if (!KeyboardComesTo(frame)) {
        ++gBoxPlaceFaults;
        std::printf("the frame under a box did not get the keyboard back\n");
    }
    BoxOwner owner(&frame, *probe, manual);
    owner.Execute();
    probe->Destroy();
    if (!manual.empty()) ::unlink(manual.c_str());
}

// A child window over part of the client, of one colour.
class Cover : public ui::Window {
public:
    explicit Cover(ui::Window* parent) : Window(parent) {}

protected:
    void Paint(ui::BackBuffer& b, const ui::Rect&) override {
        gfx::DrawContext dc(b);
        dc.FillRect({0, 0, b.width(), b.height()}, gfx::Brush::Solid(gfx::Color(255, 0, 255)));
    }
};

class Client : public ui::Window {
public:
    Client() : Window(nullptr) {}
    ~Client() override {
        ui::UnwatchDescriptor(pair_[0]);
        ::close(pair_[0]);
        ::close(pair_[1]);
    }
    KESTRUNE_RESPONSE_TABLE(Client);
    ui::Result EvSocket(ui::WParam fd, ui::LParam) {
        char c = 0;
        if (::read(static_cast<int>(fd), &c, 1) == 1 && c == 'x') ++gSocketReads;
        return 0;
    }

protected:
    void SetupWindow() override {
        Window::SetupWindow();
        SetTimer(1, 40);
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair_) == 0)
            ui::WatchDescriptor(pair_[0], *this, kSocketReady, ui::kWatchRead);
    }
    void Paint(ui::BackBuffer& b, const ui::Rect&) override {
        ++gPaints;
        gfx::DrawContext dc(b);
        for (int y = 0; y < b.height(); y += 8) {
            const auto blue = static_cast<std::uint8_t>(255 - 255 * y / std::max(b.height(), 1));
            dc.FillRect({0, y, b.width(), y + 8}, gfx::Brush::Solid(gfx::Color(0, 0, blue)));
        }
        dc.SetPen(gfx::Pen::Solid(gfx::Color(255, 255, 0), 6));
        dc.SetBrush(gfx::Brush::Solid(gfx::Color(192, 0, 0)));
        dc.Rectangle(ui::Rect::FromSize(40, 40, 200, 120));
        dc.SetPen(gfx::Pen::Solid(gfx::kWhite, 2));
        dc.SetBrush(gfx::Brush::Hollow());
        dc.Ellipse(ui::Rect::FromSize(300, 40, 160, 120));
        dc.SetTextColor(gfx::kWhite);
        dc.SetBackMode(gfx::BackMode::Transparent);
        dc.TextOut({40, 260}, "Kestrune window layer smoke test");
    }
    void EvTimer(int id) override {
        if (id == 2) {
            // The program's end while a box waits: it ends as if cancelled.
            KillTimer(2);
            // The caption is all that names the fault in many boxes: the box is
            // wide enough for it and the title bar's buttons, however short its text.
            const std::vector<ui::wxtest::ShownBox> boxes = ui::wxtest::ShownBoxes();
            if (boxes.size() != 1 || boxes[0].caption != kEndCaption || boxes[0].width < boxes[0].captionWidth + 60) {
                ++gEndFaults;
                for (const auto& b : boxes) std::printf("box \"%s\": %d wide, caption %d\n", b.caption.c_str(), b.width, b.captionWidth);
            }
            ui::EndModalLoops();
            return;
        }
        if (gInBox) return;
        ++gTicks;
        // Drawing outside Paint: a square that walks to the right, presented
        // by the layer after this handler from the surface's damage.
        gfx::DrawContext dc(backBuffer());
        // From tick 8 on the square stands still while the screen is read:
        // everything drawn is on it at the latest a few ticks later, once no
        // other window covers the client.
        if (gTicks < 8)
            dc.FillRect(ui::Rect::FromSize(40 + (gTicks % 40) * 12, 200, 24, 24), gfx::Brush::Solid(gfx::Color(0, 255, 0)));
        else if (!gShownAsDrawn && gTicks > 11)  // the strip, over the client from 6 to 10, gone
            gShownAsDrawn = ShownAsDrawn();
        else if (gShownAsDrawn && !gCoverShown)
            StepCover();
        if (gTicks == 1) ExpectText("frame title", ui::wxtest::NativeText(*frame()), "Kestrune smoke test caf\xC3\xA9");
        if (gTicks == 2 && pair_[1] >= 0) (void)!::write(pair_[1], "x", 1);
        if (gTicks == 3) {
            // The delay pump's pattern: wait while the loop keeps running.
            ui::WaitForMessage(20);
            ui::Message m;
            while (ui::PeekMessage(m)) ui::DispatchMessage(m);
        }
        if (gTicks == 4) {
            gInBox = true;
            CheckBoxesAndManual(*frame());
            CheckKeysAndSelection(frame());
            gInBox = false;
        }
        if (gTicks == 5) {
            AutoDialog dialog(frame());
            gDialogResult = dialog.Execute();
        }
        if (gTicks == 6) {
            strip_ = new Strip(frame());
            if (strip_->Create()) strip_->Show(ui::ShowCommand::Show);
        }
        if (gTicks == 7) {
            // A kiosk's frame: no caption, a sizing frame. Nothing may decorate it.
            ui::Window bare(frame(), "bare");
            bare.SetStyle(ui::style::kPopup | ui::style::kThickFrame | ui::style::kMaximizeBox);
            bare.MoveWindow(ui::Rect::FromSize(60, 60, 200, 100));
            ui::Window titled(frame(), "titled");
            titled.SetStyle(ui::style::kPopup | ui::style::kCaption | ui::style::kSysMenu | ui::style::kThickFrame);
            titled.MoveWindow(ui::Rect::FromSize(300, 60, 200, 100));
            if (bare.Create() && titled.Create()) {
                if (ui::wxtest::NativeDecorated(bare) || !ui::wxtest::NativeDecorated(titled)) ++gDecorFaults;
            } else {
                ++gDecorFaults;
            }
        }
        if (gTicks == 10 && strip_) {
            const ui::Point want = frame()->ClientToScreen({0, 0}) + strip_->MapDialogRect({10, 320, 0, 0}).topLeft();
            const ui::Point at = ui::wxtest::NativePosition(*strip_);
            if (strip_->rect().topLeft() != want || at != want) {
                ++gPlaceFaults;
                std::printf("strip asked at %d,%d, placed at %d,%d, shown at %d,%d\n", want.x, want.y,
                            strip_->rect().left, strip_->rect().top, at.x, at.y);
            }
            strip_->Destroy();
            strip_ = nullptr;
        }
        const int needed = gHoldMs > 0 ? gHoldMs / 40 : 14;
        // The end is tried once the screen showed what was drawn: its box would cover the client.
        if (!gEndTried && gTicks >= needed - 1 && ((gShownAsDrawn && gCoverShown) || gTicks > 200)) {
            gEndTried = true;
            // Last: once ended, every later modal run returns Cancel without showing.
            SetTimer(2, 300);
            gInBox = true;
            if (ui::MessageBox(frame(), "Ends", kEndCaption, ui::Buttons::OkCancel,
                               ui::Icon::Question) != ui::IdCancel)
                ++gEndFaults;
            gInBox = false;
            if (!ui::ModalLoopsEnded() || ui::ModalLoopRunning()) ++gEndFaults;
            if (ui::MessageBox(frame(), "Never shown", "After the end", ui::Buttons::YesNo, ui::Icon::None) != ui::IdNo) ++gEndFaults;
            AutoDialog late(frame());
            if (late.Execute() != ui::IdCancel) ++gEndFaults;
        }
        if ((gTicks >= needed && gEndTried && gPaints > 0 && gSocketReads > 0 && gShownAsDrawn && gCoverShown) ||
            gTicks > 250)
            frame()->SendCommand(138);
    }

private:
    // The client's buffer on the screen, with a shown child's buffer where the child stands.
    bool ShownAsDrawn(const ui::Window* child = nullptr) const {
        const std::vector<std::uint32_t> shown = ui::wxtest::ShownPixels(*this);
        const ui::BackBuffer& b = backBuffer();
        if (shown.size() != static_cast<std::size_t>(b.width()) * b.height()) return false;
        const ui::Rect over = child ? child->rect() : ui::Rect{};
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const std::uint32_t want = over.contains({x, y}) ? child->backBuffer().row(y - over.top)[x - over.left]
                                                                 : b.row(y)[x];
                if (shown[static_cast<std::size_t>(y) * b.width() + x] != want) return false;
            }
        return true;
    }

    // A child over the client; a band drawn on the client after it came runs
    // under it and on both sides. A parent must show its own pixels around a
    // child and the child's where it stands, and its own again where a hidden
    // child stood.
    void StepCover() {
        if (!cover_) {
            cover_ = new Cover(this);
            cover_->SetStyle(ui::style::kChild | ui::style::kVisible);
            cover_->MoveWindow(ui::Rect::FromSize(100, 60, 120, 80));
            if (!cover_->Create()) return;
            gfx::DrawContext dc(backBuffer());
            dc.FillRect(ui::Rect::FromSize(0, 80, backBuffer().width(), 40), gfx::Brush::Solid(gfx::Color(255, 128, 0)));
            return;
        }
        if (cover_->visible()) {
            if (ShownAsDrawn(cover_)) cover_->Show(ui::ShowCommand::Hide);
            return;
        }
        if (ShownAsDrawn()) {
            gCoverShown = true;
            cover_->Destroy();
            cover_ = nullptr;
        }
    }

    int pair_[2] = {-1, -1};
    Strip* strip_ = nullptr;
    Cover* cover_ = nullptr;
};

const ui::ResponseTable& Client::Table() {
    using R = ui::ResponseTableOf<Client, ui::Window>;
    static const ui::ResponseTable table = R::Build({R::Message(kSocketReady, &Client::EvSocket)});
    return table;
}

class SmokeFrame : public ui::Frame {
public:
    SmokeFrame() : Frame(nullptr, "Kestrune smoke test caf\xE9", new Client) {}
    KESTRUNE_RESPONSE_TABLE(SmokeFrame);
    void CmExit() { CloseWindow(); }
    void CmNothing() {}
    void CmBoxId() { ++gFrameRanBox; }
};

const ui::ResponseTable& SmokeFrame::Table() {
    using R = ui::ResponseTableOf<SmokeFrame, ui::Frame>;
    static const ui::ResponseTable table = R::Build({
        R::Command(138, &SmokeFrame::CmExit),
        R::Command(180, &SmokeFrame::CmNothing),
        R::Command(184, &SmokeFrame::CmNothing),
        R::Command(102, &SmokeFrame::CmBoxId),
    });
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--hold") == 0) gHoldMs = std::atoi(argv[i + 1]);
    }
    using ui::MenuSpec;
    ui::RegisterMenu("COMMANDS", {MenuSpec::Item(180, "&File"), MenuSpec::Item(184, "&Map"),
                                  MenuSpec::Item(186, "&Help"), MenuSpec::Item(138, "E&xit")});
    ui::RegisterDialogTemplate({kTemplate, "Magnitude \xB1", "MS Sans Serif", 8, ui::Rect::FromSize(0, 0, 217, 196), 0, {
        {ui::ControlKind::Static, -1, "Magnitude", 0, ui::Rect::FromSize(7, 9, 40, 8)},
        {ui::ControlKind::Edit, 101, "", 0, ui::Rect::FromSize(50, 7, 40, 12)},
        {ui::ControlKind::CheckBox, 102, "Sound \xE0 la carte", 0, ui::Rect::FromSize(100, 7, 50, 12)},
        {ui::ControlKind::ListBox, 103, "", ui::ctl::kMultiSelect, ui::Rect::FromSize(7, 25, 80, 40)},
        {ui::ControlKind::UpDown, 104, "", 0, ui::Rect::FromSize(100, 25, 10, 14)},
        {ui::ControlKind::Static, 107, "Select", 0, ui::Rect::FromSize(115, 42, 95, 26)},
        {ui::ControlKind::DateTimePicker, 105, "", 0, ui::Rect::FromSize(7, 70, 140, 14)},
        // The catalogue editor's kind of list: fixed pitch, its page length taken from the model.
        {ui::ControlKind::ListBox, 106, "", ui::ctl::kNotify | ui::ctl::kFixedPitch, ui::Rect::FromSize(7, 90, 200, 98)},
        {ui::ControlKind::DefaultButton, ui::IdOk, "OK", 0, ui::Rect::FromSize(160, 6, 50, 14)},
        {ui::ControlKind::Button, ui::IdCancel, "Cancel", 0, ui::Rect::FromSize(160, 23, 50, 14)},
    }});

    ui::RegisterDialogTemplate({kOwnerTemplate, "Add Event", "MS Sans Serif", 8, ui::Rect::FromSize(60, 40, 263, 153), 0, {
        {ui::ControlKind::DefaultButton, ui::IdOk, "OK", 0, ui::Rect::FromSize(30, 128, 50, 14)},
    }});
    ui::RegisterDialogTemplate({kStripTemplate, "", "MS Sans Serif", 8, {10, 320, 258, 401}, ui::dlg::kNoCaption, {
        {ui::ControlKind::Button, ui::IdOk, "Apply", 0, ui::Rect::FromSize(4, 4, 40, 14)},
    }});

    ui::Application app("Kestrune");
    auto frame = std::make_unique<SmokeFrame>();
    frame->MoveWindow(ui::Rect::FromSize(40, 40, 900, 600));
    if (!frame->AssignMenu("COMMANDS")) return 3;
    app.SetMainWindow(std::move(frame));
    const int rc = app.Run();

    std::printf("loop %d, ticks %d, paints %d, dialog %d, socket reads %d, text faults %d, shown as drawn %d, "
                "child shown over its parent %d, place faults %d, end faults %d, decoration faults %d, screen %dx%d\n",
                rc, gTicks, gPaints, gDialogResult, gSocketReads, gTextFaults, gShownAsDrawn ? 1 : 0,
                gCoverShown ? 1 : 0, gPlaceFaults,
                gEndFaults, gDecorFaults, ui::ScreenSize().width, ui::ScreenSize().height);
    std::printf("control faults %d, the box heard by the dialog %d, by the frame %d, up-clicks at the top %d\n",
                gControlFaults, gDialogHeardBox, gFrameRanBox, gSpinsAtTheTop);
    std::printf("boxes checked %d, box place faults %d, manual checked %d, manual faults %d\n", gBoxesChecked,
                gBoxPlaceFaults, gHelpChecked ? 1 : 0, gHelpFaults);
    const bool ok = rc == 0 && gTicks >= 14 && gTicks <= 250 && gPaints > 0 && gDialogResult == ui::IdOk &&
                    gShownAsDrawn && gCoverShown && gSocketReads == 1 && gTextFaults == 0 && gControlFaults == 0 &&
                    gDialogHeardBox == 1 && gFrameRanBox == 0 && gSpinsAtTheTop == 1 && gPlaceFaults == 0 &&
                    gEndFaults == 0 && gDecorFaults == 0 && ui::ModalLoopsEnded() && app.mainWindow() == nullptr &&
                    gBoxesChecked == 3 && gBoxPlaceFaults == 0 && gHelpChecked && gHelpFaults == 0;
    std::printf("%s\n", ok ? "smoke test passed" : "smoke test FAILED");
    return ok ? 0 : 1;
}

// The map pane's text windows, its Information button and the view's
// information window, on an open view.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/buttons.h"
#include "app/commands.h"
#include "app/control_panel.h"
#include "app/help_windows.h"
#include "app/housekeeping.h"
#include "app/region_dialogs.h"
#include "core/view.h"
#include "map/hue_editor.h"
#include "platform/ui/help_viewer.h"
#include "tests/app/event_fixture.h"

namespace ui = platform::ui;
namespace hl = platform::headless;

namespace {

class PaneTexts : public apptest::Events {
protected:
    PaneTexts() {
        WriteQuakes({Quake(2, 0, 0)});
        WriteEruptions({});
    }
};

TEST_F(PaneTexts, EachTextCommandReplacesThePanesTextWindow) {
    TempDir::Write("HELP.TXT", "How to use the map.\n");
    WriteView("");
    myFrame* f = OpenTestView();
    childMap* map = Map(f);
    ASSERT_NE(map, nullptr);
    map->SendCommand(1054);
    auto* help = dynamic_cast<myHelp*>(PaneTextWindow());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), "How to use the map.\n");
    bool helpGone = false;
    // The handler is installed before the Key command, so the flag can only turn true when that
    // command tears the help window down.
    help->SetGoneHandler([&] { helpGone = true; });
    map->SendCommand(1068);
    EXPECT_TRUE(helpGone);
    auto* key = dynamic_cast<myHelp*>(PaneTextWindow());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->text(), "File KEY.TXT not found");
    // Back forgets it; closing again is harmless.
    key->CmBack();
    EXPECT_EQ(PaneTextWindow(), nullptr);
    // Called with no text window open, after Back has already cleared it.
    map->CloseTextWindow();
}

// A Key the user opened outlasts the replay's ticks; every other way the
// program leaves the replay the text was read beside closes it.
TEST_F(PaneTexts, OnlyTheReplaysTickLeavesTheUsersTextOpen) {
    TempDir::Write("KEY.TXT", "What the colours mean.\n");
    TempDir::Write("TV.VUS", "TV\n");
    // Each case gives a label for SCOPED_TRACE, an action run while the user's Key is open, and
    // whether that same Key window must still be the pane's text window afterwards. Only the first
    // case expects it to stay.
    struct Case {
        const char* what;
        std::function<void(myFrame*)> act;
        bool stays;
    } cases[] = {
        {"the replay's ticks", [](myFrame*) { hl::Advance(50 * 40); }, true},
        {"Play on the panel", [this](myFrame* f) { Panel(f)->SendCommand(801); }, false},
        {"Play on the frame", [](myFrame* f) { f->SendCommand(kCmPlay); }, false},
        {"the inactivity timeout's Play",
         [](myFrame* f) {
             gPaused = true;  // as Pause left it
             // A countdown of 1 and an advance of 2000 let the inactivity timeout fire inside the
             // case. With gPaused set, that timeout takes its Play path.
             f->SetInactivityCountdown(1);
             hl::Advance(2000);
         },
         false},
        {"the inactivity timeout's start screen",
         [](myFrame* f) {
             // INACTIVE POPUP and RESTART WHEN TIMEOUT are both set, so the same timeout goes to
             // the start screen instead of Play.
             gInactivePopup = 1;
             gRestartWhenTimeout = 1;
             f->SetInactivityCountdown(1);
             hl::Advance(2000);
         },
         false},
        {"Back to the button menu", [this](myFrame* f) { Panel(f)->SendCommand(808); }, false},
        {"another view opened",
         [](myFrame* f) {
             // The file dialog's answer is queued before the command, so Open View picks TV
             // without blocking.
             hl::ScriptFileDialogAnswer("TV");
             f->SendCommand(kCmOpenView);
         },
         false},
        {"a step to the next event", [this](myFrame* f) { Map(f)->SendCommand(1037); }, false},
        {"a step back", [this](myFrame* f) { Map(f)->SendCommand(1038); }, false},
        {"the current event", [this](myFrame* f) { Map(f)->SendCommand(1071); }, false},
        {"the end of the period under RUN SCRIPT",
         [](myFrame* f) {
             // RUN SCRIPT is set, and the pause-at-end countdown is armed to run out during the
             // advance.
             gRunScript = 1;
             f->SetPauseAtEndCountdown(1);
             hl::Advance(2000);
         },
         false},
    };
    WriteView("");
    myFrame* f = OpenTestView();
    // Each pass clears the flags and countdowns an earlier case may have left, reopens TV and
    // advances 50 before opening the Key. Without the reset, a leftover timeout or popup flag
    // would fire in the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPaused = false;
        gInactivePopup = gRestartWhenTimeout = gRunScript = 0;
        f->SetInactivityCountdown(0);
        f->SetPauseAtEndCountdown(0);
        f->OpenView("TV");
        ASSERT_NE(Map(f), nullptr);
        hl::Advance(50);
        Map(f)->SendCommand(1068);
        myHelp* key = dynamic_cast<myHelp*>(PaneTextWindow());
        ASSERT_NE(key, nullptr);
        c.act(f);
        // The pointer is compared, not merely checked for null, so a fresh text window replacing
        // the Key does not count as the Key staying.
        EXPECT_EQ(PaneTextWindow() == key, c.stays);
        // A surviving Key is closed with Back, so the next case starts with an empty pane.
        if (PaneTextWindow() == key) key->CmBack();
    }
    // These flags are globals and would otherwise carry into later tests.
    gInactivePopup = gRestartWhenTimeout = gRunScript = 0;
}

// A visitor opens the Key, then Set Date, and walks away: each time-out
// closes the Key and only plays, whatever INACTIVE POPUP would do with the
// frame active, and the frame never comes over the dialog.
TEST_F(PaneTexts, TimeoutsUnderAnOpenDialogOnlyPlay) {
    TempDir::Write("KEY.TXT", "What the colours mean.\n");
    // The cases vary RESTART WHEN TIMEOUT and EXIT WHEN DONE. Whichever is set, none of the exit,
    // start-screen or timeout-text commands may be sent while the dialog is up.
    struct Case {
        const char* what;
        int restart, exitWhenDone;
    } cases[] = {
        {"RESTART WHEN TIMEOUT: the start screen", 1, 0},
        {"EXIT WHEN DONE: the exit", 0, 1},
        {"neither: the timeout text", 0, 0},
    };
    WriteView("");
    myFrame* f = OpenTestView();
    // The same value is gTimeout and the countdown's start, so each Advance(kTimeoutS * 1000)
    // inside the dialog covers one whole timeout. Three of them test repeated timeouts.
    constexpr int kTimeoutS = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gInactivePopup = 1;
        gRestartWhenTimeout = c.restart;
        gExitWhenDone = c.exitWhenDone;
        gTimeout = kTimeoutS;
        f->OpenView("TV");
        ASSERT_NE(Map(f), nullptr);
        Map(f)->SendCommand(1068);
        ASSERT_NE(PaneTextWindow(), nullptr);
        hl::Activate(*f, false);  // the Key took the activation; closing it hands it back
        f->SetInactivityCountdown(kTimeoutS);
        // Both lists are measured now, so only commands and raises made during the dialog are
        // checked afterwards.
        const std::size_t commandsBefore = hl::Commands().size();
        const std::size_t raisedBefore = hl::Raised().size();
        bool keyClosed = false, onTheView = false;
        const ui::Window* top = nullptr;
        std::vector<hl::Stacked> stacking;
        // The script runs while Set Date's dialog is modal. It copies what it sees into locals,
        // because the checks need the state from before Cancel closes the dialog.
        hl::ScriptDialog(kInitialDateDialogTemplate, [&](ui::Dialog& d) {
            for (int timeout = 0; timeout < 3; ++timeout) hl::Advance(kTimeoutS * 1000);
            keyClosed = PaneTextWindow() == nullptr;
            onTheView = f->layout() && f->layout()->visible();
            stacking = hl::Stacking();
            top = &d;
            return ui::IdCancel;
        });
        // This command opens the scripted dialog. Execute returns only after the script answers
        // Cancel.
        Panel(f)->SendCommand(childControl::kSetDate);
        // The frame is made active again, undoing the deactivation made before the timeout was
        // armed.
        hl::Activate(*f, true);
        EXPECT_TRUE(keyClosed);
        EXPECT_TRUE(onTheView);
        ASSERT_FALSE(stacking.empty());
        // Stacking lists windows bottom first: the frame at the bottom and the Set Date dialog on
        // top.
        EXPECT_EQ(stacking.front().window, f);
        EXPECT_EQ(stacking.back().window, top);
        // No raise recorded since the dialog opened names the frame, so no timeout brought it over
        // the dialog.
        for (std::size_t i = raisedBefore; i < hl::Raised().size(); ++i) EXPECT_NE(hl::Raised()[i], f);
        for (std::size_t i = commandsBefore; i < hl::Commands().size(); ++i) {
            const int id = hl::Commands()[i].id;
            EXPECT_TRUE(id != kCmExit && id != kCmStartScreen && id != kCmTimeoutText) << "sent " << id;
        }
    }
    // The flags are globals and would otherwise carry into later tests. gTimeout is left as set.
    gInactivePopup = gRestartWhenTimeout = gExitWhenDone = 0;
}

// Each window of ours over the frame, then a dialog over it, then a box over
// the dialog: the frame handed the focus back stays under them all; with
// nothing modal it comes forward under its own windows.
TEST_F(PaneTexts, TheFrameHandedTheFocusStaysUnderEveryWindowOfOurs) {
    TempDir::Write("KEY.TXT", "What the colours mean.\n");
    // A hue file for the hue editor case to open.
    TempDir::Write("T.HUE", "0 0 0 0 255 255 255 1000\r\n");
    WriteView("");
    myFrame* f = OpenTestView();
    ASSERT_NE(Map(f), nullptr);
    // Each case opens one window of ours over the frame and knows how to close it again.
    struct Case {
        const char* what;
        std::function<void(myFrame*)> open;
        std::function<void(myFrame*)> close;
    } cases[] = {
        {"the Key", [this](myFrame* g) { Map(g)->SendCommand(1068); }, [](myFrame*) { CloseTextWindowOnTick(); }},
        {"the hue editor",
         [](myFrame* g) {
             gTopoHueFile = "T.HUE";
             g->SendCommand(kCmHueFile);
         },
         [](myFrame* g) {
             // The hue editor is found among the frame's children and closed by cancelling it.
             for (ui::Window* w : g->children())
                 if (auto* e = dynamic_cast<EditHue*>(w)) e->CmCancel();
         }},
        {"the manual",
         [](myFrame* g) {
             TempDir::Write("MANUAL.HTM", "<p>The manual.</p>");
             // The help viewer is given an absolute path to the manual written into the temporary
             // folder.
             const std::string page = std::filesystem::absolute("MANUAL.HTM").string();
             ASSERT_TRUE(ui::ShowHelpPage(g, {page, page, ""}));
         },
         [](myFrame*) { ui::CloseHelpViewer(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open(f);
        // Exactly two entries, the frame first, show that the case's window is the only one above
        // the frame.
        const std::vector<hl::Stacked> over = hl::Stacking();
        ASSERT_EQ(over.size(), 2u);
        ASSERT_EQ(over.front().window, f);
        // With nothing modal the frame comes forward, under its own windows.
        f->SetFocus();
        // An unchanged stacking means SetFocus raised the frame no higher than under its own
        // window.
        EXPECT_EQ(hl::Stacking(), over);
        std::vector<hl::Stacked> inBox;
        bool frameCameForward = true;
        const ui::Window* dialog = nullptr;
        // The message box is scripted from inside the dialog's script. Its callback therefore runs
        // with both the dialog and the box modal, and tries SetFocus on the frame there.
        hl::ScriptDialog(kInitialDateDialogTemplate, [&](ui::Dialog& d) {
            dialog = &d;
            hl::ScriptMessageBox([&] {
                const std::size_t raised = hl::Raised().size();
                f->SetFocus();
                // True only if SetFocus recorded a new raise while the box was open.
                frameCameForward = hl::Raised().size() != raised;
                inBox = hl::Stacking();
                return ui::IdOk;
            });
            ui::MessageBox(&d, "Sure?", "Question", ui::Buttons::Ok, ui::Icon::Question);
            return ui::IdCancel;
        });
        Panel(f)->SendCommand(childControl::kSetDate);
        std::vector<hl::Stacked> expected = over;
        // The message box has no window pointer here and is matched by its "box" label.
        expected.push_back({dialog, {}});
        expected.push_back({nullptr, "box"});
        EXPECT_EQ(inBox, expected);
        EXPECT_FALSE(frameCameForward);
        c.close(f);  // the Key went already: the view repeated after Set Date
        // Only the frame is left, so the next case again starts from a two-entry stacking.
        EXPECT_EQ(hl::Stacking().size(), 1u);
    }
}

TEST_F(PaneTexts, TheInformationButtonOpensTheViewsInformation) {
    TempDir::Write("TV.TXT", "About this view.\n");
    // The button appears only with this control set and an INFORMATION file in the view.
    gControls[kControlShowInformationButton] = 1;
    WriteView("INFORMATION: TV.TXT\n");
    myFrame* f = OpenTestView();
    childMap* map = Map(f);
    ASSERT_NE(map, nullptr);
    auto* button = dynamic_cast<textButton*>(map->ChildWithId(1053));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Information");
    // The button sits in the map's bottom-right corner, 5 pixels in from both edges.
    EXPECT_EQ(button->rect().right, map->clientRect().right - 5);
    EXPECT_EQ(button->rect().bottom, map->clientRect().bottom - 5);
    // A press and release at the button's centre make a click.
    const ui::Point p{button->rect().width() / 2, button->rect().height() / 2};
    hl::Mouse(*button, ui::MouseAction::LeftDown, p);
    hl::Mouse(*button, ui::MouseAction::LeftUp, p);
    auto* info = dynamic_cast<myHelp*>(PaneTextWindow());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), "About this view.\n");
}

TEST_F(PaneTexts, InitialInfoHoldsTheClockUntilStartAndPlayClosesIt) {
    TempDir::Write("TV.TXT", "About this view.\n");
    gControls[kControlInitialInfo] = 1;
    // The countdown must still read 40 while the information window is open.
    gTimeout = 40;
    WriteView("INFORMATION: TV.TXT\n");
    myFrame* f = OpenTestView();
    ASSERT_NE(f->infoWindow(), nullptr);
    // The map takes no mouse input until Start closes the information window.
    EXPECT_EQ(Map(f)->mouseMode(), kMouseBusy);
    EXPECT_EQ(f->inactivityCountdown(), 40u);
    f->infoWindow()->CmStart();
    EXPECT_EQ(f->infoWindow(), nullptr);
    EXPECT_EQ(Map(f)->mouseMode(), kMouseIdle);
    // Opened again and closed by Play, as the frame does when the view goes on.
    f->OpenView(nullptr);
    ASSERT_NE(f->infoWindow(), nullptr);
    // CloseInfoWindows stands for Play, which the comment above names as the way the frame closes
    // it.
    f->CloseInfoWindows();
    EXPECT_EQ(f->infoWindow(), nullptr);
    // A view whose information file is missing opens none.
    gViewInformation = "NONE.TXT";
    f->OpenView(nullptr);
    EXPECT_EQ(f->infoWindow(), nullptr);
}

}  // namespace

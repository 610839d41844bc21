// The map pane's text window and its Information button.
#include "app/buttons.h"
#include "app/event_step.h"
#include "app/frame.h"
#include "app/globals.h"
#include "app/help_windows.h"
#include "core/config.h"
#include "core/helpers.h"
#include "map/child_map.h"
#include "platform/gfx/font.h"

namespace ui = platform::ui;

namespace {

constexpr int kInformationButton = 1053;

// One map pane at a time; the window says when it goes, so this never dangles.
myHelp* gPaneTextWindow = nullptr;

// The one text the program opens on the pane by itself (the kiosk's timeout
// notice); it goes with the next tick as before. Every other text was asked
// for by the user (Help, Key, Information, a spot) and outlasts the ticks.
constexpr const char* kProgramsOwnText = "TIMEOUT.TXT";

// The text took the activation from the frame, which holds the replay while
// inactive; with no window manager to hand it back, the frame takes it itself.
void GiveTheFocusBack() {
    if (gMainFrame && gMainFrame->inactive() && !gMainFrame->destroying()) gMainFrame->SetFocus();
}

void DestroyPaneTextWindow() {
    if (!gPaneTextWindow) return;
    myHelp* w = gPaneTextWindow;
    gPaneTextWindow = nullptr;
    w->Destroy();
    GiveTheFocusBack();
}

}  // namespace

void AppPaneSeams::OpenTextWindow(childMap& pane, const std::string& file) {
    DestroyPaneTextWindow();  // a new text replaces the old, even one that stays
    gPaneTextWindow = OpenHelpWindow(pane, file);
    myHelp* opened = gPaneTextWindow;
    opened->SetStaysOpen(!EqualsIgnoringCase(file, kProgramsOwnText));
    opened->SetGoneHandler([opened] {
        if (gPaneTextWindow != opened) return;
        gPaneTextWindow = nullptr;
        GiveTheFocusBack();
    });
}

// Play, the timeouts, the menus, another view, a step: each leaves the
// replay the text was read beside, so the text goes too.
void AppPaneSeams::CloseTextWindow(childMap&) { DestroyPaneTextWindow(); }

void CloseTextWindowOnTick() {
    if (gPaneTextWindow && gPaneTextWindow->staysOpen()) return;
    DestroyPaneTextWindow();
}

platform::ui::Window* PaneTextWindow() { return gPaneTextWindow; }

void AppPaneSeams::InformationButton(childMap& pane) {
    const platform::gfx::TextMetrics& m = platform::gfx::Font::System()->metrics();
    const int width = 13 * m.aveCharWidth;
    const int height = std::max(1, static_cast<int>((gTextHeight > 0 ? gTextHeight : m.height) * gButtonHeight));
    const ui::Rect c = pane.clientRect();
    const int x = c.right - width - 5, y = c.bottom - height - 5;
    auto* button = dynamic_cast<textButton*>(pane.ChildWithId(kInformationButton));
    if (!button) {
        button = new textButton(&pane, kInformationButton, "Information", x, y, width, height, 0);
        if (pane.created()) button->Create();
    } else {
        button->MoveWindow(ui::Rect::FromSize(x, y, width, height));
    }
    button->Show(ui::ShowCommand::Show);
    button->Invalidate();
}

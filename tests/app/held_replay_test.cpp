// Commands that leave the replay held say so on the panel (Play is the way
// on); those that let it go on leave it ticking. What the panel says is what
// it draws: the standard Pause button sunken, or the kiosk's Resume in sight.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "app/adjusters.h"
#include "app/buttons.h"
#include "app/catalogue_editor.h"
#include "app/commands.h"
#include "app/control_panel.h"
#include "app/dialog_conventions.h"
#include "app/event_step.h"
#include "app/help_windows.h"
#include "map/hue_editor.h"
#include "platform/gfx/font.h"
#include "platform/ui/help_viewer.h"
#include "tests/app/event_fixture.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;
namespace hl = platform::headless;

namespace {

class HeldReplay : public apptest::Events {
protected:
    HeldReplay() {
        gControls[kControlShowInfoSpots] = 1;
        WriteQuakes({Quake(1, 0, 0), Quake(2, 0, 0), Quake(3, 0, 0)});
        WriteEruptions({});
        TempDir::Write("SPOT.TXT", "A new spot.\n");
        TempDir::Write("T.HUE", "0 0 0 64 100 255\r\n");
        hl::KeepScreenImages(true);
    }
    // A left click inside the map area, as the new spot's mode waits for.
    void ClickOnTheMap(myFrame* f) {
        const ui::Point p{gMapRect.left + 40, gMapRect.top + 30};
        hl::Mouse(*Map(f), ui::MouseAction::LeftDown, p);
        hl::Mouse(*Map(f), ui::MouseAction::LeftUp, p);
    }
    // A click on one of the panel's buttons, as a visitor's finger gives it.
    void ClickPanelButton(myFrame* f, int id) {
        ui::Window* b = Panel(f)->ChildWithId(id);
        ASSERT_NE(b, nullptr) << id;
        hl::Mouse(*b, ui::MouseAction::LeftDown, {5, 5});
        hl::Mouse(*b, ui::MouseAction::LeftUp, {5, 5});
    }
    static void ClickStripButton(myFrame* f, int id) {
        ASSERT_NE(f->interactiveDialog(), nullptr);
        f->interactiveDialog()->Item<ui::Button>(id)->Click();
    }
    static void CancelHueEditor(myFrame* f) {
        gTopoHueFile = "T.HUE";
        f->SendCommand(kCmHueFile);
        EditHue* editor = nullptr;
        for (ui::Window* w : f->children())
            if (auto* e = dynamic_cast<EditHue*>(w); e && !e->destroying()) editor = e;
        ASSERT_NE(editor, nullptr);
        auto* cancel = dynamic_cast<ui::Button*>(editor->ChildWithId(ui::IdCancel));
        ASSERT_NE(cancel, nullptr);
        cancel->Click();
    }
    // Whether the panel on screen shows the replay held.
    static bool DrawnHeld(childControl& panel) {
        hl::PaintAll();
        if (panel.kind() == childControl::Kind::Kiosk) {
            ui::Window* resume = panel.ChildWithId(childControl::kPlay);
            ui::Window* pause = panel.ChildWithId(childControl::kPause);
            EXPECT_NE(resume, nullptr);
            EXPECT_NE(pause, nullptr);
            if (!resume || !pause) return false;
            EXPECT_NE(resume->visible(), pause->visible()) << "one of Pause and Resume in sight";
            return resume->visible();
        }
        // The bevel's top-left edge: white while raised, grey while sunken.
        const ui::Window* pause = panel.ChildWithId(childControl::kPause);
        const gfx::Surface* shown = pause ? hl::ScreenImage(*pause) : nullptr;
        EXPECT_NE(shown, nullptr) << "the Pause button never reached the screen";
        if (!shown) return false;
        const gfx::Color raised{255, 255, 255}, sunken{128, 128, 128};
        const gfx::Color edge = shown->At(1, 1);
        EXPECT_TRUE(edge == raised || edge == sunken);
        return edge == sunken;
    }
};

TEST_F(HeldReplay, AfterEachCommandTheReplayTicksOrThePanelShowsItPaused) {
    enum class After { kTicks, kShownPaused };
    struct Case {
        const char* what;
        std::function<void(myFrame*)> run;
        After after;
    } cases[] = {
        {"Help > Contents", [](myFrame* f) { f->SendCommand(kCmHelpContents); }, After::kShownPaused},
        {"the catalogue editor's OK",
         [](myFrame* f) {
             hl::ScriptDialogAnswer(kEditEventsTemplate, ui::IdOk);
             f->SendCommand(kCmEditEarthquakeFile);
         },
         After::kTicks},
        {"a new information spot",
         [this](myFrame* f) {
             hl::ScriptMessageBoxAnswer(ui::IdOk);
             f->SendCommand(kCmNewInfoSpot);
             hl::ScriptFileDialogAnswer("SPOT.TXT");
             ClickOnTheMap(f);
         },
         After::kShownPaused},
        {"a new information spot whose file was not chosen",
         [this](myFrame* f) {
             hl::ScriptMessageBoxAnswer(ui::IdOk);
             f->SendCommand(kCmNewInfoSpot);
             hl::ScriptFileDialogCancel();
             ClickOnTheMap(f);
         },
         After::kShownPaused},
        {"Help > Contents and its Close",
         [](myFrame* f) {
             f->SendCommand(kCmHelpContents);
             ui::CloseHelpViewer();
         },
         After::kShownPaused},
        {"Interactive (3D) OK",
         [](myFrame* f) {
             f->SendCommand(kCmInteractive3D);
             ClickStripButton(f, ui::IdOk);
         },
         After::kShownPaused},
        {"Interactive (3D) Cancel",
         [](myFrame* f) {
             f->SendCommand(kCmInteractive3D);
             ClickStripButton(f, ui::IdCancel);
         },
         After::kShownPaused},
        {"the hue editor's Cancel", [](myFrame* f) { CancelHueEditor(f); }, After::kShownPaused},
        {"the panel's Pause", [this](myFrame* f) { ClickPanelButton(f, childControl::kPause); },
         After::kShownPaused},
        {"the panel's Pause, then Play",
         [this](myFrame* f) {
             ClickPanelButton(f, childControl::kPause);
             hl::Advance(50 * 4);
             ClickPanelButton(f, childControl::kPlay);
         },
         After::kTicks},
    };
    WriteView("");
    for (const bool kiosk : {false, true}) {
        SCOPED_TRACE(kiosk ? "kiosk panel" : "standard panel");
        gMuseumMode = kiosk ? 1 : 0;
        gControls[kControlShowPauseButton] = 1;
        // The kiosk's buttons take their height from these: none, and no finger finds them.
        gScreenMetrics = gfx::Font::System()->metrics();
        gButtonHeight = 2.0;
        app_.reset();
        myFrame* f = OpenTestView();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            gPaused = false;
            f->OpenView("TV");
            hl::Advance(50 * 4);
            ASSERT_NE(Panel(f), nullptr);
            ASSERT_FALSE(Panel(f)->paused());
            ASSERT_FALSE(DrawnHeld(*Panel(f)));
            c.run(f);
            const double before = gAnimationTime.t;
            hl::Advance(50 * 20);
            const bool ticked = gAnimationTime.t > before;
            ASSERT_NE(Panel(f), nullptr);
            if (c.after == After::kTicks) {
                EXPECT_TRUE(ticked);
                EXPECT_FALSE(gPaused);
                EXPECT_FALSE(Panel(f)->paused());
                EXPECT_FALSE(DrawnHeld(*Panel(f)));
            } else {
                EXPECT_FALSE(ticked);
                EXPECT_TRUE(gPaused);
                EXPECT_TRUE(Panel(f)->paused());
                EXPECT_TRUE(DrawnHeld(*Panel(f)));
            }
        }
    }
}

// The kiosk's idle pop-up: the frame loses the focus to it, and the replay
// waits under it until a touch closes it or the next time-out closes it and
// plays on (what TIMEOUT.TXT tells the visitor).
TEST_F(HeldReplay, TheIdlePopUpHoldsTheReplayUntilATouchOrTheNextTimeout) {
    struct Case {
        const char* what;
        std::function<void(myFrame*, myHelp*)> close;
    } cases[] = {
        {"a touch on the text",
         [](myFrame*, myHelp* popup) {
             // The press closes the text: its release has no window to go to.
             hl::Mouse(*popup, ui::MouseAction::LeftDown, {10, 10});
             hl::Advance(50);
         }},
        {"the next time-out", [](myFrame*, myHelp*) { hl::Advance(3 * 1000); }},
    };
    TempDir::Write("TIMEOUT.TXT", "Are you still there?\n");
    WriteView("", 30);
    gMuseumMode = 1;
    gInactivePopup = 1;
    gTimeout = 2;
    myFrame* f = OpenTestView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPaused = false;
        f->OpenView("TV");
        hl::Activate(*f, true);  // the display gives a new window the focus
        // The display takes the focus from the frame as the pop-up appears,
        // before the replay's next tick closes it: here a millisecond at a
        // time, with the replay's ticks off the housekeeping's milliseconds.
        auto due = [f](int id) {
            for (const hl::TimerInfo& t : hl::Timers())
                if (t.window == f && t.id == id) return t.dueInMs;
            return std::int64_t{-1};
        };
        if ((due(kHousekeepingTimer) - due(kAnimationTimer)) % 50 == 0) {
            f->StopAnimationTimer();
            hl::Advance(25);
            f->StartAnimationTimer();
        }
        myHelp* popup = nullptr;
        for (int ms = 0; ms < 4000 && !popup; ++ms) {
            hl::Advance(1);
            popup = dynamic_cast<myHelp*>(PaneTextWindow());
        }
        ASSERT_NE(popup, nullptr) << "no pop-up after the time-out";
        EXPECT_EQ(popup->text(), "Are you still there?\n");
        hl::Activate(*f, false);
        const double shown = gAnimationTime.t;
        hl::Advance(1000);
        EXPECT_EQ(gAnimationTime.t, shown) << "the replay went on under the pop-up";
        c.close(f, popup);
        EXPECT_EQ(PaneTextWindow(), nullptr) << "the pop-up stayed";
        hl::Activate(*f, true);
        const double closed = gAnimationTime.t;
        hl::Advance(1000);
        EXPECT_GT(gAnimationTime.t, closed) << "the replay did not go on";
        EXPECT_FALSE(gPaused);
    }
    gInactivePopup = 0;
    gTimeout = 0;
}

}  // namespace

// Commands that leave the replay held say so on the panel (Play is the way
// on); those that let it go on leave it ticking.
#include <gtest/gtest.h>

#include <functional>

#include "app/catalogue_editor.h"
#include "app/commands.h"
#include "app/control_panel.h"
#include "app/dialog_conventions.h"
#include "tests/app/event_fixture.h"

namespace ui = platform::ui;
namespace hl = platform::headless;

namespace {

class HeldReplay : public apptest::Events {
protected:
    HeldReplay() {
        gControls[kControlShowInfoSpots] = 1;
        WriteQuakes({Quake(1, 0, 0), Quake(2, 0, 0), Quake(3, 0, 0)});
        WriteEruptions({});
        TempDir::Write("SPOT.TXT", "A new spot.\n");
    }
    // A left click inside the map area, as the new spot's mode waits for.
    void ClickOnTheMap(myFrame* f) {
        const ui::Point p{gMapRect.left + 40, gMapRect.top + 30};
        hl::Mouse(*Map(f), ui::MouseAction::LeftDown, p);
        hl::Mouse(*Map(f), ui::MouseAction::LeftUp, p);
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
    };
    WriteView("");
    myFrame* f = OpenTestView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPaused = false;
        f->OpenView("TV");
        hl::Advance(50 * 4);
        ASSERT_NE(Panel(f), nullptr);
        ASSERT_FALSE(Panel(f)->paused());
        c.run(f);
        const double before = gAnimationTime.t;
        hl::Advance(50 * 20);
        const bool ticked = gAnimationTime.t > before;
        if (c.after == After::kTicks) {
            EXPECT_TRUE(ticked);
            EXPECT_FALSE(gPaused);
            EXPECT_FALSE(Panel(f)->paused());
        } else {
            EXPECT_FALSE(ticked);
            EXPECT_TRUE(gPaused);
            EXPECT_TRUE(Panel(f)->paused());
        }
    }
}

}  // namespace

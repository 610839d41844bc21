// The map pane's text windows while the replay runs: what the user opened
// stays until the user closes it; what the program opened goes at the next
// tick, as it always did.
#include <gtest/gtest.h>

#include "app/help_windows.h"
#include "tests/app/event_fixture.h"

namespace hl = platform::headless;

namespace {

class RunningTexts : public apptest::Events {
protected:
    RunningTexts() {
        gControls[kControlShowInfoSpots] = 1;
        WriteQuakes({Quake(1, 0, 0), Quake(2, 0, 0), Quake(3, 0, 0)});
        WriteEruptions({});
        for (const char* name : {"KEY.TXT", "HELP.TXT", "TV.TXT", "SPOT.TXT", "TIMEOUT.TXT"})
            TempDir::Write(name, std::string("The text of ") + name + ".\n");
    }
};

TEST_F(RunningTexts, WhatTheUserOpenedStaysThroughManyTicks) {
    struct Case {
        const char* what;
        int command;  // sent to the map pane, as its button, menu or the legend's Key does
        const char* text;
    } cases[] = {
        {"Key", 1068, "The text of KEY.TXT.\n"},
        {"Help", 1054, "The text of HELP.TXT.\n"},
        {"Information", 1053, "The text of TV.TXT.\n"},
    };
    WriteView("INFORMATION: TV.TXT\n");
    myFrame* f = OpenTestView();
    childMap* map = Map(f);
    ASSERT_NE(map, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hl::Advance(50);
        ASSERT_FALSE(gPaused);
        const double before = gAnimationTime.t;
        map->SendCommand(c.command);
        auto* shown = dynamic_cast<myHelp*>(PaneTextWindow());
        ASSERT_NE(shown, nullptr);
        hl::Advance(50 * 40);
        EXPECT_GT(gAnimationTime.t, before);  // the replay ran on
        // The pane forgets its window when the window goes: still there.
        ASSERT_EQ(PaneTextWindow(), shown);
        EXPECT_EQ(shown->text(), c.text);
        // Back closes it.
        shown->CmBack();
        EXPECT_EQ(PaneTextWindow(), nullptr);
    }
}

TEST_F(RunningTexts, ASpotsTextStaysAndANewTextReplacesAStayingOne) {
    WriteView("INFORMATION SPOT: 10 20 SPOT.TXT A spot\n");
    myFrame* f = OpenTestView();
    childMap* map = Map(f);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(gInfoSpots.Count(), 1);
    const InfoSpot& s = *gInfoSpots.At(0);
    ASSERT_TRUE(s.drawn);
    const platform::ui::Point p{s.x + gMapRect.left, s.y + gMapRect.top};
    hl::Mouse(*map, platform::ui::MouseAction::LeftDown, p);
    hl::Mouse(*map, platform::ui::MouseAction::LeftUp, p);
    auto* spot = dynamic_cast<myHelp*>(PaneTextWindow());
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->text(), "The text of SPOT.TXT.\n");
    hl::Advance(50 * 40);
    EXPECT_EQ(PaneTextWindow(), spot);
    // Key replaces it: one text window on the pane at a time.
    bool spotGone = false;
    spot->SetGoneHandler([&] { spotGone = true; });
    map->SendCommand(1068);
    EXPECT_TRUE(spotGone);
    auto* key = dynamic_cast<myHelp*>(PaneTextWindow());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->text(), "The text of KEY.TXT.\n");
}

TEST_F(RunningTexts, TheProgramsOwnTimeoutTextGoesAtTheNextTick) {
    WriteView("");
    myFrame* f = OpenTestView();
    childMap* map = Map(f);
    ASSERT_NE(map, nullptr);
    hl::Advance(50);
    map->SendCommand(1064);  // as the housekeeping timer does when nobody touched the screen
    auto* timeout = dynamic_cast<myHelp*>(PaneTextWindow());
    ASSERT_NE(timeout, nullptr);
    EXPECT_FALSE(timeout->staysOpen());
    hl::Advance(50);
    EXPECT_EQ(PaneTextWindow(), nullptr);
    // The timeout text also replaces a text the user left open.
    map->SendCommand(1068);
    ASSERT_NE(PaneTextWindow(), nullptr);
    map->SendCommand(1064);
    auto* again = dynamic_cast<myHelp*>(PaneTextWindow());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), "The text of TIMEOUT.TXT.\n");
}

}  // namespace

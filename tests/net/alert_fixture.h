#pragma once
// The alert tests' small city and plant tables, criteria and feeds.
#include <filesystem>
#include <memory>
#include <string>

#include "app/globals.h"
#include "app/housekeeping.h"
#include "core/alert_criteria.h"
#include "core/config.h"
#include "core/quake.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/proj.h"
#include "net/alert.h"
#include "platform/ui/headless/headless.h"
#include "platform/ui/window.h"

namespace alerttest {

inline std::filesystem::path Fixture(const char* name) {
    return std::filesystem::path(KESTRUNE_FIXTURES) / "alert" / name;
}

// The tables and the criteria into the current folder.
inline void CopyFixtures() {
    for (const char* f : {"CityLatLonPop.csv", "Reactor_Data_NRDC.csv", "alert_criteria.txt"})
        std::filesystem::copy_file(Fixture(f), f, std::filesystem::copy_options::overwrite_existing);
}

// The criteria read and the alert settings of the fixture feeds, whose
// events lie at 11:00 to 12:00 UTC on 1 May 2024.
inline bool UseAlertSettings(int alertSeconds, int alertPause) {
    gAlertThreshold = 5.0;
    gSaveThreshold = 4.0;
    gAlertWindowHours = 2;
    gAlertSeconds = alertSeconds;
    gAlertPause = alertPause;
    gArchiveFile = "archive.txt";
    gAlertHypocenterFile = "ALERT.HY4";
    gWorldViewName = "WORLD";
    return ReadAlertCriteriaFile();
}

// The alert step's start at 2024-05-01 12:00 UTC: the fixtures, settings and
// alert state anew, alerts every 5 seconds held for 7, a debug log, the WORLD view.
[[nodiscard]] inline bool StartAlertStep() {
    CopyFixtures();
    ResetConfigValues();
    ResetViewSettings();
    ResetAlertState();
    gControls[kControlDebug] = 1;
    if (!UseAlertSettings(5, 7)) return false;
    gContinuousAlert = 0;
    gMapName = "WORLD";
    gFeedLines.clear();
    gAlertPauseLeft = 0;
    platform::headless::VirtualClock().SetUtc({2024, 5, 1, 12, 0, 0, 0});
    BuildMercatorTable();
    return true;
}

// What StartAlertStep and the step set up, let go: state, catalogue and settings.
inline void EndAlertStep() {
    ResetAlertState();
    gFeedLines.clear();
    gAlertCriteria.clear();
    CloseQuakeCatalogue();
    ResetViewSettings();
    ResetConfigValues();
}

// An 800 x 500 map pane in its own parent window, rendered once.
inline childMap* MakeRenderedPane(std::unique_ptr<platform::ui::Window>& owner) {
    owner = std::make_unique<platform::ui::Window>(nullptr, "layout");
    owner->MoveWindow({0, 0, 800, 500});
    auto* pane = new childMap(owner.get());
    pane->MoveWindow({0, 0, 800, 500});
    if (!owner->Create()) return nullptr;
    pane->RenderView();
    return pane;
}

}  // namespace alerttest

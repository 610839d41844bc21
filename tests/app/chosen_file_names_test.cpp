// A file chosen in a file dialog whose name the view keeps as one word: a
// name with a blank would come back cut at the next start, so it is refused
// with a word on why and what to do, before anything is stored; a sound one
// is stored and reads back whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/layout.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/proj.h"
#include "platform/ui/headless/headless.h"
#include "tests/app/app_fixture.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace hl = platform::headless;

namespace {

class ChosenFileNames : public apptest::AppTest {
protected:
    ChosenFileNames() {
        const fs::path data = fs::weakly_canonical(fs::path(KESTRUNE_FIXTURES) / ".." / ".." / "data");
        for (const char* f : {"QUORVEL.INI", "JAPAN", "JAPAN.CAF", "JAPAN.country.txt", "JAPAN.npp.txt"})
            fs::copy_file(data / f, f, fs::copy_options::overwrite_existing);
        EXPECT_EQ(ReadConfigFile(), 0);
        gControls[kControlDebug] = 0;
        gControls[kControlAutoStartView] = 1;
        gControls[kControlShowInfoSpots] = 1;
        BuildMercatorTable();
        frame_ = Start();
        if (frame_) frame_->OpenView("JAPAN");
    }
    ~ChosenFileNames() override {
        app_.reset();
        ResetViewSettings();
    }
    // A click on the middle of the map, as the new spot's place.
    void ClickOnTheMap() {
        childMap* pane = frame_->layout()->mapPane();
        ASSERT_NE(pane, nullptr);
        const ui::Point p{gMapRect.left + gMapWidth / 2, gMapRect.top + gMapHeight / 2};
        hl::Mouse(*pane, ui::MouseAction::LeftDown, p);
        hl::Mouse(*pane, ui::MouseAction::LeftUp, p);
    }
    myFrame* frame_ = nullptr;
};

std::string SpotFiles() {
    std::string files;
    for (int i = 0; i < gInfoSpots.Count(); ++i) files += std::string(gInfoSpots.At(i)->file) + "|";
    return files;
}

struct Place {
    const char* name;
    std::function<void(myFrame&)> choose;  // the command, and the click a spot needs
    std::function<std::string()> stored;
    const char* blanked;  // a file with a blank in its name
    const char* sound;    // one without
};

TEST_F(ChosenFileNames, EachPlaceThatKeepsAFileNameAsOneWordRefusesABlank) {
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(frame_->viewOpen());
    const Place places[] = {
        {"information spot",
         [this](myFrame& f) {
             f.SendCommand(kCmNewInfoSpot);
             ClickOnTheMap();
         },
         SpotFiles, "my notes.txt", "notes.txt"},
        {"information file", [](myFrame& f) { f.SendCommand(kCmInformationFile); }, [] { return gViewInformation; },
         "my info.inf", "info.inf"},
        {"earthquake file", [](myFrame& f) { f.SendCommand(kCmEarthquakeFile); }, [] { return gEventFileName; },
         "my quakes.HY4", "QUAKES.HY4"},
        {"eruption file", [](myFrame& f) { f.SendCommand(kCmEruptionFile); }, [] { return gEruptionFileName; },
         "my eruptions.ERB", "ERUPTIONS.ERB"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        TempDir::Write(p.blanked, "x\n");
        TempDir::Write(p.sound, "x\n");
        const std::string before = p.stored(), view = TempDir::Read("JAPAN");
        const std::size_t boxes = hl::MessageBoxCalls().size(), processes = hl::ProcessCalls().size();
        hl::ScriptFileDialogAnswer((fs::current_path() / p.blanked).string());
        p.choose(*frame_);
        ASSERT_GE(hl::MessageBoxCalls().size(), boxes + 1);
        const std::string said = hl::MessageBoxCalls().back().text;
        EXPECT_NE(said.find("blank"), std::string::npos) << said;
        EXPECT_NE(said.find("\"my\""), std::string::npos) << said;  // what would come back
        EXPECT_NE(said.find("Rename"), std::string::npos) << said;
        EXPECT_EQ(p.stored(), before);
        EXPECT_EQ(TempDir::Read("JAPAN"), view);
        EXPECT_EQ(hl::ProcessCalls().size(), processes) << "nothing handed to the editor";

        hl::ScriptFileDialogAnswer((fs::current_path() / p.sound).string());
        p.choose(*frame_);
        EXPECT_NE(p.stored().find(p.sound), std::string::npos) << p.stored();
        ASSERT_TRUE(frame_->SaveCurrentView());
        const std::string stored = p.stored();
        ResetViewSettings();
        ASSERT_EQ(ReadViewFile("JAPAN"), 0);
        EXPECT_EQ(p.stored(), stored) << "reads back whole";
        frame_->OpenView("JAPAN");
        ASSERT_TRUE(frame_->viewOpen());
    }
}

}  // namespace

// Texts typed into the dialogs that go into QUORVEL.INI or a view file: one
// with a control character, or a blank where its reader stops at one, is
// refused with a message and nothing is stored; a sound one reads back whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/display_dialogs.h"
#include "app/map_commands.h"
#include "app/prompt_dialogs.h"
#include "app/string_edit_dialog.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/view.h"
#include "tests/app/app_fixture.h"
#include "tests/app/map_pane_double.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace hl = platform::headless;
using apptest::AppTest;

namespace {

constexpr const char* kAlpha =
    "LEFT LONGITUDE: -30\nRIGHT LONGITUDE: 30\nSOUTH LATITUDE: -20\nNORTH LATITUDE: 20\n"
    "TITLE: Alpha\nEVENT FILE: ALPHA.HY4\nERUPTION FILE: ALPHA.ERB\nMAP VIEW: YES\nTOPO: 0\n";

class StoredText : public AppTest {
protected:
    // A test map pane and auto start let Start open a frame, and the ALPHA view is opened into it.
    // frame_ stays null if Start fails, which each test asserts first.
    StoredText() {
        ResetViewSettings();
        SetMapPaneMaker(&apptest::MakePane<>);
        gControls[kControlAutoStartView] = 1;
        TempDir::Write("ALPHA", kAlpha);
        frame_ = Start();
        if (frame_) frame_->OpenView("ALPHA");
    }
    ~StoredText() override {
        // The pane maker is cleared, so later tests do not build the test pane.
        SetMapPaneMaker(nullptr);
        ResetViewSettings();
    }
    myFrame* frame_ = nullptr;
};

// One row per text setting: the command that opens its dialog, the dialog template, the edit typed
// into, a reader for the setting in memory, and the file it is kept in.
struct Field {
    const char* name;
    int command;
    int templateId;
    int editId;
    std::function<std::string()> stored;  // the setting as the program holds it
    const char* file;                     // where it is kept
};

const Field kFields[] = {
    {"ETOPO5 location", kCmElevationModels, kDemDialogTemplate, 110, [] { return gWorldEtopo5Dir; }, "QUORVEL.INI"},
    {"ETOPO2 location", kCmElevationModels, kDemDialogTemplate, 117, [] { return gWorldEtopo2Dir; }, "QUORVEL.INI"},
    {"NED1 location", kCmElevationModels, kDemDialogTemplate, 119, [] { return gNed1Dir; }, "QUORVEL.INI"},
    {"hue file", kCmElevationModels, kDemDialogTemplate, 120, [] { return gTopoHueFile; }, "QUORVEL.INI"},
    {"map title", kCmTitle, kInputDialogTemplate, 4090, [] { return gViewTitle; }, "ALPHA"},
    {"logo", kCmLogo, kInputDialogTemplate, 4090, [] { return gLogoText; }, "QUORVEL.INI"},
    {"information text", kCmText, kInputDialogTemplate, 4090, [] { return gInfoText; }, "QUORVEL.INI"},
};

// Whether a field's reader stops at a blank.
bool OneWord(const Field& f) { return f.templateId == kDemDialogTemplate; }

TEST_F(StoredText, EachDialogRefusesWhatItsReaderWouldNotGetBack) {
    ASSERT_NE(frame_, nullptr);
    // The first two would each add a setting line to the file if stored whole. The last has blanks
    // but no control character.
    const std::string refusedTexts[] = {
        "polls\nCAN EXIT: NO", "polls\r\nMENU BAR: NO", "a\tb", std::string("bell\x07", 5), "del\x7f",
        "/srv/My Maps/ETOPO5.DAT",  // refused only where the reader keeps one word
    };
    for (const Field& f : kFields) {
        for (const std::string& text : refusedTexts) {
            // True for the path, whose only fault is its blanks.
            const bool blankOnly = text.find(' ') != std::string::npos && !HasControlCharacter(text);
            SCOPED_TRACE(std::string(f.name) + ": " + text);
            const std::string before = f.stored();
            const std::size_t boxes = hl::MessageBoxCalls().size();
            hl::ScriptDialog(f.templateId, [&](ui::Dialog& d) {
                d.Item<ui::Edit>(f.editId)->UserSetText(text);
                return ui::IdOk;
            });
            frame_->SendCommand(f.command);
            // Fields that keep blanks accept that path without a message. The check asks only that
            // the stored setting be a leading part of the typed text.
            if (blankOnly && !OneWord(f)) {
                EXPECT_EQ(f.stored(), text.substr(0, f.stored().size()));
                continue;
            }
            ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1);
            const std::string said = hl::MessageBoxCalls().back().text;
            EXPECT_NE(said.find(blankOnly ? "blank" : "control character"), std::string::npos) << said;
            EXPECT_EQ(f.stored(), before);
            // The refused text must not appear in the setting's file either.
            EXPECT_EQ(TempDir::Read(f.file).find(text), std::string::npos);
        }
    }
    // Nothing refused turned a setting off on the way.
    ASSERT_EQ(ReadConfigFile(), 0);
    EXPECT_EQ(gControls[kControlCanExit], 1);
    EXPECT_EQ(gControls[kControlMenuBar], 1);
}

TEST_F(StoredText, ASoundTextIsStoredAndReadsBackWhole) {
    ASSERT_NE(frame_, nullptr);
    for (const Field& f : kFields) {
        SCOPED_TRACE(f.name);
        // One-word fields get a path without blanks, and the others get a phrase with one.
        const std::string text = OneWord(f) ? "/srv/maps/GRID.DAT" : "Quakes of 1906";
        hl::ScriptDialog(f.templateId, [&](ui::Dialog& d) {
            d.Item<ui::Edit>(f.editId)->UserSetText(text);
            return ui::IdOk;
        });
        frame_->SendCommand(f.command);
        EXPECT_EQ(f.stored(), text);
    }
    // The title waits in memory for the user's Save.
    ASSERT_TRUE(frame_->SendCommand(kCmSaveView));
    const std::string title = gViewTitle, logo = gLogoText, etopo5 = gWorldEtopo5Dir;
    // Clearing memory first makes the values checked next come only from the file.
    ResetConfigValues();
    ASSERT_EQ(ReadConfigFile(), 0);
    EXPECT_EQ(gLogoText, logo);
    EXPECT_EQ(gWorldEtopo5Dir, etopo5);
    ASSERT_EQ(ReadViewFile("ALPHA"), 0);
    EXPECT_EQ(gViewTitle, title);
}

TEST_F(StoredText, AFileListRefusesANameWithAControlCharacter) {
    ASSERT_NE(frame_, nullptr);
    StringListNode* list = nullptr;
    // The list starts with one name, so the test can see that a refused edit leaves it as it was.
    AppendStringNode(&list, std::string_view("OLD.LIN"));
    for (const std::string& typed : {std::string("A.LIN\r\nB\tC.LIN"), std::string("A.LIN\n\x01.LIN")}) {
        const std::size_t boxes = hl::MessageBoxCalls().size();
        hl::ScriptDialog(kStringEditTemplate, [&](ui::Dialog& d) {
            d.Item<ui::Edit>(103)->UserSetText(typed);
            return ui::IdOk;
        });
        StringEditDialog(frame_, kStringEditTemplate, "Lines Files", &list, FileEditing::Allowed).Execute();
        ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1);
        EXPECT_NE(hl::MessageBoxCalls().back().text.find("Line 2"), std::string::npos);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->text, "OLD.LIN");
        EXPECT_EQ(list->next, nullptr);
    }
    FreeStringList(&list);
}

}  // namespace

/*
 * Drives the maintenance program through a headless interface to check how it edits QUORVEL.INI.
 * The fixture writes a configuration with the main program's writer, keeps that text, then clears
 * the globals so that Start reads the file back through ReadKeeperConfiguration before running the
 * app. A test queues scripted answers for the next dialog, prompt or message box, then chooses a
 * menu command. It then compares the saved file with the kept text and inspects the recorded
 * dialog, message-box and help calls.
 */
#include "keeper/keeper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_conventions.h"
#include "app/globals.h"
#include "app/prompt_dialogs.h"
#include "core/config.h"
#include "core/keeper_config.h"
#include "core/missing_seam.h"
#include "keeper/control_dialog.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/ui/headless/headless.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_lines.h"

// The process environment, passed to posix_spawn so the spawned child inherits it.
extern char** environ;

namespace ui = platform::ui;
namespace hl = platform::headless;
using testsupport::TextLines;

namespace {

// Item ids of the input dialog's edit field and of its prompt text.
constexpr int kPromptEdit = 4090;
constexpr int kPromptText = 4091;

// The lines of b that differ from the same line of a; both must have as many.
std::vector<std::string> ChangedLines(const std::string& a, const std::string& b) {
    // Lines are paired by position, so an inserted or removed line shifts every later one and the
    // size check fails.
    const auto la = TextLines(a), lb = TextLines(b);
    EXPECT_EQ(la.size(), lb.size());
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < la.size() && i < lb.size(); ++i)
        if (la[i] != lb[i]) changed.push_back(lb[i]);
    return changed;
}

// A folder holding what Quorview wrote, and quorkeeper's frame on it.
class Keeper : public testing::Test {
protected:
    // Sets keys the keeper does not edit, an alert URL and the sphere control, plus a poll
    // directory and mode IV_BEGIN, then saves them through WriteConfigFile.
    Keeper() {
        ResetConfigValues();
        ReadConfigFile();  // Quorview's defaults...
        gAlertEventsUrl = "https://example.org/feed/all_hour.csv";
        gControls[kControlScienceOnASphere] = 1;
        gAlertPollDirectory = "/srv/alerts";
        gMode = kModeIvBegin;
        EXPECT_EQ(WriteConfigFile(), 0);  // ...as Quorview writes them
        quorview_ = TempDir::Read("QUORVEL.INI");
        // Clearing the globals makes the read in Start the only source of the values.
        ResetConfigValues();
        // Any step that reaches a missing seam fails the test and reports that step's name.
        SetMissingSeamHandler([](const std::string& step) { ADD_FAILURE() << "missing seam: " << step; });
    }
    ~Keeper() override {
        // The app is destroyed first, while the handler and the globals it may still touch are
        // set.
        app_.reset();
        SetMissingSeamHandler(nullptr);
        ResetConfigValues();
    }

    smFrame& Start() {
        // The configuration is read before the app is built, so the frame opens with the saved
        // values.
        ReadKeeperConfiguration();
        app_ = std::make_unique<TMyApp>();
        EXPECT_EQ(app_->Run(), 0);
        // The main window must be the keeper's smFrame.
        auto* frame = dynamic_cast<smFrame*>(app_->mainWindow());
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
    // Chooses the menu command; the command must be an enabled item of the bar.
    void Choose(smFrame& frame, int id) { ASSERT_TRUE(hl::ChooseMenuCommand(frame, id)) << id; }
    // The next prompt: what it showed, then typing into it and pressing the button.
    struct Shown {
        std::string caption, prompt, text;
    };
    void AnswerPrompt(std::string typed, int button, Shown* shown = nullptr) {
        // Captures by value, so typed and button stay in the script until the dialog opens; shown
        // must still exist when the command runs.
        hl::ScriptDialog(kInputDialogTemplate, [=](ui::Dialog& d) {
            auto* e = d.Item<ui::Edit>(kPromptEdit);
            if (shown) *shown = {d.caption(), d.Item<ui::Static>(kPromptText)->text(), e->text()};
            e->UserSetText(typed);
            return button;
        });
    }
    std::string Saved() const { return TempDir::Read("QUORVEL.INI"); }

    TempDir dir_;
    std::string quorview_;
    std::unique_ptr<TMyApp> app_;
};

TEST_F(Keeper, AFrameWithARealHeightCaptionedWithTheFolderAndTheMenu) {
    smFrame& frame = Start();
    EXPECT_EQ(frame.caption(), "Kestrune Maintenance: " + platform::CurrentDir() + "/QUORVEL.INI");
    EXPECT_GT(frame.rect().height(), 100);
    EXPECT_GT(frame.rect().width(), 300);
    ASSERT_NE(frame.menu(), nullptr);
    // Command ids in menu order; 102, 103, 105, 106 and 109 are also ids of boxes in the Controls
    // dialog.
    EXPECT_EQ(frame.menu()->CommandIds(), (std::vector<int>{24332, 24333, 24334, 2, 102, 103, 105, 106, 109, 1, 104}));
    // Refreshes the enabled states before they are read.
    frame.UpdateMenuBar();
    EXPECT_EQ(frame.menu()->enabled(104), false) << "About does nothing";
    EXPECT_EQ(frame.menu()->enabled(24333), true);
}

TEST_F(Keeper, ASaveChangesOnlyTheEditedKeysOfWhatQuorviewWrote) {
    smFrame& frame = Start();
    hl::ScriptDialog(kControlDialogTemplate, [](ui::Dialog& d) {
        d.Item<ui::CheckBox>(101)->Click();  // Menu Bar off
        return ui::IdOk;
    });
    Choose(frame, kKeeperCmControl);
    // The answer is queued before its command is chosen, because the script waits for the next
    // input dialog to open.
    AnswerPrompt("45", ui::IdOk);
    Choose(frame, kKeeperCmUserTimeout);
    // Exactly two lines differ, so every other line, unknown keys included, is written back as it
    // was read.
    EXPECT_EQ(ChangedLines(quorview_, Saved()), (std::vector<std::string>{"MENU BAR: NO", "TIMEOUT: 45"}));
    // The keys this program does not know, and MODE, came through.
    EXPECT_NE(Saved().find("\nALERT USGS EVENTS URL: https://example.org/feed/all_hour.csv\n"), std::string::npos);
    EXPECT_NE(Saved().find("\nSCIENCE ON A SPHERE: YES\n"), std::string::npos);
    EXPECT_NE(Saved().find("\nMODE: IV_BEGIN\n"), std::string::npos);
}

// Every box shows its own setting and stores it back, and no other.
TEST_F(Keeper, TheControlsBoxesMapOneToOneOntoTheirSettings) {
    struct Box {
        int id;
        const char* text;
        std::function<std::uint8_t&()> setting;  // empty: MODE and LEGEND, below
    };
    // Listed in the order the template creates its items, which the loop below checks item by
    // item.
    const Box boxes[] = {
        {101, "Menu Bar", []() -> std::uint8_t& { return gControls[kControlMenuBar]; }},
        {102, "Title Bar", []() -> std::uint8_t& { return gControls[kControlTitleBar]; }},
        {103, "Can Exit", []() -> std::uint8_t& { return gControls[kControlCanExit]; }},
        {105, "User can redraw view", []() -> std::uint8_t& { return gControls[kControlCanRedraw]; }},
        {106, "Run from script", []() -> std::uint8_t& { return gRunScript; }},
        {120, "Can resize", []() -> std::uint8_t& { return gControls[kControlCanResize]; }},
        {115, "Museum Mode", []() -> std::uint8_t& { return gMuseumMode; }},
        {104, "Show Slider", []() -> std::uint8_t& { return gControls[kControlShowSlider]; }},
        {108, "Show Plates button", []() -> std::uint8_t& { return gControls[kControlShowPlatesButton]; }},
        {111, "Show Back button", []() -> std::uint8_t& { return gControls[kControlShowBackButton]; }},
        {110, "Show Pause button", []() -> std::uint8_t& { return gControls[kControlShowPauseButton]; }},
        {117, "Display Information Spots", []() -> std::uint8_t& { return gControls[kControlShowInfoSpots]; }},
        {113, "Show Earthquake & Eruption Check Boxes",
         []() -> std::uint8_t& { return gControls[kControlShowEqErCheckBoxes]; }},
        {114, "Show Sound button", []() -> std::uint8_t& { return gControls[kControlShowSoundButton]; }},
        {107, "Show initial information screen", []() -> std::uint8_t& { return gControls[kControlInitialInfo]; }},
        {112, "Show Information Button", []() -> std::uint8_t& { return gControls[kControlShowInformationButton]; }},
        {116, "Show Repeat button", []() -> std::uint8_t& { return gControls[kControlShowRepeatButton]; }},
        {118, "Map Title Window", []() -> std::uint8_t& { return gMapTitleWindow; }},
        {119, "Show Start Again button", []() -> std::uint8_t& { return gControls[kControlShowStartOverButton]; }},
        {109, "Inactive Pop-Up", []() -> std::uint8_t& { return gInactivePopup; }},
        {122, "Show Welcome Screen", []() -> std::uint8_t& { return gControls[kControlWelcomeScreen]; }},
        {123, "Show Go Screen", []() -> std::uint8_t& { return gControls[kControlStartScreen]; }},
        {124, "Auto Restart", {}},
        {125, "Legend", {}},
        {126, "Use local time", []() -> std::uint8_t& { return gUseLocalTime; }},
    };
    RegisterControlDialogTemplate();
    const ui::DialogTemplate* t = ui::FindDialogTemplate(kControlDialogTemplate);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Controls");
    EXPECT_EQ(t->rect.width(), 351);
    EXPECT_EQ(t->rect.height(), 255);
    ASSERT_GE(t->items.size(), std::size(boxes));
    // CaptionOf doubles the ampersand so it shows as text rather than marking a mnemonic.
    EXPECT_EQ(CaptionOf("Show Earthquake & Eruption Check Boxes"), "Show Earthquake && Eruption Check Boxes");
    for (std::size_t i = 0; i < std::size(boxes); ++i) {  // created in this order
        EXPECT_EQ(t->items[i].id, boxes[i].id) << i;
        EXPECT_EQ(t->items[i].text, CaptionOf(boxes[i].text)) << i;
        EXPECT_EQ(t->items[i].kind, ui::ControlKind::CheckBox) << i;
    }

    // All settings off but one: exactly its box is checked; unticking it clears only it.
    auto allOff = [&] {
        for (const Box& b : boxes)
            if (b.setting) b.setting() = 0;
        // Auto Restart is off in any mode but loop, and Legend is off while the no-legend control
        // is 1, so these two are turned off the other way round.
        gMode = kModeNormal;
        gControls[kControlNoLegend] = 1;
    };
    // Under the keeper's own frame, whose menu commands carry some of the boxes' ids.
    smFrame& frame = Start();
    for (const Box& box : boxes) {
        allOff();
        // Legend is turned on by clearing the no-legend control, and Auto Restart by loop mode.
        if (box.setting) box.setting() = 1;
        else if (box.id == 124) gMode = kModeLoop;
        else gControls[kControlNoLegend] = 0;
        std::vector<int> checked;
        hl::ScriptDialog(kControlDialogTemplate, [&](ui::Dialog& d) {
            for (const Box& b : boxes)
                if (d.Item<ui::CheckBox>(b.id)->checked()) checked.push_back(b.id);
            // Clicking the only checked box unticks it, so OK must store every setting as off.
            d.Item<ui::CheckBox>(box.id)->Click();
            return ui::IdOk;
        });
        const std::size_t opened = hl::DialogCalls().size();
        controlDialog dialog(&frame);
        EXPECT_EQ(dialog.Execute(), ui::IdOk);
        // Exactly one dialog opens: a click on a box whose id is also a menu command must not
        // reach the frame.
        EXPECT_EQ(hl::DialogCalls().size(), opened + 1) << box.text << " opened a dialog of the menu";
        EXPECT_EQ(checked, std::vector<int>{box.id}) << box.text;
        for (const Box& b : boxes)
            if (b.setting) {
                EXPECT_EQ(b.setting(), 0) << box.text << " left " << b.text << " on";
            }
        // Unticking Auto Restart from loop gives normal mode, and unticking Legend sets the
        // no-legend control back to 1.
        EXPECT_EQ(gMode, kModeNormal) << box.text;
        EXPECT_EQ(gControls[kControlNoLegend], 1) << box.text;
    }
}

TEST_F(Keeper, AutoRestartChangesModeOnlyWhenItsBoxChanges) {
    struct Case {
        const char* name;
        int mode;
        bool click;
        bool shown;
        int stored;
    } cases[] = {
        {"ivBeginUntouched", kModeIvBegin, false, false, kModeIvBegin},
        {"ivEndUntouched", kModeIvEnd, false, false, kModeIvEnd},
        {"ivEndTicked", kModeIvEnd, true, false, kModeLoop},
        {"loopUntouched", kModeLoop, false, true, kModeLoop},
        {"loopUnticked", kModeLoop, true, true, kModeNormal},
        {"normalTicked", kModeNormal, true, false, kModeLoop},
    };
    // A bare created window owns the dialog here, without the keeper's frame.
    ui::Window owner(nullptr);
    owner.Create();
    // An untouched box keeps IV_BEGIN and IV_END; ticking it from those modes or from normal gives
    // loop, and unticking it from loop gives normal.
    for (const Case& c : cases) {
        gMode = c.mode;
        bool shown = false;
        hl::ScriptDialog(kControlDialogTemplate, [&](ui::Dialog& d) {
            shown = d.Item<ui::CheckBox>(124)->checked();
            if (c.click) d.Item<ui::CheckBox>(124)->Click();
            return ui::IdOk;
        });
        controlDialog dialog(&owner);
        dialog.Execute();
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(gMode, c.stored) << c.name;
    }
}

TEST_F(Keeper, CancelStoresNothingAndWritesNothing) {
    smFrame& frame = Start();
    hl::ScriptDialog(kControlDialogTemplate, [](ui::Dialog& d) {
        d.Item<ui::CheckBox>(101)->Click();
        return ui::IdCancel;
    });
    Choose(frame, kKeeperCmControl);
    // The prompt is cancelled too; neither step writes the file or changes the menu bar setting,
    // which stays 1 from the written defaults.
    AnswerPrompt("99", ui::IdCancel);
    Choose(frame, kKeeperCmOpeningScreenTimeout);
    EXPECT_EQ(Saved(), quorview_);
    EXPECT_EQ(gControls[kControlMenuBar], 1);
}

// The boxes whose ids are the frame's menu commands (Controls, the time-outs,
// the pause and the poll directory): ticking one opens nothing over the
// dialog, and Cancel then writes nothing, though a prompt would have said OK.
TEST_F(Keeper, ABoxThatSharesAMenuCommandsIdOpensNothingAndCancelWritesNothing) {
    smFrame& frame = Start();
    for (const int id : {102, 103, 105, 106, 109}) {
        SCOPED_TRACE(id);
        hl::Reset();  // no script left over from the last round
        hl::ScriptDialog(kControlDialogTemplate, [id](ui::Dialog& d) {
            d.Item<ui::CheckBox>(id)->Click();
            return ui::IdCancel;
        });
        // These scripts would answer OK if anything opened after the cancelled Controls dialog;
        // none of them should run.
        hl::ScriptDialog(kControlDialogTemplate, [](ui::Dialog&) { return ui::IdOk; });
        AnswerPrompt("33", ui::IdOk);
        const std::size_t opened = hl::DialogCalls().size();
        Choose(frame, kKeeperCmControl);
        // Only the Controls dialog opened, and it returned Cancel.
        ASSERT_EQ(hl::DialogCalls().size(), opened + 1);
        EXPECT_EQ(hl::DialogCalls().back().templateId, kControlDialogTemplate);
        EXPECT_EQ(hl::DialogCalls().back().result, ui::IdCancel);
        EXPECT_EQ(Saved(), quorview_);
    }
}

// A save killed half-way leaves its temporary file beside QUORVEL.INI: the
// next start takes it away, and so does opening another folder; a live
// writer's stays.
TEST_F(Keeper, StartAndOpenRemoveTheTemporariesOfKilledSaves) {
    // A temporary named for a process id that the test expects no process to have.
    const std::string dead = std::string("QUORVEL.INI") + platform::kTemporaryMarker + "2147483646.q1w2e3";
    // Named for this test's own process, which is alive, so the file must stay.
    const std::string live = std::string("QUORVEL.INI") + platform::kTemporaryMarker + std::to_string(::getpid()) + ".aB3xYz";
    TempDir::Write(dead, "half");
    TempDir::Write(live, "half");
    smFrame& frame = Start();
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_EQ(Saved(), quorview_);

    std::filesystem::create_directory("other");
    TempDir::Write("other/QUORVEL.INI", "TIMEOUT: 321\n");
    TempDir::Write("other/" + dead, "half");
    // Opening the other folder also removes that folder's dead temporary, and its QUORVEL.INI is
    // only read, not rewritten.
    hl::ScriptFileDialogAnswer(dir_.path() + "/other/QUORVEL.INI");
    Choose(frame, kKeeperCmFileOpen);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/other/" + dead));
    EXPECT_EQ(TempDir::Read(dir_.path() + "/other/QUORVEL.INI"), "TIMEOUT: 321\n");
}

TEST_F(Keeper, EachNumberPromptShowsItsValueAndWritesItAsDialogsStoreNumbers) {
    struct Case {
        int command;
        const char* title;
        const char* prompt;
        const char* key;
        std::function<unsigned&()> setting;
    } cases[] = {
        {kKeeperCmOpeningScreenTimeout, "Opening Screen Timeout", "Time in sec", "INIT TIMEOUT", []() -> unsigned& { return gInitTimeout; }},
        {kKeeperCmUserTimeout, "User Timeout", "Specify time in seconds", "TIMEOUT", []() -> unsigned& { return gTimeout; }},
        {kKeeperCmPauseTime, "Amount to pause at end", "Input pause time (seconds)", "SECONDS TO PAUSE AT END",
         []() -> unsigned& { return gPauseAtEndSeconds; }},
    };
    smFrame& frame = Start();
    for (const Case& c : cases) {
        // Each prompt opens showing the current value: 17 at first, then whatever the last
        // accepted entry stored.
        c.setting() = 17;
        struct Typed {
            const char* text;
            const char* written;  // null: refused, the file and the setting kept
            const char* said;     // in the refusal
        } typed[] = {{"42", "42", ""},
                     {" 12 ", "12", ""},
                     {"", "0", ""},  // nothing typed is no time
                     {"8.9", "8", ""},
                     {"12345678", "1234567", ""},  // the field holds seven characters
                     {"2000000", "2000000", ""},
                     {"-5", nullptr, "negative"},
                     {" 7s", nullptr, "not a number"},
                     {"abc", nullptr, "not a number"},
                     {"9abc", nullptr, "not a number"},
                     {"1e", nullptr, "not a number"},
                     {"--1", nullptr, "not a number"},
                     {"2000001", nullptr, "at most 2000000 seconds"},
                     {"99999999999", nullptr, "at most 2000000 seconds"}};
        for (const Typed& t : typed) {
            const std::size_t boxes = hl::MessageBoxCalls().size();
            Shown shown;
            AnswerPrompt(t.text, ui::IdOk, &shown);
            // Taken before the command runs, because the prompt shows the stored value and a
            // refusal must leave it unchanged.
            const std::string before = std::to_string(c.setting());
            const std::string file = Saved();
            Choose(frame, c.command);
            EXPECT_EQ(shown.caption, c.title);
            EXPECT_EQ(shown.prompt, c.prompt);
            EXPECT_EQ(shown.text, before) << c.title;
            // A refusal shows one message box titled like the prompt and changes neither the file
            // nor the setting.
            if (!t.written) {
                ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1) << c.title;
                EXPECT_NE(hl::MessageBoxCalls().back().text.find(t.said), std::string::npos)
                    << c.title << ": " << hl::MessageBoxCalls().back().text;
                EXPECT_EQ(hl::MessageBoxCalls().back().caption, c.title);
                EXPECT_EQ(Saved(), file) << c.title;
                EXPECT_EQ(std::to_string(c.setting()), before) << c.title;
                continue;
            }
            EXPECT_EQ(hl::MessageBoxCalls().size(), boxes) << c.title << " typed " << t.text;
            // Accepted text is written as a whole number: 8.9 writes 8, blanks around 12 are
            // dropped, and nothing typed writes 0.
            EXPECT_NE(Saved().find("\n" + std::string(c.key) + ": " + t.written + "\n"), std::string::npos)
                << c.title << " typed " << t.text;
        }
    }
    EXPECT_FALSE(gPaused) << "the pause prompt holds the animation only while it is open";
}

TEST_F(Keeper, HelpFromTheMenuAndTheControlsDialogOpensTheKeepersManualPage) {
    TempDir::Write("manual-keeper.html", "<html></html>");
    // Drains any pages already recorded, so that only this test's two are counted.
    hl::TakeHelpPagesShown();
    smFrame& frame = Start();
    Choose(frame, kKeeperCmHelp);
    hl::ScriptDialog(kControlDialogTemplate, [](ui::Dialog& d) {
        // The dialog's Help button opens the page at its controls anchor, and the dialog then
        // cancels.
        d.SendCommand(kDialogHelpButton);
        return ui::IdCancel;
    });
    Choose(frame, kKeeperCmControl);
    // In the program's own help window: the page, then the Controls dialog's part of it.
    const std::vector<platform::ui::HelpPage> shown = hl::TakeHelpPagesShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].page, platform::CurrentDir() + "/manual-keeper.html");
    EXPECT_EQ(shown[0].anchor, "");
    EXPECT_EQ(shown[1].page, platform::CurrentDir() + "/manual-keeper.html");
    EXPECT_EQ(shown[1].anchor, "controls");
    // No outside process is started and no error is shown; both pages open in the program's own
    // window.
    EXPECT_TRUE(hl::ProcessCalls().empty());
    EXPECT_TRUE(hl::MessageBoxCalls().empty());
    EXPECT_EQ(Saved(), quorview_) << "Help and Cancel write nothing";

    // Without the page the user is told, on the frame.
    std::filesystem::remove("manual-keeper.html");
    Choose(frame, kKeeperCmHelp);
    ASSERT_EQ(hl::MessageBoxCalls().size(), 1u);
    // With the page gone, one message box owned by the frame names the missing file.
    EXPECT_EQ(hl::MessageBoxCalls()[0].owner, &frame);
    EXPECT_NE(hl::MessageBoxCalls()[0].text.find("Problem opening"), std::string::npos);
    EXPECT_NE(hl::MessageBoxCalls()[0].text.find("manual-keeper.html"), std::string::npos);
}

TEST_F(Keeper, ThePollDirectoryIsNeverCut) {
    const std::string longDir = "/srv/kiosk/alerts/" + std::string(90, 'd');  // 108 characters
    gAlertPollDirectory = longDir;
    ASSERT_EQ(WriteConfigFile(), 0);
    smFrame& frame = Start();

    Shown shown;
    hl::ScriptDialog(kInputDialogTemplate, [&](ui::Dialog& d) {
        shown = {d.caption(), d.Item<ui::Static>(kPromptText)->text(), d.Item<ui::Edit>(kPromptEdit)->text()};
        return ui::IdOk;  // untouched
    });
    // OK on the untouched prompt writes the 108-character directory whole.
    Choose(frame, kKeeperCmPollDirectory);
    EXPECT_EQ(shown.caption, "Poll Directory");
    EXPECT_EQ(shown.prompt, "Poll directory for alerts");
    EXPECT_EQ(shown.text, longDir);
    EXPECT_NE(Saved().find("\nALERT POLL DIRECTORY: " + longDir + "\n"), std::string::npos);

    const std::string before = Saved();
    // 128 characters are refused with a message, and both the file and the setting stay as they
    // were.
    AnswerPrompt(std::string(128, 'x'), ui::IdOk);
    Choose(frame, kKeeperCmPollDirectory);
    ASSERT_EQ(hl::MessageBoxCalls().size(), 1u);
    EXPECT_NE(hl::MessageBoxCalls()[0].text.find("at most 127 characters"), std::string::npos);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(gAlertPollDirectory, longDir);

    // What may be typed: stored as the file will read it again, or refused.
    struct Typed {
        std::string text;
        std::optional<std::string> stored;  // none: refused with the message, nothing written
        const char* message;
    } typed[] = {
        {"/srv/new", "/srv/new", nullptr},
        {"  /srv/padded\t", "/srv/padded", nullptr},
        {"", "", nullptr},  // no polling
        {"/srv/my alerts", std::nullopt, "cannot contain blanks"},
        {"polls\nCAN EXIT: NO", std::nullopt, "control character"},  // would add a line
        {"polls\x1b", std::nullopt, "control character"},
        {std::string(kPollDirectoryLimit, 'a'), std::string(kPollDirectoryLimit, 'a'), nullptr},  // the longest
    };
    // Leading and trailing blanks and tabs are trimmed, so "  /srv/padded\t" stores /srv/padded;
    // an inner blank or any control character is refused, and an empty entry is stored as it is.
    for (const Typed& t : typed) {
        const std::size_t boxes = hl::MessageBoxCalls().size();
        const std::string file = Saved(), kept = gAlertPollDirectory;
        AnswerPrompt(t.text, ui::IdOk);
        Choose(frame, kKeeperCmPollDirectory);
        if (!t.stored) {
            ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1) << t.text;
            EXPECT_NE(hl::MessageBoxCalls().back().text.find(t.message), std::string::npos) << t.text;
            EXPECT_EQ(Saved(), file) << t.text;
            EXPECT_EQ(gAlertPollDirectory, kept) << t.text;
            continue;
        }
        EXPECT_EQ(hl::MessageBoxCalls().size(), boxes) << t.text;
        EXPECT_EQ(gAlertPollDirectory, *t.stored);
        // Reading the configuration again must give the same value, showing that the written line
        // parses back.
        ReadKeeperConfiguration();
        EXPECT_EQ(gAlertPollDirectory, *t.stored) << "as read back";
    }
}

TEST_F(Keeper, OpenReadsTheChosenFoldersFileAndSaveAsWritesThere) {
    std::filesystem::create_directory("other");
    TempDir::Write("other/QUORVEL.INI", "MENU BAR: NO\nTIMEOUT: 321\n");
    TempDir::Write("other/notes.ini", "");
    smFrame& frame = Start();
    const std::string other = dir_.path() + "/other";
    // Picking any file in the folder opens that folder's QUORVEL.INI, which here gives TIMEOUT 321
    // and the menu bar off.
    hl::ScriptFileDialogAnswer(other + "/notes.ini");
    Choose(frame, kKeeperCmFileOpen);
    // The working directory becomes the chosen folder, compared after resolving links.
    EXPECT_EQ(platform::CurrentDir(), std::filesystem::canonical(other).string());
    EXPECT_EQ(frame.caption(), KeeperCaption(platform::CurrentDir()));
    EXPECT_EQ(gTimeout, 321u);
    EXPECT_EQ(gControls[kControlMenuBar], 0);

    std::filesystem::create_directory(dir_.path() + "/third");
    const std::string caption = frame.caption();
    hl::ScriptFileDialogAnswer(dir_.path() + "/third/QUORVEL.INI");
    // Save As writes to the chosen file but leaves the frame's caption as it was.
    Choose(frame, kKeeperCmFileSaveAs);
    EXPECT_NE(TempDir::Read(dir_.path() + "/third/QUORVEL.INI").find("\nTIMEOUT: 321\n"), std::string::npos);
    EXPECT_EQ(frame.caption(), caption);
}

TEST_F(Keeper, AFailedWriteIsReportedAndTheOldFileKept) {
    smFrame& frame = Start();
    std::filesystem::remove("QUORVEL.INI");
    std::filesystem::create_directory("QUORVEL.INI");  // cannot be replaced by a file
    TempDir::Write("QUORVEL.INI/inside", "kept");
    AnswerPrompt("5", ui::IdOk);
    Choose(frame, kKeeperCmUserTimeout);
    ASSERT_EQ(hl::MessageBoxCalls().size(), 1u);
    // The failure is reported, and the file inside the directory keeps its content.
    EXPECT_NE(hl::MessageBoxCalls()[0].text.find("could not be written"), std::string::npos);
    EXPECT_EQ(TempDir::Read("QUORVEL.INI/inside"), "kept");
}

// A stand-in for Quorview: a sleeping process of that name in the folder.
class RunningQuorview {
public:
    // Copies /bin/sleep into the folder under the name the running check looks for and starts it
    // for 30 seconds, so a search by name and folder finds it.
    explicit RunningQuorview(const std::string& folder) {
        const std::string exe = folder + "/Quorview";
        std::filesystem::copy_file("/bin/sleep", exe, std::filesystem::copy_options::overwrite_existing);
        char arg0[] = "Quorview", arg1[] = "30";
        char* argv[] = {arg0, arg1, nullptr};
        // pid_ stays 0 if the spawn fails, which running() reports.
        if (::posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    }
    ~RunningQuorview() {
        // Kills and reaps the child, so no process outlives the test.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
};

TEST_F(Keeper, AChangeWhileQuorviewRunsHereIsAskedForFirst) {
    smFrame& frame = Start();
    RunningQuorview quorview(platform::CurrentDir());
    ASSERT_TRUE(quorview.running());
    // Detection needs both the name and the folder: the same process is not found when the root
    // folder is searched.
    ASSERT_TRUE(platform::ProgramRunsIn("Quorview", {platform::CurrentDir()}));
    EXPECT_FALSE(platform::ProgramRunsIn("Quorview", {"/"}));

    // Answering No ends the command before its prompt, so no dialog opens and nothing is written.
    hl::ScriptMessageBoxAnswer(ui::IdNo);
    AnswerPrompt("5", ui::IdOk);
    Choose(frame, kKeeperCmUserTimeout);
    ASSERT_EQ(hl::MessageBoxCalls().size(), 1u);
    EXPECT_NE(hl::MessageBoxCalls()[0].text.find("Quorview is running in this folder"), std::string::npos);
    EXPECT_TRUE(hl::DialogCalls().empty()) << "No asks nothing more";
    EXPECT_EQ(Saved(), quorview_);

    // Answering Yes lets the change go ahead, and it is saved.
    hl::ScriptMessageBoxAnswer(ui::IdYes);
    AnswerPrompt("5", ui::IdOk);
    Choose(frame, kKeeperCmUserTimeout);
    EXPECT_NE(Saved().find("\nTIMEOUT: 5\n"), std::string::npos);
}

}  // namespace

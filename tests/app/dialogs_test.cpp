/*
 * Tests the text-list editor's line handling, the shared rules for reading numbers typed into
 * dialogs, the pause guard, and the dialogs reached from the frame's list, pause-time and help
 * commands. Dialogs run headless: hl::ScriptDialog registers a script for a template id, and when
 * that dialog opens the script drives its controls and returns the button that closes it. The
 * script must be registered before the Execute or SendCommand that opens the dialog. The tests
 * share the globals gPaused, gPauseAtEndSeconds and gLineFiles and the configuration file, so each
 * test sets them before use and several put them back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/dialog_conventions.h"
#include "app/help.h"
#include "app/prompt_dialogs.h"
#include "app/string_edit_dialog.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/view.h"
#include "platform/sys/files.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "tests/app/app_fixture.h"

namespace ui = platform::ui;
namespace hl = platform::headless;
using apptest::AppTest;

namespace {

using Args = std::vector<std::string>;

// Walks the list from head until next is null, keeping order; a null head gives an empty vector.
std::vector<std::string> Names(const StringListNode* head) {
    std::vector<std::string> names;
    for (; head; head = head->next) names.push_back(head->text);
    return names;
}

// Appends each name in turn, so the list keeps the vector's order; an empty vector leaves the head
// null. The caller frees the list with FreeStringList.
StringListNode* ListOf(const std::vector<std::string>& names) {
    StringListNode* head = nullptr;
    for (const auto& n : names) AppendStringNode(&head, std::string_view(n));
    return head;
}

// An environment variable set for one test and put back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// ---- the edited list's lines ------------------------------------------------------------

TEST(StringEditLines, EveryLineEndSplitsAlikeAndOnlyAnUnendedLastLineMustHoldText) {
    // Each of CR LF, LF and CR ends one line. LF followed by CR, and CR followed by CR LF, count
    // as two ends with an empty line between them. A final line end adds no empty line after it,
    // so "\n" gives one empty name and "" gives none.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"CR LF", "A.TXT\r\nB.TXT\r\n", {"A.TXT", "B.TXT"}},
        {"LF, as the wx edit gives it", "A.TXT\nB.TXT\n", {"A.TXT", "B.TXT"}},
        {"CR", "A.TXT\rB.TXT\r", {"A.TXT", "B.TXT"}},
        {"mixed", "A\r\nB\nC\rD", {"A", "B", "C", "D"}},
        {"empty line kept, last without an end", "A.TXT\r\n\r\nB.TXT", {"A.TXT", "", "B.TXT"}},
        {"LF then CR are two ends", "A\n\rB", {"A", "", "B"}},
        {"CR CR LF are two ends", "A\r\r\nB", {"A", "", "B"}},
        {"a lone line end", "\n", {""}},
        {"empty", "", {}},
        {"blanks are text", "  ", {"  "}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitEditedLines(c.text), c.names) << c.what;
}

TEST(StringEditLines, TheSelectionHandedToTheEditorIsItsFirstLineTrimmed) {
    struct Case {
        const char* selection;
        const char* name;
    } cases[] = {{"CITIES.TXT", "CITIES.TXT"}, {" CITIES.TXT\r\n", "CITIES.TXT"},
                 {"A.TXT\r\nB.TXT", "A.TXT"}, {"A.TXT\nB.TXT", "A.TXT"}, {"\r\n", ""}, {"", ""}};
    // Only the text up to the first line end is used, with blanks trimmed: " CITIES.TXT\r\n" gives
    // "CITIES.TXT", and "\r\n" gives an empty name.
    for (const Case& c : cases) EXPECT_EQ(SelectedFileName(c.selection), c.name) << c.selection;
}

// ---- the one rule for stored numbers ----------------------------------------------------

TEST(DialogValues, NumbersAreHeldToTheReadersRangeAndLettersKeepTheFallback) {
    // Values outside an ordinary range are clamped: "0" for the interval becomes 1, and "1e9" for
    // loop days becomes 1e6. With the third field set, "0" and "-3" for slope keep the fallback
    // instead. Text with no leading number, empty text, inf and nan also keep the fallback, and
    // "12days" stores 12.
    struct Case {
        const char* field;
        const char* text;
        FieldRange range;
        double fallback;
        double stored;
    } cases[] = {
        {"contour interval", "250", {1, 1e6}, 100, 250},
        {"contour interval", "0", {1, 1e6}, 100, 1},
        {"contour interval", "abc", {1, 1e6}, 100, 100},
        {"slope", "0.5", {0, 1e3, true}, 2, 0.5},
        {"slope", "0", {0, 1e3, true}, 2, 2},
        {"slope", "-3", {0, 1e3, true}, 2, 2},
        {"loop days", "12days", {0, 1e6}, 30, 12},
        {"loop days", "1e9", {0, 1e6}, 30, 1e6},
        {"loop days", "-4", {0, 1e6}, 30, 0},
        {"loop days", "", {0, 1e6}, 30, 30},
        {"latitude", " -45.5", {-90, 90}, 10, -45.5},
        {"latitude", "inf", {-90, 90}, 10, 10},
        {"latitude", "nan", {-90, 90}, 10, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogValue(c.text, c.range, c.fallback), c.stored) << c.field << " \"" << c.text << "\"";
}

TEST(DialogValues, WholeNumbersTakeTheWholePartHeldToTheRange) {
    struct Case {
        const char* text;
        int stored;
    } cases[] = {{"12", 12}, {"12.9", 12}, {"-3.7", 0}, {"7abc", 7}, {"abc", 5}, {"99999999999", 100}};
    // DialogInt takes the whole part and then clamps it to 0..100. So "12.9" stores 12, "-3.7"
    // stores 0, "99999999999" stores 100, and "abc" stores the fallback 5.
    for (const Case& c : cases) EXPECT_EQ(DialogInt(c.text, 0, 100, 5), c.stored) << c.text;
    EXPECT_FALSE(LeadingNumber("x1").has_value());
    // Reading stops at the comma whatever the locale, so "3,5" reads as 3.
    EXPECT_EQ(LeadingNumber("3,5"), 3.0);  // never the locale's comma
}

// The guard sets gPaused on construction and records the earlier value in wasPaused. On
// destruction it restores that value unless KeepPaused was called. gPaused is reset at the end
// because later tests read it.
TEST(DialogValues, ThePauseGuardPutsBackWhatItFound) {
    for (bool before : {false, true}) {
        gPaused = before;
        {
            PauseForDialog pause;
            EXPECT_TRUE(gPaused);
            EXPECT_EQ(pause.wasPaused(), before);
        }
        EXPECT_EQ(gPaused, before);
    }
    gPaused = false;
    {
        PauseForDialog pause;
        pause.KeepPaused();
    }
    EXPECT_TRUE(gPaused);
    gPaused = false;
}

// ---- the list dialog ---------------------------------------------------------------------

class FileListDialog : public AppTest {
protected:
    FileListDialog() { frame_ = Start(); }
    ~FileListDialog() override { FreeStringList(&list_); }

    // Runs the dialog on the list; script sees it set up and answers.
    int Run(FileEditing editing, std::function<int(ui::Dialog&, ui::Edit&)> script) {
        // The script is captured by value because ScriptDialog keeps it until Execute opens the
        // dialog. Edit 103 is the field holding the list as text.
        hl::ScriptDialog(kStringEditTemplate, [script](ui::Dialog& d) {
            auto* e = d.Item<ui::Edit>(103);
            return e ? script(d, *e) : 0;
        });
        StringEditDialog dialog(frame_, kStringEditTemplate, "Lines Files", &list_, editing);
        const int result = dialog.Execute();
        // fileToEdit is read after Execute, so it reflects the button that closed the dialog.
        chosen_ = dialog.fileToEdit();
        return result;
    }
    // Selects all of the field before typing, so the typed text replaces the contents as a user's
    // paste would.
    static void Type(ui::Edit& e, const std::string& text) {
        e.SetSelection(0, e.text().size());
        e.UserType(text);
    }

    myFrame* frame_ = nullptr;
    StringListNode* list_ = nullptr;
    std::string chosen_;
};

TEST_F(FileListDialog, OpensAsLinesAndSavesThemBackUnchanged) {
    list_ = ListOf({"COAST.LIN", "RIVERS.LIN"});
    std::string shown, caption;
    EXPECT_EQ(Run(FileEditing::Allowed, [&](ui::Dialog& d, ui::Edit& e) {
                  shown = e.text();
                  caption = d.caption();
                  return ui::IdOk;
              }),
              ui::IdOk);
    // Every line, the last one included, is shown ending in CR LF.
    EXPECT_EQ(shown, "COAST.LIN\r\nRIVERS.LIN\r\n");
    EXPECT_EQ(caption, "Lines Files");
    EXPECT_EQ(Names(list_), (std::vector<std::string>{"COAST.LIN", "RIVERS.LIN"}));
}

TEST_F(FileListDialog, SaveAndEndTakesTheTypedLinesCancelAndEditFileKeepTheOld) {
    // Only OK writes the typed lines back. Cancel and Edit File (105) both leave the list as it
    // was, here OLD.LIN.
    struct Case {
        const char* what;
        int button;
        std::string typed;
        std::vector<std::string> names;
    } cases[] = {
        {"saved with an empty line", ui::IdOk, "A.LIN\n\nB.LIN", {"A.LIN", "", "B.LIN"}},
        {"saved empty", ui::IdOk, "", {}},
        {"cancelled", ui::IdCancel, "A.LIN\n", {"OLD.LIN"}},
        {"Edit File", 105, "NEW.LIN\n", {"OLD.LIN"}},
    };
    for (const Case& c : cases) {
        FreeStringList(&list_);
        list_ = ListOf({"OLD.LIN"});
        Run(FileEditing::Allowed, [&](ui::Dialog&, ui::Edit& e) {
            Type(e, c.typed);
            return c.button;
        });
        EXPECT_EQ(Names(list_), c.names) << c.what;
    }
}

TEST_F(FileListDialog, EditFileHandsOnTheSelectionOnlyWhereEditingIsAllowed) {
    list_ = ListOf({"COAST.LIN", "RIVERS.LIN"});
    auto selectRivers = [](ui::Dialog&, ui::Edit& e) {
        // "COAST.LIN\r\n" is 11 characters, so offsets 11 to 23 cover the second line and its CR
        // LF.
        e.SetSelection(11, 23);  // "RIVERS.LIN\r\n"
        return 105;
    };
    // Edit File closes the dialog with IdOk, but the list is not saved.
    EXPECT_EQ(Run(FileEditing::Allowed, selectRivers), ui::IdOk);
    EXPECT_EQ(chosen_, "RIVERS.LIN");
    Run(FileEditing::NotAllowed, selectRivers);
    // With editing not allowed, Edit File hands on no name.
    EXPECT_EQ(chosen_, "");
    Run(FileEditing::Allowed, [](ui::Dialog&, ui::Edit& e) {
        // An empty selection hands on no name, even though the caret sits inside "COAST.LIN".
        e.SetSelection(3, 3);
        return 105;
    });
    EXPECT_EQ(chosen_, "");
}

TEST_F(FileListDialog, TheFramesListCommandsHoldTheAnimationOnlyForAFileToEdit) {
    ASSERT_NE(frame_, nullptr);
    // gLineFiles is global, so it is freed before use and again at the end.
    FreeStringList(&gLineFiles);
    gLineFiles = ListOf({"COAST.LIN"});
    // Whichever pause state came before, the animation is held while the dialog is open and is put
    // back after Cancel.
    for (bool before : {false, true}) {
        gPaused = before;
        bool pausedWhileOpen = false;
        hl::ScriptDialog(kStringEditTemplate, [&](ui::Dialog&) {
            pausedWhileOpen = gPaused;
            return ui::IdCancel;
        });
        frame_->SendCommand(kCmLineFiles);
        EXPECT_TRUE(pausedWhileOpen);
        EXPECT_EQ(gPaused, before);
    }
    gPaused = false;
    hl::ScriptDialog(kStringEditTemplate, [](ui::Dialog& d) {
        // Offsets 0 to 9 select "COAST.LIN". Choosing Edit File keeps the animation paused and
        // opens that file from the current directory with xdg-open.
        d.Item<ui::Edit>(103)->SetSelection(0, 9);
        return 105;
    });
    frame_->SendCommand(kCmLineFiles);
    EXPECT_TRUE(gPaused);
    ASSERT_EQ(hl::ProcessCalls().size(), 1u);
    EXPECT_EQ(hl::ProcessCalls()[0], (Args{"xdg-open", platform::CurrentDir() + "/COAST.LIN"}));
    FreeStringList(&gLineFiles);
}

// ---- the pause at the end -----------------------------------------------------------------

class PausePrompt : public AppTest {
protected:
    PausePrompt() { frame_ = Start(); }
    void Answer(const std::string& typed, int button, std::string* shown = nullptr) {
        // The pointer shown is captured and written when the dialog opens during SendCommand, so
        // its target must still be alive then.
        hl::ScriptDialog(kInputDialogTemplate, [=](ui::Dialog& d) {
            auto* e = d.Item<ui::Edit>(4090);
            if (shown) *shown = e->text();
            e->SetSelection(0, e->text().size());
            e->UserType(typed);
            return button;
        });
    }
    myFrame* frame_ = nullptr;
};

TEST_F(PausePrompt, OkStoresTheSecondsInTheConfigurationAndCancelPutsThePauseBack) {
    ASSERT_NE(frame_, nullptr);
    struct Case {
        const char* typed;
        int button;
        bool pausedBefore;
        unsigned seconds;
    } cases[] = {
        {"30", ui::IdOk, false, 30},   {" 45 ", ui::IdOk, true, 45},    {"", ui::IdOk, false, 0},
        {"12", ui::IdCancel, true, 0}, {"12", ui::IdCancel, false, 0}, {"2000000", ui::IdOk, false, 2'000'000},
    };
    for (const Case& c : cases) {
        gPauseAtEndSeconds = 0;
        gPaused = c.pausedBefore;
        std::string shown;
        Answer(c.typed, c.button, &shown);
        frame_->SendCommand(kCmPauseTime);
        // The prompt opens showing the current value, which is 0 because it is reset before each
        // case.
        EXPECT_EQ(shown, "0");
        EXPECT_EQ(gPaused, c.pausedBefore) << c.typed;
        EXPECT_EQ(gPauseAtEndSeconds, c.seconds) << c.typed;
        if (c.button == ui::IdOk) {
            // Setting 7 before ReadConfigFile shows that OK wrote the seconds to the file, not
            // only to the global.
            gPauseAtEndSeconds = 7;
            ReadConfigFile();
            EXPECT_EQ(gPauseAtEndSeconds, c.seconds) << c.typed;
        }
    }
    EXPECT_EQ(hl::DialogCalls().back().caption, "Amount to pause at end");
}

// What is not one time in range keeps the prompt open with a word on why;
// nothing is stored or written.
TEST_F(PausePrompt, APauseThatIsNoTimeInRangeIsRefusedAndTheOldOneKept) {
    ASSERT_NE(frame_, nullptr);
    struct Case {
        const char* typed;
        const char* said;
    } cases[] = {{"-5", "negative"}, {"45s", "not a number"}, {"abc", "not a number"},
                 {"9999999", "at most 2000000 seconds"}};
    for (const Case& c : cases) {
        gPauseAtEndSeconds = 20;
        // The file is written with 20 first, then compared byte for byte after the refusal.
        ASSERT_EQ(WriteConfigFile(), 0);
        const std::string file = TempDir::Read("QUORVEL.INI");
        gPaused = false;
        const std::size_t boxes = hl::MessageBoxCalls().size();
        Answer(c.typed, ui::IdOk);
        frame_->SendCommand(kCmPauseTime);
        EXPECT_EQ(gPauseAtEndSeconds, 20u) << c.typed;
        ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1) << c.typed;
        EXPECT_NE(hl::MessageBoxCalls().back().text.find(c.said), std::string::npos) << hl::MessageBoxCalls().back().text;
        EXPECT_EQ(hl::MessageBoxCalls().back().caption, "Amount to pause at end");
        EXPECT_EQ(hl::DialogCalls().back().result, ui::IdCancel) << "open until the user gives up";
        EXPECT_EQ(TempDir::Read("QUORVEL.INI"), file) << c.typed;
        EXPECT_FALSE(gPaused);
    }
}

TEST_F(PausePrompt, HelpContentsOpensTheManualAndLeavesTheAnimationHeld) {
    ASSERT_NE(frame_, nullptr);
    // The page shown is expected under the current directory, so the index file is written there
    // first.
    TempDir::Write("manual-index.html", "<html></html>");
    gPaused = false;
    frame_->SendCommand(kCmHelpContents);
    EXPECT_TRUE(gPaused);
    const std::vector<ui::HelpPage> shown = hl::TakeHelpPagesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].page, platform::CurrentDir() + "/manual-index.html");
    // The manual is shown through the help pages, not by starting a process.
    EXPECT_TRUE(hl::ProcessCalls().empty());
}

TEST_F(PausePrompt, TheMagnitudePromptsHelpButtonOpensItsTopic) {
    ASSERT_NE(frame_, nullptr);
    TempDir::Write("manual-event-sizes.html", "<html></html>");
    double value = 3;
    hl::ScriptDialog(kMagnitudeDialogTemplate, [](ui::Dialog& d) {
        // The help button is sent as a command inside the dialog. It shows the topic page, and
        // Cancel leaves value untouched.
        d.SendCommand(kDialogHelpButton);
        return ui::IdCancel;
    });
    magDialog(frame_, kMagnitudeDialogTemplate, &value, "Cut-off").Execute();
    const std::vector<ui::HelpPage> shown = hl::TakeHelpPagesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].page, platform::CurrentDir() + "/manual-event-sizes.html");
}

}  // namespace

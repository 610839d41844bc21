// The manual in the program's own help window, and files handed to the
// desktop's editor: each program is waited for, and when nothing could open
// the file the user is told.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/help.h"
#include "core/helpers.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/ui/help_viewer.h"
#include "tests/app/app_fixture.h"

namespace ui = platform::ui;
namespace hl = platform::headless;
namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

// The bundled data folder sits two levels above the fixtures folder; the manual pages are copied
// from there.
const fs::path kData = fs::path(KESTRUNE_FIXTURES).parent_path().parent_path() / "data";

// Sets or removes one environment variable for a scope and puts back the earlier value, or its
// absence, when the scope ends. Only the name's pointer is kept, so the name must outlive the
// object; every use here passes a string literal.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable, and an overwrite flag of 1 replaces any value already
        // set.
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // With no earlier value the variable is removed again rather than set to an empty string.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was unset at construction.
    std::optional<std::string> old_;
};

class Launchers : public apptest::AppTest {
protected:
    // Drains any help pages recorded before the test, so each test sees only the pages its own
    // calls showed.
    Launchers() { hl::TakeHelpPagesShown(); }
    // An empty starter means real process starts (as the last test relies on), so no scripted
    // starter outlives its test.
    ~Launchers() override { platform::SetProcessStarter({}); }
    std::string Here(const std::string& name) const { return platform::CurrentDir() + "/" + name; }
    // An executable script in the test's folder.
    void Script(const std::string& name, const std::string& body) {
        // The shebang lets the system run the file as a shell script, and mode 0755 makes it
        // executable so a PATH lookup can start it.
        TempDir::Write(name, "#!/bin/sh\n" + body + "\n");
        ::chmod(Here(name).c_str(), 0755);
    }
    // Runs the loop until done() holds, at most about 10 s.
    template <class F>
    bool PumpUntil(F done) {
        // 200 rounds of at most a 50 ms wait give the 10 s bound; the loop stops early once done()
        // holds.
        for (int i = 0; i < 200 && !done(); ++i) {
            ui::Message m;
            if (ui::PeekMessage(m)) ui::DispatchMessage(m);
            else ui::WaitForMessage(50);
        }
        // Returns the final check, so a caller's assertion reports whether the condition held
        // rather than whether the loop ran out.
        return done();
    }
    void PumpAll() {
        ui::Message m;
        // Twenty rounds, each dispatching everything queued and then waiting up to 10 ms, leave
        // time for messages that arrive late, such as those from a program that has ended.
        for (int i = 0; i < 20; ++i) {
            while (ui::PeekMessage(m)) ui::DispatchMessage(m);
            ui::WaitForMessage(10);
        }
    }
};

// ---- the manual -------------------------------------------------------------------------

TEST_F(Launchers, EveryTopicOpensItsBundledPageInTheHelpWindowWithoutABrowser) {
    // Every file whose name begins with "manual-" is copied into the test folder, because the
    // pages are expected at Here(name).
    for (const auto& entry : fs::directory_iterator(kData))
        if (entry.path().filename().string().rfind("manual-", 0) == 0)
            TempDir::Write(entry.path().filename().string(), TempDir::Read(entry.path().string()));
    struct Case {
        int topic;
        const char* page;
        const char* anchor;
    } cases[] = {
        {help_topic::kContents, "manual-index.html", ""},
        {help_topic::kEventEditor, "manual-event-editor.html", ""},
        {help_topic::kFileLists, "manual-file-lists.html", ""},
        {help_topic::kInteractive3D, "manual-interactive-3d.html", ""},
        {help_topic::kMapLimits, "manual-map-limits.html", ""},
        {help_topic::kKeeperSettings, "manual-keeper.html", "controls"},
        {help_topic::kKeeper, "manual-keeper.html", ""},
        {help_topic::kMapColors, "manual-map-colors.html", ""},
        {help_topic::kDates, "manual-dates.html", ""},
        {help_topic::kEventSizes, "manual-event-sizes.html", ""},
        {help_topic::kMapScale, "manual-map-scale.html", ""},
        {help_topic::kCrossSection, "manual-cross-section.html", ""},
        {help_topic::kElevationModels, "manual-elevation-models.html", ""},
        {4711, "manual-index.html", ""},  // no page of its own: the contents
    };
    myFrame* f = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        // A topic number with no page of its own (4711) still succeeds and shows the contents
        // page.
        EXPECT_TRUE(ShowHelp(c.topic, f));
        const std::vector<ui::HelpPage> shown = hl::TakeHelpPagesShown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].page, Here(c.page));
        EXPECT_EQ(shown[0].anchor, c.anchor);
        // Every page is shown with the index as its contents page.
        EXPECT_EQ(shown[0].contents, Here("manual-index.html"));
        // The anchor is one the page holds, as a name the help window finds.
        if (*c.anchor) {
            EXPECT_NE(TempDir::Read(Here(c.page)).find(std::string("<a name=\"") + c.anchor + "\""),
                      std::string::npos);
        }
    }
    EXPECT_TRUE(hl::HelpViewerOpen());
    // The topic kNone shows nothing and returns false.
    EXPECT_FALSE(ShowHelp(help_topic::kNone));
    EXPECT_TRUE(hl::TakeHelpPagesShown().empty());
    EXPECT_TRUE(hl::ProcessCalls().empty());  // no browser, no xdg-open
    EXPECT_TRUE(hl::MessageBoxCalls().empty());
}

TEST_F(Launchers, EveryTopicOfTheDialogsHasAPageOfItsOwn) {
    // The dialogs' topic numbers: each must map to a page other than the contents page.
    const int topics[] = {1012, 1013, 1020, 1023, 1031, 1044, 1045, 1046, 1047, 1048};
    std::vector<std::string> pages;
    for (int t : topics) {
        pages.push_back(HelpTopicPage(t));
        EXPECT_NE(pages.back(), HelpTopicPage(help_topic::kContents)) << t;
    }
    std::sort(pages.begin(), pages.end());
    // After sorting, any duplicate pages sit side by side, so finding no adjacent pair means every
    // page is distinct.
    EXPECT_EQ(std::adjacent_find(pages.begin(), pages.end()), pages.end());
}

TEST_F(Launchers, AMissingManualPageSaysWhichPage) {
    // No manual pages are copied in this test, so the dates page is missing and ShowHelp returns
    // false.
    EXPECT_FALSE(ShowHelp(help_topic::kDates));
    const auto& boxes = hl::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Problem opening manual-dates.html");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_TRUE(hl::TakeHelpPagesShown().empty());
    EXPECT_TRUE(hl::ProcessCalls().empty());
}

// ---- the text editor --------------------------------------------------------------------

TEST_F(Launchers, TheEditorIsXdgOpenThenVisualThenEditorOnTheAbsolutePath) {
    TempDir::Write("CITIES.TXT", "x");
    TempDir::Write("-n.txt", "x");
    ScopedEnv visual("VISUAL", "emacs -nw");
    ScopedEnv editor("EDITOR", "vi");
    // No terminal on this PATH: the editors are started as they are.
    ScopedEnv path("PATH", dir_.path().c_str());
    Start();
    const std::size_t before = hl::ProcessCalls().size();
    // The trailing CR LF is trimmed, and the name reaches xdg-open as the absolute path in the
    // test folder.
    EXPECT_TRUE(OpenInNotepad("CITIES.TXT\r\n"));
    // Scripted failures stay in force for later calls: the second open falls from xdg-open to
    // $VISUAL, and "emacs -nw" is split into two arguments.
    hl::ScriptProcessFailure("xdg-open");
    EXPECT_TRUE(OpenInNotepad("CITIES.TXT"));
    // With emacs also failing, the third open tries xdg-open, then emacs, then $EDITOR's vi, which
    // gives six calls in all.
    hl::ScriptProcessFailure("emacs");
    EXPECT_TRUE(OpenInNotepad("-n.txt"));  // a name like an option reaches no program as one
    PumpAll();
    // Only the calls made since Start() returned are compared.
    const std::vector<Args> calls(hl::ProcessCalls().begin() + static_cast<long>(before), hl::ProcessCalls().end());
    const std::string cities = Here("CITIES.TXT"), dash = Here("-n.txt");
    EXPECT_EQ(calls, (std::vector<Args>{{"xdg-open", cities},
                                        {"xdg-open", cities},
                                        {"emacs", "-nw", cities},
                                        {"xdg-open", dash},
                                        {"emacs", "-nw", dash},
                                        {"vi", dash}}));
    EXPECT_TRUE(hl::MessageBoxCalls().empty());
}

TEST_F(Launchers, WithATerminalTheEditorsRunInIt) {
    TempDir::Write("NOTES.TXT", "x");
    // A terminal emulator on PATH: the editor then runs inside it through "-e".
    Script("x-terminal-emulator", "exit 0");
    // With $VISUAL unset, $EDITOR's vi is the editor tried after xdg-open.
    ScopedEnv visual("VISUAL", nullptr);
    ScopedEnv editor("EDITOR", "vi");
    ScopedEnv path("PATH", dir_.path().c_str());
    Start();
    const std::size_t before = hl::ProcessCalls().size();
    hl::ScriptProcessFailure("xdg-open");
    EXPECT_TRUE(OpenInNotepad("NOTES.TXT"));
    PumpAll();
    const std::vector<Args> calls(hl::ProcessCalls().begin() + static_cast<long>(before), hl::ProcessCalls().end());
    EXPECT_EQ(calls, (std::vector<Args>{{"xdg-open", Here("NOTES.TXT")},
                                        {"x-terminal-emulator", "-e", "vi", Here("NOTES.TXT")}}));
}

TEST_F(Launchers, NothingThatStartsIsToldAndABadNameIsRefused) {
    ScopedEnv visual("VISUAL", nullptr);
    // An $EDITOR of blanks counts as no editor; with xdg-open failing nothing can open the file,
    // so the call returns false and one message names the absolute path.
    ScopedEnv editor("EDITOR", "  ");
    hl::ScriptProcessFailure("xdg-open");
    Start();
    EXPECT_FALSE(OpenInNotepad("NOTES.TXT"));
    ASSERT_EQ(hl::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(hl::MessageBoxCalls()[0].text, "Problem opening " + Here("NOTES.TXT"));
    // Too long for a file name: refused, never cut to another file's name.
    EXPECT_FALSE(OpenInNotepad(std::string(kMaxEditFileName + 1, 'a')));
    EXPECT_FALSE(OpenInNotepad(" \r\n"));
    // Between them, the two refused names add only one message box.
    EXPECT_EQ(hl::MessageBoxCalls().size(), 2u);
}

// Real programs: tiny scripts that stand for an opener that finds no
// application and an editor that fails. Each is waited for off the window's
// thread; the message comes once the last has ended non-zero.
TEST_F(Launchers, ProgramsThatEndNonZeroGiveWayAndThenTheUserIsTold) {
    struct Case {
        const char* what;
        const char* opener;  // the body of xdg-open
        const char* editor;  // $EDITOR, or null
        bool told;
    } cases[] = {
        {"opener finds no application", "exit 3", nullptr, true},
        {"opener's action fails", "exit 4", nullptr, true},
        {"opener fails, editor fails", "exit 3", "failing-editor", true},
        {"opener fails, editor opens", "exit 3", "good-editor", false},
        {"opener opens", "exit 0", nullptr, false},
    };
    TempDir::Write("-n.txt", "x");
    Script("failing-editor", "echo \"$@\" >> editor.log; exit 1");
    Script("good-editor", "echo \"$@\" >> editor.log; exit 0");
    ScopedEnv visual("VISUAL", nullptr);
    // The test folder comes first so its scripts stand in for xdg-open and the editors, and the
    // system folders stay on the path.
    ScopedEnv path("PATH", (dir_.path() + ":/usr/bin:/bin").c_str());
    Start();
    // Clears any scripted starter, so real processes run the scripts.
    platform::SetProcessStarter({});  // real starts
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rewrites xdg-open with its own exit code; each script appends its arguments to
        // a log.
        Script("xdg-open", std::string("echo \"$@\" >> opener.log; ") + c.opener);
        // Declared inside the loop, so $EDITOR is restored after each case; a null editor leaves
        // it unset.
        ScopedEnv editor("EDITOR", c.editor);
        const std::size_t boxes = hl::MessageBoxCalls().size();
        EXPECT_TRUE(OpenInNotepad("-n.txt"));
        // The programs are waited for off the window's thread, so right after the call no result
        // is known and no message has been added.
        EXPECT_EQ(hl::MessageBoxCalls().size(), boxes);  // nothing is known yet
        if (c.told) {
            ASSERT_TRUE(PumpUntil([&] { return hl::MessageBoxCalls().size() > boxes; }));
            EXPECT_EQ(hl::MessageBoxCalls().back().text, "Problem opening " + Here("-n.txt"));
        } else {
            // The log of the last program run shows that it has run; PumpAll then gives any late
            // message time to appear, and none may come.
            const std::string last = Here(c.editor ? "editor.log" : "opener.log");
            ASSERT_TRUE(PumpUntil([&] { return fs::exists(last); }));
            PumpAll();
            EXPECT_EQ(hl::MessageBoxCalls().size(), boxes);
        }
        // The opener ran exactly once with the absolute path, so the name starting with "-" was
        // never taken for an option.
        EXPECT_EQ(TempDir::Read(Here("opener.log")), Here("-n.txt") + "\n");
        if (c.editor) {
            EXPECT_EQ(TempDir::Read(Here("editor.log")), Here("-n.txt") + "\n");
        }
        // The logs are removed so the next case's appends and its exists() wait start afresh.
        fs::remove(Here("opener.log"));
        fs::remove(Here("editor.log"));
    }
}

}  // namespace

/*
 * Runs a small settings editor for QUORVEL.INI. KeeperMain checks for a display, reads the file of
 * the current folder and starts the application, whose InitMainWindow builds a centred frame
 * carrying the registered menu. Each editing command first asks MayWrite, then changes a shared
 * configuration global and calls WriteSettings at once, so no change waits for a later save.
 * Reading and writing both use the current folder, and the file dialog's change-directory flag is
 * what moves that folder. LastRead keeps the folder and the unreadable flag of the last reading,
 * and MayWrite uses them to refuse writing over a file it could not read.
 */
#include "keeper/keeper.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/dialog_conventions.h"
#include "app/help.h"
#include "app/prompt_dialogs.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/keeper_config.h"
#include "keeper/control_dialog.h"
#include "platform/gfx/draw_context.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;
using ui::MenuSpec;

namespace {

constexpr const char* kConfigName = "QUORVEL.INI";
// Passed as the input dialog's buffer length in PromptSeconds; the value is shown with
// std::to_string and parsed back by ReadTypedSeconds.
constexpr std::size_t kNumberBuffer = 7;  // digits
// InitMainWindow centres this size and clamps the corner at 0, so a 600-wide screen gives left
// max(0, -20) = 0.
constexpr ui::Size kFrameSize{640, 240};

// Set by each reading: the folder read, and whether its file was there but unreadable.
struct ReadState {
    std::string folder;
    bool unreadable = false;
};
// A function-local static, so the state exists before KeeperMain's first reading and is shared by
// every frame method.
ReadState& LastRead() {
    static ReadState state;
    return state;
}

// A one-button warning; its answer is ignored.
void Tell(ui::Window* owner, const std::string& text) {
    ui::MessageBox(owner, text, "Kestrune Maintenance", ui::Buttons::Ok, ui::Icon::Exclamation);
}

}  // namespace

// Called at start-up and before each re-read, because an open dialog can change the current
// folder.
void RemoveStaleKeeperTemporaries() {
    // The folder its saves go to; the same sweep Quorview makes after a crash.
    for (const std::string& name : platform::RemoveStaleTemporaryFiles(platform::CurrentDir()))
        DebugLog("Removed the stale %s", name.c_str());
}

void ReadKeeperConfiguration() {
    const bool exists = platform::PathExists(kConfigName);
    // The existence check runs before the reading. The file is marked unreadable only when
    // ReadConfigFile returns nonzero and the file was there, so a missing file counts as readable
    // and its defaults may be saved.
    LastRead() = {platform::CurrentDir(), keeper::ReadConfigFile() != 0 && exists};
}

std::string ConfigPath(const std::string& folder) {
    std::string path = folder;
    // A separator is added only when one is missing: "/data" and "/data/" both give
    // "/data/QUORVEL.INI", and an empty folder gives "/QUORVEL.INI".
    if (path.empty() || path.back() != '/') path += '/';
    return path + kConfigName;
}

std::string KeeperCaption(const std::string& folder) { return "Kestrune Maintenance: " + ConfigPath(folder); }

void RegisterKeeperMenu() {
    // A menu item acts only if its command ID also appears in smFrame::Table.
    ui::RegisterMenu(kKeeperMenu, {
        MenuSpec::Popup("&File", {
            MenuSpec::Item(kKeeperCmFileOpen, "&Open..."),
            MenuSpec::Item(kKeeperCmFileSave, "&Save"),
            MenuSpec::Item(kKeeperCmFileSaveAs, "Save &as..."),
            MenuSpec::Separator(),
            MenuSpec::Item(kKeeperCmExit, "E&xit"),
        }),
        MenuSpec::Popup("&Preferences", {
            MenuSpec::Item(kKeeperCmControl, "&Control..."),
            MenuSpec::Item(kKeeperCmOpeningScreenTimeout, "&Opening Screen Timeout..."),
            MenuSpec::Item(kKeeperCmUserTimeout, "&User Timeout..."),
            MenuSpec::Item(kKeeperCmPauseTime, "&Pause time at end..."),
        }),
        MenuSpec::Popup("&Alerts", {MenuSpec::Item(kKeeperCmPollDirectory, "Poll &Directory...")}),
        MenuSpec::Popup("&Help", {MenuSpec::Item(kKeeperCmHelp, "&Help"), MenuSpec::Item(kKeeperCmAbout, "&About")}),
    });
}

// ---- the windows -------------------------------------------------------------------------------

void myWindow::Paint(ui::BackBuffer& buffer, const ui::Rect& damaged) {
    // Nothing of its own: the window's colour, so a resize shows no stale pixels.
    gfx::DrawContext dc(buffer);
    dc.FillRect(damaged, gfx::Brush::Solid(gfx::Color(240, 240, 240)));
}

// The frame owns the client window it is given. The change-directory flag makes the chosen file's
// folder the current one, which ReadFolder and WriteSettings then use.
smFrame::smFrame() : Frame(nullptr, "", new myWindow) {
    fileData_.fileName = kConfigName;
    fileData_.filter = "Kestrune (quorvel.ini)|*.INI|";
    fileData_.flags = ui::file_dialog::kChangeDirectory;
}

const ui::ResponseTable& smFrame::Table() {
    using R = ui::ResponseTableOf<smFrame, ui::Frame>;
    // Built on the first call and reused; each entry maps a menu ID to a handler.
    static const ui::ResponseTable table = R::Build({
        R::Command(kKeeperCmFileOpen, &smFrame::CmFileOpen),
        R::Command(kKeeperCmFileSave, &smFrame::CmFileSave),
        R::Command(kKeeperCmFileSaveAs, &smFrame::CmFileSaveAs),
        R::Command(kKeeperCmExit, &smFrame::CmExit),
        R::Command(kKeeperCmControl, &smFrame::CmControl),
        R::Command(kKeeperCmOpeningScreenTimeout, &smFrame::CmOpeningScreenTimeout),
        R::Command(kKeeperCmUserTimeout, &smFrame::CmUserTimeout),
        R::Command(kKeeperCmPauseTime, &smFrame::CmPauseTime),
        R::Command(kKeeperCmPollDirectory, &smFrame::CmPollDirectory),
        R::Command(kKeeperCmHelp, &smFrame::CmHelp),
    });
    return table;
}

void smFrame::EvSize(ui::Size client) {
    Frame::EvSize(client);
    // Both the frame and the client are invalidated, so the whole area is repainted with
    // myWindow's fill.
    Invalidate();
    if (Window* c = this->client()) c->Invalidate();
}

void smFrame::ReadFolder() {
    // The sweep runs before the reading, and the caption then shows the folder actually read,
    // taken from LastRead.
    RemoveStaleKeeperTemporaries();
    ReadKeeperConfiguration();
    SetCaption(KeeperCaption(LastRead().folder));
}

bool smFrame::MayWrite() {
    const std::string here = platform::CurrentDir();
    // The refusal holds only for the folder whose file failed to read. After the file dialog moves
    // to another folder, writing there is allowed again.
    if (LastRead().unreadable && LastRead().folder == here) {
        Tell(this, ConfigPath(here) + " exists but could not be read, so it is not written over.");
        return false;
    }
    std::vector<std::string> folders = {here};
    // The configured working directory is checked too, in native form, because the other program
    // may run there rather than here.
    if (!gWorkingDirectory.empty()) folders.push_back(platform::NativePath(gWorkingDirectory));
    if (!platform::ProgramRunsIn("Quorview", folders)) return true;
    const int answer = ui::MessageBox(
        this,
        "Quorview is running in this folder. When it exits it writes its own settings to QUORVEL.INI, "
        "and a change made here would be lost; exit Quorview first to keep it.\n\nChange the settings anyway?",
        "Kestrune Maintenance", ui::Buttons::YesNo, ui::Icon::Exclamation);
    // Any answer other than Yes, closing the box included, refuses the write.
    return answer == ui::IdYes;
}

bool smFrame::WriteSettings() {
    // Zero from WriteConfigFile means the file was written.
    if (keeper::WriteConfigFile() == 0) return true;
    Tell(this, "The settings could not be written to " + ConfigPath(platform::CurrentDir()) +
                   "; the file is left as it was.");
    return false;
}

void smFrame::CmFileOpen() {
    if (!CanClose()) return;
    // A cancelled dialog leaves the configuration and the caption untouched.
    if (!ui::ExecuteFileDialog(this, ui::FileDialogKind::Open, fileData_)) return;
    // Whatever file was chosen, its folder's QUORVEL.INI is the one read.
    ReadFolder();
}

void smFrame::CmFileSave() {
    if (MayWrite()) WriteSettings();
}

void smFrame::CmFileSaveAs() {
    // The dialog only picks the folder; the file written is still QUORVEL.INI in the folder that
    // is now current.
    if (!ui::ExecuteFileDialog(this, ui::FileDialogKind::Save, fileData_)) return;
    if (MayWrite()) WriteSettings();
}

void smFrame::CmExit() { CloseWindow(); }

void smFrame::CmControl() {
    // Permission is asked before the dialog opens, so no values are edited that then could not be
    // saved.
    if (!MayWrite()) return;
    controlDialog dialog(this);
    if (dialog.Execute() == ui::IdOk) WriteSettings();
}

void smFrame::PromptSeconds(const char* title, const char* prompt, unsigned* setting) {
    if (!MayWrite()) return;
    std::string text = std::to_string(*setting);
    inputDialog dialog(this, kInputDialogTemplate, text, title, prompt, kNumberBuffer);
    // The check returns ReadTypedSeconds' problem text for the typed text; the header says the
    // dialog stays open while a problem is reported.
    dialog.Checking([](const std::string& typed) { return ReadTypedSeconds(typed).problem; });
    if (dialog.Execute() != ui::IdOk) return;
    *setting = ReadTypedSeconds(text).seconds;
    WriteSettings();
}

void smFrame::CmOpeningScreenTimeout() { PromptSeconds("Opening Screen Timeout", "Time in sec", &gInitTimeout); }
void smFrame::CmUserTimeout() { PromptSeconds("User Timeout", "Specify time in seconds", &gTimeout); }
void smFrame::CmPauseTime() {
    // The shared prompt stores and writes the value itself.
    if (MayWrite()) PromptPauseAtEnd(this, ConfigBuild::kKeeper);
}

void smFrame::CmPollDirectory() {
    if (!MayWrite()) return;
    std::string text = gAlertPollDirectory;
    // Room for one character more than may be stored, so a longer directory
    // is seen and refused, never cut.
    inputDialog dialog(this, kInputDialogTemplate, text, "Poll Directory", "Poll directory for alerts",
                       kPollDirectoryLimit + 1);
    if (dialog.Execute() != ui::IdOk) return;
    // Blanks around it are lost at the next reading anyway.
    const std::size_t first = text.find_first_not_of(" \t");
    // Trims blanks and tabs at both ends: "  alerts  " has first = 2 and last = 7, giving
    // substr(2, 6) = "alerts". An all-blank entry becomes empty.
    text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // The length is checked after trimming, so surrounding blanks do not count; the buffer's extra
    // character lets a 128-character entry reach this check.
    if (text.size() > kPollDirectoryLimit) {
        Tell(this, "The poll directory may have at most " + std::to_string(kPollDirectoryLimit) +
                       " characters; it is left as it was.");
        return;
    }
    if (HasControlCharacter(text))
        return Tell(this, "The poll directory cannot contain a line break or another control character; it is "
                          "left as it was.");
    if (text.find_first_of(" \t") != std::string::npos) {
        // QUORVEL.INI keeps it as one word: the rest would be lost at the next start.
        Tell(this, "The poll directory cannot contain blanks; it is left as it was.");
        return;
    }
    // Reached only when every check passed; the global is changed before the write is tried.
    gAlertPollDirectory = text;
    WriteSettings();
}

void smFrame::CmHelp() { ShowHelp(help_topic::kKeeper, this); }

void TMyApp::InitMainWindow() {
    // Swept before the frame exists, in the folder the program started in.
    RemoveStaleKeeperTemporaries();
    RegisterKeeperMenu();
    auto frame = std::make_unique<smFrame>();
    frame->SetCaption(KeeperCaption(platform::CurrentDir()));
    frame->SetStyle(ui::style::kOverlapped);
    // A real height: the menu bar and a strip of client, centred on the screen.
    const ui::Size screen = ui::ScreenSize();
    // Centred on the screen: a 1920x1080 screen puts the corner at (640, 420).
    frame->MoveWindow(ui::Rect::FromSize(std::max(0, (screen.width - kFrameSize.width) / 2),
                                         std::max(0, (screen.height - kFrameSize.height) / 2), kFrameSize.width,
                                         kFrameSize.height));
    frame->AssignMenu(kKeeperMenu);
    SetMainWindow(std::move(frame));
}

int KeeperMain() {
    // why lives only in this if. Without a display the program writes to stderr and returns 1
    // before any configuration is read.
    if (std::string why; !ui::DisplayAvailable(&why)) {
        std::fprintf(stderr, "quorkeeper: %s; it needs a graphical display to run.\n", why.c_str());
        return 1;
    }
    // Read before the application exists, so the frame and its dialogs start from the file's
    // values.
    ReadKeeperConfiguration();
    TMyApp app;
    // Any nonzero result from the loop is reported as 1.
    return app.Run() != 0 ? 1 : 0;
}

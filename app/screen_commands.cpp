// The frame's quick settings, help and mouse-mode commands.
#include "app/about_dialog.h"
#include "app/dialog_conventions.h"
#include "app/frame.h"
#include "app/globals.h"
#include "app/help.h"
#include "app/layout.h"
#include "app/prompt_dialogs.h"
#include "app/sound.h"
#include "app/string_edit_dialog.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/view.h"
#include "map/child_map.h"
#include "platform/ui/common_dialogs.h"

namespace ui = platform::ui;

namespace {

// Walks both lists in step and compares the texts; the lists match only when both run out
// together, so a list that merely grew or shrank counts as changed, and two empty lists match.
bool SameList(const StringListNode* a, const StringListNode* b) {
    for (; a && b; a = a->next, b = b->next)
        if (a->text != b->text) return false;
    return !a && !b;
}

// A copy to compare with after the dialog; the dialog frees the old list.
StringListNode* CopyList(const StringListNode* head) {
    StringListNode* copy = nullptr;
    // Appends in order, so the copy matches the original under SameList; a null head gives a null
    // copy.
    for (; head; head = head->next) AppendStringNode(&copy, std::string_view(head->text));
    return copy;
}

}  // namespace

void myFrame::CmPauseTime() { PromptPauseAtEnd(this, ConfigBuild::kQuorview); }

// The copy is taken first because the dialog may free and replace *list on OK; only a comparison
// with it tells whether to mark the view changed. The copy is freed on every path.
void myFrame::EditViewFileList(const char* title, StringListNode** list, FileEditing editing) {
    StringListNode* before = CopyList(*list);
    EditFileList(this, title, list, editing);
    // The edited list is the view's until it is saved, so closing it offers that.
    if (!SameList(before, *list)) MarkViewChanged();
    FreeStringList(&before);
}

void myFrame::CmLineFiles() { EditViewFileList("Lines Files", &gLineFiles, FileEditing::Allowed); }
void myFrame::CmTextFiles() { EditViewFileList("Text Files", &gTextFiles, FileEditing::Allowed); }
void myFrame::CmSymbolFiles() { EditViewFileList("Symbol Files", &gSymbolFiles, FileEditing::Allowed); }
// Segment files are binary: they are listed, never handed to the text editor.
void myFrame::CmMapFiles() { EditViewFileList("Map Files", &gMapFiles, FileEditing::NotAllowed); }

// Only the name part of the chosen file is stored in gViewInformation, and only after
// ChosenFileNameProblem accepts it; the full path goes to the editor. Cancel or a refused name
// leaves the setting alone, but the pause stays.
void myFrame::CmInformationFile() {
    // Held on purpose: the user is about to read or write the text.
    gPaused = true;
    ui::FileDialogData data;
    data.filter = "Info files (*.inf)|*.inf|";
    if (!ui::ExecuteFileDialog(this, ui::FileDialogKind::Open, data)) return;
    const std::string name = FileNamePart(data.fileName.c_str());
    if (name.empty()) return;
    if (const std::string problem = ChosenFileNameProblem(name); !problem.empty()) {
        ui::MessageBox(this, problem, "Information File", ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    gViewInformation = name;
    OpenInNotepad(data.fileName, this);
    WriteViewSetting();
}

void myFrame::CmHelpContents() {
    gPaused = true;
    ShowHelp(help_topic::kContents, this);
}

void myFrame::CmAbout() {
    // The pause lasts while this object lives and ends when the dialog returns, unlike the help
    // command above, which leaves gPaused set.
    PauseForDialog pause;
    quorvelAboutDlg(this, kAboutTemplate).Execute();
}

// ---- the map pane's mouse modes

bool myFrame::SetMapMouseMode(int mode) {
    // False with no open view or no map pane; the commands below check the same conditions
    // themselves and ignore the result.
    childMap* pane = layout_ ? layout_->mapPane() : nullptr;
    if (!viewOpen_ || !pane) return false;
    pane->SetMouseMode(mode);
    return true;
}

void myFrame::CmMakeYourOwnMap() {
    childMap* pane = layout_ ? layout_->mapPane() : nullptr;
    if (!viewOpen_ || !pane) return;
    pane->HideHighlight(false);
    ui::MessageBox(this, "Move mouse to NW corner of new map.  Then drag to SE.", "", ui::Buttons::Ok, ui::Icon::None);
    SetMapMouseMode(kMouseUserMap);
}

void myFrame::CmAddCity() {
    if (!viewOpen_ || !layout_ || !layout_->mapPane()) return;
    // Playback is held, its notes stopped, and the inactivity countdown restarted from gTimeout
    // before the click mode is set.
    gPaused = true;
    AllNotesOff();
    SetInactivityCountdown(gTimeout);
    SetMapMouseMode(kMouseAddCity);
}

void myFrame::CmCoordinates() {
    if (!viewOpen_ || !layout_ || !layout_->mapPane()) return;
    layout_->mapPane()->HideHighlight(false);
    SetMapMouseMode(kMouseProbe);
}

// Shared by the four information-spot commands: it pauses, shows the instruction, and only then
// arms the mode. Without an open view or a map pane it does nothing.
void myFrame::AskForInfoSpotClick(const char* text, int mode) {
    if (!viewOpen_ || !layout_ || !layout_->mapPane()) return;
    gPaused = true;
    ui::MessageBox(this, text, "", ui::Buttons::Ok, ui::Icon::Information);
    SetMapMouseMode(mode);
}

void myFrame::CmNewInfoSpot() {
    AskForInfoSpotClick("Click on location where you want the new Information Box", kMouseNewInfoSpot);
}
void myFrame::CmDeleteInfoSpot() {
    AskForInfoSpotClick("Click on the Information Box that you want to delete.", kMouseDeleteInfoSpot);
}
void myFrame::CmEditInfoSpot() {
    AskForInfoSpotClick("Click on Information Spot that you want to edit.", kMouseEditInfoSpot);
}
void myFrame::CmInfoSpotTitle() {
    AskForInfoSpotClick("Click on Information Spot which needs new title.", kMouseInfoSpotTitle);
}

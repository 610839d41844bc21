/*
 * A modal dialog shows a list of file names, one per line, in a multi-line edit. On OK each line
 * is checked as storable text, and only then is the list rebuilt from them. Edit File closes the
 * dialog with the selected name remembered and discards the typing; EditFileList then opens that
 * file in the editor and keeps the program paused. The template is registered the first time a
 * dialog is built.
 */
#include "app/string_edit_dialog.h"

#include "app/help.h"
#include "core/helpers.h"

namespace ui = platform::ui;
using ui::ControlKind;
using ui::Rect;

namespace {
constexpr int kListEdit = 103;
constexpr int kEditFileButton = 105;
}  // namespace

void RegisterStringEditTemplate() {
    // Registers only once; a later call finds the template and returns.
    if (ui::FindDialogTemplate(kStringEditTemplate)) return;
    ui::RegisterDialogTemplate({kStringEditTemplate, "", "MS Sans Serif", 8, {0, 0, 325, 149}, 0, {
        {ControlKind::Edit, kListEdit, "", ui::ctl::kMultiLine, Rect::FromSize(7, 7, 248, 112)},
        {ControlKind::DefaultButton, ui::IdOk, "Save and End", 0, Rect::FromSize(263, 7, 55, 14)},
        {ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(263, 25, 55, 14)},
        {ControlKind::Button, kDialogHelpButton, "Help", 0, Rect::FromSize(263, 43, 55, 14)},
        {ControlKind::Button, kEditFileButton, "Edit File", 0, Rect::FromSize(263, 105, 55, 14)},
        {ControlKind::Static, -1, "To Edit a file, select the file name and click on it with the mouse.", 0,
         Rect::FromSize(7, 126, 311, 16)},
    }});
}

// CR, LF and CRLF each end a line, and empty lines in the middle are kept. A final break adds no
// empty line, and trailing text without a break is kept. Example: "a\r\nb\n\nc" gives "a", "b", ""
// and "c".
std::vector<std::string> SplitEditedLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string piece;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            piece += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(std::move(piece));
        piece.clear();
    }
    if (!piece.empty()) lines.push_back(std::move(piece));
    return lines;
}

// Leading blanks are skipped, only the first selected line is kept, and trailing blanks are cut.
// Example: " x.txt \r\ny" gives "x.txt".
std::string SelectedFileName(std::string_view selection) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!selection.empty() && blank(selection.front())) selection.remove_prefix(1);
    selection = selection.substr(0, selection.find_first_of("\r\n"));
    while (!selection.empty() && blank(selection.back())) selection.remove_suffix(1);
    return std::string(selection);
}

const ui::ResponseTable& StringEditDialog::Table() {
    using R = ui::ResponseTableOf<StringEditDialog, HelpDialog>;
    static const ui::ResponseTable table = R::Build({
        R::Command(kEditFileButton, &StringEditDialog::CmEditFile),
    });
    return table;
}

StringEditDialog::StringEditDialog(ui::Window* parent, int templateId, std::string title, StringListNode** head,
                                   FileEditing editing)
    : HelpDialog((RegisterStringEditTemplate(), parent), templateId, help_topic::kFileLists),
      title_(std::move(title)),
      head_(head),
      editing_(editing) {}

void StringEditDialog::SetupWindow() {
    HelpDialog::SetupWindow();
    SetCaption(title_);
    std::string text;
    // A null head leaves the edit empty; each name is followed by CRLF to match what
    // SplitEditedLines reads back.
    for (const StringListNode* n = head_ ? *head_ : nullptr; n; n = n->next) {
        text += n->text;
        text += "\r\n";
    }
    if (auto* e = Item<ui::Edit>(kListEdit)) e->SetText(text);
    // A list of binary files offers no editor: its button would only close the dialog.
    if (editing_ == FileEditing::NotAllowed)
        if (ui::Window* edit = control(kEditFileButton)) edit->EnableWindow(false);
}

void StringEditDialog::CmOk() {
    if (head_) {
        const auto* e = Item<ui::Edit>(kListEdit);
        const std::vector<std::string> lines = SplitEditedLines(e ? e->text() : std::string());
        // Each name is a line of the view file: one with a tab or another
        // control character would not come back as it was typed.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string problem = StoredTextProblem(lines[i], TextReach::Line);
            if (problem.empty()) continue;
            // The first bad line is named with a 1-based number; the dialog stays open and the
            // list is untouched.
            ui::MessageBox(this, "Line " + std::to_string(i + 1) + " " + problem + ".", title_, ui::Buttons::Ok,
                           ui::Icon::Exclamation);
            return;
        }
        // The new list is built in full before the old one is freed and replaced, so the caller's
        // head never points at freed nodes.
        StringListNode* list = nullptr;
        for (const std::string& line : lines) AppendStringNode(&list, std::string_view(line));
        FreeStringList(head_);
        *head_ = list;
    }
    HelpDialog::CmOk();
}

void StringEditDialog::CmEditFile() {
    // A name is taken only when editing is allowed; otherwise it stays empty and EditFileList
    // opens nothing.
    if (editing_ == FileEditing::Allowed)
        if (const auto* e = Item<ui::Edit>(kListEdit)) fileName_ = SelectedFileName(e->SelectedText());
    // Closes as OK does, but what was typed is not kept.
    HelpDialog::CmOk();
}

int EditFileList(ui::Window* parent, std::string title, StringListNode** head, FileEditing editing) {
    // The pause normally ends on return. When a file is to be edited, KeepPaused holds it while
    // the user works in the editor.
    PauseForDialog pause;
    StringEditDialog dialog(parent, kStringEditTemplate, std::move(title), head, editing);
    // Execute's result is returned unchanged, whichever button closed the dialog.
    const int result = dialog.Execute();
    if (!dialog.fileToEdit().empty()) {
        pause.KeepPaused();
        OpenInNotepad(dialog.fileToEdit(), parent);
    }
    return result;
}

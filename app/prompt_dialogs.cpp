/*
 * Builds two prompt dialogs on registered templates, plus the pause prompt that uses one of them.
 * Each constructor registers the templates first, through the comma operator in its base
 * initializer, so the template exists before the base dialog is built from its id. inputDialog
 * puts the caller's buffer in the edit at setup and writes it back only when OK passes the
 * optional reach check and then the optional check callback. magDialog shows the setting's whole
 * part, keeps the edit in step with the spin, and parses the typed text at OK.
 */
#include "app/prompt_dialogs.h"

#include <algorithm>

#include "app/help.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/number_text.h"

namespace ui = platform::ui;
using ui::ControlKind;
using ui::Rect;

namespace {

// Control ids inside the two templates; each dialog finds its controls by these, so a template and
// its dialog must agree.
constexpr int kInputStatic = 4091;
constexpr int kInputEdit = 4090;
constexpr int kMagPrompt = 1033;
constexpr int kMagEdit = 109;
constexpr int kMagSpin = 110;
// The magnitude edit takes at most this many characters and OK reads back no more, so a typed
// value is at most three characters, such as "-5" or "10".
constexpr std::size_t kMagReadBack = 3;
constexpr std::size_t kPauseTextChars = 7;  // a buffer of 8

}  // namespace

void RegisterPromptTemplates() {
    // A template is registered only when absent, so the calls made by every constructor leave a
    // single copy of each.
    if (!ui::FindDialogTemplate(kInputDialogTemplate)) {
        ui::RegisterDialogTemplate({kInputDialogTemplate, "", "MS Sans Serif", 8, {0, 0, 180, 64}, 0, {
            {ControlKind::Static, kInputStatic, "", 0, Rect::FromSize(7, 6, 166, 10)},
            {ControlKind::Edit, kInputEdit, "", 0, Rect::FromSize(7, 19, 166, 12)},
            {ControlKind::DefaultButton, ui::IdOk, "OK", 0, Rect::FromSize(34, 42, 50, 14)},
            {ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(96, 42, 50, 14)},
        }});
    }
    if (!ui::FindDialogTemplate(kMagnitudeDialogTemplate)) {
        ui::RegisterDialogTemplate({kMagnitudeDialogTemplate, "Magnitude", "MS Sans Serif", 8, {0, 0, 217, 57}, 0, {
            {ControlKind::Static, kMagPrompt, "", 0, Rect::FromSize(7, 8, 146, 18)},
            {ControlKind::Edit, kMagEdit, "", ui::ctl::MaxChars(kMagReadBack), Rect::FromSize(7, 31, 30, 12)},
            {ControlKind::UpDown, kMagSpin, "", 0, Rect::FromSize(37, 31, 10, 12)},
            {ControlKind::DefaultButton, ui::IdOk, "OK", 0, Rect::FromSize(160, 6, 50, 14)},
            {ControlKind::Button, ui::IdCancel, "Cancel", 0, Rect::FromSize(160, 23, 50, 14)},
            {ControlKind::Button, kDialogHelpButton, "Help", 0, Rect::FromSize(160, 40, 50, 14)},
        }});
    }
}

// ---- inputDialog

inputDialog::inputDialog(ui::Window* parent, int templateId, std::string& buffer, std::string caption,
                         std::string prompt, std::size_t maxChars)
    : Dialog((RegisterPromptTemplates(), parent), templateId),
      buffer_(buffer),
      caption_(std::move(caption)),
      prompt_(std::move(prompt)),
      maxChars_(maxChars) {}

void inputDialog::SetupWindow() {
    Dialog::SetupWindow();
    SetCaption(caption_);
    if (auto* s = Item<ui::Static>(kInputStatic)) s->SetText(prompt_);
    if (auto* e = Item<ui::Edit>(kInputEdit)) {
        // A limit of 0 would let the edit take any length.
        e->SetTextLimit(std::max<std::size_t>(maxChars_, 1));
        // Text longer than the limit is cut before it is shown: a 50-character buffer shows its
        // first 46 at the default limit.
        e->SetText(buffer_.substr(0, maxChars_));
    }
}

void inputDialog::CmOk() {
    const auto* e = Item<ui::Edit>(kInputEdit);
    // The reach check runs before the caller's check. Both read the text cut to maxChars_, which
    // is the same text OK would store.
    if (e && reach_) {
        const std::string problem = StoredTextProblem(e->Text(maxChars_), *reach_);
        if (!problem.empty()) {
            // Stays open with the text, so the user can mend it.
            ui::MessageBox(this, "The text " + problem + ".", caption_, ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
    }
    if (e && check_) {
        if (const std::string problem = check_(e->Text(maxChars_)); !problem.empty()) {
            ui::MessageBox(this, problem, caption_, ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
    }
    // Reached only when both checks passed or were not set; Cancel never gets here, so the buffer
    // keeps its text.
    if (e) buffer_ = e->Text(maxChars_);
    Dialog::CmOk();
}

// ---- magDialog

const ui::ResponseTable& magDialog::Table() {
    using R = ui::ResponseTableOf<magDialog, HelpDialog>;
    // Built once on first call; the spin's notification goes to EvSpin, and everything else goes
    // to HelpDialog's table.
    static const ui::ResponseTable table = R::Build({
        R::Notify(kMagSpin, ui::NotifyCode::Spin, &magDialog::EvSpin),
    });
    return table;
}

// The cast truncates toward zero, so a setting of 4.7 shows as 4 and -2.5 shows as -2.
magDialog::magDialog(ui::Window* parent, int templateId, double* setting, std::string prompt)
    : HelpDialog((RegisterPromptTemplates(), parent), templateId, help_topic::kEventSizes),
      setting_(setting),
      // A value beyond int shows as the nearest whole number that fits.
      whole_(setting ? static_cast<int>(std::clamp(*setting, -1e9, 1e9)) : 0),
      prompt_(std::move(prompt)) {}

void magDialog::SetupWindow() {
    Dialog::SetupWindow();
    if (auto* s = Item<ui::Static>(kMagPrompt)) s->SetText(prompt_);
    if (auto* e = Item<ui::Edit>(kMagEdit)) e->SetText(std::to_string(whole_));
    if (auto* u = Item<ui::UpDown>(kMagSpin)) {
        // The spin's range is -5 to 9, but the edit is not bound to it; only the three-character
        // read-back limits what OK takes.
        u->SetRange(-5, 9);
        u->SetPosition(whole_);
    }
}

void magDialog::EvSpin(ui::Notification& n) {
    auto* u = Item<ui::UpDown>(kMagSpin);
    if (!u) return;
    // Not held to the range: up at 9 shows 10.
    const int shown = u->position() + n.delta;
    u->SetPosition(shown);
    if (auto* e = Item<ui::Edit>(kMagEdit)) e->SetText(std::to_string(shown));
    n.refuse = true;
}

void magDialog::CmOk() {
    if (auto* e = Item<ui::Edit>(kMagEdit)) {
        const std::string typed = e->Text(kMagReadBack);
        const std::optional<double> value = TypedNumber(typed);
        if (!value) {
            ui::MessageBox(this, "Magnitude: \"" + typed + "\" is not a number.", caption(), ui::Buttons::Ok,
                           ui::Icon::Exclamation);
            return;
        }
        // With a null setting the text is still parsed and refused if it is not a number, but
        // nothing is stored.
        if (setting_) *setting_ = *value;
    }
    Dialog::CmOk();
}

// ---- the pause at the end

bool PromptPauseAtEnd(ui::Window* parent, ConfigBuild build) {
    PauseForDialog pause;
    // The current pause is the starting text, cut to seven characters by the prompt if longer.
    std::string text = std::to_string(gPauseAtEndSeconds);
    inputDialog prompt(parent, kInputDialogTemplate, text, "Amount to pause at end", "Input pause time (seconds)",
                       kPauseTextChars);
    // The same reader checks at OK and converts afterwards, so only text that passed the check is
    // converted into seconds.
    prompt.Checking([](const std::string& typed) { return ReadTypedSeconds(typed).problem; });
    if (prompt.Execute() != ui::IdOk) return false;
    gPauseAtEndSeconds = ReadTypedSeconds(text).seconds;
    // A failed write keeps the new value in memory for this run, and the function still returns
    // true because the value was stored.
    if (WriteConfigFileFor(build) != 0) {
        DebugLog("The pause at the end could not be written to QUORVEL.INI");
        ui::MessageBox(parent, "The pause could not be written to QUORVEL.INI; it holds until the program ends.",
                       "Amount to pause at end", ui::Buttons::Ok, ui::Icon::Exclamation);
    }
    return true;
}

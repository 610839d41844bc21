/*
 * Implements the shared dialog pieces. The Help button's command reaches the private CmHelpEntry
 * through a table built once, which calls the virtual CmHelp so derived dialogs can replace it.
 * PauseForDialog sets gPaused for its lifetime and restores the saved value on destruction unless
 * KeepPaused was called. The number readers share LeadingNumber and differ in how they treat range
 * and fraction.
 */
#include "app/dialog_conventions.h"

#include <algorithm>
#include <cmath>

#include "app/globals.h"
#include "app/help.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/number_text.h"

namespace ui = platform::ui;

const ui::ResponseTable& HelpDialog::Table() {
    using R = ui::ResponseTableOf<HelpDialog, ui::Dialog>;
    static const ui::ResponseTable table = R::Build({
        R::Command(kDialogHelpButton, &HelpDialog::CmHelpEntry),
    });
    return table;
}

HelpDialog::HelpDialog(ui::Window* parent, int templateId, int helpTopic)
    : Dialog(parent, templateId), helpTopic_(helpTopic) {}

void HelpDialog::CmHelp() {
    if (helpTopic_ != help_topic::kNone) ShowHelp(helpTopic_, this);
}

PauseForDialog::PauseForDialog() : saved_(gPaused) { gPaused = true; }

PauseForDialog::~PauseForDialog() {
    if (restore_) gPaused = saved_;
}

std::optional<double> LeadingNumber(std::string_view text) {
    double value = 0;
    if (!ScanLeadingDouble(text, &value) || !std::isfinite(value)) return std::nullopt;
    return value;
}

double DialogValue(std::string_view text, FieldRange range, double fallback) {
    const std::optional<double> n = LeadingNumber(text);
    if (!n) return fallback;
    // At an open low end the low value itself is refused: with low 0 open, "0" or "-3" gives the
    // fallback rather than being clamped to 0.
    if (range.lowOpen && *n <= range.low) return fallback;
    return std::clamp(*n, range.low, range.high);
}

int DialogInt(std::string_view text, int low, int high, int fallback) {
    const std::optional<double> n = LeadingNumber(text);
    if (!n) return fallback;
    // Cut toward zero, then clamped as a double so a huge number like 1e12 is held to high before
    // the int cast.
    const double whole = std::trunc(*n);
    return static_cast<int>(std::clamp(whole, static_cast<double>(low), static_cast<double>(high)));
}

TypedSeconds ReadTypedSeconds(std::string_view typed) {
    if (typed.find_first_not_of(" \t") == std::string_view::npos) return {};
    const std::optional<double> n = TypedNumber(typed);
    if (!n) return {0, "\"" + std::string(typed) + "\" is not a number of seconds."};
    if (*n < 0) return {0, "A time cannot be negative."};
    // Compared with kMaxConfigSeconds + 1 so a fraction just above the maximum, cut away below, is
    // still accepted.
    if (*n >= kMaxConfigSeconds + 1.0)
        return {0, "A time can be at most " + std::to_string(kMaxConfigSeconds) + " seconds."};
    return {static_cast<unsigned>(*n), {}};
}

/*
 * Shows a hue file's groups in a popup grid, one row per group with the highest on top, and lets
 * the user change each colour's start and end values. Clicking a value cell opens an edit box with
 * an up-down; typed or stepped values go straight into lines_ and repaint the grid. Okay writes
 * lines_ back through HueTextWith over the text as read, after checking that the file has not
 * changed since, so comments and layout survive.
 */
#include "map/hue_editor.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/helpers.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/draw.h"
#include "platform/gfx/draw_context.h"
#include "platform/ui/ui.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;
namespace st = ui::style;

namespace {

// Three start cells, sixteen shade cells, three end cells.
constexpr int kCellsPerRow = 22;
constexpr int kMargin = 40;
constexpr int kSpinWidth = 20;

std::string ValueText(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", v);
    return buf;
}

// Value cells: 0..2 the start red, green and blue (fields 0, 2, 4), 19..21
// the end values (fields 1, 3, 5); -1 for the ramp cells.
int FieldOfCell(int cell) {
    if (cell >= 0 && cell <= 2) return 2 * cell;
    if (cell >= 19 && cell <= 21) return 2 * (cell - 19) + 1;
    return -1;
}

// A typed value: a whole number of 0..255, blanks around it allowed.
std::optional<int> HueValueOf(std::string_view text) {
    long long v = 0;
    std::size_t used = 0;
    if (!ScanLeadingInteger(text, 10, &v, &used)) return std::nullopt;
    // Only white space may follow the leading number, and the range check rejects -1 or 300
    // instead of wrapping them.
    for (std::size_t i = used; i < text.size(); ++i)
        if (!IsSpace(text[i])) return std::nullopt;
    if (v < 0 || v > 255) return std::nullopt;
    return static_cast<int>(v);
}

// Two names of one file, however spelt ("./T.HUE", another case, a link):
// the files they find are one (device and inode), or, where there is none to
// ask, the names resolve to one path.
bool SameHueFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::string pathA = FindDataFile(a), pathB = FindDataFile(b);
    std::error_code ec;
    // equivalent is asked only when both names find a file. An error there falls back to comparing
    // resolved paths, where a name that finds no file is resolved as it stands.
    if (!pathA.empty() && !pathB.empty()) {
        const bool same = std::filesystem::equivalent(pathA, pathB, ec);
        if (!ec) return same;
    }
    if (pathA.empty()) pathA = a;
    if (pathB.empty()) pathB = b;
    const std::filesystem::path resolvedA = std::filesystem::weakly_canonical(pathA, ec);
    // A path that cannot be resolved counts as a different file.
    if (ec) return false;
    const std::filesystem::path resolvedB = std::filesystem::weakly_canonical(pathB, ec);
    return !ec && resolvedA == resolvedB;
}

}  // namespace

const ui::ResponseTable& EditHue::Table() {
    using R = ui::ResponseTableOf<EditHue, ui::Window>;
    // The edit box and the up-down share kHueSpinId, so text changes reach EvCellChange and steps
    // reach EvDeltaPos.
    static const ui::ResponseTable table = R::Build({
        R::Command(ui::IdOk, &EditHue::CmOkay),
        R::Command(ui::IdCancel, &EditHue::CmCancel),
        R::Notify(kHueSpinId, ui::NotifyCode::Spin, &EditHue::EvDeltaPos),
        R::Notify(kHueSpinId, ui::NotifyCode::TextChanged, &EditHue::EvCellChange),
    });
    return table;
}

EditHue::EditHue(ui::Window* parent, const std::string& hueFile) : ui::Window(parent, hueFile), hueFile_(hueFile) {
    SetStyle(st::kPopup | st::kBorder | st::kCaption | st::kSysMenu | st::kVisible);
    MoveWindow(ui::Rect::FromSize(100, 100, 700, 600));
    bool exists = false;
    std::optional<std::string> text;
    if (!hueFile.empty()) text = ReadHueText(hueFile, &exists);
    // unreadable_ marks a file that is found but cannot be read; Okay then refuses to write over
    // it.
    existed_ = exists;
    unreadable_ = exists && !text;
    HueScan scan;
    if (text) {
        // text_ keeps the bytes as read: Okay rewrites only the changed numbers in it, and
        // FileAsRead compares the file on disk against it.
        text_ = std::move(*text);
        scan = ScanHueText(text_);
    }
    groups_ = scan.groups;
    // lines_ starts as a copy of the values read and takes every edit; groups_ keeps the spans
    // they came from.
    for (const HueGroup& g : groups_) lines_.push_back(g.values);
    // No file to write: Okay stays off.
    okay_ = new ui::Button(this, ui::ControlKind::DefaultButton, ui::IdOk, "Okay",
                           hueFile.empty() ? ui::ctl::kDisabled : 0, ui::Rect::FromSize(40, 560, 60, 25));
    cancel_ = new ui::Button(this, ui::ControlKind::Button, ui::IdCancel, "Cancel", 0,
                             ui::Rect::FromSize(600, 560, 60, 25));
    fileName_ = new ui::Edit(this, ui::ControlKind::Edit, 0, hueFile, 0, ui::Rect::FromSize(40, 5, 160, 23));
    std::string note;
    // A positive stopLine names the first line the scan did not take; those bytes stay in text_
    // and are written back unchanged.
    if (hueFile.empty()) note = kNoHueFileText;
    else if (unreadable_) note = hueFile + " cannot be read; Okay leaves it as it is.";
    else if (scan.stopLine > 0)
        note = "Line " + std::to_string(scan.stopLine) + " and after are not read; Okay keeps them as they are.";
    if (!note.empty())
        note_ = new ui::Static(this, ui::ControlKind::Static, 0, note, 0, ui::Rect::FromSize(210, 8, 460, 20));
}

void EditHue::SetupWindow() { ui::Window::SetupWindow(); }

// Only the first 32 groups are shown and editable; later ones keep their values.
int EditHue::shownLines() const { return std::min(static_cast<int>(lines_.size()), kHueEditorLinesMax); }

EditHue::Grid EditHue::GridOf() const {
    const ui::Rect c = clientRect();
    Grid g;
    const int n = shownLines();
    g.left = c.left + kMargin;
    g.top = c.top + kMargin;
    // Row height is the client height less both margins, shared among the shown rows: a 560-high
    // client with 16 rows gives (560-80)/16 = 30.
    g.rowHeight = n > 0 ? (c.height() - 2 * kMargin) / n : 0;
    g.cellWidth = (c.width() - 2 * kMargin) / kCellsPerRow;
    return g;
}

ui::Rect EditHue::CellRect(int line, int cell) const {
    const int n = shownLines();
    // A line or cell out of range gives an empty rect.
    if (line < 0 || line >= n || cell < 0 || cell >= kCellsPerRow) return {};
    const Grid g = GridOf();
    const int row = n - 1 - line;  // the highest band on top
    return ui::Rect::FromSize(g.left + cell * g.cellWidth, g.top + row * g.rowHeight, g.cellWidth, g.rowHeight);
}

void EditHue::Paint(ui::BackBuffer& buffer, const ui::Rect&) {
    gfx::DrawContext dc(buffer);
    dc.FillRect(clientRect(), gfx::Brush::Solid(ColorOf(kLightGrayColor)));
    const int n = shownLines();
    // A client too short for the margins gives rows of no height, so only the background is drawn.
    if (n == 0 || GridOf().rowHeight <= 0) return;  // an empty file: nothing to edit
    const Grid g = GridOf();
    for (int line = 0; line < n; ++line) {
        const HueLine& l = lines_[static_cast<std::size_t>(line)];
        for (int cell = 0; cell < kCellsPerRow; ++cell) {
            const ui::Rect r = CellRect(line, cell);
            const int field = FieldOfCell(cell);
            gfx::Color fill;
            if (field >= 0) {
                // A value cell shows its colour alone in its own channel, using the low byte as
                // the ramp does.
                const auto v = static_cast<std::uint8_t>(l[static_cast<std::size_t>(field)] & 0xFF);
                const int component = field / 2;
                fill = component == 0 ? gfx::Color{v, 0, 0} : component == 1 ? gfx::Color{0, v, 0} : gfx::Color{0, 0, v};
            } else {
                // Cells 3..18 are shades 0..15 of the row's ramp.
                fill = HueRampColor(l, cell - 3);
            }
            dc.FillRect(r, gfx::Brush::Solid(fill));
        }
        // Texts after the row's cells, so no neighbouring cell paints over a wide one.
        const ui::Rect first = CellRect(line, 0);
        DrawNumberLabel(dc, g.left - 2, first.top, gLegendFont, line + 1 - gBathymetryContourLevels, HJust::Right,
                        VJust::Top, kWhiteColor);
        for (int cell = 0; cell < kCellsPerRow; ++cell) {
            const int field = FieldOfCell(cell);
            if (field < 0) continue;
            const ui::Rect r = CellRect(line, cell);
            DrawNumberLabel(dc, r.left + 2, r.top + 2, gLegendFont, l[static_cast<std::size_t>(field)], HJust::Left,
                            VJust::Top, kWhiteColor);
        }
    }
}

void EditHue::CloseCellEditor() {
    const bool hadEdit = cellEdit_ != nullptr;
    if (spin_) spin_->Destroy();
    if (cellEdit_) cellEdit_->Destroy();
    spin_ = nullptr;
    cellEdit_ = nullptr;
    if (hadEdit) Invalidate();
}

void EditHue::EvLButtonDown(ui::Point p, std::uint32_t) {
    // After the message, an invalid typed value keeps the box open and the click does nothing
    // else.
    if (!TakeTypedValue()) return;
    CloseCellEditor();
    const int n = shownLines();
    if (n == 0) return;
    for (int line = 0; line < n; ++line) {
        for (int cell = 0; cell < kCellsPerRow; ++cell) {
            const ui::Rect r = CellRect(line, cell);
            if (!r.contains(p)) continue;
            const int field = FieldOfCell(cell);
            // A ramp cell closes any open box and opens none.
            if (field < 0) return;
            selectedLine_ = line;
            selectedField_ = field;
            const int value = lines_[static_cast<std::size_t>(line)][static_cast<std::size_t>(field)];
            // The box shows a whole value, sign and all, however narrow the
            // cells; the up-down goes beside it, right of it where the window
            // has room for the toolkit's up-down, else left of it.
            const ui::Size least = ui::EditSize("-000");
            // The box is at least as wide as "-000" needs. It starts 5 left of the cell but is
            // pulled left so it never passes the client's right edge.
            const int width = std::max(r.width() + 5, least.width);
            const int right = clientRect().right;
            const ui::Rect box = ui::Rect::FromSize(std::min(r.left - 5, right - width), r.top, width,
                                                    std::max(r.height(), least.height));
            const int spinWidth = std::max(kSpinWidth, ui::UpDownSize().width);
            const int spinLeft = box.right + spinWidth <= right ? box.right : box.left - spinWidth;
            spin_ = new ui::UpDown(this, ui::ControlKind::UpDown, kHueSpinId, "", 0,
                                   ui::Rect::FromSize(spinLeft, box.top, kSpinWidth, 35));
            spin_->SetRange(0, 255);
            spin_->SetPosition(value);
            cellEdit_ = new ui::Edit(this, ui::ControlKind::Edit, kHueSpinId, ValueText(value), 0, box);
            cellEdit_->SetTextLimit(16);
            spin_->Create();
            cellEdit_->Create();
            return;
        }
    }
}

void EditHue::EvRButtonDown(ui::Point, std::uint32_t) {}

void EditHue::SetSelectedValue(int value) {
    if (selectedLine_ < 0 || selectedLine_ >= static_cast<int>(lines_.size())) return;
    lines_[static_cast<std::size_t>(selectedLine_)][static_cast<std::size_t>(selectedField_)] = value;
    if (spin_) spin_->SetPosition(value);
    Invalidate();
}

void EditHue::EvDeltaPos(ui::Notification& n) {
    n.refuse = true;  // the position is set here, held to the range
    if (!spin_) return;
    // The step is applied to the up-down's own position and clamped, so stepping past 0 or 255
    // stays there; the box text follows.
    const int value = std::clamp(spin_->position() + n.delta, 0, 255);
    if (cellEdit_) cellEdit_->SetText(ValueText(value));
    SetSelectedValue(value);
}

void EditHue::EvCellChange(ui::Notification&) {
    if (!cellEdit_) return;
    // Text that is not yet a valid value, such as an empty box mid-typing, is ignored here;
    // TakeTypedValue reports it later.
    if (const std::optional<int> v = HueValueOf(cellEdit_->text())) SetSelectedValue(*v);
}

bool EditHue::TakeTypedValue() {
    if (!cellEdit_) return true;
    const std::optional<int> v = HueValueOf(cellEdit_->text());
    // An invalid value stops the caller: the click or Okay does nothing more and the box stays
    // open.
    if (!v) {
        ui::MessageBox(this, "\"" + cellEdit_->text() + "\" is not a whole number from 0 to 255.", "Problem in colour value",
                       ui::Buttons::Ok, ui::Icon::Exclamation);
        return false;
    }
    SetSelectedValue(*v);
    return true;
}

bool EditHue::FileAsRead() {
    bool exists = false;
    const std::optional<std::string> now = ReadHueText(hueFile_, &exists);
    // Unchanged means the file is found now as it was then, and either holds the same bytes or, if
    // it was absent, is still absent. A file that was read then but cannot be read now counts as
    // changed.
    if (exists == existed_ && (now ? *now == text_ : !exists)) return true;
    ui::MessageBox(this,
                   hueFile_ + " has changed since this editor read it. Okay would undo that change, so nothing is "
                              "written. Cancel, then open the editor again to edit the file as it is now.",
                   "File changed", ui::Buttons::Ok, ui::Icon::Exclamation);
    return false;
}

void EditHue::CmOkay() {
    if (hueFile_.empty()) {
        ui::MessageBox(this, kNoHueFileText, "No hue file", ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    if (!TakeTypedValue()) return;
    // The window still closes, without writing.
    if (unreadable_) {
        ui::MessageBox(this, hueFile_ + " could not be read, so it is not written.", "Can't write file", ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        CloseWindow(ui::IdOk);
        return;
    }
    // The name box may name another file. Only when it names the file that was read is that file
    // checked for changes first.
    const std::string name = fileName_ ? fileName_->text() : hueFile_;
    if (SameHueFile(name, hueFile_) && !FileAsRead()) return;
    // An empty name or a failed write shows the error, and the window closes either way.
    if (name.empty() || !WriteHueText(name, HueTextWith(text_, groups_, lines_)))
        ui::MessageBox(this, "File write error", "Can't write file", ui::Buttons::Ok, ui::Icon::Exclamation);
    CloseWindow(ui::IdOk);
}

void EditHue::CmCancel() { CloseWindow(ui::IdCancel); }

EditHue* OpenHueEditor(ui::Window* owner, const std::string& hueFile) {
    if (hueFile.empty()) {
        ui::MessageBox(owner, kNoHueFileText, "No hue file", ui::Buttons::Ok, ui::Icon::Information);
        return nullptr;
    }
    // An editor already open on the same file, however the name is spelt, is brought forward
    // instead of opening a second one. An editor being destroyed is passed over.
    for (ui::Window* w : owner->children()) {
        auto* open = dynamic_cast<EditHue*>(w);
        if (!open || open->destroying() || !SameHueFile(open->hueFile(), hueFile)) continue;
        open->Show(ui::ShowCommand::Show);
        open->SetFocus();
        return open;
    }
    auto* editor = new EditHue(owner, hueFile);
    editor->Create();
    return editor;
}

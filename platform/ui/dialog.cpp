/*
 * Keeps dialog templates in one process-wide map keyed by id and builds Dialog windows from them.
 * The constructor copies the template, asks the backend for base units of its font, converts the
 * template rectangle to pixels, places the dialog and creates one control per item. Execute runs
 * the modal loop through backend::RunModal. EndDialog and CloseWindow end that loop, and ended_
 * records an end that came before the loop started. For a dialog that is not modal, EndDialog
 * destroys the window instead.
 */
#include "platform/ui/dialog.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/ui/backend.h"
#include "platform/ui/dialog_templates.h"

namespace platform::ui {
namespace {

// A function-local static, so the map is built on first use whatever order the program's static
// objects are initialised in.
std::map<int, DialogTemplate>& Templates() {
    static std::map<int, DialogTemplate> t;
    return t;
}

// Picks the concrete class for each control kind. Kinds that share a class pass their kind along
// so the control can tell them apart. A value outside the listed kinds gives nullptr, and the
// constructor ignores the result either way.
Control* MakeControl(Window* parent, const DialogItem& item, const Rect& r) {
    switch (item.kind) {
        case ControlKind::Button:
        case ControlKind::DefaultButton: return new Button(parent, item.kind, item.id, item.text, item.style, r);
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: return new CheckBox(parent, item.kind, item.id, item.text, item.style, r);
        case ControlKind::GroupBox:
        case ControlKind::Static: return new Static(parent, item.kind, item.id, item.text, item.style, r);
        case ControlKind::Edit: return new Edit(parent, item.kind, item.id, item.text, item.style, r);
        case ControlKind::ListBox: return new ListBox(parent, item.kind, item.id, item.text, item.style, r);
        case ControlKind::ComboBox: return new ComboBox(parent, item.kind, item.id, item.text, item.style, r);
        case ControlKind::ScrollBar:
        case ControlKind::Slider: return new ScrollBar(parent, item.kind, item.id, item.text, item.style, r);
        case ControlKind::UpDown: return new UpDown(parent, item.kind, item.id, item.text, item.style, r);
        case ControlKind::DateTimePicker:
            return new DateTimePicker(parent, item.kind, item.id, item.text, item.style, r);
    }
    return nullptr;
}

}  // namespace

void RegisterDialogTemplate(DialogTemplate t) {
    // The id is read before the move because t is left moved-from afterwards. An id that already
    // exists is overwritten in place.
    const int id = t.id;
    Templates()[id] = std::move(t);
}

const DialogTemplate* FindDialogTemplate(int id) {
    auto it = Templates().find(id);
    // The pointer points into the map, so ClearDialogTemplates invalidates it, and registering the
    // same id again changes what it points to.
    return it == Templates().end() ? nullptr : &it->second;
}

void ClearDialogTemplates() { Templates().clear(); }

ControlFont FontOfControl(const DialogTemplate& t, std::uint32_t controlStyle) {
    // Fixed pitch is tested first, so it wins when both style bits are set.
    if (controlStyle & ctl::kFixedPitch) return {"Courier", 10};
    if (controlStyle & ctl::kDialogFont) {
        // A default-constructed template supplies the normal face and size, so they stay in step
        // with the defaults in DialogTemplate.
        const DialogTemplate normal;
        return {normal.fontFace, normal.fontSize};
    }
    return {t.fontFace, t.fontSize};
}

std::vector<int> DialogTemplateIds() {
    std::vector<int> ids;
    // std::map iterates in key order, which is why the ids come out ascending.
    for (const auto& [id, t] : Templates()) ids.push_back(id);
    return ids;
}

Size DialogBaseUnitsOf(int alphabetWidth, int lineHeight) {
    // Average character width, rounded: an alphabet 312 pixels wide gives (12 + 1) / 2 = 6. A zero
    // width or zero height still yields 1.
    return {std::max((alphabetWidth / 26 + 1) / 2, 1), std::max(lineHeight, 1)};
}

Rect MapDialogUnits(const Rect& du, Size baseUnits) {
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. With base {6, 13}, left 10 maps to 15 and top 8 maps to 13.
    auto x = [&](int v) { return v * baseUnits.width / 4; };
    auto y = [&](int v) { return v * baseUnits.height / 8; };
    return {x(du.left), y(du.top), x(du.right), y(du.bottom)};
}

const ResponseTable& Dialog::Table() {
    using R = ResponseTableOf<Dialog, Window>;
    // Built once. OK and Cancel go through private entry points, which call the virtual CmOk and
    // CmCancel so overrides are honoured.
    static const ResponseTable table = R::Build({
        R::Command(IdOk, &Dialog::CmOkEntry),
        R::Command(IdCancel, &Dialog::CmCancelEntry),
    });
    return table;
}

Dialog::Dialog(Window* parent, int templateId) : Window(parent), templateId_(templateId) {
    // For an unknown id, template_ stays default: an empty caption, an empty rectangle and no
    // items.
    if (const DialogTemplate* t = FindDialogTemplate(templateId)) template_ = *t;
    SetStyle(style::kPopup | style::kBorder |
             ((template_.style & dlg::kNoCaption) ? 0u : style::kCaption | style::kSysMenu));
    SetCaption(template_.caption);
    baseUnits_ = backend::DialogBaseUnits(template_.fontFace, template_.fontSize);
    Rect r = MapDialogRect(template_.rect);
    // A dialog with no parent has no client area to be placed against, so it is centred as well.
    if (template_.style & dlg::kCenter || !parent) {
        const Size s = ScreenSize();
        r = Rect::FromSize((s.width - r.width()) / 2, (s.height - r.height()) / 2, r.width(), r.height());
    } else {
        // The template rectangle is relative to the parent's client origin, so it is shifted to
        // screen coordinates.
        r = r.translated(parent->ClientToScreen({0, 0}));
    }
    MoveWindow(r);
    for (const DialogItem& item : template_.items) MakeControl(this, item, MapDialogRect(item.rect));
}

Dialog::~Dialog() = default;

Rect Dialog::MapDialogRect(const Rect& du) const { return MapDialogUnits(du, baseUnits_); }

Control* Dialog::control(int id) const { return dynamic_cast<Control*>(ChildWithId(id)); }

// Resets the modal state on each call, so a dialog can be executed again.
int Dialog::Execute() {
    modal_ = true;
    result_ = IdCancel;
    ended_ = false;
    // Create may end the dialog itself during setup. In that case ended_ is set and the stored
    // result is returned without the dialog being shown.
    if (!created() && !Create()) return -1;
    if (ended_) return result_;
    Show(ShowCommand::Show);
    running_ = true;
    const int r = backend::RunModal(*this);
    running_ = false;
    Show(ShowCommand::Hide);
    return r;
}

void Dialog::EndDialog(int result) {
    result_ = result;
    if (modal_) {
        // Outside the loop there is nothing to stop yet, so ended_ lets Execute return early.
        // Clearing running_ is also what the headless RunModal checks to stop its rounds.
        if (running_) backend::EndModal(*this, result);
        else ended_ = true;
        running_ = false;
    } else {
        Destroy();
    }
}

bool Dialog::CloseWindow(int result) {
    if (!modal_) return Window::CloseWindow(result);
    // CanClose may veto the close, in which case the dialog keeps running and false is returned.
    if (!CanClose()) return false;
    EndDialog(result);
    return true;
}

void Dialog::CmOk() { CloseWindow(IdOk); }
// Cancel ends the dialog directly, without asking CanClose, while OK goes through CloseWindow and
// so through CanClose.
void Dialog::CmCancel() { EndDialog(IdCancel); }

}  // namespace platform::ui

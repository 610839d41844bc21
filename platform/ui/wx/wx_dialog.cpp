// Peers of dialogs and their modal runs, message boxes and the bell.
#include <gtk/gtk.h>
#include <wx/artprov.h>

#include <algorithm>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_templates.h"
#include "platform/ui/wx/wx_internal.h"

namespace platform::ui {
using namespace wxbackend;
namespace {

wxFont TemplateFont(std::string_view face, int pointSize) {
    return wxFont(wxFontInfo(pointSize > 0 ? pointSize : 8).FaceName(Text(face)));
}

// Without a window manager nobody gives a modal window the keyboard as it
// comes up, nor its owner back as it goes: the layer does, the way the frame
// takes it back when asked for the focus.
void TakeKeyboard(wxWindow* w) {
    auto* top = w ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(w)) : nullptr;
    if (!TitleBarsDrawn()) BringForward(top);
}

// Runs a modal window to its end, the keyboard with it while it is up.
int RunWithKeyboard(wxDialog& modal) {
    wxWindow* owner = modal.GetParent();
    const int result = modal.ShowModal();
    TakeKeyboard(owner);
    return result;
}

class DialogPeer final : public WxPeer {
public:
    explicit DialogPeer(Dialog& d) : WxPeer(d), dialog_model_(d) {
        const Rect r = d.rect();
        const long style = (d.style() & style::kCaption) ? wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX : wxBORDER_SIMPLE;
        dialog_ = new wxDialog(ParentTopLevel(d), wxID_ANY, Text(d.caption()), wxPoint(r.left, r.top),
                               wxDefaultSize, style);
        // The controls write in the font the template's units were measured
        // with, or their labels outgrow their boxes.
        dialog_->SetFont(TemplateFont(d.dialogTemplate().fontFace, d.dialogTemplate().fontSize));
        dialog_->SetClientSize(std::max(r.width(), 1), std::max(r.height(), 1));
        asked_ = wxPoint(r.left, r.top);
        // A window manager places a new dialog itself, centred over its owner
        // whatever the program asked; once it is on the screen it goes back
        // to the place its template gives.
        g_signal_connect_after(dialog_->GetHandle(), "map-event", G_CALLBACK(&DialogPeer::Mapped), this);
        KeepOwnedWindowsAbove(*dialog_);
        dialog_->Bind(wxEVT_CLOSE_WINDOW, Guard<wxCloseEvent>([this](wxCloseEvent& e) {
            if (e.CanVeto()) e.Veto();
            Message m;
            m.target = &model_;
            m.kind = MessageKind::Close;
            Post(m);
        }));
        // Escape cancels and Enter presses the default button through the
        // dialog's own table, not around it; in a multi-line edit Enter is a line break.
        dialog_->Bind(wxEVT_CHAR_HOOK, Guard<wxKeyEvent>([this](wxKeyEvent& e) {
            const int key = e.GetKeyCode();
            if (key == WXK_ESCAPE) {
                Later([this] { model_.ControlCommand(IdCancel); });
                return;
            }
            // A focused button takes Enter itself, as it does on Windows.
            auto* focus = dynamic_cast<wxWindow*>(e.GetEventObject());
            const auto* edit = dynamic_cast<wxTextCtrl*>(focus);
            const int button = DefaultButtonId();
            if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || (edit && edit->IsMultiLine()) ||
                dynamic_cast<wxButton*>(focus) || button == 0) {
                e.Skip();
                return;
            }
            Later([this, button] { model_.ControlCommand(button); });
        }));
    }
    ~DialogPeer() override {
        g_signal_handlers_disconnect_by_data(dialog_->GetHandle(), this);
        if (dialog_->IsModal()) dialog_->EndModal(wxID_CANCEL);
        dialog_->Hide();
        dialog_->Destroy();
    }

    wxWindow* container() override { return dialog_; }
    wxWindow* native() override { return dialog_; }
    void Show(bool visible) override {
        if (visible && dialog_model_.modal()) return;  // ShowModal shows it
        if (!visible && dialog_->IsModal()) return;
        // Shown again, it comes back where it was, moved by hand or not.
        if (!visible && dialog_->IsShown()) asked_ = dialog_->GetPosition();
        dialog_->Show(visible);
    }
    void Move(const Rect& r) override {
        asked_ = wxPoint(r.left, r.top);
        dialog_->SetPosition(asked_);
        dialog_->SetClientSize(std::max(r.width(), 1), std::max(r.height(), 1));
    }
    void SetCaption(std::string_view text) override { dialog_->SetTitle(Text(text)); }

    wxDialog* dialog() const { return dialog_; }
    // The template's default button, 0 when it has none.
    int DefaultButtonId() const {
        for (const DialogItem& item : dialog_model_.dialogTemplate().items)
            if (item.kind == ControlKind::DefaultButton) return item.id;
        return 0;
    }

private:
    // Where it was asked to be, pulled in whole onto a screen smaller than the template supposes.
    static gboolean Mapped(GtkWidget* widget, GdkEvent*, gpointer self) {
        auto* peer = static_cast<DialogPeer*>(self);
        wxPoint at = peer->asked_;
        GdkDisplay* display = gtk_widget_get_display(widget);
        GdkWindow* window = gtk_widget_get_window(widget);
        if (GdkMonitor* monitor = display && window ? gdk_display_get_monitor_at_window(display, window) : nullptr) {
            GdkRectangle area;
            gdk_monitor_get_workarea(monitor, &area);
            GdkRectangle frame;
            gdk_window_get_frame_extents(window, &frame);
            at.x = std::max(area.x, std::min(at.x, area.x + area.width - frame.width));
            at.y = std::max(area.y, std::min(at.y, area.y + area.height - frame.height));
        }
        gtk_window_move(GTK_WINDOW(widget), at.x, at.y);
        if (peer->dialog_->IsModal()) TakeKeyboard(peer->dialog_);
        return FALSE;
    }

    Dialog& dialog_model_;
    wxDialog* dialog_;
    wxPoint asked_;
};
}  // namespace

std::unique_ptr<WxPeer> wxbackend::MakeDialogPeer(Dialog& d) { return std::make_unique<DialogPeer>(d); }

namespace {

struct BoxButton {
    int wxId;
    const char* label;
    int result;
};

std::vector<BoxButton> BoxButtons(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok: return {{wxID_OK, "OK", IdOk}};
        case Buttons::OkCancel: return {{wxID_OK, "OK", IdOk}, {wxID_CANCEL, "Cancel", IdCancel}};
        case Buttons::RetryCancel: return {{wxID_RETRY, "&Retry", IdRetry}, {wxID_CANCEL, "Cancel", IdCancel}};
        case Buttons::AbortRetryIgnore:
            return {{wxID_ABORT, "&Abort", IdAbort}, {wxID_RETRY, "&Retry", IdRetry}, {wxID_IGNORE, "&Ignore", IdIgnore}};
        case Buttons::YesNoCancel:
            return {{wxID_YES, "&Yes", IdYes}, {wxID_NO, "&No", IdNo}, {wxID_CANCEL, "Cancel", IdCancel}};
        case Buttons::YesNo: return {{wxID_YES, "&Yes", IdYes}, {wxID_NO, "&No", IdNo}};
    }
    return {{wxID_OK, "OK", IdOk}};
}

// What Escape, the close box and the program's end answer: Cancel where
// there is one, else the answer that does nothing.
int DismissId(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok: return wxID_OK;
        case Buttons::YesNo: return wxID_NO;
        case Buttons::AbortRetryIgnore: return wxID_ABORT;
        default: return wxID_CANCEL;
    }
}

wxArtID IconArt(Icon icon) {
    switch (icon) {
        case Icon::Stop: return wxART_ERROR;
        case Icon::Question: return wxART_QUESTION;
        case Icon::Exclamation: return wxART_WARNING;
        case Icon::Information: return wxART_INFORMATION;
        case Icon::None: break;
    }
    return {};
}

// Wide enough that the window manager shows the whole caption: the caption is
// often all that names what went wrong. Its title font is bold and a little
// larger than the dialog's; the rest is room for the title bar's buttons.
int CaptionWidth(wxWindow& box, const wxString& caption) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.15);
    wxClientDC dc(&box);
    dc.SetFont(font);
    return dc.GetTextExtent(caption).x + 140;
}

// Centred over the owner's window, pulled in whole onto its screen; a window
// manager may place it itself, so it goes there again once mapped, and takes
// the keyboard then.
void CentreOver(wxDialog& box, wxWindow* parent) {
    // An owner not on the screen yet (a box during the start) leaves the screen to centre on.
    const Size screen = ScreenSize();
    const wxRect over = parent && parent->IsShownOnScreen() ? parent->GetScreenRect()
                                                            : wxRect(0, 0, screen.width, screen.height);
    const wxSize size = box.GetSize();
    wxPoint at(over.x + (over.width - size.x) / 2, over.y + (over.height - size.y) / 2);
    at.x = std::max(0, std::min(at.x, screen.width - size.x));
    at.y = std::max(0, std::min(at.y, screen.height - size.y));
    box.SetPosition(at);
    struct Mapped {
        wxDialog* box;
        wxPoint at;
    };
    g_signal_connect_data(
        box.GetHandle(), "map-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer p) -> gboolean {
            const auto* mapped = static_cast<const Mapped*>(p);
            gtk_window_move(GTK_WINDOW(w), mapped->at.x, mapped->at.y);
            TakeKeyboard(mapped->box);
            return FALSE;
        }),
        new Mapped{&box, at}, [](gpointer p, GClosure*) { delete static_cast<Mapped*>(p); }, G_CONNECT_AFTER);
}

}  // namespace

int MessageBox(Window* owner, std::string_view text, std::string_view caption, Buttons buttons, Icon icon) {
    EnsureStarted();
    WxPeer* p = PeerOf(owner);
    return ShowBox(p ? wxGetTopLevelParent(p->container()) : nullptr, Text(text), Text(caption), buttons, icon);
}

int wxbackend::ShowBox(wxWindow* parent, const wxString& text, const wxString& caption, Buttons buttons, Icon icon) {
    const std::vector<BoxButton> list = BoxButtons(buttons);
    auto resultOf = [&](int wxId) {
        for (const BoxButton& b : list)
            if (b.wxId == wxId) return b.result;
        return list.front().result;
    };
    if (!Started() || ModalLoopsEnded()) return resultOf(DismissId(buttons));
    wxDialog box(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    auto* top = new wxBoxSizer(wxVERTICAL);
    if (!caption.empty() && !TitleBarsDrawn()) {
        auto* title = new wxStaticText(&box, wxID_ANY, caption);
        title->SetFont(title->GetFont().Bold());
        top->Add(title, 0, wxLEFT | wxRIGHT | wxTOP, 12);
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (const wxArtID art = IconArt(icon); !art.empty())
        row->Add(new wxStaticBitmap(&box, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0,
                 wxRIGHT | wxALIGN_TOP, 12);
    auto* label = new wxStaticText(&box, wxID_ANY, text);
    label->Wrap(std::max(ScreenSize().width * 2 / 3, 200));
    row->Add(label, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 1, wxALL | wxEXPAND, 12);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    wxButton* first = nullptr;
    for (const BoxButton& b : list) {
        auto* button = new wxButton(&box, b.wxId, Text(b.label));
        button->Bind(wxEVT_BUTTON, [&box, id = b.wxId](wxCommandEvent&) { box.EndModal(id); });
        buttonRow->Add(button, 0, wxLEFT | wxRIGHT, 4);
        if (!first) first = button;
    }
    top->Add(buttonRow, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    const int dismiss = DismissId(buttons);
    const bool canDismiss = std::any_of(list.begin(), list.end(), [&](const BoxButton& b) {
        return b.wxId == dismiss && (b.wxId == wxID_CANCEL || buttons == Buttons::Ok);
    });
    box.SetEscapeId(canDismiss ? dismiss : wxID_NONE);
    box.SetAffirmativeId(wxID_NONE);
    box.Bind(wxEVT_CLOSE_WINDOW, [&box, canDismiss, dismiss](wxCloseEvent& e) {
        if (canDismiss) box.EndModal(dismiss);
        else if (e.CanVeto()) e.Veto();
    });
    top->SetMinSize(wxSize(CaptionWidth(box, caption), -1));
    box.SetSizerAndFit(top);
    if (first) {
        first->SetDefault();
        first->SetFocus();
    }
    CentreOver(box, parent);
    const ModalRun run([&box, dismiss] {
        if (box.IsModal()) box.EndModal(dismiss);
    });
    return resultOf(RunWithKeyboard(box));
}

void Beep(BeepKind) {
    EnsureStarted();
    if (Started()) wxBell();
}

namespace backend {

int RunModal(Dialog& d) {
    auto* p = dynamic_cast<DialogPeer*>(d.peer());
    if (!p) return d.result();
    if (ModalLoopsEnded()) {
        d.EndDialog(IdCancel);
        return d.result();
    }
    const ModalRun run([&d] {
        if (d.running()) d.EndDialog(IdCancel);
    });
    RunWithKeyboard(*p->dialog());
    return d.result();
}

void EndModal(Dialog& d, int result) {
    auto* p = dynamic_cast<DialogPeer*>(d.peer());
    if (p && p->dialog()->IsModal()) p->dialog()->EndModal(result);
}

Size DialogBaseUnits(std::string_view face, int pointSize) {
    EnsureStarted();
    if (!Started()) return {6, 13};
    wxScreenDC dc;
    dc.SetFont(TemplateFont(face, pointSize));
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(kBaseUnitAlphabet, &w, &h);
    return DialogBaseUnitsOf(static_cast<int>(w), static_cast<int>(h));
}

}  // namespace backend
}  // namespace platform::ui

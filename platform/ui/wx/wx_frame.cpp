// Peers of frames and popup windows.
#include <optional>

#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/native_ids.h"
#include "platform/ui/recent_files.h"
#include "platform/ui/wx/screen_saver.h"
#include "platform/ui/wx/wx_internal.h"

namespace platform::ui {
using namespace wxbackend;
namespace {

// Maps the layer's style bits onto wx frame styles: for example kCaption|kSysMenu|kThickFrame
// gives wxCAPTION|wxSYSTEM_MENU|wxCLOSE_BOX|wxRESIZE_BORDER, while kMinimizeBox and kMaximizeBox
// only count when a caption is asked for.
long FrameStyle(std::uint32_t s, bool owned) {
    // A frame with an owner floats above it and gets no taskbar entry of its own.
    long style = owned ? wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR : 0;
    // Without a caption nothing is decorated, a sizing frame included: the
    // window manager would give a resizable window a whole title bar.
    if (!(s & style::kCaption)) return style | ((s & style::kBorder) ? wxBORDER_SIMPLE : wxBORDER_NONE);
    style |= wxCAPTION;
    if (s & style::kSysMenu) style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if (s & style::kMinimizeBox) style |= wxMINIMIZE_BOX;
    if (s & style::kMaximizeBox) style |= wxMAXIMIZE_BOX;
    if (s & style::kThickFrame) style |= wxRESIZE_BORDER;
    return style;
}

// Frames and popup windows: a native frame around a canvas, with the frame's
// menu bar (real menus when every bar item is a popup, else a strip of
// buttons, since a native bar cannot hold plain commands).
class TopLevelPeer final : public CanvasPeer {
public:
    // The canvas fills the frame through sizer_, and a button strip, when there is one, is later
    // inserted above it in the same sizer.
    explicit TopLevelPeer(Window& w) : CanvasPeer(w) {
        const Rect r = w.rect();
        wxWindow* owner = ParentTopLevel(w);
        frame_ = new wxFrame(owner, wxID_ANY, Text(w.caption()), wxPoint(r.left, r.top), wxDefaultSize,
                             FrameStyle(w.style(), owner != nullptr));
        // The canvas and the strip cover the client area: no erase of the
        // frame, whose device context would be built at every paint below it.
        frame_->SetBackgroundStyle(wxBG_STYLE_PAINT);
        sizer_ = new wxBoxSizer(wxVERTICAL);
        auto* c = new Canvas(frame_, Rect::FromSize(0, 0, r.width(), r.height()));
        sizer_->Add(c, 1, wxEXPAND);
        frame_->SetSizer(sizer_);
        BindCanvas(c, true);
        // Closing is the model's choice: the native close is vetoed and a Close message is posted,
        // so the frame only goes when the peer is destroyed.
        frame_->Bind(wxEVT_CLOSE_WINDOW, Guard<wxCloseEvent>([this](wxCloseEvent& e) {
            if (e.CanVeto()) e.Veto();
            Message m;
            m.target = &model_;
            m.kind = MessageKind::Close;
            Post(m);
        }));
        // The message's code is 1 on activation and 0 on deactivation; Skip lets the toolkit's own
        // handling run as well.
        frame_->Bind(wxEVT_ACTIVATE, Guard<wxActivateEvent>([this](wxActivateEvent& e) {
            Message m;
            m.target = &model_;
            m.kind = MessageKind::Activate;
            m.code = e.GetActive() ? 1u : 0u;
            Post(m);
            e.Skip();
        }));
        // Native menu ids are mapped back to the layer's ids, and an id the map does not know
        // posts nothing.
        frame_->Bind(wxEVT_MENU, Guard<wxCommandEvent>([this](wxCommandEvent& e) {
            if (const std::optional<int> id = MenuNativeIds().FromNative(e.GetId())) PostCommand(*id);
        }));
        // Enablers run with rebuilding_ set, so that a FrameChanged they cause does not queue a
        // rebuild of the bar that is opening; their states are then copied onto the native bar.
        frame_->Bind(wxEVT_MENU_OPEN, Guard<wxMenuEvent>([this](wxMenuEvent& e) {
            auto* f = dynamic_cast<Frame*>(&model_);
            if (f && f->menu() && frame_->GetMenuBar()) {
                rebuilding_ = true;
                f->RunMenuEnablers(*f->menu());
                rebuilding_ = false;
                ApplyStates(*f->menu(), *frame_->GetMenuBar());
            }
            e.Skip();
        }));
        frame_->SetClientSize(std::max(r.width(), 1), std::max(r.height(), 1));
        RebuildBar();
        KeepOwnedWindowsAbove(*frame_);
    }
    // The screen saver hold is let go before the frame it was taken for is hidden and destroyed.
    ~TopLevelPeer() override {
        screenSaver_.Release();
        if (frame_) {
            frame_->Hide();
            frame_->Destroy();  // wx deletes top-level windows at idle time
        }
    }

    // Children are placed on the canvas, while showing, moving and the title go to the frame.
    wxWindow* container() override { return canvas_; }
    wxWindow* native() override { return frame_; }
    void Show(bool visible) override {
        frame_->Show(visible);
        if (visible) {
            NoFrameSyncWithoutManager(frame_->GetHandle());
            canvas_->SetFocus();
            screenSaver_.Shown(frame_);
        }
    }
    // Focus asked of a window that is up, perhaps under others: it comes to
    // the front, under the windows it owns.
    void SetFocus() override {
        BringForward(frame_);
        canvas_->SetFocus();
    }
    void HoldOffScreenSaver(bool on) override { screenSaver_.Want(on, frame_); }
    void Maximize() override {
        frame_->Maximize(true);
        // Without a window manager nothing maximises: fill the work area ourselves.
        frame_->SetSize(wxGetClientDisplayRect());
    }
    // The strip sits inside the client area, so its height is added: a 640x480 rect with a
    // 24-pixel strip asks for a 640x504 client.
    void Move(const Rect& r) override {
        frame_->SetPosition(wxPoint(r.left, r.top));
        frame_->SetClientSize(std::max(r.width(), 1), std::max(r.height(), 1) + StripHeight());
    }
    void SetCaption(std::string_view text) override { frame_->SetTitle(Text(text)); }
    // Several changes before idle give one rebuild, and changes made during a rebuild or an
    // enabler run are ignored.
    void FrameChanged() override {
        if (rebuilding_ || rebuildQueued_) return;
        rebuildQueued_ = true;
        Later([this] {
            rebuildQueued_ = false;
            RebuildBar();
        });
    }

private:
    int StripHeight() const { return strip_ ? strip_->GetSize().y : 0; }

    void PostCommand(int id) {
        Message m;
        m.target = &model_;
        m.kind = MessageKind::Command;
        m.code = static_cast<std::uint32_t>(id);
        Post(m);
    }

    // Recent-file entries are refreshed under rebuilding_ so the change does not queue another
    // rebuild; then the old strip or bar is removed before the new one is built.
    void RebuildBar() {
        auto* f = dynamic_cast<Frame*>(&model_);
        Menu* bar = f ? f->menu() : nullptr;
        rebuilding_ = true;
        if (bar && f->recentFiles()) f->recentFiles()->UpdateMenu(*bar);
        rebuilding_ = false;
        // A native bar is used only when the bar has items and every one is a popup: File and Edit
        // popups next to a plain Run item give a strip instead.
        bool allPopups = bar && bar->count() > 0;
        for (int i = 0; bar && i < bar->count(); ++i) allPopups = allPopups && bar->item(i).popup;
        // The canvas size is taken before the strip goes, so it can be restored once the new strip
        // is in place.
        const wxSize client = canvas_->GetClientSize();
        if (strip_) {
            sizer_->Detach(strip_);
            strip_->Destroy();
            strip_ = nullptr;
        }
        // The bar is detached from the frame before it is deleted.
        wxMenuBar* old = frame_->GetMenuBar();
        frame_->SetMenuBar(nullptr);
        delete old;
        if (bar && allPopups) {
            auto* mb = new wxMenuBar;
            for (int i = 0; i < bar->count(); ++i) mb->Append(BuildMenu(*bar->subMenu(i)), Text(bar->item(i).text));
            frame_->SetMenuBar(mb);
        } else if (bar && bar->count() > 0) {
            strip_ = new wxPanel(frame_);
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            for (int i = 0; i < bar->count(); ++i) {
                const MenuItem& it = bar->item(i);
                if (it.separator) continue;
                auto* b = new wxButton(strip_, wxID_ANY, Text(it.text), wxDefaultPosition, wxDefaultSize,
                                       wxBU_EXACTFIT | wxBORDER_NONE);
                b->Enable(it.enabled);
                const int id = it.id;
                const int pos = i;
                // The button keeps its position and looks the submenu up at click time; with none
                // there it posts the item's id, else it shows the popup and posts the choice,
                // where 0 means nothing was chosen.
                b->Bind(wxEVT_BUTTON, Guard<wxCommandEvent>([this, id, pos, b](wxCommandEvent&) {
                    auto* fr = dynamic_cast<Frame*>(&model_);
                    Menu* popup = fr && fr->menu() ? fr->menu()->subMenu(pos) : nullptr;
                    if (!popup) {
                        PostCommand(id);
                        return;
                    }
                    // The popup opens at the button's bottom-left corner, in screen coordinates.
                    const wxPoint at = b->GetScreenPosition() + wxPoint(0, b->GetSize().y);
                    if (const int chosen = fr->TrackPopupMenu(*popup, {at.x, at.y})) PostCommand(chosen);
                }));
                row->Add(b, 0, wxALL, 1);
            }
            strip_->SetSizer(row);
            // Index 0 puts the strip above the canvas.
            sizer_->Insert(0, strip_, 0, wxEXPAND);
        }
        sizer_->Layout();
        // Only a shown frame that is not maximized is resized, so its canvas keeps its size while
        // the strip's height is added or taken away.
        if (frame_->IsShown() && !frame_->IsMaximized()) {
            frame_->SetClientSize(client.x, client.y + StripHeight());
        }
        frame_->Layout();
    }

    wxFrame* frame_ = nullptr;
    wxBoxSizer* sizer_ = nullptr;
    // Null when the bar is native or when there is no bar.
    wxPanel* strip_ = nullptr;
    ScreenSaverHold screenSaver_;
    bool rebuilding_ = false;
    // Set from FrameChanged until the queued rebuild runs, so at most one rebuild is pending.
    bool rebuildQueued_ = false;
};
}  // namespace

std::unique_ptr<WxPeer> wxbackend::MakeTopLevelPeer(Window& w) { return std::make_unique<TopLevelPeer>(w); }

}  // namespace platform::ui

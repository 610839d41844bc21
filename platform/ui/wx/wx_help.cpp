// The manual window over wxHtmlWindow: a frame of its own beside the main
// window, with Contents, Back and Forward above the page.
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

#include "platform/ui/app.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/wx/wx_internal.h"

namespace platform::ui {

namespace {

using wxbackend::Text;

wxString PageUrl(const std::string& path, const std::string& anchor) {
    wxString url = wxFileSystem::FileNameToURL(wxFileName(Text(path)));
    if (!anchor.empty()) url += "#" + Text(anchor);
    return url;
}

// Only the manual's own files: a link out of it would need a browser, and a
// kiosk must not open one.
bool LeavesTheManual(const wxString& url) {
    const wxString lower = url.Lower();
    return lower.Contains(":") && !lower.StartsWith("file:") && !lower.StartsWith("#");
}

class ManualPage final : public wxHtmlWindow {
public:
    explicit ManualPage(wxWindow* parent) : wxHtmlWindow(parent, wxID_ANY) {}

    void OnLinkClicked(const wxHtmlLinkInfo& link) override {
        if (LeavesTheManual(link.GetHref())) {
            wxBell();
            return;
        }
        wxHtmlWindow::OnLinkClicked(link);
    }
    wxHtmlOpeningStatus OnOpeningURL(wxHtmlURLType, const wxString& url, wxString*) const override {
        return LeavesTheManual(url) ? wxHTML_BLOCK : wxHTML_OPEN;
    }
};

class ManualFrame;
ManualFrame* gViewer = nullptr;  // cleared when the frame goes

class ManualFrame final : public wxFrame {
public:
    explicit ManualFrame(wxWindow* parent)
        : wxFrame(parent, wxID_ANY, "Help", wxDefaultPosition, wxSize(820, 680),
                  wxDEFAULT_FRAME_STYLE | (parent ? wxFRAME_FLOAT_ON_PARENT : 0)) {
        auto* panel = new wxPanel(this);
        auto* contents = new wxButton(panel, wxID_HOME, "Contents");
        auto* back = new wxButton(panel, wxID_BACKWARD, "Back");
        auto* forward = new wxButton(panel, wxID_FORWARD, "Forward");
        auto* close = new wxButton(panel, wxID_CLOSE, "Close");
        page_ = new ManualPage(panel);
        page_->SetStandardFonts(12);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        for (wxButton* b : {contents, back, forward}) {
            b->SetExtraStyle(b->GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);  // enabled by update events
            buttons->Add(b, 0, wxRIGHT, 6);
        }
        buttons->AddStretchSpacer();
        buttons->Add(close);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(buttons, 0, wxEXPAND | wxALL, 6);
        column->Add(page_, 1, wxEXPAND);
        panel->SetSizer(column);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_->LoadPage(PageUrl(contents_, {})); }, wxID_HOME);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_->HistoryBack(); }, wxID_BACKWARD);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_->HistoryForward(); }, wxID_FORWARD);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(page_->HistoryCanBack()); }, wxID_BACKWARD);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(page_->HistoryCanForward()); }, wxID_FORWARD);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!contents_.empty()); }, wxID_HOME);
        wxAcceleratorEntry keys[] = {{wxACCEL_NORMAL, WXK_ESCAPE, wxID_CLOSE},
                                     {wxACCEL_ALT, WXK_LEFT, wxID_BACKWARD},
                                     {wxACCEL_ALT, WXK_RIGHT, wxID_FORWARD}};
        SetAcceleratorTable(wxAcceleratorTable(3, keys));
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_CLOSE);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { page_->HistoryBack(); }, wxID_BACKWARD);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { page_->HistoryForward(); }, wxID_FORWARD);
    }
    ~ManualFrame() override {
        if (gViewer == this) gViewer = nullptr;
    }

    bool Open(const HelpPage& page) {
        contents_ = page.contents;
        return page_->LoadPage(PageUrl(page.page, page.anchor));
    }

private:
    ManualPage* page_ = nullptr;
    std::string contents_;
};

// The main window owns the manual window: it stays above it (a kiosk fills the
// screen with it) and never outlives it.
wxWindow* MainNative() {
    Application* app = Application::Instance();
    wxbackend::WxPeer* peer = app ? wxbackend::PeerOf(app->mainWindow()) : nullptr;
    return peer ? peer->native() : nullptr;
}

// A dialog's Help opens the manual while the dialog's modal run goes on: the
// manual window answers all the same. The run's input grab holds only the
// windows of its own group, and the toolkit lets a dialog-like window close
// while a modal run stands.
void StayUsableBesideModalRuns(wxFrame& frame) {
    frame.SetExtraStyle(frame.GetExtraStyle() | wxTOPLEVEL_EX_DIALOG);
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(frame.GetHandle()));
    g_object_unref(group);  // the window keeps it
}

}  // namespace

bool ShowHelpPage(Window*, const HelpPage& page, std::string* why) {
    wxbackend::EnsureStarted();
    if (!wxbackend::Started()) {
        if (why) *why = "no display";
        return false;
    }
    if (!wxFileName::FileExists(Text(page.page))) {
        if (why) *why = "not found";
        return false;
    }
    const bool fresh = gViewer == nullptr;
    if (fresh) {
        gViewer = new ManualFrame(MainNative());
        gViewer->CentreOnParent();
        StayUsableBesideModalRuns(*gViewer);
    }
    if (!gViewer->Open(page)) {
        if (why) *why = "cannot be read";
        if (fresh) {
            gViewer->Destroy();
            gViewer = nullptr;
        }
        return false;
    }
    gViewer->Show();
    wxbackend::BringForward(gViewer);
    return true;
}

void CloseHelpViewer() {
    if (!gViewer) return;
    gViewer->Destroy();
    gViewer = nullptr;
}

}  // namespace platform::ui

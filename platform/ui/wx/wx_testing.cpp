// What the smoke tests of the real backend read from and type into the toolkit.
#include "platform/ui/wx/testing.h"

#include <gtk/gtk.h>
#include <wx/uiaction.h>

#include "platform/ui/wx/wx_internal.h"

namespace platform::ui::wxtest {

using wxbackend::PeerOf;
using wxbackend::WxPeer;

namespace {
// Whether the toolkit has the keyboard for a top-level window: the X server's input focus is in it.
bool HoldsKeyboard(wxWindow* top) {
    // Both a null window and a handle that is not a GtkWindow give false, so the GTK cast below
    // only ever sees a real top-level widget.
    return top && GTK_IS_WINDOW(top->GetHandle()) && gtk_window_has_toplevel_focus(GTK_WINDOW(top->GetHandle()));
}

// A top-level window on the screen, with the frame a window manager drew around it.
Rect OuterRect(wxWindow* top) {
    // A window without a realized GdkWindow has no frame yet and gives an empty Rect.
    GdkWindow* window = top ? gtk_widget_get_window(top->GetHandle()) : nullptr;
    if (!window) return {};
    GdkRectangle r{};
    // The frame extents take in the decorations and are in root-window coordinates, unlike the
    // client positions used elsewhere.
    gdk_window_get_frame_extents(window, &r);
    return Rect::FromSize(r.x, r.y, r.width, r.height);
}
}  // namespace

std::string NativeText(const Window& w) {
    WxPeer* p = PeerOf(&w);
    wxWindow* n = p ? p->native() : nullptr;
    if (!n) return {};
    wxString text;
    // The order of the casts matters: a top-level reports its title, a text control or combo box
    // its value, and any other widget its label.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(n)) text = top->GetTitle();
    else if (auto* t = dynamic_cast<wxTextCtrl*>(n)) text = t->GetValue();
    else if (auto* b = dynamic_cast<wxComboBox*>(n)) text = b->GetValue();
    else text = n->GetLabel();
    // The text is returned as UTF-8, as the toolkit holds it, not converted back to the code page
    // with Ansi.
    return std::string(text.utf8_str());
}

// The rows shown whole: the visible height over the rows' pitch (cell and gap).
// The toolkit's own count divides by the cell alone, so it counts a row cut off.
int NativeRowsPerPage(const Window& list) {
    WxPeer* p = PeerOf(&list);
    auto* box = p ? dynamic_cast<wxListBox*>(p->native()) : nullptr;
    // -1 for a window that is not a list box or has no tree view.
    if (!box || !box->m_treeview) return -1;
    GtkTreeView* view = GTK_TREE_VIEW(box->m_treeview);
    GtkTreePath* first = nullptr;
    // Only the first visible row is measured; its background area includes the gap, so it gives
    // the pitch. For example, a page of 200 pixels over rows of 24 gives 8, not 8.33.
    if (!gtk_tree_view_get_visible_range(view, &first, nullptr)) return -1;  // not laid out yet
    GdkRectangle row{};
    gtk_tree_view_get_background_area(view, first, nullptr, &row);
    gtk_tree_path_free(first);
    // A zero height would divide by zero below.
    if (row.height <= 0) return -1;
    return static_cast<int>(gtk_adjustment_get_page_size(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view)))) / row.height;
}

namespace {

wxWindow* Shown(const Window& w) {
    WxPeer* p = PeerOf(&w);
    wxWindow* n = p ? p->native() : nullptr;
    // Null for a window that is not shown on screen, so the simulated input below never aims at a
    // hidden window.
    return n && n->IsShownOnScreen() ? n : nullptr;
}

}  // namespace

bool ClickAt(Window& control, Point p) {
    wxWindow* n = Shown(control);
    if (!n) return false;
    wxUIActionSimulator sim;
    // The simulator moves the real pointer, so the point is made a screen point first; the click
    // lands on whatever lies under it.
    sim.MouseMove(n->ClientToScreen(wxPoint(p.x, p.y)));
    sim.MouseClick();
    return true;
}

bool PressKey(Window& control, Key key, bool shift) {
    if (!Shown(control)) return false;
    // A key the switch does not list stays End.
    int code = WXK_END;
    switch (key) {
        case Key::Left: code = WXK_LEFT; break;
        case Key::Right: code = WXK_RIGHT; break;
        case Key::Home: code = WXK_HOME; break;
        case Key::End: code = WXK_END; break;
        case Key::Enter: code = WXK_RETURN; break;
    }
    wxUIActionSimulator sim;
    // The control is only checked for being shown; the key goes through the simulator to whatever
    // holds the focus.
    return sim.Char(code, shift ? wxMOD_SHIFT : wxMOD_NONE);
}

bool TypeKeys(Window& control, std::string_view ascii) {
    if (!Shown(control)) return false;
    wxUIActionSimulator sim;
    for (char c : ascii) {
        // A capital is sent as its small letter with Shift: 'Q' becomes 'q' plus Shift. The loop
        // stops at the first failure, and the characters before it stay typed.
        const bool upper = c >= 'A' && c <= 'Z';
        if (!sim.Char(upper ? c - 'A' + 'a' : c, upper ? wxMOD_SHIFT : wxMOD_NONE)) return false;
    }
    return true;
}

bool NativeFocused(const Window& control) {
    WxPeer* p = PeerOf(&control);
    // The focus is compared with the native widget, not the container.
    return p && p->native() && wxWindow::FindFocus() == p->native();
}

bool HasKeyboard(const Window& w) {
    WxPeer* p = PeerOf(&w);
    // The keyboard belongs to the top-level window, so the control's top-level ancestor is asked.
    wxWindow* top = p && p->native() ? wxGetTopLevelParent(p->native()) : nullptr;
    return top && HoldsKeyboard(top);
}

Rect NativeRect(const Window& control) {
    WxPeer* p = PeerOf(&control);
    wxWindow* n = p ? p->native() : nullptr;
    // The position is relative to the parent, and the size is the outer size.
    return n ? Rect::FromSize(n->GetPosition().x, n->GetPosition().y, n->GetSize().x, n->GetSize().y) : Rect{};
}

long NativeCaret(const Window& edit) {
    WxPeer* p = PeerOf(&edit);
    auto* t = p ? dynamic_cast<wxTextCtrl*>(p->native()) : nullptr;
    // -1 for a control that is not a text control.
    return t ? t->GetInsertionPoint() : -1;
}

std::vector<int> NativeSelectedRows(const Window& list) {
    WxPeer* p = PeerOf(&list);
    auto* box = p ? dynamic_cast<wxListBox*>(p->native()) : nullptr;
    if (!box) return {};
    wxArrayInt rows;
    box->GetSelections(rows);
    // The rows come in the order the toolkit gives them.
    return std::vector<int>(rows.begin(), rows.end());
}

int NativeRowPitch(const Window& list) {
    WxPeer* p = PeerOf(&list);
    auto* box = p ? dynamic_cast<wxListBox*>(p->native()) : nullptr;
    // An empty list gives -1; the first row is measured whatever the scroll position.
    if (!box || !box->m_treeview || box->GetCount() == 0) return -1;
    GtkTreePath* first = gtk_tree_path_new_first();
    GdkRectangle row{};
    gtk_tree_view_get_background_area(GTK_TREE_VIEW(box->m_treeview), first, nullptr, &row);
    gtk_tree_path_free(first);
    return row.height > 0 ? row.height : -1;
}

bool SelectNativeRange(Window& list, int first, int last) {
    WxPeer* p = PeerOf(&list);
    auto* box = p ? dynamic_cast<wxListBox*>(p->native()) : nullptr;
    // Refused unless 0 <= first <= last < count and the list takes more than one selection.
    if (!box || !box->HasMultipleSelection() || first < 0 || first > last || last >= static_cast<int>(box->GetCount()))
        return false;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(box->m_treeview));
    GtkTreePath* from = gtk_tree_path_new_from_indices(first, -1);
    GtkTreePath* to = gtk_tree_path_new_from_indices(last, -1);
    // Clearing first leaves the range as the only selection.
    gtk_tree_selection_unselect_all(selection);
    gtk_tree_selection_select_range(selection, from, to);
    gtk_tree_path_free(from);
    gtk_tree_path_free(to);
    // The selection events the toolkit queued reach their handlers before this returns.
    wxTheApp->ProcessPendingEvents();
    return true;
}

bool TypeNative(Window& control, std::string_view utf8) {
    WxPeer* p = PeerOf(&control);
    auto* t = p ? dynamic_cast<wxTextCtrl*>(p->native()) : nullptr;
    if (!t) return false;
    t->SetValue(wxString::FromUTF8(utf8.data(), utf8.size()));  // sends the text event a user's typing would
    return true;
}

std::vector<std::uint32_t> ShownPixels(const Window& w) {
    WxPeer* p = PeerOf(&w);
    wxWindow* n = p ? p->container() : nullptr;
    // The size is taken from the layer's client rectangle, not from the native widget.
    GdkWindow* window = n ? n->GTKGetDrawingWindow() : nullptr;
    const Size size = w.clientRect().size();
    if (!window || size.width <= 0 || size.height <= 0) return {};
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, size.width, size.height);
    if (!shot) return {};
    std::vector<std::uint32_t> out;
    // Only an 8-bit shot of exactly the asked size is read; any other gives an empty vector. A
    // pixel with bytes 0x12, 0x34, 0x56 becomes 0x123456, and a fourth channel is skipped.
    if (gdk_pixbuf_get_width(shot) == size.width && gdk_pixbuf_get_height(shot) == size.height &&
        gdk_pixbuf_get_bits_per_sample(shot) == 8) {
        const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
        const guchar* pixels = gdk_pixbuf_get_pixels(shot);
        out.reserve(static_cast<std::size_t>(size.width) * size.height);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                // The stride steps whole rows, since the toolkit may pad each row.
                const guchar* q = pixels + y * stride + x * channels;
                out.push_back(std::uint32_t{q[0]} << 16 | std::uint32_t{q[1]} << 8 | q[2]);
            }
    }
    // The shot is released on every path once it was made.
    g_object_unref(shot);
    return out;
}

Point NativePosition(const Window& w) {
    WxPeer* p = PeerOf(&w);
    wxWindow* n = p ? p->native() : nullptr;
    if (!n) return {};
    // A child reports the place of its top-level ancestor.
    const wxPoint at = wxGetTopLevelParent(n)->GetPosition();
    return {at.x, at.y};
}

bool NativeDecorated(const Window& w) {
    WxPeer* p = PeerOf(&w);
    wxWindow* n = p ? p->native() : nullptr;
    return n && gtk_window_get_decorated(GTK_WINDOW(wxGetTopLevelParent(n)->GetHandle()));
}

std::vector<ShownBox> ShownBoxes() {
    std::vector<ShownBox> boxes;
    // Caption widths are measured in the bold default GUI font.
    wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    for (wxWindow* w : wxTopLevelWindows) {
        auto* d = dynamic_cast<wxDialog*>(w);
        // Only modal dialogs on screen count.
        if (!d || !d->IsShown() || !d->IsModal()) continue;
        wxClientDC dc(d);
        dc.SetFont(bold);
        ShownBox box;
        box.caption = std::string(d->GetTitle().utf8_str());
        box.width = d->GetSize().x;
        box.captionWidth = dc.GetTextExtent(d->GetTitle()).x;
        box.outer = OuterRect(d);
        // A dialog without a parent keeps the default owner rectangle.
        if (wxWindow* parent = d->GetParent()) box.owner = OuterRect(wxGetTopLevelParent(parent));
        for (wxWindow* child : d->GetChildren()) {
            auto* label = dynamic_cast<wxStaticText*>(child);
            // Any static text child whose label equals the title marks the caption as drawn
            // inside.
            if (label && label->GetLabel() == d->GetTitle()) box.captionInside = true;
        }
        box.keyboard = HoldsKeyboard(d);
        boxes.push_back(box);
    }
    return boxes;
}

bool DismissShownBox() {
    // The list is walked from its end and only the first modal dialog found is ended.
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it) {
        auto* d = dynamic_cast<wxDialog*>(*it);
        if (!d || !d->IsShown() || !d->IsModal()) continue;
        const int escape = d->GetEscapeId();
        // A dialog whose escape id is wxID_ANY or wxID_NONE is ended with wxID_CANCEL.
        d->EndModal(escape == wxID_ANY || escape == wxID_NONE ? wxID_CANCEL : escape);
        return true;
    }
    return false;
}

bool TitleBarsShown() { return wxbackend::TitleBarsDrawn(); }

namespace {
wxFrame* HelpFrame() {
    for (wxWindow* w : wxTopLevelWindows) {
        auto* f = dynamic_cast<wxFrame*>(w);
        // The first shown frame titled exactly "Help" that is not being deleted.
        if (f && !f->IsBeingDeleted() && f->GetTitle() == "Help" && f->IsShown()) return f;
    }
    return nullptr;
}
}  // namespace

bool HelpWindowShown() { return HelpFrame() != nullptr; }

bool AskHelpWindowToClose() {
    wxFrame* f = HelpFrame();
    GdkWindow* window = f ? gtk_widget_get_window(f->GetHandle()) : nullptr;
    if (!window) return false;
    // A sent delete event, like the one a window manager's close button makes; the window gets its
    // own reference because freeing the event releases one.
    GdkEvent* e = gdk_event_new(GDK_DELETE);
    e->any.window = GDK_WINDOW(g_object_ref(window));
    e->any.send_event = TRUE;
    // Handled at once; the frame's handlers may still refuse to close, hence the name.
    gtk_main_do_event(e);
    gdk_event_free(e);
    return true;
}

}  // namespace platform::ui::wxtest

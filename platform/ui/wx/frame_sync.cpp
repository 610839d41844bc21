// The toolkit syncs a top-level window's paints with a window manager that
// reports drawn frames. Without a manager it asks the X server again at
// every paint whether one came (it keeps a yes, never a no): a round trip per
// paint, for nothing. Kept apart: the X11 headers' names clash with the layer's.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <vector>

namespace platform::ui::wxbackend {

void NoFrameSyncWithoutManager(GtkWidget* toplevel) {
    GdkWindow* window = toplevel ? gtk_widget_get_window(toplevel) : nullptr;
    if (!window || !GDK_IS_X11_WINDOW(window)) return;
    if (!gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(window),
                                             gdk_atom_intern_static_string("_NET_WM_FRAME_DRAWN")))
        gdk_x11_window_set_frame_sync_enabled(window, FALSE);
}

bool TitleBarsDrawn() {
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen || !GDK_IS_X11_SCREEN(screen)) return true;
    return g_strcmp0(gdk_x11_screen_get_window_manager_name(screen), "unknown") != 0;
}

// The toolkit keeps the root's children in the order it stacked them, top
// first. With no window manager nobody else restacks them, so that is the
// server's order too.
std::vector<int> StackedBottomFirst(const std::vector<GtkWidget*>& toplevels) {
    std::vector<GdkWindow*> windows;
    for (GtkWidget* w : toplevels) {
        GdkWindow* window = w ? gtk_widget_get_window(w) : nullptr;
        if (!window) return {};
        windows.push_back(window);
    }
    if (windows.empty()) return {};
    GdkWindow* root = gdk_screen_get_root_window(gdk_window_get_screen(windows.front()));
    std::vector<int> order;
    GList* children = gdk_window_get_children(root);
    for (GList* c = children; c; c = c->next)
        for (std::size_t k = 0; k < windows.size(); ++k)
            if (c->data == windows[k]) order.insert(order.begin(), static_cast<int>(k));
    g_list_free(children);
    if (order.size() != windows.size()) return {};
    return order;
}

}  // namespace platform::ui::wxbackend

// The toolkit syncs a top-level window's paints with a window manager that
// reports drawn frames. Without a manager it asks the X server again at
// every paint whether one came (it keeps a yes, never a no): a round trip per
// paint, for nothing. Kept apart: the X11 headers' names clash with the layer's.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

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

}  // namespace platform::ui::wxbackend

// Native controls that mirror the layer's control models.
#include <gtk/gtk.h>
#include <wx/spinbutt.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/wx/testing.h"
#include "platform/ui/wx/wx_internal.h"

namespace platform::ui {
using namespace wxbackend;
namespace {

// The height GTK gives each row of a list: its cell and the gap between rows. The
// font's height with a margin guessed it two pixels too tall, a row short a page.
int NativeRowHeight(wxWindow* native) {
    auto* list = dynamic_cast<wxListBox*>(native);
    if (list && list->m_treeview) {
        GtkTreeView* view = GTK_TREE_VIEW(list->m_treeview);
        if (GtkTreeViewColumn* column = gtk_tree_view_get_column(view, 0)) {
            gint cell = 0, gap = 0;
            gtk_tree_view_column_cell_get_size(column, nullptr, nullptr, nullptr, nullptr, &cell);
            gtk_widget_style_get(GTK_WIDGET(view), "vertical-separator", &gap, nullptr);
            if (cell > 0) return cell + gap;
        }
    }
    return native->GetCharHeight() + 8;
}

// An entry's limit in characters, kept beside it rather than as the toolkit's
// own: wx then drops any paste that does not fit whole.
constexpr char kLimitKey[] = "kestrune-text-limit";

// Typed or pasted text goes in where it was going, as much of it as the
// entry's limit leaves room for, upper-cased for an upper-case field, and the
// caret ends after it. (The toolkit's own upper-casing left the caret where it
// was, so each key went in front of the last.)
extern "C" void InsertFitted(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer upper) {
    const gint most = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(editable), kLimitKey));
    const gsize bytes = length < 0 ? std::strlen(text) : static_cast<gsize>(length);
    const glong offered = g_utf8_strlen(text, static_cast<gssize>(bytes));
    glong taken = offered;
    if (most > 0) taken = std::min<glong>(offered, std::max<glong>(0, most - gtk_entry_get_text_length(GTK_ENTRY(editable))));
    if (!upper && taken == offered) return;  // the toolkit's own insertion
    const gssize cut = g_utf8_offset_to_pointer(text, taken) - text;
    gchar* inserted = upper ? g_utf8_strup(text, cut) : g_strndup(text, static_cast<gsize>(cut));
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(InsertFitted), upper);
    if (*inserted) gtk_editable_insert_text(editable, inserted, -1, position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(InsertFitted), upper);
    g_signal_stop_emission_by_name(editable, "insert-text");
    if (taken < offered) gtk_widget_error_bell(GTK_WIDGET(editable));
    g_free(inserted);
}

void FitInsertions(wxTextCtrl& t, bool upper) {
    GtkWidget* w = t.GetHandle();
    if (w && GTK_IS_ENTRY(w)) {
        static int upperCase = 1;
        g_signal_connect(w, "insert-text", G_CALLBACK(InsertFitted), upper ? &upperCase : nullptr);
    } else if (upper) {
        t.ForceUpper();  // a multi-line edit
    }
}

// The toolkit's list, told when its selection was set behind its back: it
// compares each change with the selection it last reported.
class SelectionList final : public wxListBox {
public:
    using wxListBox::wxListBox;
    void SelectionWasSet() { UpdateOldSelections(); }
};

void LimitEntry(wxTextCtrl& t, std::size_t limit) {
    GtkWidget* w = t.GetHandle();
    if (w && GTK_IS_ENTRY(w))
        g_object_set_data(G_OBJECT(w), kLimitKey, GINT_TO_POINTER(static_cast<gint>(std::min<std::size_t>(limit, 65535))));
}

// A native control showing the state of its control model.
class ControlPeer final : public WxPeer {
public:
    ControlPeer(Control& c, wxWindow* parent) : WxPeer(c), control_(c) {
        const wxRect r = ToWx(c.rect());
        const wxPoint pos = r.GetPosition();
        const wxSize size = r.GetSize();
        const std::uint32_t cs = c.controlStyle();
        switch (c.kind()) {
            case ControlKind::Button:
            case ControlKind::DefaultButton: {
                auto* b = new wxButton(parent, wxID_ANY, Text(c.text()), pos, size);
                if (c.kind() == ControlKind::DefaultButton) b->SetDefault();
                b->Bind(wxEVT_BUTTON, Guard<wxCommandEvent>([this](wxCommandEvent&) {
                    PullSelections();
                    Later([this] { static_cast<Button&>(control_).Click(); });
                }));
                native_ = b;
                break;
            }
            case ControlKind::CheckBox: {
                auto* b = new wxCheckBox(parent, wxID_ANY, Text(c.text()), pos, size);
                b->Bind(wxEVT_CHECKBOX, Guard<wxCommandEvent>([this](wxCommandEvent&) {
                    Later([this] { static_cast<CheckBox&>(control_).Click(); });
                }));
                native_ = b;
                break;
            }
            case ControlKind::RadioButton: {
                auto* b = new wxRadioButton(parent, wxID_ANY, Text(c.text()), pos, size,
                                            (cs & ctl::kGroup) ? wxRB_GROUP : 0);
                b->Bind(wxEVT_RADIOBUTTON, Guard<wxCommandEvent>([this](wxCommandEvent&) {
                    Later([this] { static_cast<CheckBox&>(control_).Click(); });
                }));
                native_ = b;
                break;
            }
            case ControlKind::GroupBox: native_ = new wxStaticBox(parent, wxID_ANY, Text(c.text()), pos, size); break;
            // Its template's box holds whatever text it is given later, wrapped within it.
            case ControlKind::Static:
                native_ = new wxStaticText(parent, wxID_ANY, Text(c.text()), pos, size, wxST_NO_AUTORESIZE);
                break;
            case ControlKind::Edit: {
                long style = 0;
                if (cs & ctl::kMultiLine) style |= wxTE_MULTILINE;
                if (cs & ctl::kReadOnly) style |= wxTE_READONLY;
                if (cs & ctl::kPassword) style |= wxTE_PASSWORD;
                auto* t = new wxTextCtrl(parent, wxID_ANY, Text(c.text()), pos, size, style);
                FitInsertions(*t, (cs & ctl::kUpperCase) != 0);
                t->Bind(wxEVT_TEXT, Guard<wxCommandEvent>([this, t](wxCommandEvent&) {
                    if (syncing_) return;
                    char32_t refused = 0;
                    const auto text = AnsiFromUser(t->GetValue(), refused);
                    if (!text) return Refuse(refused);
                    static_cast<Edit&>(control_).UserSetText(*text, static_cast<std::size_t>(t->GetInsertionPoint()));
                    // The caret moves past what was typed only once the insertion is done.
                    Later([this] { PullSelection(); });
                }));
                native_ = t;
                break;
            }
            case ControlKind::ListBox: {
                auto* l = new SelectionList(parent, wxID_ANY, pos, size, 0, nullptr,
                                            (cs & ctl::kMultiSelect) ? wxLB_MULTIPLE : wxLB_SINGLE);
                // The event names one row of a change of any size: the model takes
                // the whole selection as it is once the toolkit is done.
                l->Bind(wxEVT_LISTBOX, Guard<wxCommandEvent>([this](wxCommandEvent&) {
                    if (syncing_ || selectionQueued_) return;
                    selectionQueued_ = true;
                    Later([this] {
                        selectionQueued_ = false;
                        PullSelection();
                    });
                }));
                l->Bind(wxEVT_LISTBOX_DCLICK, Guard<wxCommandEvent>([this](wxCommandEvent&) {
                    Later([this] {
                        PullSelection();
                        static_cast<ListBox&>(control_).UserActivate();
                    });
                }));
                native_ = l;
                break;
            }
            case ControlKind::ComboBox: {
                auto* b = new wxComboBox(parent, wxID_ANY, Text(c.text()), pos, size, 0, nullptr,
                                         (cs & ctl::kDropDownList) ? wxCB_READONLY : wxCB_DROPDOWN);
                b->Bind(wxEVT_COMBOBOX, Guard<wxCommandEvent>([this](wxCommandEvent& e) {
                    const int i = e.GetSelection();
                    Later([this, i] { static_cast<ListBox&>(control_).UserClick(i); });
                }));
                b->Bind(wxEVT_TEXT, Guard<wxCommandEvent>([this, b](wxCommandEvent&) {
                    if (syncing_) return;
                    char32_t refused = 0;
                    const auto text = AnsiFromUser(b->GetValue(), refused);
                    if (!text) return Refuse(refused);
                    static_cast<ComboBox&>(control_).UserSetText(*text);
                }));
                native_ = b;
                break;
            }
            case ControlKind::ScrollBar: {
                auto* s = new wxScrollBar(parent, wxID_ANY, pos, size, (cs & ctl::kVertical) ? wxSB_VERTICAL : wxSB_HORIZONTAL);
                auto scroll = [this, s](ScrollAction a) {
                    return Guard<wxScrollEvent>([this, s, a](wxScrollEvent&) {
                        const int thumb = s->GetThumbPosition();
                        Later([this, a, thumb] {
                            auto& bar = static_cast<ScrollBar&>(control_);
                            bar.UserScroll(a, thumb + bar.minimum());
                        });
                    });
                };
                s->Bind(wxEVT_SCROLL_LINEUP, scroll(ScrollAction::LineUp));
                s->Bind(wxEVT_SCROLL_LINEDOWN, scroll(ScrollAction::LineDown));
                s->Bind(wxEVT_SCROLL_PAGEUP, scroll(ScrollAction::PageUp));
                s->Bind(wxEVT_SCROLL_PAGEDOWN, scroll(ScrollAction::PageDown));
                s->Bind(wxEVT_SCROLL_THUMBRELEASE, scroll(ScrollAction::Thumb));
                s->Bind(wxEVT_SCROLL_TOP, scroll(ScrollAction::Top));
                s->Bind(wxEVT_SCROLL_BOTTOM, scroll(ScrollAction::Bottom));
                native_ = s;
                break;
            }
            case ControlKind::Slider: {
                auto* s = new wxSlider(parent, wxID_ANY, 0, 0, 100, pos, size, wxSL_HORIZONTAL);
                s->Bind(wxEVT_SLIDER, Guard<wxCommandEvent>([this, s](wxCommandEvent&) {
                    const int v = s->GetValue();
                    if (!syncing_) Later([this, v] { static_cast<ScrollBar&>(control_).UserScroll(ScrollAction::Thumb, v); });
                }));
                native_ = s;
                break;
            }
            case ControlKind::UpDown: {
                auto* s = NewSpin(parent, pos);
                s->SetSize(wxSize(std::max(size.x, s->GetBestSize().x), std::max(size.y, s->GetBestSize().y)));
                auto spin = [this](int delta) {
                    return Guard<wxSpinEvent>([this, delta](wxSpinEvent& e) {
                        e.Veto();  // the model moves; the native stays in the middle of its range
                        Later([this, delta] { static_cast<UpDown&>(control_).UserSpin(delta); });
                    });
                };
                s->Bind(wxEVT_SPIN_UP, spin(+1));
                s->Bind(wxEVT_SPIN_DOWN, spin(-1));
                native_ = s;
                break;
            }
            case ControlKind::DateTimePicker: {
                // The toolkit's pickers show the locale's format; this one shows the
                // model's, and steps the field at the caret as the system's picker does.
                auto* t = new wxTextCtrl(parent, wxID_ANY, wxString(), pos, wxDefaultSize);
                spin_ = NewSpin(parent, pos);
                native_ = t;
                PlacePicker(pos.x, pos.y, size.x, size.y);
                auto& picker = static_cast<DateTimePicker&>(c);
                t->Bind(wxEVT_TEXT, Guard<wxCommandEvent>([this, t, &picker](wxCommandEvent&) {
                    if (syncing_) return;
                    char32_t refused = 0;
                    const auto text = AnsiFromUser(t->GetValue(), refused);
                    if (!text) return Refuse(refused);
                    // A text that is no time yet stays while the user types; leaving shows the time again.
                    picker.UserSetText(*text);
                }));
                t->Bind(wxEVT_KILL_FOCUS, Guard<wxFocusEvent>([this](wxFocusEvent& e) {
                    e.Skip();
                    Sync();
                }));
                t->Bind(wxEVT_KEY_DOWN, Guard<wxKeyEvent>([this](wxKeyEvent& e) {
                    const int key = e.GetKeyCode();
                    if (key == WXK_UP || key == WXK_NUMPAD_UP) StepPicker(+1);
                    else if (key == WXK_DOWN || key == WXK_NUMPAD_DOWN) StepPicker(-1);
                    else e.Skip();
                }));
                spin_->Bind(wxEVT_SPIN_UP, Guard<wxSpinEvent>([this](wxSpinEvent& e) {
                    e.Veto();
                    StepPicker(+1);
                }));
                spin_->Bind(wxEVT_SPIN_DOWN, Guard<wxSpinEvent>([this](wxSpinEvent& e) {
                    e.Veto();
                    StepPicker(-1);
                }));
                break;
            }
        }
        // A dialog's controls take its template font (wx_dialog.cpp).
        if (dynamic_cast<wxDialog*>(parent) && parent->GetFont().IsOk()) native_->SetFont(parent->GetFont());
        if ((cs & ctl::kDialogFont) && !(cs & ctl::kFixedPitch)) {
            const ControlFont f = FontOfControl(DialogTemplate{}, cs);
            native_->SetFont(wxFont(wxFontInfo(f.pointSize).FaceName(Text(f.face))));
        }
        if (cs & ctl::kFixedPitch) {
            native_->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
            // The model's page length follows the rows the native list really has.
            if (c.kind() == ControlKind::ListBox) static_cast<ListBox&>(c).SetItemHeight(NativeRowHeight(native_));
        }
        native_->Hide();
        if (spin_) spin_->Hide();
        Sync();
    }
    ~ControlPeer() override {
        Retire(native_);
        if (spin_) Retire(spin_);
    }

    wxWindow* container() override { return native_; }
    wxWindow* native() override { return native_; }
    std::vector<wxWindow*> natives() const { return spin_ ? std::vector<wxWindow*>{native_, spin_} : std::vector<wxWindow*>{native_}; }
    void Show(bool visible) override {
        if (visible) FlushRows();
        native_->Show(visible);
        if (spin_) spin_->Show(visible);
    }
    void Move(const Rect& r) override {
        if (!spin_) {
            native_->SetSize(ToWx(r));
            return;
        }
        PlacePicker(r.left, r.top, r.width(), r.height());
    }
    // The picker's text, and its spin button at the right, centred on it at
    // no less than the toolkit's least height.
    void PlacePicker(int x, int y, int width, int height) {
        const wxSize best = spin_->GetBestSize();
        const int spinWidth = std::min(best.x, width / 3), spinHeight = std::max(height, best.y);
        native_->SetSize(x, y, width - spinWidth, height);
        spin_->SetSize(x + width - spinWidth, y - (spinHeight - height) / 2, spinWidth, spinHeight);
    }
    void Enable(bool on) override {
        native_->Enable(on);
        if (spin_) spin_->Enable(on);
    }
    void SetCaption(std::string_view) override { Sync(); }
    void ControlChanged() override { Sync(); }
    void ListInserted(int first, int count) override {
        auto& l = static_cast<ListBox&>(control_);
        wxItemContainer* items = Items();
        if (!items || count <= 0) return;
        // The toolkit's list takes one row in time linear in its length:
        // rows added at the end wait, and go in one call.
        if (first == static_cast<int>(items->GetCount()) + pending_ && l.count() == first + count) {
            pending_ += count;
            if (!flushQueued_) {
                flushQueued_ = true;
                Later([this] {
                    flushQueued_ = false;
                    FlushRows();
                });
            }
            return;
        }
        // The model moved past the waiting rows: take them all.
        if (pending_ || first < 0 || first > static_cast<int>(items->GetCount()) ||
            static_cast<int>(items->GetCount()) + count != l.count()) {
            ListReset();
            return;
        }
        wxArrayString rows;
        rows.reserve(static_cast<std::size_t>(count));
        for (int i = first; i < first + count; ++i) rows.Add(Text(l.String(i)));
        syncing_ = true;
        if (first == static_cast<int>(items->GetCount())) items->Append(rows);
        else items->Insert(rows, static_cast<unsigned>(first));
        syncing_ = false;
    }
    void ListDeleted(int index) override {
        wxItemContainer* items = Items();
        if (!items || pending_ || index < 0 || index >= static_cast<int>(items->GetCount()) ||
            static_cast<int>(items->GetCount()) - 1 != static_cast<ListBox&>(control_).count()) {
            ListReset();
            return;
        }
        syncing_ = true;
        items->Delete(static_cast<unsigned>(index));
        syncing_ = false;
    }
    void ListReset() override {
        if (!Items()) return;
        pending_ = 0;
        syncing_ = true;
        SetAllRows();
        syncing_ = false;
        Sync();
    }

    Control& control() const { return control_; }
    // Selections change without events: read them before a button acts. A
    // list's is recorded as the user's, and never shown again.
    void PullSelection() {
        if (control_.kind() == ControlKind::ListBox) {
            if (auto* list = dynamic_cast<wxListBox*>(native_)) static_cast<ListBox&>(control_).UserSelect(NativeSelection(*list));
            return;
        }
        if (control_.kind() != ControlKind::Edit) return;
        long from = 0, to = 0;
        static_cast<wxTextCtrl*>(native_)->GetSelection(&from, &to);
        syncing_ = true;
        static_cast<Edit&>(control_).SetSelection(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
        syncing_ = false;
    }

private:
    void PullSelections();
    // A spin button whose every click reports: the model keeps the position
    // and the limits (an up-down's handler may go past them), so the native
    // stays in the middle of a range no click reaches the end of.
    static wxSpinButton* NewSpin(wxWindow* parent, const wxPoint& pos) {
        auto* s = new wxSpinButton(parent, wxID_ANY, pos, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
        s->SetRange(-kSpinHalfRange, kSpinHalfRange);
        s->SetValue(0);
        return s;
    }
    static constexpr int kSpinHalfRange = 1 << 20;
    void StepPicker(int delta) {
        auto* t = static_cast<wxTextCtrl*>(native_);
        const long caret = t->GetInsertionPoint();
        if (!static_cast<DateTimePicker&>(control_).UserStep(static_cast<std::size_t>(std::max(caret, 0L)), delta)) return;
        t->SetInsertionPoint(caret);  // the step showed the new time; the caret stays in its field
    }
    // Text the code page cannot hold is not taken: the control shows the model's again, and the user is told.
    void Refuse(char32_t c) {
        Sync();
        RefuseCharacter(native_, c);
    }
    // The rows of a list or combo box; null for other controls.
    wxItemContainer* Items() const {
        const ControlKind k = control_.kind();
        return k == ControlKind::ListBox || k == ControlKind::ComboBox ? dynamic_cast<wxItemContainer*>(native_) : nullptr;
    }
    // The rows that wait, appended in one call.
    void FlushRows() {
        wxItemContainer* items = Items();
        if (!items || pending_ == 0) return;
        auto& l = static_cast<ListBox&>(control_);
        const int first = static_cast<int>(items->GetCount());
        pending_ = 0;
        syncing_ = true;
        if (first > l.count()) {
            SetAllRows();
        } else {
            wxArrayString rows;
            rows.reserve(static_cast<std::size_t>(l.count() - first));
            for (int i = first; i < l.count(); ++i) rows.Add(Text(l.String(i)));
            items->Append(rows);
        }
        syncing_ = false;
    }
    // The toolkit's bulk set: one pass however long the list.
    void SetAllRows() {
        auto& l = static_cast<ListBox&>(control_);
        wxArrayString rows;
        rows.reserve(static_cast<std::size_t>(l.count()));
        for (int i = 0; i < l.count(); ++i) rows.Add(Text(l.String(i)));
        Items()->Set(rows);
    }

    void Sync() {
        if (syncing_) return;
        syncing_ = true;
        switch (control_.kind()) {
            case ControlKind::Button:
            case ControlKind::DefaultButton:
            case ControlKind::GroupBox:
            case ControlKind::Static: native_->SetLabel(Text(control_.text())); break;
            case ControlKind::CheckBox: {
                auto* b = static_cast<wxCheckBox*>(native_);
                b->SetLabel(Text(control_.text()));
                b->SetValue(static_cast<CheckBox&>(control_).checked());
                break;
            }
            case ControlKind::RadioButton: {
                auto* b = static_cast<wxRadioButton*>(native_);
                b->SetLabel(Text(control_.text()));
                if (static_cast<CheckBox&>(control_).checked()) b->SetValue(true);
                break;
            }
            case ControlKind::Edit: {
                auto* t = static_cast<wxTextCtrl*>(native_);
                auto& e = static_cast<Edit&>(control_);
                // The limit first: the toolkit refuses what a key or a paste would put past it.
                LimitEntry(*t, e.textLimit());
                if (Ansi(t->GetValue()) != e.text()) t->ChangeValue(Text(e.text()));
                t->SetSelection(static_cast<long>(e.selectionStart()), static_cast<long>(e.selectionEnd()));
                break;
            }
            case ControlKind::ListBox:
            case ControlKind::ComboBox: {
                auto& l = static_cast<ListBox&>(control_);
                if (pending_) {
                    syncing_ = false;
                    FlushRows();
                    syncing_ = true;
                }
                // Rows follow the model by ListInserted and the rest; a count that
                // differs (rows added before the native existed) takes them all.
                if (static_cast<int>(Items()->GetCount()) != l.count()) SetAllRows();
                if (auto* list = dynamic_cast<SelectionList*>(native_)) {
                    PushSelection(*list, l);
                    if (l.count() > 0) list->SetFirstItem(std::min(l.topIndex(), l.count() - 1));
                } else if (auto* combo = dynamic_cast<wxComboBox*>(native_)) {
                    if (l.selIndex() >= 0) combo->SetSelection(l.selIndex());
                    if (!(l.controlStyle() & ctl::kDropDownList)) combo->ChangeValue(Text(l.text()));
                }
                break;
            }
            case ControlKind::ScrollBar: {
                auto& b = static_cast<ScrollBar&>(control_);
                static_cast<wxScrollBar*>(native_)->SetScrollbar(b.position() - b.minimum(), 1,
                                                                  b.maximum() - b.minimum() + 1, b.pageSize());
                break;
            }
            case ControlKind::Slider: {
                auto& b = static_cast<ScrollBar&>(control_);
                auto* s = static_cast<wxSlider*>(native_);
                s->SetRange(b.minimum(), b.maximum());
                s->SetValue(b.position());
                break;
            }
            case ControlKind::UpDown: static_cast<wxSpinButton*>(native_)->SetValue(0); break;
            case ControlKind::DateTimePicker: {
                auto* t = static_cast<wxTextCtrl*>(native_);
                const wxString shown = Text(static_cast<DateTimePicker&>(control_).Text());
                if (t->GetValue() != shown) {
                    const long caret = t->GetInsertionPoint();
                    t->ChangeValue(shown);
                    t->SetInsertionPoint(std::min(caret, t->GetLastPosition()));
                }
                break;
            }
        }
        syncing_ = false;
    }

    // The rows the toolkit shows selected, ascending: one pass over the list.
    static std::vector<int> NativeSelection(const wxListBox& list) {
        if (!list.HasMultipleSelection()) {
            const int i = list.GetSelection();
            return i == wxNOT_FOUND ? std::vector<int>{} : std::vector<int>{i};
        }
        wxArrayInt rows;
        list.GetSelections(rows);
        return std::vector<int>(rows.begin(), rows.end());
    }
    // The model's selection, when it differs, in one change of the toolkit's:
    // row by row, each row's change had the toolkit read its whole selection
    // again, minutes for a list of cities all selected.
    static void PushSelection(SelectionList& list, const ListBox& l) {
        const std::vector<int> want = l.selIndexes();
        if (NativeSelection(list) == want) return;
        if (!list.HasMultipleSelection()) {
            list.SetSelection(want.empty() ? wxNOT_FOUND : want.front());
            return;
        }
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(list.m_treeview));
        list.GTKDisableEvents();
        gtk_tree_selection_unselect_all(selection);
        for (std::size_t i = 0; i < want.size();) {
            std::size_t j = i + 1;
            while (j < want.size() && want[j] == want[j - 1] + 1) ++j;
            GtkTreePath* from = gtk_tree_path_new_from_indices(want[i], -1);
            GtkTreePath* to = gtk_tree_path_new_from_indices(want[j - 1], -1);
            gtk_tree_selection_select_range(selection, from, to);
            gtk_tree_path_free(from);
            gtk_tree_path_free(to);
            i = j;
        }
        list.GTKEnableEvents();
        list.SelectionWasSet();
    }

    Control& control_;
    wxWindow* native_ = nullptr;
    wxSpinButton* spin_ = nullptr;  // a date-time picker's
    bool syncing_ = false;
    int pending_ = 0;  // rows at the model's end the native list has not yet taken
    bool flushQueued_ = false;
    bool selectionQueued_ = false;  // a list's selection waits to be read
};

void ControlPeer::PullSelections() {
    if (!control_.parent()) return;
    for (Window* sibling : control_.parent()->children()) {
        if (auto* p = dynamic_cast<ControlPeer*>(sibling->peer())) p->PullSelection();
    }
}

}  // namespace

std::unique_ptr<WxPeer> wxbackend::MakeControlPeer(Control& c, wxWindow* parent) {
    return std::make_unique<ControlPeer>(c, parent);
}

// Measured on a scratch check box: the toolkit's own idea of what it needs.
Size CheckBoxSize(std::string_view caption) {
    EnsureStarted();
    if (!Started()) return {0, 0};
    wxWindow* owner = wxTheApp->GetTopWindow();
    wxFrame* scratch = owner ? nullptr : new wxFrame(nullptr, wxID_ANY, wxString());
    auto* box = new wxCheckBox(owner ? owner : scratch, wxID_ANY, Text(caption));
    box->Hide();
    const wxSize best = box->GetBestSize();
    delete box;
    if (scratch) scratch->Destroy();
    return {best.x, best.y};
}

// Measured on a scratch edit box, in its own font and theme.
Size EditSize(std::string_view text) {
    EnsureStarted();
    if (!Started()) return {0, 0};
    wxWindow* owner = wxTheApp->GetTopWindow();
    wxFrame* scratch = owner ? nullptr : new wxFrame(nullptr, wxID_ANY, wxString());
    auto* box = new wxTextCtrl(owner ? owner : scratch, wxID_ANY, wxString());
    box->Hide();
    const wxSize extent = box->GetTextExtent(Text(text));
    const wxSize need = box->GetSizeFromTextSize(extent.x, extent.y);
    delete box;
    if (scratch) scratch->Destroy();
    return {need.x, need.y};
}

Size UpDownSize() {
    EnsureStarted();
    if (!Started()) return {0, 0};
    wxWindow* owner = wxTheApp->GetTopWindow();
    wxFrame* scratch = owner ? nullptr : new wxFrame(nullptr, wxID_ANY, wxString());
    auto* spin = new wxSpinButton(owner ? owner : scratch, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxSP_VERTICAL | wxSP_ARROW_KEYS);
    spin->Hide();
    const wxSize best = spin->GetBestSize();
    delete spin;
    if (scratch) scratch->Destroy();
    return {best.x, best.y};
}

}  // namespace platform::ui

namespace platform::ui::wxtest {

bool ClickNative(Window& control) {
    auto* p = dynamic_cast<ControlPeer*>(control.peer());
    if (!p) return false;
    wxWindow* n = p->native();
    wxEventType type = wxEVT_NULL;
    int value = 0;
    if (auto* box = dynamic_cast<wxCheckBox*>(n)) {
        box->SetValue(!box->GetValue());
        type = wxEVT_CHECKBOX;
        value = box->GetValue();
    } else if (dynamic_cast<wxButton*>(n)) {
        type = wxEVT_BUTTON;
    } else {
        return false;
    }
    wxCommandEvent e(type, n->GetId());
    e.SetInt(value);
    e.SetEventObject(n);
    n->HandleWindowEvent(e);
    return true;
}

bool ClickNativeSpin(Window& control, int delta) {
    auto* p = dynamic_cast<ControlPeer*>(control.peer());
    wxSpinButton* s = nullptr;
    for (wxWindow* w : p ? p->natives() : std::vector<wxWindow*>{})
        if (!s) s = dynamic_cast<wxSpinButton*>(w);
    if (!s || !GTK_IS_SPIN_BUTTON(s->GetHandle())) return false;
    // What an arrow click does: a step that the adjustment's limits may swallow.
    gtk_spin_button_spin(GTK_SPIN_BUTTON(s->GetHandle()), delta > 0 ? GTK_SPIN_STEP_FORWARD : GTK_SPIN_STEP_BACKWARD, 1);
    return true;
}

}  // namespace platform::ui::wxtest

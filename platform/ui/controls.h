#pragma once
// The common controls as child windows that keep their own state, so that a
// dialog behaves the same with or without a display: the backend shows the
// state, and the user's actions (or a test's) go through the User* calls.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/ui/window.h"

namespace platform::ui {

enum class ControlKind {
    Button, DefaultButton, CheckBox, RadioButton, GroupBox, Static, Edit,
    ListBox, ComboBox, ScrollBar, Slider, UpDown, DateTimePicker,
};

// Control style bits of dialog items.
namespace ctl {
inline constexpr std::uint32_t kMultiLine = 1u << 0;
inline constexpr std::uint32_t kReadOnly = 1u << 1;
inline constexpr std::uint32_t kUpperCase = 1u << 2;
inline constexpr std::uint32_t kPassword = 1u << 3;
inline constexpr std::uint32_t kMultiSelect = 1u << 4;  // list box: clicks toggle lines
inline constexpr std::uint32_t kNotify = 1u << 5;       // list box: reports double clicks
inline constexpr std::uint32_t kSorted = 1u << 6;
inline constexpr std::uint32_t kVertical = 1u << 7;     // scroll bar
inline constexpr std::uint32_t kDropDownList = 1u << 8; // combo box without an edit
inline constexpr std::uint32_t kGroup = 1u << 9;        // first of a group of radio buttons
inline constexpr std::uint32_t kHidden = 1u << 10;
inline constexpr std::uint32_t kDisabled = 1u << 11;
inline constexpr std::uint32_t kVScroll = 1u << 12;
inline constexpr std::uint32_t kFixedPitch = 1u << 13;  // text in a fixed-pitch face, so columns line up
inline constexpr std::uint32_t kDialogFont = 1u << 14;  // text in the dialogs' normal font, whatever the template's
// An edit's text limit, carried in the high half of its style: the
// characters of the value it stores, so it never shows more than that.
constexpr std::uint32_t MaxChars(std::uint16_t chars) { return static_cast<std::uint32_t>(chars) << 16; }
constexpr std::size_t MaxCharsOf(std::uint32_t style) { return style >> 16; }
}  // namespace ctl

class Control : public Window {
public:
    Control(Window* parent, ControlKind kind, int id, std::string text, std::uint32_t controlStyle, const Rect& r);
    ControlKind kind() const { return kind_; }
    std::uint32_t controlStyle() const { return controlStyle_; }
    const std::string& text() const { return caption(); }
    void SetText(std::string_view text);

protected:
    // The model changed: the backend shows it.
    void Changed();
    // Sends the notification to the parent and returns it (with refuse).
    Notification NotifyParent(NotifyCode code, int delta = 0);
    // The parent's own handlers get the command, never the menu route above it.
    void CommandParent();

private:
    ControlKind kind_;
    std::uint32_t controlStyle_;
};

class Button : public Control {
public:
    using Control::Control;
    // The user pressed it: the parent gets the command.
    void Click();
};

// Check boxes and radio buttons.
class CheckBox : public Control {
public:
    using Control::Control;
    bool checked() const { return checked_; }
    void SetCheck(bool on);
    // A check box toggles, a radio button takes the check from its group; then
    // the parent gets the command.
    void Click();

private:
    std::vector<CheckBox*> Group();
    bool checked_ = false;
};

// What a check box with this caption takes in the toolkit: its box, the gap
// and the whole caption across, and the toolkit's least height down. Layouts
// give check boxes at least this, so no toolkit squeezes or clips one.
Size CheckBoxSize(std::string_view caption);
// What a one-line edit box takes in the toolkit to show this text whole: the
// text in the box's font, with the box's frame and margins around it.
Size EditSize(std::string_view text);
// The least an up-down takes in the toolkit, whatever it is asked for.
Size UpDownSize();

class Static : public Control {
public:
    using Control::Control;
};

class Edit : public Control {
public:
    // The limit comes from the style (ctl::MaxChars).
    Edit(Window* parent, ControlKind kind, int id, std::string text, std::uint32_t controlStyle, const Rect& r);
    // At most maxChars characters of the text.
    std::string Text(std::size_t maxChars) const { return text().substr(0, maxChars); }
    // The characters the field takes; 0 means no limit. What is typed or set
    // past it is refused, and a longer text is cut, so the field never shows
    // more than is read back.
    void SetTextLimit(std::size_t limit);
    std::size_t textLimit() const { return limit_; }
    // [start, end) in characters, clamped to the text.
    void SetSelection(std::size_t start, std::size_t end);
    std::size_t selectionStart() const { return selStart_; }
    std::size_t selectionEnd() const { return selEnd_; }
    std::string SelectedText() const;
    // The user replaces the selection with typed text (upper-cased for kUpperCase).
    void UserType(std::string_view typed);
    // The user's whole new text, as the backend reports it; the caret stays
    // where it was, or goes where the backend says it is now. Recorded, not
    // shown again: the display already shows it.
    void UserSetText(std::string_view text);
    void UserSetText(std::string_view text, std::size_t caret);

private:
    std::size_t limit_ = 0;
    std::size_t selStart_ = 0;
    std::size_t selEnd_ = 0;
};

class ListBox : public Control {
public:
    using Control::Control;
    // The index it went to (kSorted keeps the lines in order).
    int AddString(std::string_view s);
    // index -1 or past the end appends.
    int InsertString(std::string_view s, int index);
    // Many lines in one pass, as AddString would add them one by one; the
    // display takes them at once. Returns the new count.
    int AddStrings(const std::vector<std::string>& lines);
    bool DeleteString(int index);
    void ClearList();
    int count() const { return static_cast<int>(lines_.size()); }
    // Empty outside the list.
    std::string String(int index) const;

    // Single selection: the selected line or -1; -1 clears.
    int selIndex() const;
    void SetSelIndex(int index);
    // Multiple selection (kMultiSelect).
    bool selected(int index) const;
    void SetSel(int index, bool on);
    // Rows first to last, both included, in one change however many.
    void SetSelRange(int first, int last, bool on);
    std::vector<int> selIndexes() const;

    int topIndex() const { return top_; }
    void SetTopIndex(int index);
    // Pixels per line; the page length is the height over it.
    int itemHeight() const { return itemHeight_; }
    void SetItemHeight(int h) { itemHeight_ = h > 0 ? h : 1; }

    // The user clicks a line: selects it (toggles it with kMultiSelect).
    void UserClick(int index);
    void UserDoubleClick(int index);
    // The selection the display shows now, rows ascending, however the user
    // made it (a click, Shift+End, select-all): recorded in one pass and not
    // shown again; the parent hears once, if it changed.
    void UserSelect(const std::vector<int>& rows);
    // A double click on a line the display has already selected.
    void UserActivate();

private:
    struct Line {
        std::string text;
        bool selected = false;
    };
    std::vector<Line> lines_;
    int top_ = 0;
    int itemHeight_ = 13;
};

class ComboBox : public ListBox {
public:
    using ListBox::ListBox;
    // The edit part follows the selection; typing sets the text alone.
    void UserSetText(std::string_view text);
};

enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom };

// Scroll bars and sliders.
class ScrollBar : public Control {
public:
    using Control::Control;
    void SetRange(int min, int max);
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int position() const { return pos_; }
    // Clamped to the range.
    void SetPosition(int pos);
    void SetPageSize(int page) { page_ = page > 0 ? page : 1; }
    int pageSize() const { return page_; }
    void SetTicGap(int gap) { ticGap_ = gap; }
    int ticGap() const { return ticGap_; }
    // Moves as the user asked, then tells the parent.
    void UserScroll(ScrollAction action, int thumb = 0);

private:
    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    int page_ = 10;
    int ticGap_ = 0;
};

class UpDown : public Control {
public:
    using Control::Control;
    void SetRange(int low, int high) { low_ = low, high_ = high; }
    int low() const { return low_; }
    int high() const { return high_; }
    int position() const { return pos_; }
    // Taken as given, even outside the range.
    void SetPosition(int pos);
    // The parent hears of the step first; unless it refuses, the position
    // moves by it within the range.
    void UserSpin(int delta);

private:
    int low_ = 0;
    int high_ = 100;
    int pos_ = 0;
};

// A picker's format: yyyy, yy, MM, M, dd, d, HH, H, hh, h, mm, m, ss, s and
// tt stand for the fields; text in single quotes, and any other character, as is.
// The time in the format; a field out of its range shows as it is.
std::string FormatPickerTime(std::string_view format, const CivilTime& t);
// The time a text in the format shows; nullopt unless every field is there
// and the date and time exist. Fields the format lacks come from base.
std::optional<CivilTime> ParsePickerTime(std::string_view format, std::string_view text, const CivilTime& base);

class DateTimePicker : public Control {
public:
    using Control::Control;
    void SetFormat(std::string format);
    const std::string& format() const { return format_; }
    const CivilTime& time() const { return time_; }
    void SetTime(const CivilTime& t);
    // What the picker shows: the time in the format.
    std::string Text() const { return FormatPickerTime(format_, time_); }
    void UserSetTime(const CivilTime& t);
    // The user's text: taken when it is a time in the format, else false and
    // the time stays.
    bool UserSetText(std::string_view text);
    // An up or down step of the field at the caret (or the one before it);
    // each field wraps within its range, as the system's picker does. False
    // when the caret is at no field.
    bool UserStep(std::size_t caret, int delta);

private:
    std::string format_ = "yyyy/MM/dd HH:mm:ss";
    CivilTime time_{};
};

}  // namespace platform::ui

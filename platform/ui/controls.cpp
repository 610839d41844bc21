/*
 * Keeps the state of each common control in the model and reports every change to the window's
 * backend peer. Program calls such as SetText, SetSelIndex or SetPosition change the model, then
 * call Changed or a list row call on the peer so the display follows. User* calls stand for the
 * user's actions and notify or command the parent; most of them skip Changed because the display
 * already shows the result. The date and time picker code walks one piece list, from SplitFormat,
 * to format text, parse it and step a field.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/backend.h"

namespace platform::ui {

// kHidden and kDisabled in the control style are carried over into the window's own visible and
// disabled style bits once the id and rect are set.
Control::Control(Window* parent, ControlKind kind, int id, std::string text, std::uint32_t controlStyle, const Rect& r)
    : Window(parent, std::move(text)), kind_(kind), controlStyle_(controlStyle) {
    SetId(id);
    MoveWindow(r);
    if (controlStyle & ctl::kHidden) ModifyStyle(style::kVisible, 0);
    if (controlStyle & ctl::kDisabled) ModifyStyle(0, style::kDisabled);
}

void Control::SetText(std::string_view text) {
    // Only an Edit with a nonzero limit cuts the text: with limit 4, "abcdef" becomes "abcd". The
    // stored selection is not touched, which is why SelectedText and UserType clamp it again.
    if (const auto* e = dynamic_cast<const Edit*>(this); e && e->textLimit()) text = text.substr(0, e->textLimit());
    SetCaption(text);
    Changed();
}

void Control::Changed() {
    if (peer()) peer()->ControlChanged();
}

// Without a parent the local notification comes back as built, with refuse false, so
// UpDown::UserSpin goes ahead.
Notification Control::NotifyParent(NotifyCode code, int delta) {
    Notification n{id(), code, delta, false};
    if (parent()) parent()->Notify(n);
    return n;
}

// A disabled control, or one without a parent, sends no command.
void Control::CommandParent() {
    if (parent() && enabled()) parent()->ControlCommand(id());
}

void Button::Click() { CommandParent(); }

void CheckBox::SetCheck(bool on) {
    checked_ = on;
    Changed();
}

// Walks the parent's children in order and starts a new run at each radio button marked kGroup;
// when a later kGroup button is met and this button is already in the run, that run is the group.
// Non-radio children are skipped and do not end a group. Example: radios A(kGroup), B, C(kGroup),
// D give {A, B} for B.
std::vector<CheckBox*> CheckBox::Group() {
    std::vector<CheckBox*> group;
    if (!parent()) return {this};
    for (Window* w : parent()->children()) {
        auto* box = dynamic_cast<CheckBox*>(w);
        if (!box || box->kind() != ControlKind::RadioButton) continue;
        if (box->controlStyle() & ctl::kGroup) {
            if (std::find(group.begin(), group.end(), this) != group.end()) break;
            group.clear();
        }
        group.push_back(box);
    }
    return group;
}

// A radio button unchecks the others in its group one by one, each with its own Changed, then
// checks itself. Clicking an already checked radio button leaves it checked and still sends the
// command.
void CheckBox::Click() {
    if (!enabled()) return;
    if (kind() == ControlKind::RadioButton) {
        for (CheckBox* other : Group()) {
            if (other != this && other->checked_) other->SetCheck(false);
        }
        SetCheck(true);
    } else {
        SetCheck(!checked_);
    }
    CommandParent();
}

// limit_ comes from the high 16 bits of the style after the base constructor has stored the whole
// caption, so a longer caption is cut here.
Edit::Edit(Window* parent, ControlKind kind, int id, std::string text, std::uint32_t controlStyle, const Rect& r)
    : Control(parent, kind, id, std::move(text), controlStyle, r), limit_(ctl::MaxCharsOf(controlStyle)) {
    if (limit_ && caption().size() > limit_) SetCaption(caption().substr(0, limit_));
}

// A zero limit lifts the limit and leaves the text alone. A smaller limit cuts the text and pulls
// both selection ends back inside it.
void Edit::SetTextLimit(std::size_t limit) {
    limit_ = limit;
    if (limit_ && text().size() > limit_) {
        SetCaption(text().substr(0, limit_));
        selStart_ = std::min(selStart_, limit_);
        selEnd_ = std::min(selEnd_, limit_);
    }
    Changed();
}

// end is clamped to [start, length], so a reversed range collapses: on "hello", (4, 2) gives [4,
// 4) and (9, 9) gives [5, 5).
void Edit::SetSelection(std::size_t start, std::size_t end) {
    const std::size_t n = text().size();
    selStart_ = std::min(start, n);
    selEnd_ = std::clamp(end, selStart_, n);
    Changed();
}

// Clamped again because SetText can shorten the text without moving the stored selection.
std::string Edit::SelectedText() const {
    const std::size_t n = text().size();
    const std::size_t s = std::min(selStart_, n), e = std::clamp(selEnd_, s, n);
    return text().substr(s, e - s);
}

void Edit::UserType(std::string_view typed) {
    std::string add(typed);
    if (controlStyle() & ctl::kUpperCase) {
        for (char& c : add) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string t = text();
    const std::size_t s = std::min(selStart_, t.size()), e = std::clamp(selEnd_, s, t.size());
    // As a full field refuses a key: what does not fit is not inserted, and nothing after the caret is pushed out.
    if (limit_) add.resize(std::min(add.size(), limit_ - std::min(limit_, t.size() - (e - s))));
    t.replace(s, e - s, add);
    SetCaption(t);
    selStart_ = selEnd_ = std::min(s + add.size(), t.size());
    Changed();
    NotifyParent(NotifyCode::TextChanged);
}

// The old selection end becomes the caret, collapsing the selection.
void Edit::UserSetText(std::string_view text) { UserSetText(text, selEnd_); }

void Edit::UserSetText(std::string_view text, std::size_t caret) {
    // Recorded only: the display shows it already, and setting it back while
    // the toolkit is still inserting moves the toolkit's caret.
    selStart_ = selEnd_ = std::min(caret, text.size());
    RecordCaption(text);
    NotifyParent(NotifyCode::TextChanged);
}

int ListBox::AddString(std::string_view s) {
    // upper_bound places the new line after any equal lines: with "a", "b", "b", "c", adding "b"
    // returns index 3.
    if (controlStyle() & ctl::kSorted) {
        auto it = std::upper_bound(lines_.begin(), lines_.end(), s,
                                   [](std::string_view v, const Line& l) { return v < l.text; });
        return InsertString(s, static_cast<int>(it - lines_.begin()));
    }
    return InsertString(s, -1);
}

int ListBox::InsertString(std::string_view s, int index) {
    if (index < 0 || index > count()) index = count();
    lines_.insert(lines_.begin() + index, Line{std::string(s), false});
    // The one row only: showing the whole list again per row made a long fill quadratic.
    if (peer()) peer()->ListInserted(index, 1);
    return index;
}

int ListBox::AddStrings(const std::vector<std::string>& lines) {
    const int first = count();
    // Lines are appended first and sorted afterwards. An empty input returns at once without any
    // peer call.
    lines_.reserve(lines_.size() + lines.size());
    for (const std::string& s : lines) lines_.push_back(Line{s, false});
    if (lines.empty()) return count();
    if (controlStyle() & ctl::kSorted) {
        // Stable both ways: a new line goes after the equal lines already there, as AddString puts it.
        const auto by = [](const Line& a, const Line& b) { return a.text < b.text; };
        const auto mid = lines_.begin() + first;
        std::stable_sort(mid, lines_.end(), by);
        std::inplace_merge(lines_.begin(), mid, lines_.end(), by);
        // Merged lines may land anywhere among the old ones, so the display takes the whole list
        // again rather than one inserted range.
        if (peer()) peer()->ListReset();
    } else if (peer()) {
        peer()->ListInserted(first, static_cast<int>(lines.size()));
    }
    return count();
}

// An index outside the list returns false and changes nothing. A deleted line takes its selected
// flag with it.
bool ListBox::DeleteString(int index) {
    if (index < 0 || index >= count()) return false;
    lines_.erase(lines_.begin() + index);
    if (peer()) peer()->ListDeleted(index);
    return true;
}

void ListBox::ClearList() {
    lines_.clear();
    top_ = 0;
    if (peer()) peer()->ListReset();
    Changed();
}

std::string ListBox::String(int index) const {
    return index >= 0 && index < count() ? lines_[static_cast<std::size_t>(index)].text : std::string();
}

// The first selected line, so in a multi-select list this is the lowest selected one.
int ListBox::selIndex() const {
    for (int i = 0; i < count(); ++i) {
        if (lines_[static_cast<std::size_t>(i)].selected) return i;
    }
    return -1;
}

void ListBox::SetSelIndex(int index) {
    // Any index outside the list, -1 included, leaves every line unselected. A combo box's edit
    // text is set only for a real line, so clearing keeps its last text.
    for (int i = 0; i < count(); ++i) lines_[static_cast<std::size_t>(i)].selected = i == index;
    if (kind() == ControlKind::ComboBox && index >= 0 && index < count()) SetCaption(String(index));
    Changed();
}

bool ListBox::selected(int index) const {
    return index >= 0 && index < count() && lines_[static_cast<std::size_t>(index)].selected;
}

void ListBox::SetSel(int index, bool on) {
    if (index < 0 || index >= count()) return;
    // Without kMultiSelect the call goes through SetSelIndex: turning a line on drops every other
    // selection, and turning one off clears all lines, not only this one.
    if (!(controlStyle() & ctl::kMultiSelect)) {
        SetSelIndex(on ? index : -1);
        return;
    }
    lines_[static_cast<std::size_t>(index)].selected = on;
    Changed();
}

void ListBox::SetSelRange(int first, int last, bool on) {
    // Ignored on a single-selection list. The range is cut to the list, so (-5, 100) on 10 lines
    // selects rows 0 to 9, while an empty list or an inverted range makes no change and sends no
    // Changed.
    if (!(controlStyle() & ctl::kMultiSelect)) return;
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last) return;
    for (int i = first; i <= last; ++i) lines_[static_cast<std::size_t>(i)].selected = on;
    Changed();
}

std::vector<int> ListBox::selIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < count(); ++i) {
        if (lines_[static_cast<std::size_t>(i)].selected) out.push_back(i);
    }
    return out;
}

void ListBox::SetTopIndex(int index) {
    // An empty list gives top 0; otherwise the index is held to the last line, so 50 on 10 lines
    // gives 9.
    top_ = std::clamp(index, 0, std::max(count() - 1, 0));
    Changed();
}

// A row outside the list or a disabled list is ignored silently. Otherwise the parent hears
// SelectionChanged even if the row was already selected.
void ListBox::UserClick(int index) {
    if (index < 0 || index >= count() || !enabled()) return;
    if (controlStyle() & ctl::kMultiSelect) SetSel(index, !selected(index));
    else SetSelIndex(index);
    NotifyParent(NotifyCode::SelectionChanged);
}

void ListBox::UserDoubleClick(int index) {
    UserClick(index);
    UserActivate();
}

void ListBox::UserSelect(const std::vector<int>& rows) {
    if (!enabled()) return;
    const bool multi = controlStyle() & ctl::kMultiSelect;
    bool changed = false;
    std::size_t next = 0;
    // Walks the list rows and the requested rows together, and next only moves forward, so rows
    // must be ascending. Negative or out-of-range entries never match. Example for a
    // single-selection list given {2, 5}: row 2 goes on because next is 0, and row 5 goes off.
    for (int i = 0; i < count(); ++i) {
        while (next < rows.size() && rows[next] < i) ++next;
        // A single-selection list keeps the first row it is given.
        const bool on = next < rows.size() && rows[next] == i && (multi || next == 0);
        Line& line = lines_[static_cast<std::size_t>(i)];
        if (line.selected != on) {
            line.selected = on;
            changed = true;
        }
    }
    // Only a real difference from the stored flags notifies. No Changed is sent, because the
    // display already shows this selection.
    if (changed) NotifyParent(NotifyCode::SelectionChanged);
}

void ListBox::UserActivate() {
    // Combo boxes always report; list boxes only with kNotify.
    if (controlStyle() & ctl::kNotify || kind() == ControlKind::ComboBox) NotifyParent(NotifyCode::DoubleClicked);
}

// Sets the edit text alone; the selected line stays. No Changed is sent, because the display
// already shows what was typed.
void ComboBox::UserSetText(std::string_view text) {
    SetCaption(text);
    NotifyParent(NotifyCode::TextChanged);
}

// A max below min is raised to min, so (10, 5) gives the range [10, 10]. The position is then
// pulled into the new range.
void ScrollBar::SetRange(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    pos_ = std::clamp(pos_, min_, max_);
    Changed();
}

void ScrollBar::SetPosition(int pos) {
    pos_ = std::clamp(pos, min_, max_);
    Changed();
}

// Every action notifies the parent, even when the position already sits at the end and SetPosition
// leaves it as it was.
void ScrollBar::UserScroll(ScrollAction action, int thumb) {
    switch (action) {
        case ScrollAction::LineUp: SetPosition(pos_ - 1); break;
        case ScrollAction::LineDown: SetPosition(pos_ + 1); break;
        case ScrollAction::PageUp: SetPosition(pos_ - page_); break;
        case ScrollAction::PageDown: SetPosition(pos_ + page_); break;
        case ScrollAction::Thumb: SetPosition(thumb); break;
        case ScrollAction::Top: SetPosition(min_); break;
        case ScrollAction::Bottom: SetPosition(max_); break;
    }
    NotifyParent(NotifyCode::Scrolled);
}

void UpDown::SetPosition(int pos) {
    pos_ = pos;
    Changed();
}

// The parent may refuse before anything moves. The range is taken in either order: with low 10,
// high 0 and position 9, a step of +5 clamps to 10.
void UpDown::UserSpin(int delta) {
    if (!enabled()) return;
    if (NotifyParent(NotifyCode::Spin, delta).refuse) return;
    SetPosition(std::clamp(pos_ + delta, std::min(low_, high_), std::max(low_, high_)));
}

void DateTimePicker::SetFormat(std::string format) {
    format_ = std::move(format);
    Changed();
}

void DateTimePicker::SetTime(const CivilTime& t) {
    time_ = t;
    Changed();
}

// Unlike SetTime, this sends no Changed; only the parent hears.
void DateTimePicker::UserSetTime(const CivilTime& t) {
    time_ = t;
    NotifyParent(NotifyCode::DateChanged);
}

namespace {

enum class Field { Literal, Year, Year2, Month, Day, Hour24, Hour12, Minute, Second, AmPm };

// One piece of a picker format: a field with its width (0: as many digits as
// it takes), or literal text.
struct Piece {
    Field field;
    int width;
    std::string text;
};

// At each position the tokens are tried in table order, so the longest wins: "yyyyy" gives a
// four-digit year and then a literal "y". Matching is case-sensitive, so M is the month and m the
// minute. Neighbouring literal characters merge into one piece: "HH:mm" gives Hour24 of width 2,
// the literal ":" and Minute of width 2.
std::vector<Piece> SplitFormat(std::string_view f) {
    struct Spec {
        std::string_view token;
        Field field;
        int width;
    };
    // Longest tokens first.
    static constexpr Spec kSpecs[] = {
        {"yyyy", Field::Year, 4}, {"yy", Field::Year2, 2}, {"MM", Field::Month, 2},  {"M", Field::Month, 0},
        {"dd", Field::Day, 2},    {"d", Field::Day, 0},    {"HH", Field::Hour24, 2}, {"H", Field::Hour24, 0},
        {"hh", Field::Hour12, 2}, {"h", Field::Hour12, 0}, {"mm", Field::Minute, 2}, {"m", Field::Minute, 0},
        {"ss", Field::Second, 2}, {"s", Field::Second, 0}, {"tt", Field::AmPm, 2},
    };
    std::vector<Piece> pieces;
    auto literal = [&](std::string_view text) {
        if (!pieces.empty() && pieces.back().field == Field::Literal) pieces.back().text += text;
        else pieces.push_back({Field::Literal, 0, std::string(text)});
    };
    for (std::size_t i = 0; i < f.size();) {
        if (f[i] == '\'') {
            const std::size_t end = f.find('\'', i + 1);
            literal(f.substr(i + 1, (end == std::string_view::npos ? f.size() : end) - i - 1));
            // A quote with no closing quote takes the rest of the format as literal text.
            i = end == std::string_view::npos ? f.size() : end + 1;
            continue;
        }
        const Spec* match = nullptr;
        for (const Spec& s : kSpecs)
            if (f.substr(i).starts_with(s.token)) {
                match = &s;
                break;
            }
        if (match) {
            pieces.push_back({match->field, match->width, {}});
            i += match->token.size();
        } else {
            literal(f.substr(i, 1));
            ++i;
        }
    }
    return pieces;
}

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Months outside 1 to 12 get 31, so the table is never indexed outside its bounds.
    if (month < 1 || month > 12) return 31;
    return kDays[month - 1] + (month == 2 && Leap(year) ? 1 : 0);
}

int FieldValue(Field f, const CivilTime& t) {
    switch (f) {
        case Field::Year: return t.year;
        // Keeps the two-digit year in 0 to 99 even for a negative year: -5 gives 95.
        case Field::Year2: return ((t.year % 100) + 100) % 100;
        case Field::Month: return t.month;
        case Field::Day: return t.day;
        case Field::Hour24: return t.hour;
        // Hours 0 and 12 show as 12, and 13 shows as 1.
        case Field::Hour12: return t.hour % 12 == 0 ? 12 : t.hour % 12;
        case Field::Minute: return t.minute;
        case Field::Second: return t.second;
        case Field::AmPm:
        case Field::Literal: break;
    }
    return 0;
}

std::string FieldText(const Piece& p, const CivilTime& t) {
    if (p.field == Field::Literal) return p.text;
    if (p.field == Field::AmPm) return t.hour < 12 ? "AM" : "PM";
    std::string digits = std::to_string(FieldValue(p.field, t));
    const bool negative = !digits.empty() && digits[0] == '-';
    // Zeros are added only up to the width. A longer number shows whole: year 12345 with yyyy
    // stays "12345". A negative value is never padded.
    if (!negative && static_cast<int>(digits.size()) < p.width) digits.insert(0, static_cast<std::size_t>(p.width) - digits.size(), '0');
    return digits;
}

}  // namespace

std::string FormatPickerTime(std::string_view format, const CivilTime& t) {
    std::string out;
    for (const Piece& p : SplitFormat(format)) out += FieldText(p, t);
    return out;
}

// Consumes the text left to right, piece by piece, with no backtracking; any mismatch returns
// nullopt. Starts from base with the milliseconds set to zero.
std::optional<CivilTime> ParsePickerTime(std::string_view format, std::string_view text, const CivilTime& base) {
    CivilTime t = base;
    t.millisecond = 0;
    int hour12 = -1;
    bool pm = false, ampm = false;
    std::size_t at = 0;
    for (const Piece& p : SplitFormat(format)) {
        if (p.field == Field::Literal) {
            if (text.substr(at, p.text.size()) != p.text) return std::nullopt;
            at += p.text.size();
            continue;
        }
        if (p.field == Field::AmPm) {
            const std::string_view two = text.substr(at, 2);
            // Only "AM", "am", "PM" or "pm" is accepted; "Am" fails.
            if (two == "AM" || two == "am") pm = false;
            else if (two == "PM" || two == "pm") pm = true;
            else return std::nullopt;
            ampm = true;
            at += 2;
            continue;
        }
        // Padded fields take exactly their width; the others one digit or more.
        const std::size_t most = p.width ? static_cast<std::size_t>(p.width) : (p.field == Field::Year ? 4 : 2);
        std::size_t n = 0;
        int v = 0;
        while (n < most && at + n < text.size() && text[at + n] >= '0' && text[at + n] <= '9')
            v = v * 10 + (text[at + n++] - '0');
        if (n == 0 || (p.width && n != static_cast<std::size_t>(p.width))) return std::nullopt;
        at += n;
        switch (p.field) {
            case Field::Year: t.year = v; break;
            // 00 to 49 map to the 2000s and 50 to 99 to the 1900s: "49" is 2049 and "50" is 1950.
            case Field::Year2: t.year = v < 50 ? 2000 + v : 1900 + v; break;
            case Field::Month: t.month = v; break;
            case Field::Day: t.day = v; break;
            case Field::Hour24: t.hour = v; break;
            case Field::Hour12: hour12 = v; break;
            case Field::Minute: t.minute = v; break;
            case Field::Second: t.second = v; break;
            case Field::AmPm:
            case Field::Literal: break;
        }
    }
    // Any text left after the last piece fails the parse.
    if (at != text.size()) return std::nullopt;
    if (hour12 >= 0) {
        if (hour12 < 1 || hour12 > 12) return std::nullopt;
        // 12 AM becomes hour 0 and 12 PM stays 12. Without a tt field an h field reads as AM.
        t.hour = hour12 % 12 + (pm ? 12 : 0);
    } else if (ampm && t.hour < 12 && pm) {
        t.hour += 12;
    }
    // Checked after every field is set, so the day is tested against the parsed month and year:
    // 2023/02/29 fails and 2024/02/29 passes.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysIn(t.year, t.month) ||
        t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return std::nullopt;
    return t;
}

bool DateTimePicker::UserSetText(std::string_view text) {
    const auto t = ParsePickerTime(format_, text, time_);
    if (!t) return false;
    // Goes through UserSetTime, so the parent hears DateChanged and no Changed is sent.
    UserSetTime(*t);
    return true;
}

bool DateTimePicker::UserStep(std::size_t caret, int delta) {
    if (!enabled() || delta == 0) return false;
    // Find the field under the caret, or the one that ends at it.
    std::size_t start = 0;
    // Field positions come from the text of the current time, so an unpadded field is 1 or 2
    // characters wide as its value needs. The loop stops only when the caret is strictly inside a
    // piece. With "HH:mm" showing "09:30", caret 2 picks the hour; with "HHmm" showing "0930",
    // caret 2 picks the minute, which starts there.
    const std::vector<Piece> pieces = SplitFormat(format_);
    const Piece* field = nullptr;
    for (const Piece& p : pieces) {
        const std::size_t len = FieldText(p, time_).size();
        if (p.field != Field::Literal && caret >= start && caret <= start + len) field = &p;
        if (field && caret < start + len) break;
        start += len;
    }
    if (!field) return false;
    // Maps v into [lo, hi] cyclically; the added range keeps a negative remainder in bounds. Month
    // 12 + 1 gives 1, and month 1 - 1 gives 12.
    const auto wrap = [](int v, int lo, int hi) { return lo + (((v - lo) % (hi - lo + 1)) + (hi - lo + 1)) % (hi - lo + 1); };
    CivilTime t = time_;
    switch (field->field) {
        case Field::Year:
        // Both year forms step the full year within 1601 to 9999. The hh field steps the 24-hour
        // value, and tt shifts by twelve hours whichever way delta points.
        case Field::Year2: t.year = wrap(t.year + delta, 1601, 9999); break;
        case Field::Month: t.month = wrap(t.month + delta, 1, 12); break;
        // The day wraps within the length of the current month.
        case Field::Day: t.day = wrap(t.day + delta, 1, DaysIn(t.year, t.month)); break;
        case Field::Hour24:
        case Field::Hour12: t.hour = wrap(t.hour + delta, 0, 23); break;
        case Field::AmPm: t.hour = (t.hour + 12) % 24; break;
        case Field::Minute: t.minute = wrap(t.minute + delta, 0, 59); break;
        case Field::Second: t.second = wrap(t.second + delta, 0, 59); break;
        case Field::Literal: return false;
    }
    // A day the new month lacks becomes its last.
    t.day = std::min(t.day, DaysIn(t.year, t.month));
    time_ = t;
    // Unlike the other User* calls here, this sends Changed, because the shown text has to change.
    Changed();
    NotifyParent(NotifyCode::DateChanged);
    return true;
}

}  // namespace platform::ui

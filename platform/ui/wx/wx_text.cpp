// The Windows-1252 text of the program to the toolkit's Unicode and back.
#include <functional>

#include "platform/gfx/font.h"
#include "platform/ui/wx/testing.h"
#include "platform/ui/wx/wx_internal.h"

namespace platform::ui::wxbackend {
namespace {

std::function<void(const std::string&)>& RefusalReporter() {
    static std::function<void(const std::string&)> reporter;
    return reporter;
}

bool InCodePage(char32_t c) { return c == U'?' || gfx::UnicodeToWindows1252(c) != '?'; }

}  // namespace

wxString Text(std::string_view s) {
    wxString out;
    out.reserve(s.size());
    for (char c : s) out += wxUniChar(static_cast<wxUint32>(gfx::Windows1252ToUnicode(static_cast<unsigned char>(c))));
    return out;
}
std::string Ansi(const wxString& s) {
    std::string out;
    out.reserve(s.length());
    for (wxUniChar c : s) out += static_cast<char>(gfx::UnicodeToWindows1252(c.GetValue()));
    return out;
}

std::optional<std::string> AnsiFromUser(const wxString& s, char32_t& refused) {
    std::string out;
    out.reserve(s.length());
    for (wxUniChar c : s) {
        const auto u = static_cast<char32_t>(c.GetValue());
        if (!InCodePage(u)) {
            refused = u;
            return std::nullopt;
        }
        out += static_cast<char>(gfx::UnicodeToWindows1252(u));
    }
    return out;
}

void RefuseCharacter(wxWindow* w, char32_t c) {
    // The message names the character itself, so it is made here, in Unicode.
    const wxString text = wxString::Format(
        wxString::FromUTF8("The character \xE2\x80\x9C%s\xE2\x80\x9D (U+%04X) cannot be used here: text is kept in "
                           "the Windows-1252 character set, which has no such character. The text was left as it was."),
        wxString(wxUniChar(static_cast<wxUint32>(c))), static_cast<unsigned>(c));
    if (RefusalReporter()) {
        RefusalReporter()(std::string(text.utf8_str()));
        return;
    }
    wxWindow* top = w ? wxGetTopLevelParent(w) : nullptr;
    // After the text event: a modal box inside the toolkit's own handler would
    // run while the control is still changing.
    wxTheApp->CallAfter([top, text] {
        (void)ShowBox(top, text, "Character not available", Buttons::Ok, Icon::Exclamation);
    });
}

}  // namespace platform::ui::wxbackend

namespace platform::ui::wxtest {

void ReportRefusalsTo(std::function<void(const std::string&)> reporter) {
    wxbackend::RefusalReporter() = std::move(reporter);
}

}  // namespace platform::ui::wxtest

#include "core/event_csv.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

#include "core/csv.h"

namespace {

// Where the record builders read each column (a header may stop before the later ones).
constexpr std::array<std::pair<std::size_t, std::string_view>, 8> kReadColumns = {{
    {0, "time"}, {1, "latitude"}, {2, "longitude"}, {3, "depth"}, {4, "mag"}, {10, "net"}, {11, "id"}, {12, "updated"},
}};

bool EqualsLower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A word anywhere in the text, ASCII letters in any case; the word is given in lower case.
bool ContainsLower(std::string_view text, std::string_view word) {
    const char lower = word.front();
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(lower)));
    const char* end = text.data() + text.size();
    for (char c : {lower, upper}) {
        for (const char* p = text.data();
             (p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)))) != nullptr; ++p) {
            if (static_cast<std::size_t>(end - p) < word.size()) break;
            if (EqualsLower(std::string_view(p, word.size()), word)) return true;
        }
        if (upper == lower) break;
    }
    return false;
}

// An error page may come with any status, before the header or after it.
bool IsErrorPageLine(std::string_view line) { return ContainsLower(line, "doctype") || ContainsLower(line, "<html"); }

}  // namespace

bool IsEventCsvHeader(std::string_view line) {
    if (IsErrorPageLine(line)) return false;
    std::vector<std::string_view> names;
    SplitCsvFieldViews(line, kReadColumns.back().first + 1, &names);
    if (names.empty()) return false;
    for (const auto& [at, name] : kReadColumns) {
        if (at >= names.size()) break;
        if (!EqualsLower(TrimBlanks(names[at]), name)) return false;
    }
    return true;
}

EventCsvText ReadEventCsv(std::string_view text) {
    EventCsvText csv;
    // A UTF-8 byte-order mark says how the text is written, not what it says.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    if (text.empty()) {
        csv.fault = EventCsvFault::kEmpty;
        return csv;
    }
    csv.lastLineEnded = text.back() == '\n';
    bool first = true;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Every CR before the line end goes, as a line read whole loses them.
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            first = false;
            csv.header = line;
            if (IsErrorPageLine(line)) csv.fault = EventCsvFault::kErrorPage;
            else if (!IsEventCsvHeader(line)) csv.fault = EventCsvFault::kHeader;
            if (csv.fault != EventCsvFault::kNone) return csv;
            continue;
        }
        if (IsErrorPageLine(line)) {
            csv.fault = EventCsvFault::kErrorPage;
            csv.lines.clear();
            return csv;
        }
        if (line.size() >= kEventLineMin) csv.lines.push_back(line);
    }
    return csv;
}

std::string ReadRestOfFile(std::FILE* in) {
    std::string text;
    if (!in) return text;
    struct stat st;
    if (::fstat(::fileno(in), &st) == 0 && st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
    char block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) text.append(block, got);
    return text;
}

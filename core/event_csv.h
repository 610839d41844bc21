#pragma once
// The event service's CSV answer and the alert feed are one format: a column
// header, then one event a line. Both are read here, so that what one of them
// takes the other takes too.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum class EventCsvFault {
    kNone,
    kEmpty,      // nothing, or a byte-order mark alone
    kErrorPage,  // an HTML page, before or after a header
    kHeader,     // the first line is not the column header
};

inline constexpr std::size_t kEventLineMin = 51;  // shorter lines hold no event

struct EventCsvText {
    EventCsvFault fault = EventCsvFault::kNone;
    std::string_view header;               // the first line, without a mark or its line end
    std::vector<std::string_view> lines;   // event lines of kEventLineMin characters or more, in file order
    bool lastLineEnded = true;             // false: the text stops inside its last line
};

// Lines are views into text, which must outlive the result. A UTF-8
// byte-order mark at the start is passed over; lines may end in CR LF.
[[nodiscard]] EventCsvText ReadEventCsv(std::string_view text);
// True when the first column is "time" and every column an event is read
// from that the header names stands where it is read (any case, quoted or not).
[[nodiscard]] bool IsEventCsvHeader(std::string_view line);
// What is left of the file, as it is.
[[nodiscard]] std::string ReadRestOfFile(std::FILE* in);

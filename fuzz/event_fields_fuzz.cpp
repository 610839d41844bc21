// The catalogue editor's one-record fields, as Add and Edit read them. The
// input is a stored 24-byte record, then twelve field texts, one a line.
// Contracts: a refused field leaves the record untouched and names the
// field as typed; a record shown in the fields fits the edits (14
// characters) and, when read back, gives the same bytes; so does a record
// the fields made.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/catalogue_editor.h"
#include "core/quake.h"
#include "fuzz/fuzz_clock.h"
#include "fuzz/fuzz_support.h"

namespace {

bool Same(const QuakeRecord& a, const QuakeRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Shown(const EventFields& f) {
    std::string s;
    for (const std::string& t : f) s += "[" + t + "]";
    return s;
}

// The fields of a record, as its dialog shows them, read back onto it.
void ShownAndReadBack(const QuakeRecord& q) {
    const EventFields shown = EventFieldsOf(q);
    for (const std::string& t : shown) FUZZ_CHECK(t.size() <= kEventFieldChars, "a field that fits its edit: " + t);
    QuakeRecord back = q;
    // An all-zero record shows today's date instead: a new record's start.
    const bool blank = IsZeroRecord(q);
    if (!ReadEventFields(shown, &back) && !blank) FUZZ_CHECK(Same(back, q), "shown and read back: " + Shown(shown));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ResetClock().SetUtc({2014, 9, 20, 0, 0, 0, 0});
    unsigned char bytes[kQuakeRecordSize] = {};
    const std::size_t head = size < sizeof bytes ? size : sizeof bytes;
    std::memcpy(bytes, data, head);
    const QuakeRecord stored = DecodeQuakeRecord(bytes);
    std::string_view rest(reinterpret_cast<const char*>(data) + head, size - head);

    EventFields typed;
    for (std::string& t : typed) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        // The edits hold 14 characters; a paste of more is cut there.
        t = std::string(rest.substr(0, std::min(end, kEventFieldChars)));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }

    ShownAndReadBack(stored);
    QuakeRecord q = stored;
    if (const auto problem = ReadEventFields(typed, &q)) {
        FUZZ_CHECK(Same(q, stored), "a refused field leaves the record as it was");
        bool named = false;
        for (const std::string& t : typed) named = named || t == problem->text;
        FUZZ_CHECK(named, "the problem names a field as typed: " + problem->text);
        FUZZ_CHECK(problem->caption.rfind("Problem in ", 0) == 0, "the caption: " + problem->caption);
    } else {
        ShownAndReadBack(q);
    }
    return 0;
}

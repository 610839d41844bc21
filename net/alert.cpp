/*
 * Turns earthquake feed lines into alert events, queues the new or revised ones, and handles one
 * queued event at a time against the configured alert criteria. A qualifying event gets a caption
 * on the map, a spoken announcement, an annotation, a mail and a changed view. Refill fills the
 * queue hyplist2 from gFeedLines, AlertStep takes events from its front through ProcessOne, and
 * ProcessAlertEvent then writes the handled events out. Handled events go into a binary alert
 * catalogue and a ".ids" marks file beside it only once their handling (mail included) is over, so
 * the next start can tell done events from unfinished ones. All state lives in the globals here,
 * which ResetAlertState clears.
 */
#include "net/alert.h"

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/control_panel.h"
#include "app/frame.h"
#include "app/globals.h"
#include "app/layout.h"
#include "app/sound.h"
#include "core/config.h"
#include "core/csv.h"
#include "core/energy.h"
#include "core/helpers.h"
#include "core/c_numbers.h"
#include "core/number_text.h"
#include "core/quake_record.h"
#include "core/view.h"
#include "map/child_map.h"
#include "map/draw.h"
#include "net/alert_email.h"
#include "net/alert_view.h"
#include "app/housekeeping.h"
#include "platform/sound/sound.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/ui/ui.h"

namespace gfx = platform::gfx;

// Events of the latest feed at or above the save threshold, rebuilt on every refill after the
// first; PruneSeenEvents keeps seen entries whose id is still in it.
std::deque<AlertEvent> hyplist1;
// Each event taken so far with the update stamp it had then; a feed event whose stamp is not newer
// than its entry here is not queued again.
std::deque<AlertEvent> gSeenAlertEvents;
// Queue of events waiting for ProcessOne, taken from the front; a put-back event goes back to the
// front so it is retried first.
std::deque<AlertEvent> hyplist2;
// Number of AlertStep calls still to skip after a report; ProcessOne sets it to gAlertSeconds and
// counts its own call as one.
std::int32_t gAlertHoldTicks = 0;
// The last event that passed the criteria within the alert window, against which the next one is
// tested with MatchSimilarEvent.
QuakeRecord gLastCandidateQuake;
// The last reported event; its address goes to the pane highlight, the annotation and gAlertEvent,
// so it is a global rather than a local.
QuakeRecord gLastReportedQuake;
// The plant found by the last criterion that set the plant bit in ProcessOne.
PlaceRecord gAlertPlant;

namespace {

// ---- Reporting helpers ------------------------------------------------------------------

bool AtSaveThreshold(const QuakeRecord& q) { return q.magnitude + kTenthSlack >= gSaveThreshold * 10.0; }

// An empty name or a failed open drops the text silently; the file is opened and closed on each
// call, so every line is flushed at once.
void AppendLine(const std::string& name, const std::string& text) {
    if (name.empty()) return;
    std::FILE* f = platform::OpenFile(name, "a+t");
    if (!f) return;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

// A name not found by FindPath is played as given; the play result is ignored, and the synchronous
// mode makes the parts of the announcement follow one another.
void PlayWaveSync(const std::string& name) {
    const std::string path = platform::FindPath(name).value_or(name);
    (void)platform::sound::CurrentOutput().PlayWave(path, platform::sound::WaveMode::kSync);
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Output longer than 511 characters is cut short by vsnprintf; a CNumbersScope is alive while
// formatting.
std::string Printf(const char* format, ...) {
    char buffer[512];
    CNumbersScope numbers;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// True when the event's pixel column lies outside a centred band of 4:3 width; e.g. a 1200 by 600
// pane gives a band 800 wide and a margin of 200, so columns below 200 or above 1000 count as the
// edge.
bool AtMapEdge(const childMap& pane, const QuakeRecord& q) {
    std::int32_t row = 0, column = 0;
    pane.LatLonToPixel(MasToDegrees(q.latitude), Proj::LonOffset(MasToDegrees(q.longitude), gWestEdge), &row,
                       &column);
    const std::int32_t w = gPaneWidth, h = gPaneHeight;
    const std::int32_t margin = (w - h * 4 / 3) / 2;
    return column < margin || column > w - margin;
}

// Any other view name is left as it is.
void SwitchWorldView() {
    if (EqualsIgnoringCase(gWorldViewName, "WORLD")) gWorldViewName = "WORLD-ALT";
    else if (EqualsIgnoringCase(gWorldViewName, "WORLD-ALT")) gWorldViewName = "WORLD";
}

// Null when there is no main frame or it has no layout yet.
childControl* ControlPanel() {
    if (!gMainFrame || !gMainFrame->layout()) return nullptr;
    return gMainFrame->layout()->control();
}

// The existing alert catalogue (here, else in the program folder), or the
// name to create here.
std::string AlertCataloguePath(bool* exists) {
    // *exists must point to a valid flag; it is set whether or not the file is found.
    std::string found = FindDataFile(gAlertHypocenterFile);
    *exists = !found.empty();
    if (*exists) return found;
    return platform::ResolvePath(gAlertHypocenterFile);
}

// ---- What marks an event as done ---------------------------------------------------------
// An event is written to the alert catalogue, and its network, id and update
// stamp to the catalogue's ".ids" file beside it, only once its handling is
// over: a stop before that leaves it to be handled at the next start.

struct DoneMark {
    std::string network, id, updated;  // as the feed gave them, control characters blanked
    QuakeRecord quake;                 // the record the catalogue holds for it
};

// When the marks are written, the oldest beyond this count are dropped.
inline constexpr std::size_t kDoneMarksKept = 5000;
constexpr const char* kDoneMarksSuffix = ".ids";

// Bytes below 0x20, tab and newline among them, become spaces, so a field can neither end a line
// nor split a field of the marks file.
std::string MarkField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return out;
}

std::string EventNetwork(const AlertEvent& e) {
    // The network field is a fixed array that need not be null-terminated, so strnlen bounds its
    // length.
    return MarkField(std::string(e.record.network, ::strnlen(e.record.network, sizeof e.record.network)));
}

// One event, whatever the case of its network and id.
std::string EventKey(std::string_view network, std::string_view id) {
    // The fields have no tabs left, so the tab separates them without doubt; e.g. network "US" and
    // id "Ab12" give "us\tab12".
    std::string key = MarkField(network) + '\t' + MarkField(id);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}
std::string EventKey(const AlertEvent& e) { return EventKey(EventNetwork(e), e.id); }

// Two records count as the same only when their stored encodings agree byte for byte, which is how
// the catalogue and the marks hold them.
bool SameBytes(const QuakeRecord& a, const QuakeRecord& b) {
    unsigned char x[kQuakeRecordSize], y[kQuakeRecordSize];
    EncodeQuakeRecord(a, x);
    EncodeQuakeRecord(b, y);
    return std::memcmp(x, y, sizeof x) == 0;
}

TimeValue QuakeTime(const QuakeRecord& q) {
    TimeValue t;
    t.SetFromQuake(q);
    return t;
}

// kMissing is an absent file, which may be created; kUnreadable is any failure to check or read,
// after which nothing is rewritten.
enum class FileRead { kMissing, kRead, kUnreadable };

// "network<TAB>id<TAB>updated<TAB>record as 48 hex digits" a line; a torn or
// foreign line is skipped.
FileRead ReadDoneMarks(const std::string& path, std::vector<DoneMark>* marks) {
    marks->clear();
    std::error_code ec;
    // An error from the existence check is kUnreadable; a clean "not there" is kMissing.
    if (!std::filesystem::exists(path, ec)) return ec ? FileRead::kUnreadable : FileRead::kMissing;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return FileRead::kUnreadable;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return FileRead::kUnreadable;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // Skipping past the newline lets a last line without one be read too.
        at = end + 1;
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const std::size_t tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        // A line needs four fields, a non-empty id and exactly two hex digits per record byte;
        // anything else is skipped.
        if (fields.size() != 4 || fields[1].empty() || fields[3].size() != 2 * kQuakeRecordSize) continue;
        unsigned char bytes[kQuakeRecordSize];
        bool hex = true;
        for (std::size_t i = 0; i < sizeof bytes && hex; ++i) {
            unsigned value = 0;
            for (char c : fields[3].substr(2 * i, 2)) {
                // Each pair of digits makes one byte, e.g. "0a" gives 0*16+10 = 10; any character
                // that is not a hex digit in either case rejects the whole line.
                const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                              : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                          : -1;
                if (d < 0) hex = false;
                value = value * 16 + static_cast<unsigned>(d < 0 ? 0 : d);
            }
            bytes[i] = static_cast<unsigned char>(value);
        }
        if (hex) marks->push_back({fields[0], fields[1], fields[2], DecodeQuakeRecord(bytes)});
    }
    return FileRead::kRead;
}

// The marks by their events' keys; a later mark of an event stands for it.
std::unordered_map<std::string, std::size_t> MarkIndex(const std::vector<DoneMark>& marks) {
    std::unordered_map<std::string, std::size_t> index;
    // A later mark of the same key overwrites the index of an earlier one.
    for (std::size_t i = 0; i < marks.size(); ++i) index[EventKey(marks[i].network, marks[i].id)] = i;
    return index;
}

// The catalogue is in time order: a record is looked for among those of its own time.
std::vector<QuakeRecord>::iterator FirstAfter(std::vector<QuakeRecord>& records, const TimeValue& t) {
    // Returns the first record whose time is later than t; the records must be sorted by time.
    return std::partition_point(records.begin(), records.end(), [&](const QuakeRecord& r) { return !(t < QuakeTime(r)); });
}
std::vector<QuakeRecord>::iterator FindRecord(std::vector<QuakeRecord>& records, const QuakeRecord& q) {
    const TimeValue t = QuakeTime(q);
    // Starts at the first record not earlier than q's time and scans only the records of that same
    // time for an exact byte match; returns end when none matches.
    auto it = std::partition_point(records.begin(), records.end(), [&](const QuakeRecord& r) { return QuakeTime(r) < t; });
    for (const auto end = FirstAfter(records, t); it < end; ++it)
        if (SameBytes(*it, q)) return it;
    return records.end();
}

// *tail: the bytes of a record cut short at the end, kept as they are.
FileRead ReadAlertCatalogue(const std::string& path, std::vector<QuakeRecord>* records, std::string* tail) {
    records->clear();
    tail->clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return ec ? FileRead::kUnreadable : FileRead::kMissing;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return FileRead::kUnreadable;
    unsigned char bytes[kQuakeRecordSize];
    std::size_t got;
    while ((got = std::fread(bytes, 1, sizeof bytes, f)) == sizeof bytes) records->push_back(DecodeQuakeRecord(bytes));
    tail->assign(reinterpret_cast<const char*>(bytes), got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? FileRead::kUnreadable : FileRead::kRead;
}

// The done events into the catalogue, in time order after those of the same
// time, a revision in place of the record of its earlier form; then their
// marks. Each file is replaced whole, so a stop leaves the old or the new one;
// a stop between the two leaves the record, which the next start knows it by.
bool WriteDoneEvents(const std::vector<AlertEvent>& done, bool reopenCatalogue) {
    // Nothing to do counts as success.
    if (done.empty() || gAlertHypocenterFile.empty()) return true;
    // The catalogue is closed before it is replaced; the Reopen guard reopens it on every return
    // below when asked.
    CloseQuakeCatalogue();
    struct Reopen {
        bool on;
        ~Reopen() {
            if (on) (void)OpenQuakeCatalogue(false);
        }
    } reopen{reopenCatalogue};

    bool exists = false;
    const std::string path = AlertCataloguePath(&exists);
    const std::string marksPath = path + kDoneMarksSuffix;
    std::vector<QuakeRecord> records;
    std::string tail;
    std::vector<DoneMark> marks;
    // Never replace a file that could not be read with less than it held.
    if (ReadAlertCatalogue(path, &records, &tail) == FileRead::kUnreadable ||
        ReadDoneMarks(marksPath, &marks) == FileRead::kUnreadable) {
        DebugLog("Alert catalogue %s not written", gAlertHypocenterFile.c_str());
        return false;
    }
    // The index is updated as events are added, so a second done event with the same key in one
    // call replaces the mark the first one just added.
    std::unordered_map<std::string, std::size_t> index = MarkIndex(marks);
    std::vector<bool> replaced(marks.size(), false);
    for (const AlertEvent& e : done) {
        const QuakeRecord& q = e.record.quake;
        const std::string key = EventKey(e);
        const auto mark = index.find(key);
        // An event with an earlier mark is a revision: the record of that mark leaves the
        // catalogue if it differs, and the old mark is dropped in favour of the new one appended
        // below.
        if (mark != index.end()) {
            const QuakeRecord& before = marks[mark->second].quake;
            if (!SameBytes(before, q))
                if (const auto old = FindRecord(records, before); old != records.end()) records.erase(old);
            replaced[mark->second] = true;
        }
        // An identical record is not inserted twice; a new one goes after all records of its time,
        // keeping the catalogue in time order. E.g. a revision of "us\tab12" from record A to
        // record B erases A, inserts B and leaves one mark holding B.
        if (FindRecord(records, q) == records.end()) records.insert(FirstAfter(records, QuakeTime(q)), q);
        index[key] = marks.size();
        replaced.push_back(false);
        marks.push_back({EventNetwork(e), MarkField(e.id), MarkField(e.updated), q});
    }
    std::vector<DoneMark> kept;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (!replaced[i]) kept.push_back(std::move(marks[i]));
    // Keeps the newest marks, those at the end, when there are too many.
    if (kept.size() > kDoneMarksKept) kept.erase(kept.begin(), kept.end() - kDoneMarksKept);
    marks = std::move(kept);

    {
        // The catalogue is written first and the marks second, so a failure between them leaves
        // the record without its mark, which StoredAlertRecords finds at the next start.
        platform::SafeFileWriter out(path);
        bool ok = out.ok();
        for (const QuakeRecord& q : records) ok = ok && WriteQuakeRecord(out.file(), q);
        // The torn tail, if any, is written back after the records unchanged.
        ok = ok && std::fwrite(tail.data(), 1, tail.size(), out.file()) == tail.size();
        if (!ok || !out.Commit()) {
            DebugLog("Alert catalogue %s not written", gAlertHypocenterFile.c_str());
            return false;
        }
    }
    platform::SafeFileWriter out(marksPath);
    bool ok = out.ok();
    for (const DoneMark& m : marks) {
        unsigned char bytes[kQuakeRecordSize];
        EncodeQuakeRecord(m.quake, bytes);
        std::string hex;
        // Two lowercase hex digits per byte, as ReadDoneMarks parses them.
        for (unsigned char b : bytes) hex += Printf("%02x", b);
        const std::string line = m.network + '\t' + m.id + '\t' + m.updated + '\t' + hex + '\n';
        ok = ok && std::fwrite(line.data(), 1, line.size(), out.file()) == line.size();
    }
    if (!ok || !out.Commit()) {
        DebugLog("Alert catalogue %s%s not written", gAlertHypocenterFile.c_str(), kDoneMarksSuffix);
        return false;
    }
    return true;
}

// Handled within this call; reported, until their mail has gone out or its
// failure is archived; revisions of events done before this start, with the
// record done then.
std::vector<AlertEvent> gDoneEvents;
std::vector<AlertEvent> gMailingEvents;
std::vector<std::pair<std::string, QuakeRecord>> gRevisedSinceStart;

void MarkDoneEvents(bool reopenCatalogue) {
    // Reported events join the done ones only when WaitForOutgoingMail(0) returns true; until then
    // their marks wait.
    if (!gMailingEvents.empty() && WaitForOutgoingMail(0)) {
        for (AlertEvent& e : gMailingEvents) gDoneEvents.push_back(std::move(e));
        gMailingEvents.clear();
    }
    // The done list is cleared after the write, whatever the write returned.
    if (gDoneEvents.empty()) return;
    (void)WriteDoneEvents(gDoneEvents, reopenCatalogue);
    gDoneEvents.clear();
}

// The alert catalogue's records from a day before the earliest of events on:
// what the program took from the feed before it last ended.
std::vector<QuakeRecord> StoredAlertRecords(const std::vector<AlertEvent>& events) {
    std::vector<QuakeRecord> out;
    if (events.empty() || gAlertHypocenterFile.empty()) return out;
    const std::string path = FindDataFile(gAlertHypocenterFile);
    if (path.empty()) return out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    TimeValue from;
    from.SetFromQuake(events.front().record.quake);
    for (const AlertEvent& e : events) {
        TimeValue t;
        t.SetFromQuake(e.record.quake);
        if (t < from) from = t;
    }
    // A day earlier: records of the same time as the earliest event all come after.
    from = from - TimeValue(86400.0);
    bool exact = false;
    std::int32_t index = 0;
    (void)FindQuakeIndex(f, &from, &exact, &index);
    // A negative index is read from the start of the file.
    if (std::fseek(f, static_cast<long>(std::max(index, 0)) * static_cast<long>(kQuakeRecordSize), SEEK_SET) == 0) {
        unsigned char bytes[kQuakeRecordSize];
        while (std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes) out.push_back(DecodeQuakeRecord(bytes));
    }
    std::fclose(f);
    return out;
}

// Entries no longer in the feed go, oldest first, until at most the kept number are left.
void PruneSeenEvents() {
    // Entries whose id is still in the feed are kept even past the limit, so the list may stay
    // above kSeenEventsKept; ids are compared without regard to case.
    if (gSeenAlertEvents.size() <= kSeenEventsKept) return;
    std::unordered_set<std::string> inFeed;
    auto lowered = [](std::string id) {
        for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return id;
    };
    for (const AlertEvent& e : hyplist1) inFeed.insert(lowered(e.id));
    std::size_t excess = gSeenAlertEvents.size() - kSeenEventsKept;
    for (auto it = gSeenAlertEvents.begin(); it != gSeenAlertEvents.end() && excess > 0;) {
        if (inFeed.count(lowered(it->id))) {
            ++it;
            continue;
        }
        it = gSeenAlertEvents.erase(it);
        --excess;
    }
}

// On the first refill every feed event is taken as seen and only those not done before the last
// stop are queued; later refills queue events that are new or carry a newer update stamp. If the
// first feed has no event at the save threshold, the seen list stays empty and the next refill is
// treated as the first again.
void Refill() {
    if (gFeedLines.empty()) return;
    if (gSeenAlertEvents.empty()) {
        DebugLog("Initial events:");
        std::vector<AlertEvent> events;
        for (const std::string& line : gFeedLines) {
            std::optional<AlertEvent> e = MakeAlertEvent(line);
            if (e && AtSaveThreshold(e->record.quake)) events.push_back(std::move(*e));
        }
        // Events done before the program last ended are known: by their
        // network and id, or, written before their marks were, by their record.
        const std::vector<QuakeRecord> stored = StoredAlertRecords(events);
        std::vector<DoneMark> marks;
        if (!gAlertHypocenterFile.empty()) {
            bool exists = false;
            (void)ReadDoneMarks(AlertCataloguePath(&exists) + kDoneMarksSuffix, &marks);
        }
        const std::unordered_map<std::string, std::size_t> index = MarkIndex(marks);
        for (AlertEvent& e : events) {
            gSeenAlertEvents.push_back(e);
            const auto found = index.find(EventKey(e));
            const DoneMark* mark = found == index.end() ? nullptr : &marks[found->second];
            // An event counts as done when the catalogue already holds the same quake, or when its
            // mark's update stamp compares not lower than the feed's.
            const bool known = std::any_of(stored.begin(), stored.end(),
                                           [&](const QuakeRecord& q) { return IsSameQuake(q, e.record.quake); }) ||
                               (mark && CompareUpdateStamps(mark->updated, e.updated) >= 0);
            if (known) {
                DebugLog("Known event: %s", e.line.c_str());
                continue;
            }
            // A mark with an older stamp makes this a revision; the marked record is kept for
            // ProcessOne to test similarity against.
            if (mark) {
                DebugLog("Revised event: %s", e.line.c_str());
                gRevisedSinceStart.emplace_back(EventKey(e), mark->quake);
            }
            hyplist2.push_back(std::move(e));
        }
        DebugLog("n0: %d", static_cast<int>(gSeenAlertEvents.size()));
        gFeedLines.clear();
    } else {
        hyplist1.clear();
        DebugLog("Fill up hyplist1");
        for (const std::string& line : gFeedLines) {
            std::optional<AlertEvent> e = MakeAlertEvent(line);
            if (e && AtSaveThreshold(e->record.quake)) hyplist1.push_back(std::move(*e));
        }
        gFeedLines.clear();
        DebugLog("n0: %d, n1: %d", static_cast<int>(gSeenAlertEvents.size()), static_cast<int>(hyplist1.size()));
        PruneSeenEvents();
        for (const AlertEvent& r : hyplist1) {
            auto seen = std::find_if(gSeenAlertEvents.begin(), gSeenAlertEvents.end(),
                                     [&](const AlertEvent& s) { return EqualsIgnoringCase(s.id, r.id); });
            if (seen != gSeenAlertEvents.end()) {
                // An event whose seen stamp is not older is skipped; a newer one replaces its seen
                // entry and is queued.
                if (CompareUpdateStamps(seen->updated, r.updated) >= 0) continue;
                gSeenAlertEvents.erase(seen);
            }
            DebugLog("New event found: %s", r.line.c_str());
            gSeenAlertEvents.push_back(r);
            hyplist2.push_back(r);
        }
        DebugLog("n0, n1, n3: %d, %d, %d", static_cast<int>(gSeenAlertEvents.size()),
                 static_cast<int>(hyplist1.size()), static_cast<int>(hyplist2.size()));
    }
    // Nothing is written here: an event goes into the catalogue once it is done.
    CloseQuakeCatalogue();
    (void)OpenQuakeCatalogue(false);
}

// kNext: handled with no alert, go on to the next queued event; kDone: handled, stop for this
// call; kReported: alerted, done once its mail is settled; kPutBack: requeued at the front.
enum class Outcome { kNext, kDone, kReported, kPutBack };

// Tests one event against the criteria and the alert window, drops it when it is similar to or the
// same as an earlier alert, puts it back once when it falls at the map edge, and otherwise
// performs the whole alert.
Outcome ProcessOne(childMap& pane, AlertEvent& ev) {
    const QuakeRecord q = ev.record.quake;
    DebugLog("Have removed event from hyplist2. %d left", static_cast<int>(hyplist2.size()));
    DebugLog("Process new event: %s", ev.line.c_str());
    TimeValue t;
    t.SetFromQuake(q);
    const TimeValue now = CurrentUtcTime();

    // A put-back event was archived at its first turn.
    if (!ev.putBack && !gArchiveFile.empty()) {
        DebugLog("To archive:");
        AppendToArchive(UtcTimeStamp() + ev.line + "\n");
    }
    CloseQuakeCatalogue();

    DebugLog("Check criteria to see if we have an alert event");
    int r = 0;
    NearestPlace city, plant;
    // Bit 1 of r is a city match and bit 2 a plant match; after a city match only plant criteria
    // are tried, and the first plant match ends the loop.
    if (q.magnitude + kTenthSlack >= gAlertThreshold * 10.0) {
        for (const auto& c : gAlertCriteria) {
            if (!c) continue;
            DebugLog("Criteria: %lf", c->minMagnitude);
            if ((r & 1) && !c->nuclearPlant) {
                DebugLog("continue");
                continue;
            }
            NearestPlace found;
            const int k = FindNearestPlace(q, *c, &found);
            if (k == 1) {
                DebugLog("Alert city detected. Now look for NPP");
                city = found;
            }
            r |= k;
            if (r & 2) {
                DebugLog("Found NPP satisfying criterion");
                plant = found;
                gAlertPlant = PlaceRecord(plant.name, "", plant.latitude, plant.longitude, plant.operating);
                break;
            }
        }
    }
    // No match, an event below the alert threshold, or an event older than the window (e.g. 2
    // hours gives 7200 seconds) is handled without an alert.
    if (r == 0 || (now - t).t >= gAlertWindowHours * 3600.0) return Outcome::kNext;
    DebugLog("Done test_criteria. alert: %d", r);
    const bool cityAlert = (r & 1) != 0;
    // A city match takes precedence for the caption, mail and view even when a plant also matched.
    const NearestPlace& place = cityAlert ? city : plant;

    DebugLog("Alert event: %s", ev.line.c_str());
    // The candidate is updated before the test returns, so the next event is tested against this
    // one whether or not this one is reported.
    int similar = MatchSimilarEvent(gLastCandidateQuake, q);
    gLastCandidateQuake = q;
    // A revision of an event done before this start is held against what was
    // done then, as the running program holds it against its last candidate.
    for (const auto& [key, before] : gRevisedSinceStart)
        if (similar != 2 && key == EventKey(ev)) similar = MatchSimilarEvent(before, q);
    // A result of 2 from MatchSimilarEvent stops the report.
    if (similar == 2) {
        DebugLog("Similar event. Don't report");
        return Outcome::kDone;
    }
    if (IsSameQuake(q, gLastReportedQuake)) {
        DebugLog("Same event. Don't report.");
        CloseQuakeCatalogue();
        return Outcome::kDone;
    }
    gLastReportedQuake = q;

    pane.EraseHighlight();
    pane.SetHighlightShown(false);
    // Once only: an event at the edge of both world views would otherwise switch them forever.
    if (!ev.putBack && AtMapEdge(pane, q)) {
        DebugLog("On edge of screen. Put event back in queue.");
        ev.putBack = true;
        hyplist2.push_front(ev);
        gLastCandidateQuake = QuakeRecord{};
        gLastReportedQuake = QuakeRecord{};
        SwitchWorldView();
        return Outcome::kPutBack;
    }
    AppendLine("alerts.txt", FormatQuakeListLine(q, true) + "\n");

    const std::string caption = AlertCaptionText(ev.record, place, cityAlert);
    if (gfx::DrawContext* screen = pane.screen()) DrawAlertCaption(*screen, pane.protectionMask(), caption);
    if (gfx::DrawContext* image = pane.mapImage()) DrawAlertCaption(*image, pane.protectionMask(), caption);
    pane.HighlightEvent(&gLastReportedQuake, true, true);

    if (StartsWithIgnoringCase(gMapName, "WORLD")) {
        if (childControl* panel = ControlPanel()) {
            panel->ShowAlertButtons();
            panel->SetAlertPending(true);
        }
        gAlertPauseLeft = gAlertPause;
    }
    gLastReportedQuake = q;
    gAlertHoldTicks = gAlertSeconds;
    gAlertEvent = &gLastReportedQuake;

    // The announcement: heading twice, then the magnitude twice.
    PlayWaveSync("Earthquake alert-R.wav");
    PlayWaveSync("Earthquake alert-R.wav");
    for (int i = 0; i < 2; ++i) {
        // The magnitude is held in tenths: e.g. 63 plays "M6 point-R.wav" then "3R.wav".
        PlayWaveSync(Printf("M%d point-R.wav", q.magnitude / 10));
        PlayWaveSync(Printf("%dR.wav", q.magnitude % 10));
    }

    DebugLog("Find closest city");
    double distance = 0;
    int compass = 0;
    std::string closest;
    GeoPoint closestAt;
    (void)FindClosestCity(MasToDegrees(q.latitude), MasToDegrees(q.longitude), &distance, &compass, &closest,
                          &closestAt);
    DebugLog("Found: %s", closest.c_str());

    AlertAnnotation note;
    note.quake = &gLastReportedQuake;
    note.cityAlert = cityAlert;
    note.plantAlert = (r & 2) != 0;
    note.city = city;
    note.plant = gAlertPlant;
    note.closestCity = closest;
    note.closestLatitude = closestAt.y;
    note.closestLongitude = closestAt.x;
    note.viewPlace = FileSafeName(cityAlert && !city.name.empty() ? city.name : plant.name);
    const std::string viewName = WriteAlertAnnotation(note);

    DebugLog("Start up animation circles");
    pane.HighlightEvent(&gLastReportedQuake, true, true);
    // The step above took the flag down; without it no tick draws the rings again.
    pane.SetHighlightShown(true);

    // At most two characters of the network go into the mail.
    const std::string network(ev.record.network, ::strnlen(ev.record.network, 2));
    if (cityAlert)
        SendAlertEmail(q, network, ev.id, place.name, place.region, place.country, place.miles, place.compass, 0);
    else
        SendAlertEmail(q, network, ev.id, place.name, "", place.country, place.miles, place.compass, 1);
    // The event stays here until its mail is settled, and is only then marked done.
    gMailingEvents.push_back(ev);

    if (gContinuousAlert) {
        PlaySiren();
        platform::ui::MessageBox(&pane, "Earthquake Alarm", "Select OK to turn off alarm", platform::ui::Buttons::Ok,
                                 platform::ui::Icon::None);
        StopWaveSound();
    }

    ApplyAlertView(pane, AlertViewKind::kProcessor, q, viewName, GeoPoint{place.longitude, place.latitude});

    // The reporting call counts as one of the hold ticks.
    if (gAlertHoldTicks > 0) --gAlertHoldTicks;
    return Outcome::kReported;
}

// Returns true only when an event was put back; a drag in progress skips the call without using a
// hold tick. Events with no alert are handled one after another in the same call until one alerts,
// stops the call or the queue runs empty.
bool AlertStep(childMap& pane) {
    if (gAlertHoldTicks > 0) {
        --gAlertHoldTicks;
        return false;
    }
    if (pane.dragInProgress()) return false;
    for (;;) {
        if (hyplist2.empty()) {
            // A refill only fills the queue; its events are handled from the next call on.
            Refill();
            return false;
        }
        AlertEvent ev = std::move(hyplist2.front());
        hyplist2.pop_front();
        const Outcome outcome = ProcessOne(pane, ev);
        if (outcome == Outcome::kPutBack) return true;
        const std::string key = EventKey(ev);
        // Once an event is handled, its revision entry goes, so a later event with the same key is
        // not tested against the old record.
        std::erase_if(gRevisedSinceStart, [&](const auto& r) { return r.first == key; });
        if (outcome == Outcome::kReported) return false;
        gDoneEvents.push_back(std::move(ev));
        if (outcome == Outcome::kDone) return false;
    }
}

}  // namespace

// ---- Public operations ----------------------------------------------------------------------

std::string AlertCaptionText(const AlertEventRecord& event, const NearestPlace& place, bool cityAlert) {
    // Miles become kilometres with the fraction cut off, e.g. 10 miles gives 16 km.
    const std::int32_t d = gScaleInKm ? static_cast<std::int32_t>(place.miles * 1.609) : place.miles;
    const char* unit = gScaleInKm ? "km" : "Mi";
    // The network and its colon are cut to three characters: "us" gives "us:", a one-letter
    // network gives "u: ".
    std::string caption = (std::string(event.network, ::strnlen(event.network, 2)) + ":  ").substr(0, 3);
    caption += FormatQuakeListLine(event.quake, true);
    if (cityAlert)
        caption += Printf(" %d %s %s of %s, %s", d, unit, place.compass.c_str(), place.name.c_str(),
                          place.country.c_str());
    else
        caption += Printf(" %d %s %s of %s Nuclear Power Plant, %s", d, unit, place.compass.c_str(),
                          place.name.c_str(), place.country.c_str());
    return caption;
}

// Draws the caption as a yellow box with a black border across the top of the pane, then marks the
// same rows white in the mask when there is one.
void DrawAlertCaption(gfx::DrawContext& dc, gfx::DrawContext* mask, std::string_view text) {
    const int w = gPaneWidth, h = gPaneHeight;
    const int bottom = gTextHeight + 12;
    dc.Save();
    ClipToRect(dc, 0, 0, w, h, true);
    dc.SetPen(gfx::Pen::Solid(ColorOf(kBlackColor)));
    dc.SetBrush(gfx::Brush::Solid(ColorOf(kYellowColor)));
    dc.Rectangle({6, 6, w - 6, bottom});
    DrawJustifiedText(dc, gAveCharWidth + 6, 8, nullptr, text, kBlueColor, kYellowColor, HJust::Left, VJust::Top);
    dc.Restore();

    if (!mask) return;
    const int l = gMapRect.left, t = gMapRect.top, r = gMapRect.right;
    mask->Save();
    mask->SetPen(gfx::Pen::Solid(ColorOf(kBlackColor)));
    mask->SetBrush(gfx::Brush::Solid(ColorOf(kWhiteColor)));
    // The rectangle is shifted up by the map rectangle's top so it covers the caption's rows in
    // the mask's coordinates, and spans the map's width.
    mask->Rectangle({0, -t, r - l, bottom - t});
    mask->Restore();
}

bool ProcessAlertEvent(childMap& pane) {
    const bool putBack = AlertStep(pane);
    // Runs after every step, so a handled event is written out in the same call and the catalogue
    // is reopened for the program.
    MarkDoneEvents(true);
    return putBack;
}

// Run at the end: every mailing event counts as done, and the catalogue is not reopened.
void FinishAlertMarks() {
    // The mail's end has sent or archived as failed every mail posted.
    for (AlertEvent& e : gMailingEvents) gDoneEvents.push_back(std::move(e));
    gMailingEvents.clear();
    MarkDoneEvents(false);
}

// Done and mailing events still pending are dropped without being written, so the next start
// handles them again.
void ResetAlertState() {
    hyplist1.clear();
    gSeenAlertEvents.clear();
    hyplist2.clear();
    gAlertHoldTicks = 0;
    gLastCandidateQuake = QuakeRecord{};
    gLastReportedQuake = QuakeRecord{};
    gAlertPlant = PlaceRecord{};
    gAlertEvent = nullptr;
    gDoneEvents.clear();
    gMailingEvents.clear();
    gRevisedSinceStart.clear();
}

/*
 * Reads, writes and searches the fixed-size earthquake records of the current view's catalogue,
 * and builds those records from text. DecodeQuakeRecord and EncodeQuakeRecord convert between the
 * file's little-endian bytes and QuakeRecord. OpenQuakeCatalogue fills the shared globals (stream,
 * record count, next index and time, visibility bits) and positions them at gAnimationTime through
 * FindQuakeIndex and ReadQuakeAt. During replay, ReadCatalogueQuake serves records from a block
 * read with pread beside the stream, and DayStart caches the date part of their times. Formatters
 * turn a record into list and label text, and parsers build records from update-link and CSV
 * lines, rejecting unusable input with false, an all-zero record or an unchanged record.
 */
#include "core/quake.h"

#include "core/catalogue_rebuild.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/csv.h"
#include "core/helpers.h"
#include "core/number_text.h"
#include "core/view.h"

// ---- Records ------------------------------------------------------------------------

namespace {

// Assembles four bytes least significant first: bytes 01 02 00 00 give 0x0201, which is 513.
std::uint32_t GetU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// p[1] << 8 is computed in int, so it cannot overflow before the narrowing cast.
std::uint16_t GetU16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Mirror of GetU32: byte i takes bits 8*i..8*i+7, so the value is written least significant byte
// first.
void PutU32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

// Compares the encoded bytes rather than the fields, so the spare bytes must be zero as well.
bool IsZeroRecord(const QuakeRecord& q) {
    unsigned char bytes[kQuakeRecordSize];
    EncodeQuakeRecord(q, bytes);
    return std::all_of(bytes, bytes + kQuakeRecordSize, [](unsigned char b) { return b == 0; });
}

QuakeRecord DecodeQuakeRecord(const unsigned char b[kQuakeRecordSize]) {
    QuakeRecord q;
    // The packed record is the file's little-endian layout byte for byte.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&q, b, kQuakeRecordSize);
        return q;
    }
    // On other hosts each field is assembled from its offset; the offsets are the ones
    // EncodeQuakeRecord writes.
    q.latitude = static_cast<std::int32_t>(GetU32(b));
    q.longitude = static_cast<std::int32_t>(GetU32(b + 4));
    q.date.year = GetU16(b + 8);
    q.date.month = b[10];
    q.date.day = b[11];
    q.minute = GetU16(b + 12);
    // The 16 stored bits are reinterpreted as signed, so a negative tenths value written by
    // EncodeQuakeRecord comes back unchanged.
    q.tenths = static_cast<std::int16_t>(GetU16(b + 14));
    q.depth = static_cast<std::int32_t>(GetU32(b + 16));
    q.magnitude = b[20];
    q.spare[0] = b[21];
    q.spare[1] = b[22];
    q.spare[2] = b[23];
    return q;
}

// Signed fields are cast to unsigned so their two's-complement bits are stored: a latitude of -1
// is written as FF FF FF FF.
void EncodeQuakeRecord(const QuakeRecord& q, unsigned char b[kQuakeRecordSize]) {
    PutU32(b, static_cast<std::uint32_t>(q.latitude));
    PutU32(b + 4, static_cast<std::uint32_t>(q.longitude));
    PutU16(b + 8, q.date.year);
    b[10] = q.date.month;
    b[11] = q.date.day;
    PutU16(b + 12, q.minute);
    PutU16(b + 14, static_cast<std::uint16_t>(q.tenths));
    PutU32(b + 16, static_cast<std::uint32_t>(q.depth));
    b[20] = q.magnitude;
    b[21] = q.spare[0];
    b[22] = q.spare[1];
    b[23] = q.spare[2];
}

// Writes at the stream's current position; false for a null file or a short write.
bool WriteQuakeRecord(std::FILE* file, const QuakeRecord& q) {
    if (!file) return false;
    unsigned char bytes[kQuakeRecordSize];
    EncodeQuakeRecord(q, bytes);
    return std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
}

// Reads record n, counted from the file's start, into this object and returns its time.
TimeValue QuakeRecord::ReadAt(std::FILE* file, std::int32_t n) { return ReadQuakeAt(file, n, kFromStart, this); }

// ---- BitSet ------------------------------------------------------------------------------

BitSet::BitSet(std::int32_t n) : bytes(static_cast<std::size_t>(std::max(n, 0)) / 8 + 1, 0xFF), count(std::max(n, 0)) {}

// Bit i sits in byte i / 8 at position i % 8: i = 10 reads bit 2 of byte 1.
bool BitSet::Test(std::int32_t i) const {
    if (i < 0 || i >= count) return false;
    return (bytes[static_cast<std::size_t>(i) / 8] >> (i % 8) & 1) != 0;
}

// An index outside 0..count-1 is ignored rather than written past the vector.
void BitSet::Clear(std::int32_t i) {
    if (i < 0 || i >= count) return;
    bytes[static_cast<std::size_t>(i) / 8] &= static_cast<std::uint8_t>(~(1u << (i % 8)));
}

// strnlen stops at the array's end, because a 256-character line has no terminator.
std::string_view AlertEventRecord::Line() const { return std::string_view(line, ::strnlen(line, sizeof line)); }

// ---- Catalogue access ---------------------------------------------------------------

std::FILE* gQuakeCatalogue = nullptr;
std::int32_t gQuakeCount = 0;
std::int32_t gQuakeIndex = 0;
TimeValue gNextQuakeTime;
std::unique_ptr<BitSet> gQuakeVisibleBits;

namespace {

// A single object, so each opening overwrites the record that earlier callers hold a pointer to.
QuakeDisplayRecord gOpenedQuake;  // what OpenQuakeCatalogue hands out

// The replay's records of the open catalogue, read a block at a time beside
// the stream; dropped whenever the catalogue is opened, closed or searched.
// Only for a catalogue opened to be read: nothing writes through its stream.
struct ReadAhead {
    // Records fetched per pread; a block holds kRecords times kQuakeRecordSize bytes.
    static constexpr std::int32_t kRecords = 4096;
    // Set from !forUpdate at each opening; while false, ReadCatalogueQuake always reads through
    // the stream.
    bool readOnly = false;
    std::FILE* file = nullptr;
    // The block covers records [first, first + count); a count of 0 makes every lookup miss.
    std::int32_t first = 0;
    std::int32_t count = 0;
    std::vector<unsigned char> bytes;

    // Keeps the buffer's storage; clearing file and count is enough to force the next lookup to
    // refill.
    void Drop() {
        file = nullptr;
        count = 0;
    }
};
ReadAhead gReadAhead;

// SetFromQuake's time of a record, with the day's part kept for the next
// record of the same date (a replay reads thousands in a row). The parts are
// whole seconds far below 2^53, so their sum is exactly the one-step result.
struct DayStart {
    bool known = false;
    PackedDate date;
    double seconds = 0.0;

    // For the first record of a date, a record holding only that date gives midnight through
    // SetFromQuake. Later records add minutes and tenths: minute 346 and tenths 234 add 20760 +
    // 23.4 seconds to that midnight.
    TimeValue Of(const QuakeRecord& q) {
        if (!known || !(date == q.date)) {
            QuakeRecord midnight;
            midnight.date = q.date;
            TimeValue t;
            seconds = t.SetFromQuake(midnight);
            date = q.date;
            known = true;
        }
        return TimeValue(seconds + static_cast<std::int16_t>(q.minute) * 60.0 + q.tenths * 0.1);
    }
};
// Keyed on the date alone, so switching catalogues needs no reset.
DayStart gDayStart;

}  // namespace

std::int32_t QuakeRecordCount(std::FILE* file) { return RecordCount(file, kQuakeRecordSize); }

// Tries ReadNextRecord first, which succeeds only when a stream that is not writing already sits
// at record n. Otherwise it seeks and reads. scratch lets a caller pass a null record to get only
// the time.
TimeValue ReadQuakeAt(std::FILE* file, std::int32_t n, int origin, QuakeRecord* record) {
    QuakeRecord scratch;
    if (!record) record = &scratch;
    // Returns before the zeroing below, so a null file leaves *record as it was.
    if (!file) return TimeValue();
    *record = QuakeRecord{};
    unsigned char bytes[kQuakeRecordSize];
    // The replay reads one record after another: that needs no seek.
    if (origin != kFromStart || !ReadNextRecord(file, n, kQuakeRecordSize, bytes)) {
        if (!SeekRecord(file, n, origin, kQuakeRecordSize)) return TimeValue();
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return TimeValue();
    }
    *record = DecodeQuakeRecord(bytes);
    TimeValue t;
    t.SetFromQuake(*record);
    return t;
}

// On a miss, fetches up to kRecords records starting at n with pread, which leaves the stream's
// position alone, so n+1, n+2 and so on hit the block. For example, a miss at 5000 loads
// 5000..9095 and the next miss is at 9096. record is written directly on this path, so it must not
// be null.
TimeValue ReadCatalogueQuake(std::int32_t n, QuakeRecord* record) {
    ReadAhead& ra = gReadAhead;
    std::FILE* f = gQuakeCatalogue;
    // What the stream still has to write is not on disk yet.
    if (!f || n < 0 || !ra.readOnly) {
        // Drops the block so that one left from a read-only opening is never served once the
        // catalogue is writable or closed.
        ra.Drop();
        return ReadQuakeAt(f, n, kFromStart, record);
    }
    // Also refills when the open stream is not the one the block came from.
    if (ra.file != f || n < ra.first || n >= ra.first + ra.count) {
        ra.Drop();
        ra.bytes.resize(static_cast<std::size_t>(ReadAhead::kRecords) * kQuakeRecordSize);
        const ssize_t got = ::pread(::fileno(f), ra.bytes.data(), ra.bytes.size(), static_cast<off_t>(n) * kQuakeRecordSize);
        // Fewer bytes than one record (past the end, or -1 on error) hands the read to the stream,
        // which returns time 0 past the end.
        if (got < kQuakeRecordSize) return ReadQuakeAt(f, n, kFromStart, record);
        ra.file = f;
        ra.first = n;
        // Integer division leaves out a trailing partial record.
        ra.count = static_cast<std::int32_t>(got / kQuakeRecordSize);
    }
    *record = DecodeQuakeRecord(ra.bytes.data() + static_cast<std::size_t>(n - ra.first) * kQuakeRecordSize);
    return gDayStart.Of(*record);
}

// Drops the block only when the searched file is the one it came from. firstIsExact is false, so a
// time equal to the first record's reports not exact and returns -1.
int FindQuakeIndex(std::FILE* file, TimeValue* time, bool* exact, std::int32_t* index) {
    if (file && file == gReadAhead.file) gReadAhead.Drop();
    bool found = false;
    RecordTimeOf timeOf = [](const unsigned char* bytes) {
        TimeValue t;
        t.SetFromQuake(DecodeQuakeRecord(bytes));
        return t;
    };
    // The lambda captures nothing, so it converts to RecordTimeOf. FindRecordByTime keys its kept
    // sample tables partly on this function, and it leaves the stream positioned at *index.
    int result = FindRecordByTime(file, kQuakeRecordSize, timeOf, false, time, &found, index);
    if (exact) *exact = found;
    return result;
}

namespace {
// A record whose fields could be real; random bytes seldom are.
bool PlausibleQuakeRecord(const unsigned char* bytes) {
    // CatalogueFileProblem applies this test to the first and last records. Depth and magnitude
    // are not checked.
    const QuakeRecord q = DecodeQuakeRecord(bytes);
    // Coordinates are held in 1/3600000 degree, the unit CoordinateWord converts to; 90 degrees is
    // 324000000.
    constexpr std::int32_t kDegree = 3600000;
    return q.date.year >= 1 && q.date.month >= 1 && q.date.month <= 12 && q.date.day >= 1 && q.date.day <= 31 &&
           q.minute < 1440 && q.tenths >= 0 && q.tenths < 600 && std::abs(q.latitude) <= 90 * kDegree &&
           std::abs(q.longitude) <= 180 * kDegree;
}

}  // namespace

// Returns a pointer to gOpenedQuake holding the record at or after gAnimationTime, or null when it
// opens nothing.
QuakeDisplayRecord* OpenQuakeCatalogue(bool forUpdate) {
    // While an update rebuilds the catalogues nothing reopens them.
    if (!gShowEarthquakes || gQuakeCatalogue || CatalogueUpdateHold::Taken()) return nullptr;

    // Old views name the previous catalogue format; only the name changes.
    std::size_t old = gEventFileName.find(".HY3");
    // For example, "QUAKES.HY3" becomes "QUAKES.HY4", and the view file is rewritten with that
    // name.
    if (old != std::string::npos) {
        gEventFileName = gEventFileName.substr(0, old) + ".HY4";
        // A failed rewrite is only logged; the opening goes on with the new name.
        if (!WriteViewFile()) DebugLog("Could not rewrite view %s with event file %s", gMapName.c_str(), gEventFileName.c_str());
    }

    // "r+b" opens the file for writing as well, and that also turns the read-ahead block off
    // below.
    std::FILE* f = OpenDataFile(gEventFileName, forUpdate ? "r+b" : "rb");
    if (!f) {
        ReportDataFileProblem(gEventFileName, "earthquake catalogue not found; the view runs without earthquakes");
        // Earthquakes are switched off for the view, so later refreshes do not retry the opening.
        gEarthquakesHeldOff = true;
        gShowEarthquakes = false;
        return nullptr;
    }
    bool usable = true;
    // A problem can be reported while the file stays usable, such as trailing bytes after the last
    // whole record.
    if (const std::string problem = CatalogueFileProblem(f, kQuakeRecordSize, PlausibleQuakeRecord, &usable);
        !problem.empty()) {
        ReportDataFileProblem(gEventFileName, usable ? problem : problem + "; the view runs without earthquakes");
    }
    if (!usable) {
        std::fclose(f);
        gEarthquakesHeldOff = true;
        gShowEarthquakes = false;
        return nullptr;
    }
    // Only the window's thread reads the open catalogue: the stream need not
    // lock itself at every record.
    (void)__fsetlocking(f, FSETLOCKING_BYCALLER);
    // Dropped before readOnly changes, so no block from an earlier stream survives into this one.
    gReadAhead.Drop();
    gReadAhead.readOnly = !forUpdate;
    gQuakeCatalogue = f;
    gQuakeCount = QuakeRecordCount(f);
    // The old bits are replaced with a set sized to the new count, all bits set.
    gQuakeVisibleBits = std::make_unique<BitSet>(gQuakeCount);
    TimeValue t = gAnimationTime;
    bool exact = false;
    // The index may equal gQuakeCount when the time is past the last record. ReadQuakeAt then
    // gives a zeroed record and time 0.
    FindQuakeIndex(f, &t, &exact, &gQuakeIndex);
    gOpenedQuake = QuakeDisplayRecord{};
    // The search left the stream at gQuakeIndex, so this read takes ReadNextRecord's no-seek path.
    gNextQuakeTime = ReadQuakeAt(f, gQuakeIndex, kFromStart, &gOpenedQuake.quake);
    return &gOpenedQuake;
}

void CloseQuakeCatalogue() {
    // A later fopen may return the same pointer value, and the block must not be taken as the new
    // file's.
    gReadAhead.Drop();
    if (gQuakeCatalogue) std::fclose(gQuakeCatalogue);
    gQuakeCatalogue = nullptr;
}

// When the catalogue is closed, this tries to open it, which can switch earthquakes off if the
// file is missing or unusable.
void RefreshCataloguePositions() {
    if (gShowEarthquakes) {
        if (gQuakeCatalogue) {
            TimeValue t = gAnimationTime;
            bool exact = false;
            FindQuakeIndex(gQuakeCatalogue, &t, &exact, &gQuakeIndex);
            // No record is requested; only the next record's time is kept.
            gNextQuakeTime = ReadQuakeAt(gQuakeCatalogue, gQuakeIndex);
        } else {
            OpenQuakeCatalogue(false);
        }
    }
    if (gShowEruptions) RefreshEruptionPositions();
}

// ---- Text forms --------------------------------------------------------------------

namespace {

// Zero counts as north, and zero longitude as east.
char NorthSouth(std::int32_t lat) { return lat < 0 ? 'S' : 'N'; }
char EastWest(std::int32_t lon) { return lon < 0 ? 'W' : 'E'; }

// Uses SetDateMinuteSecond, unlike the reading paths, which use SetFromQuake.
TimeValue RecordTime(const QuakeRecord& q) {
    TimeValue t;
    t.SetDateMinuteSecond(q.date, static_cast<std::int16_t>(q.minute), q.tenths * 0.1);
    return t;
}

}  // namespace

// Depth is stored in 1/100000 km, so 2900000 prints as "  29". Magnitude is stored in tenths, so
// 90 prints as " 9.0". fabs drops the sign, and the N/S or E/W letter carries it.
std::string FormatQuakeListLine(const QuakeRecord& q, bool local) {
    if (IsZeroRecord(q)) return std::string();
    TimeValue t = RecordTime(q);
    // Local time adds gTimeZoneOffset, and the zone name and a space are printed before the
    // latitude.
    if (local) t = t + gTimeZoneOffset;
    int year, month, day, hour, minute, second;
    SplitTime(t.t, &year, &month, &day, &hour, &minute, &second);
    double lat = std::fabs(MasToDegrees(q.latitude));
    double lon = std::fabs(MasToDegrees(q.longitude));
    double depth = q.depth / 100000.0;
    double mag = q.magnitude / 10.0;
    // " %4d/%02d/%02d %02d:%02d:%02d [zone ]%4.1f%c %5.1f%c%4.0f%4.1f ", numbers without the locale.
    char text[160];
    // snprintf cuts the text to 159 characters if a long zone name would overflow it.
    std::snprintf(text, sizeof text, " %4d/%02d/%02d %02d:%02d:%02d %s%s%s%c %s%c%s%s ", year, month, day, hour,
                  minute, second, local ? gTimeZoneName.c_str() : "", local ? " " : "", FormatFixed(lat, 1, 4).c_str(),
                  NorthSouth(q.latitude), FormatFixed(lon, 1, 5).c_str(), EastWest(q.longitude),
                  FormatFixed(depth, 0, 4).c_str(), FormatFixed(mag, 1, 4).c_str());
    return text;
}

// Always in local time. Lines are separated by CR LF, and depth is shown in km or miles as
// gScaleInKm selects.
std::string FormatQuakeLabel(const QuakeRecord& q) {
    if (IsZeroRecord(q)) return std::string();
    TimeValue t = RecordTime(q) + gTimeZoneOffset;
    double lat = std::fabs(MasToDegrees(q.latitude));
    double lon = std::fabs(MasToDegrees(q.longitude));
    double depth = q.depth / 100000.0;
    // Miles divide km by 1.609: 29 km is shown as 18 mi.
    const std::string depthText = gScaleInKm ? "Depth: " + FormatFixed(depth, 0, 4) + " km"
                                             : "Depth: " + FormatFixed(depth / 1.609, 0, 4) + " mi.";
    // "Time: %02d:%02d:%04.1f", "Latitude: %4.1f%c" and so on, numbers without the locale.
    char text[320];
    std::snprintf(text, sizeof text,
                  "Date: %s\r\nTime: %02d:%02d:%s %s\r\nLatitude: %s%c\r\nLongitude: %s%c\r\n%s\r\n"
                  "Magnitude: %s",
                  t.DateText(), t.Hour(), t.Minute(), FormatFixed(q.tenths * 0.1, 1, 4, true).c_str(),
                  gTimeZoneName.c_str(), FormatFixed(lat, 1, 4).c_str(), NorthSouth(q.latitude),
                  FormatFixed(lon, 1, 5).c_str(), EastWest(q.longitude), depthText.c_str(),
                  FormatFixed(q.magnitude / 10.0, 1, 4).c_str());
    return text;
}

// ---- Record builders ----------------------------------------------------------------

namespace {

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The fields a record can hold: a real calendar month and day, a minute of the
// day and tenths that fit their fields, a depth that fits.
bool FitsRecord(int year, int month, int day, long long minuteOfDay, double tenths, double depthUnits) {
    // The ±1.0 bounds accept any value that truncates into the field: tenths 32767 fits and 32768
    // does not. Day 31 passes for every month, and year 0 passes here.
    return year >= 0 && year <= 0xFFFF && month >= 1 && month <= 12 && day >= 1 && day <= 31 && minuteOfDay >= 0 &&
           minuteOfDay <= 0xFFFF && tenths > INT16_MIN - 1.0 && tenths < INT16_MAX + 1.0 &&
           depthUnits > INT32_MIN - 1.0 && depthUnits < INT32_MAX + 1.0;
}

bool OnGlobe(double lat, double lon) { return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0; }

// Magnitude x 10 held to the byte: the feed has negative magnitudes, which
// must not wrap round to 25.x.
std::uint8_t MagnitudeByte(double tenths) {
    // The negated test also sends NaN to 0. Magnitude -1.5 (tenths -15) gives 0, and 30.0 (tenths
    // 300) is capped at 255.
    if (!(tenths > 0)) return 0;
    return static_cast<std::uint8_t>(std::min(std::trunc(tenths), 255.0));
}

// A finite decimal number at the start of text (after blanks); false when there is none.
bool LeadingNumber(std::string_view text, double* value) {
    double v = 0;
    // Infinities and NaN count as no number.
    if (!ScanLeadingDouble(text, &v) || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// As atof: the leading number, or 0 when there is none.
double NumberOrZero(std::string_view text) {
    double v = 0;
    return LeadingNumber(text, &v) ? v : 0.0;
}

// A latitude or longitude word of the update link ("38.30N", "142.37E", "-3.5").
bool CoordinateWord(const std::string& word, char positive, char negative, double limit, std::int32_t* mas) {
    // A trailing hemisphere letter in either case is removed, and the rest must be one number with
    // nothing after it. "142.37E" gives 512532000, "38.3X" fails, and a value beyond the limit
    // fails.
    std::string w(word);
    bool negate = false;
    if (!w.empty()) {
        char last = static_cast<char>(std::toupper(static_cast<unsigned char>(w.back())));
        if (last == positive || last == negative) {
            negate = last == negative;
            w.pop_back();
        }
    }
    double v = 0;
    std::size_t used = 0;
    if (w.empty() || !ScanLeadingDouble(w, &v, &used) || used != w.size() || !std::isfinite(v) ||
        std::fabs(v) > limit)
        return false;
    // Rounds the magnitude to the nearest unit, half away from zero, then reapplies the sign, so
    // north and south round alike.
    double units = std::floor(std::fabs(v) * 3600000.0 + 0.5);
    if (v < 0) units = -units;
    if (negate) units = -units;
    *mas = static_cast<std::int32_t>(units);
    return true;
}

}  // namespace

// Every conversion truncates: seconds 23.47 give 234 tenths, depth 29.0 km gives 2900000, and
// magnitude 9.07 gives 90. Year 0, which FitsRecord accepts, is rejected here.
QuakeRecord MakeEventRecord(QuakeRecord* record, int year, int month, int day, int hour, int minute, double seconds,
                            double latitude, double longitude, double depthKm, double magnitude) {
    QuakeRecord q;
    // *record is zeroed up front, so every early return leaves it all zero.
    if (record) *record = q;
    if (!Finite({seconds, latitude, longitude, depthKm, magnitude})) return q;
    if (!OnGlobe(latitude, longitude)) return q;
    if (!IsTimeOfDay(hour, minute, seconds)) return q;
    double tenths = std::trunc(seconds * 10);
    double depth = std::trunc(depthKm * 100000);
    if (year < 1 || !FitsRecord(year, month, day, hour * 60LL + minute, tenths, depth)) return q;
    q.date.year = static_cast<std::uint16_t>(year);
    q.date.month = static_cast<std::uint8_t>(month);
    q.date.day = static_cast<std::uint8_t>(day);
    q.minute = static_cast<std::uint16_t>(hour * 60 + minute);
    q.tenths = static_cast<std::int16_t>(tenths);
    q.latitude = DegreesToMas(latitude);
    q.longitude = DegreesToMas(longitude);
    q.depth = static_cast<std::int32_t>(depth);
    q.magnitude = MagnitudeByte(magnitude * 10);
    if (record) *record = q;
    return q;
}

bool ParseQuakeLine(std::string_view text, QuakeRecord* record) {
    // "%d/%d/%d %d:%d:%lf %s %s %lf %lf", without the locale.
    TextScanner scan(text.substr(0, std::min<std::size_t>(text.size(), 1024)));
    int year, month, day, hour, minute;
    double seconds, depth, magnitude;
    std::string latWord, lonWord;
    if (!(scan.Int(&year) && scan.Literal('/') && scan.Int(&month) && scan.Literal('/') && scan.Int(&day) &&
          scan.Int(&hour) && scan.Literal(':') && scan.Int(&minute) && scan.Literal(':') && scan.Double(&seconds) &&
          scan.Word(&latWord) && scan.Word(&lonWord) && scan.Double(&depth) && scan.Double(&magnitude)))
        return false;
    // Coordinate words longer than 15 characters are refused before conversion.
    if (latWord.size() > 15 || lonWord.size() > 15) return false;
    if (!Finite({seconds, depth, magnitude})) return false;
    // An hour of 25 or 3000 seconds would land on another day.
    if (!IsTimeOfDay(hour, minute, seconds)) return false;
    std::int32_t lat, lon;
    if (!CoordinateWord(latWord, 'N', 'S', 90.0, &lat) || !CoordinateWord(lonWord, 'E', 'W', 180.0, &lon))
        return false;
    double tenths = std::trunc(seconds * 10 + 0.5);
    double depthUnits = std::trunc(depth * 100000 + 0.5);
    if (!FitsRecord(year, month, day, hour * 60LL + minute, tenths, depthUnits)) return false;

    // Rounded to the nearest tenth: 8.96 gives 89.6 + 0.5, truncated to 90.
    record->magnitude = MagnitudeByte(magnitude * 10 + 0.5);
    record->latitude = lat;
    record->longitude = lon;
    record->date.year = static_cast<std::uint16_t>(year);
    record->date.month = static_cast<std::uint8_t>(month);
    record->date.day = static_cast<std::uint8_t>(day);
    record->minute = static_cast<std::uint16_t>(hour * 60 + minute);
    record->tenths = static_cast<std::int16_t>(tenths);
    record->depth = static_cast<std::int32_t>(depthUnits);
    return true;
}

namespace {

// EventFromColumns reads no further than this.
constexpr std::size_t kEventColumns = 5;

// Missing columns read as a shared empty string, so a short line fails on its content rather than
// its length.
const std::string& Column(const std::vector<std::string>& cols, std::size_t i) {
    static const std::string kEmpty;
    return i < cols.size() ? cols[i] : kEmpty;
}

// The event of a CSV line of the service or the feed; false when the first
// column is not an ISO time or the position is not usable.
bool EventFromColumns(const std::vector<std::string>& cols, QuakeRecord* q) {
    // Latitude and longitude must be numbers; depth and magnitude become 0 when absent. Success
    // means MakeEventRecord produced a record that is not all zero.
    IsoTimeFields t;
    if (!ScanIsoTime(Column(cols, 0), &t)) return false;
    double lat, lon;
    if (!LeadingNumber(Column(cols, 1), &lat) || !LeadingNumber(Column(cols, 2), &lon)) return false;
    const double depth = NumberOrZero(Column(cols, 3));
    const double mag = NumberOrZero(Column(cols, 4));
    MakeEventRecord(q, t.year, t.month, t.day, t.hour, t.minute, t.seconds, lat, lon, depth, mag);
    return !IsZeroRecord(*q);
}

}  // namespace

// Asks SplitCsvFields for kEventColumns fields, the most EventFromColumns reads.
QuakeRecord ParseFdsnCsvLine(QuakeRecord* record, std::string_view line) {
    QuakeRecord q;
    EventFromColumns(SplitCsvFields(line, kEventColumns), &q);
    if (record) *record = q;
    return q;
}

// Reads network, id and update from columns 10, 11 and 12. On success *record is filled and a copy
// is returned; otherwise the copy is of *record as it was.
AlertEventRecord ParseFeedCsvLine(AlertEventRecord* record, std::string_view line) {
    AlertEventRecord scratch;
    if (!record) record = &scratch;
    std::vector<std::string> cols = SplitCsvFields(line);
    QuakeRecord q;
    if (!EventFromColumns(cols, &q)) return *record;

    record->quake = q;
    std::memset(record->network, 0, sizeof record->network);
    const std::string& net = Column(cols, 10);
    // At most two characters are taken, so network[2] stays zero as the terminator.
    for (std::size_t i = 0; i < 2 && i < net.size(); ++i)
        record->network[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(net[i])));
    std::memset(record->id, 0, sizeof record->id);
    const std::string& id = Column(cols, 11);
    // At most ten characters are copied, which leaves the last byte of id zero.
    std::memcpy(record->id, id.data(), std::min<std::size_t>(id.size(), sizeof record->id - 1));
    // strtoll keeps only the leading digits and gives 0 when there are none.
    record->update = std::strtoll(Column(cols, 12).c_str(), nullptr, 10);
    std::memset(record->line, 0, sizeof record->line);
    // Up to 256 bytes are copied with no terminator; Line() bounds the read.
    std::memcpy(record->line, line.data(), std::min(line.size(), sizeof record->line));
    return *record;
}

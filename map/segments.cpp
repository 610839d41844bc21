/*
 * Reads segment files header by header, skips each segment whose bounding box cannot reach the
 * current map window, and draws the rest into the map view (MapViewSegment, which splits lines
 * crossing the west edge), through a 3-D pen plus the binary recording, or onto the sphere image.
 * Every drawing writes a text dump through Dump, and dumps of an unchanged file for the same
 * window and view kind are kept in a four-slot ring and reused. The map view's plates file also
 * keeps its projected polylines in gKeptPlates, keyed on the file stamp, projection and class
 * colours and widths, and redraws them from memory. The recording stores 20-byte little-endian
 * records and is deleted when a write, flush or close fails.
 */
#include "map/segments.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/config.h"
#include "core/helpers.h"
#include "core/number_text.h"
#include "core/record_file.h"
#include "core/view.h"
#include "platform/sys/files.h"

namespace gfx = platform::gfx;

namespace {

constexpr int kFullTurn = 2 * kArcMinutesHalfTurn;  // arc-minutes
constexpr int kWestSlack = -60;                      // one degree west of the edge still counts as on the map
constexpr int kHighestDrawnColor = 16;

// The open 3-D recording, or null when there is none; RecordMapBuffer then does nothing.
std::FILE* gMapBuffer = nullptr;

// A text dump rewritten by each drawing; a dump that cannot be made is left
// out. The text is gathered in memory and written at once at the end.
class Dump {
public:
    explicit Dump(const char* name) : name_(name) {}
    // The file is written whenever the Dump leaves scope, early returns included, so a file that
    // stops at a damaged segment still gets the dump of what came before.
    ~Dump() { (void)platform::OverwriteFile(name_, text_); }
    Dump(const Dump&) = delete;
    Dump& operator=(const Dump&) = delete;
    // Off once the whole text is known: the drawing then adds nothing.
    bool open() const { return !known_; }
    void EndLine() {
        if (open()) Put('\n');
    }
    // Fixed, Number and Put append whether or not the dump is open; callers test open() first so a
    // kept text is never extended.
    void Fixed(double v, int width, int precision) { AppendFixed(text_, v, precision, width); }
    // Right-aligns v in width columns: 7 with width 3 gives two spaces then "7"; a longer number
    // is not cut.
    void Number(int v, int width) {
        char digits[16];
        const auto r = std::to_chars(digits, digits + sizeof digits, v);
        for (auto n = r.ptr - digits; n < width; ++n) text_ += ' ';
        text_.append(digits, r.ptr);
    }
    void Put(char c) { text_ += c; }
    // Used for a kept dump: the destructor then writes the kept text unchanged and DumpPoint and
    // EndLine add nothing.
    void SetKnownText(const std::string& text) {
        text_ = text;
        known_ = true;
    }
    const std::string& text() const { return text_; }

private:
    std::string name_;
    std::string text_;
    bool known_ = false;
};

// The plates file is drawn again every few ticks with the same window: its
// dump is made once per file and window and kept for the next drawings.
struct DumpKey {
    FileStamp stamp;
    long start = 0;
    PointLayout layout = PointLayout::kCoarse;
    bool view3D = false;
    ArcMinuteWindow window;
    bool valid = false;

    // An invalid key equals nothing, not even itself, so an unstamped file's dump is never reused.
    bool operator==(const DumpKey& o) const {
        return valid && o.valid && stamp == o.stamp && start == o.start && layout == o.layout && view3D == o.view3D &&
               window.west == o.window.west && window.span == o.window.span && window.north == o.window.north &&
               window.south == o.window.south;
    }
};

// Only regular files get a valid key; the start is the current read position, so the same file
// read from another offset is another key.
DumpKey KeyOf(std::FILE* file, PointLayout layout, const ArcMinuteWindow& window) {
    DumpKey k;
    struct stat st;
    if (!file || ::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return k;
    k.stamp = FileStamp::Of(st);
    k.start = std::ftell(file);
    k.layout = layout;
    // The view kind is part of the key because the 3-D path writes no line break between segments,
    // so its dump text differs.
    k.view3D = g3DView;
    k.window = window;
    // A file whose stamp ChangedWithin(2.0) reports gets an invalid key, so its dump is neither
    // kept nor reused.
    k.valid = k.start >= 0 && !k.stamp.ChangedWithin(2.0);
    return k;
}

struct KeptDump {
    DumpKey key;
    std::string text;
};
std::array<KeptDump, 4> gKeptDumps;
std::size_t gNextKeptDump = 0;

const std::string* FindKeptDump(const DumpKey& key) {
    for (const KeptDump& k : gKeptDumps)
        if (k.key == key) return &k.text;
    return nullptr;
}

void KeepDump(const DumpKey& key, const std::string& text) {
    if (!key.valid) return;
    // The counter only grows and the modulo picks the slot, so the fifth kept dump overwrites slot
    // 0, the oldest.
    KeptDump& slot = gKeptDumps[gNextKeptDump++ % gKeptDumps.size()];
    slot.key = key;
    slot.text = text;
}

void DumpPoint(Dump& dump, PointLayout layout, double lat, double lon) {
    if (!dump.open()) return;
    // Fine layout writes latitude then longitude padded to 7 with 2 decimals; coarse writes
    // longitude then latitude, 4 decimals, unpadded; one point per line.
    if (layout == PointLayout::kFine) {
        dump.Fixed(lat, 7, 2);
        dump.Put(' ');
        dump.Fixed(lon, 7, 2);
    } else {
        dump.Fixed(lon, 0, 4);
        dump.Put(' ');
        dump.Fixed(lat, 0, 4);
    }
    dump.Put('\n');
}

// Deletes the file even when none was open, so a failed recording leaves nothing for a repaint to
// replay.
void DropMapBuffer() {
    if (gMapBuffer) std::fclose(gMapBuffer);
    gMapBuffer = nullptr;
    std::remove(kMapBufferFile);
}

void RecordMapBuffer(double lat, double lonOffset, int pen) {
    if (!gMapBuffer) return;
    unsigned char bytes[kMapBufferRecordSize];
    EncodeMapBufferRecord({lat, lonOffset, pen}, bytes);
    // A short write ends the whole recording rather than leaving a hole in it.
    if (std::fwrite(bytes, 1, sizeof bytes, gMapBuffer) != sizeof bytes) DropMapBuffer();
}

// Lowest byte first: PutLE(0x0102, 2, out) gives out[0] = 0x02, out[1] = 0x01.
void PutLE(std::uint64_t v, int n, unsigned char* out) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

std::uint64_t GetLE(const unsigned char* in, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return v;
}

// One segment in the map view. The jump test and the projection share one
// longitude offset, so a point just west of the edge lands just off the left
// side, never on the far right.
class MapViewSegment {
public:
    // westMinutes is the window's west edge in arc-minutes, used only by the coarse layout; drawn,
    // when given, receives each polyline as drawn.
    MapViewSegment(const Proj& proj, gfx::DrawContext& dc, int color, int width, int westMinutes,
                   std::vector<ProjectedLine>* drawn)
        : proj_(proj), dc_(dc), color_(color), width_(width), west_(westMinutes), drawn_(drawn) {}

    void Add(const SegmentPoint& p, PointLayout layout) {
        const double units = UnitsPerDegree(layout);
        const double lat = p.lat / units;
        int jump;
        double offset;
        // jump is the point's arc-minute offset east of the west edge; fine layout gets it from
        // LonOffset in degrees, truncated.
        if (layout == PointLayout::kFine) {
            offset = Proj::LonOffset(p.lon / units, gWestEdge);
            jump = TruncToInt(offset * 60.0);
        } else {
            jump = p.lon - west_;
            // Coarse points below the slack go a full turn east: a jump of -90 becomes kFullTurn -
            // 90, while -30 stays and lands just left of the map.
            if (jump < kWestSlack) jump += kFullTurn;
            offset = jump / 60.0;
        }
        const int d = jump - prevJump_;
        // A point joins the line when it is the first, when the step is at most half a turn, or
        // when colour 0 means nothing is drawn anyway; a larger step means the line wrapped around
        // the west edge.
        if (line_.empty() || std::abs(d) <= kArcMinutesHalfTurn || color_ == 0) {
            Keep(lat, offset, jump);
            return;
        }
        // Over the west edge: the old line runs on to this point a turn away,
        // off the map's side, and the new one starts from the previous point a
        // turn the other way, so the crossing shows at both edges and nothing
        // after it is lost.
        const double turn = d < 0 ? 360.0 : -360.0;
        line_.push_back(Pixel(lat, offset + turn));
        Flush();
        line_.push_back(Pixel(prevLat_, prevOffset_ - turn));
        Keep(lat, offset, jump);
    }

    void Flush() {
        // Colour 0 draws and records nothing; a line with fewer than two points is dropped.
        if (color_ != 0 && line_.size() >= 2) {
            DrawPolyline(dc_, line_, color_, width_);
            if (drawn_) drawn_->push_back({color_, width_, line_});
        }
        line_.clear();
    }

private:
    gfx::Point Pixel(double lat, double offset) const {
        std::int32_t row = 0, column = 0;
        proj_.LatLonToPixel(lat, offset, &row, &column);
        return {column, row};
    }
    void Keep(double lat, double offset, int jump) {
        line_.push_back(Pixel(lat, offset));
        prevLat_ = lat;
        prevOffset_ = offset;
        prevJump_ = jump;
    }

    const Proj& proj_;
    gfx::DrawContext& dc_;
    int color_, width_, west_;
    std::vector<ProjectedLine>* drawn_;
    std::vector<gfx::Point> line_;
    double prevLat_ = 0, prevOffset_ = 0;
    int prevJump_ = 0;
};

// A point outside the window (offset past the span, latitude outside the bounds) breaks the line,
// and the next inside point starts with a move; a colour-0 line is recorded with pen 0, which the
// record format reads as a move.
void Draw3DSegment(const std::vector<SegmentPoint>& points, PointLayout layout, int color, Segment3DPen* pen) {
    const double units = UnitsPerDegree(layout);
    bool prevInside = false;
    int prevJump = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double lat = points[i].lat / units;
        const double offset = Proj::LonOffset(points[i].lon / units, gWestEdge);
        if (offset > gLonSpan || lat < gMapSouth || lat > gMapNorth) {
            prevInside = false;
            continue;
        }
        const int jump = TruncToInt(offset * 60.0);
        // Only coarse points get the half-turn jump test; fine points inside the window are always
        // joined.
        const bool line = i > 0 && prevInside &&
                          (layout == PointLayout::kFine || std::abs(jump - prevJump) <= kArcMinutesHalfTurn);
        if (line) {
            if (pen) pen->LineTo(lat, offset, color);
            RecordMapBuffer(lat, offset, color);
        } else {
            if (pen) pen->MoveTo(lat, offset);
            RecordMapBuffer(lat, offset, 0);
        }
        prevInside = true;
        prevJump = jump;
    }
}

// Header bounds on the sphere image count from -180; the last degree before
// 180 sits just west of it, inside the test's one-degree slack.
int SphereBound(int minutes) {
    // With H for kArcMinutesHalfTurn, a bound of H - 30 becomes -30, inside the slack, and a bound
    // of 0 becomes H.
    return minutes > kArcMinutesHalfTurn - 61 ? minutes - kArcMinutesHalfTurn : minutes + kArcMinutesHalfTurn;
}

}  // namespace

// ---- Classes -------------------------------------------------------------------

int SegmentColor(int segmentClass) {
    // Classes outside the table and colours outside 0 to 16 give 0, so nothing is drawn.
    if (segmentClass < kSegmentClassFirst || segmentClass > kSegmentClassLast) return 0;
    const int c = gSegmentColors[segmentClass];
    return c < 0 || c > kHighestDrawnColor ? 0 : c;
}

int AutoLineWidth(double yScale) {
    // Example: yScale 30 gives 4, yScale 5 gives 2.
    if (yScale > 60) return 5;
    if (yScale > 20) return 4;
    if (yScale > 7) return 3;
    return 2;
}

int SegmentPenWidth(int segmentClass, double yScale) {
    int w = 1;
    switch (segmentClass) {
        case 2: w = gLineThickness.country; break;
        case 4: w = gLineThickness.state; break;
        case 7: w = gLineThickness.river; break;
        case 8: w = gLineThickness.highway; break;
        case 3:
        case 9:
        case 10:
        case 11:
        case 12: w = gLineThickness.plates; break;
        default: break;
    }
    // A negative configured width means automatic: a river width of -1 at yScale 10 gives 3;
    // unlisted classes get 1.
    return w < 0 ? AutoLineWidth(yScale) : w;
}

// ---- Skip test ----------------------------------------------------------------

ArcMinuteWindow CurrentArcMinuteWindow() {
    // Each value is degrees times 60 truncated: a west edge of 30.5 gives 1830.
    return {TruncToInt(gWestEdge * 60.0), TruncToInt(gLonSpan * 60.0), TruncToInt(gMapNorth * 60.0),
            TruncToInt(gMapSouth * 60.0)};
}

namespace {

// e and w are the box's east and west bounds as offsets east of the west edge.
bool SkipByOffsets(int e, int w, const SegmentHeader& h, const ArcMinuteWindow& window) {
    // Both offsets are first brought into kWestSlack up to kFullTurn + kWestSlack; if west then
    // exceeds east the box crosses the edge and one end is moved a turn so that w <= e. Example,
    // span 1200: a box from -30 to 120 stays and is drawn, while one from -120 to -90 moves a turn
    // east, starts past the span and is skipped.
    if (e < kWestSlack) e += kFullTurn;
    if (w < kWestSlack) w += kFullTurn;
    if (w > e) {  // the box straddles the wrap at the west edge
        if (e < 0) e += kFullTurn;
        else w -= kFullTurn;
    }
    // Skipped when the latitude ranges miss each other, the box starts east of the span, or it
    // ends west of the edge.
    return h.south > window.north || h.north < window.south || w > window.span || e < 0;
}

}  // namespace

bool SkipSegment(const SegmentHeader& h, const ArcMinuteWindow& window) {
    return SkipByOffsets(h.east - window.west, h.west - window.west, h, window);
}

// ---- Drawing -----------------------------------------------------------------

namespace {

// A kept dump closes the new one at once, so DumpPoint adds nothing and the kept text is written
// as it was.
SegmentStatus DrawSegments(const Proj& proj, std::FILE* file, PointLayout layout, gfx::DrawContext& dc,
                           Segment3DPen* pen3d, std::vector<ProjectedLine>* drawn) {
    Dump dump(kPlatesDumpFile);
    const ArcMinuteWindow window = CurrentArcMinuteWindow();
    const DumpKey key = KeyOf(file, layout, window);
    const std::string* kept = FindKeptDump(key);
    const bool making = dump.open() && !kept;
    if (dump.open() && kept) dump.SetKnownText(*kept);
    const double units = UnitsPerDegree(layout);
    SegmentReader reader(file, layout);
    SegmentHeader h;
    std::vector<SegmentPoint> points;
    for (;;) {
        SegmentStatus st = reader.NextHeader(&h);
        if (st != SegmentStatus::kOk) {
            // The dump is kept when header reading stops; a failure inside a segment's points
            // returns without keeping it.
            if (making) KeepDump(key, dump.text());
            return st;
        }
        const bool skip = SkipSegment(h, window);
        st = skip ? reader.SkipPoints() : reader.ReadPoints(&points);
        if (st != SegmentStatus::kOk) return st;
        if (skip) continue;

        // Points are dumped before the colour is looked up, so colour-0 segments still appear in
        // the dump.
        for (const SegmentPoint& p : points) DumpPoint(dump, layout, p.lat / units, p.lon / units);
        const int color = SegmentColor(h.SegmentClass());
        if (g3DView) {
            Draw3DSegment(points, layout, color, pen3d);
            continue;
        }
        // A new MapViewSegment per segment, so lines never join across segments.
        MapViewSegment segment(proj, dc, color, SegmentPenWidth(h.SegmentClass(), proj.yScale), window.west, drawn);
        for (const SegmentPoint& p : points) segment.Add(p, layout);
        segment.Flush();
        dump.EndLine();
    }
}

}  // namespace

SegmentStatus DrawSegmentFile(const Proj& proj, std::FILE* file, PointLayout layout, gfx::DrawContext& dc,
                              Segment3DPen* pen3d) {
    return DrawSegments(proj, file, layout, dc, pen3d, nullptr);
}

// ---- Recording -----------------------------------------------------------------

bool BeginMapBuffer() {
    // Any open recording is finished first; the new file then replaces it, and a failed open
    // deletes the old file.
    EndMapBuffer();
    gMapBuffer = std::fopen(kMapBufferFile, "wb");
    if (!gMapBuffer) {
        DropMapBuffer();
        return false;
    }
    return true;
}

void EndMapBuffer() {
    if (!gMapBuffer) return;
    // The flush and error state are checked before closing; any failure deletes the file, so only
    // fully written recordings remain.
    const bool flushed = std::fflush(gMapBuffer) == 0 && !std::ferror(gMapBuffer);
    const bool closed = std::fclose(gMapBuffer) == 0;
    gMapBuffer = nullptr;
    if (!flushed || !closed) std::remove(kMapBufferFile);
}

bool MapBufferOpen() { return gMapBuffer != nullptr; }

void EncodeMapBufferRecord(const MapBufferRecord& r, unsigned char bytes[kMapBufferRecordSize]) {
    // The doubles' bit patterns go in as 8 bytes each at 0 and 8, the pen as 4 bytes at 16, 20
    // bytes in all; a pen of -1 is written as 0xFFFFFFFF and decodes back to -1.
    PutLE(std::bit_cast<std::uint64_t>(r.lat), 8, bytes);
    PutLE(std::bit_cast<std::uint64_t>(r.lonOffset), 8, bytes + 8);
    PutLE(static_cast<std::uint32_t>(r.pen), 4, bytes + 16);
}

MapBufferRecord DecodeMapBufferRecord(const unsigned char bytes[kMapBufferRecordSize]) {
    MapBufferRecord r;
    r.lat = std::bit_cast<double>(GetLE(bytes, 8));
    r.lonOffset = std::bit_cast<double>(GetLE(bytes + 8, 8));
    r.pen = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLE(bytes + 16, 4)));
    return r;
}

std::vector<MapBufferRecord> ReadMapBuffer(const char* name) {
    std::vector<MapBufferRecord> out;
    std::FILE* f = std::fopen(name, "rb");
    if (!f) return out;
    unsigned char bytes[kMapBufferRecordSize];
    while (std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes) out.push_back(DecodeMapBufferRecord(bytes));
    std::fclose(f);
    return out;
}

namespace {

std::FILE* OpenMapFile(const std::string& name) {
    std::FILE* f = OpenDataFile(name, "rb");
    if (!f) ReportDataFileProblem(name, "map file not found; the map is drawn without it");
    return f;
}

SegmentStatus ReportDamage(const std::string& name, SegmentStatus status) {
    // kEnd is the normal end and is not reported; any other status is reported once.
    if (status != SegmentStatus::kEnd)
        ReportDataFileProblem(name, std::string("damaged map file (") + SegmentStatusText(status) +
                                        "); only what comes before the fault is drawn");
    return status;
}

// What the map view's plate lines depend on besides the file: the projection
// and each class's colour and pen width.
struct PlatesKey {
    DumpKey dump;
    double mercSouth = 0, mercNorth = 0, xScale = 0, yScale = 0, westEdge = 0, lonSpan = 0;
    std::int32_t heightPx = 0;
    std::array<int, kSegmentClassLast + 1> colors{}, widths{};

    bool operator==(const PlatesKey& o) const {
        return dump == o.dump && mercSouth == o.mercSouth && mercNorth == o.mercNorth && xScale == o.xScale &&
               yScale == o.yScale && westEdge == o.westEdge && lonSpan == o.lonSpan && heightPx == o.heightPx &&
               colors == o.colors && widths == o.widths;
    }
};

PlatesKey PlatesKeyOf(const Proj& proj, std::FILE* file) {
    PlatesKey k;
    // Always the fine layout, the layout DrawPlatesFile draws with.
    k.dump = KeyOf(file, PointLayout::kFine, CurrentArcMinuteWindow());
    k.mercSouth = proj.mercSouth;
    k.mercNorth = proj.mercNorth;
    k.xScale = proj.xScale;
    k.yScale = proj.yScale;
    k.westEdge = gWestEdge;
    k.lonSpan = gLonSpan;
    k.heightPx = proj.heightPx;
    for (int c = kSegmentClassFirst; c <= kSegmentClassLast; ++c) {
        k.colors[static_cast<std::size_t>(c)] = SegmentColor(c);
        k.widths[static_cast<std::size_t>(c)] = SegmentPenWidth(c, proj.yScale);
    }
    return k;
}

// The plate lines as last drawn from an unchanged file.
struct KeptPlates {
    PlatesKey key;
    std::vector<ProjectedLine> lines;
    std::string dump;
    bool valid = false;
};
KeptPlates gKeptPlates;

}  // namespace

SegmentStatus DrawNamedSegmentFile(const Proj& proj, const std::string& name, PointLayout layout,
                                   gfx::DrawContext& dc, Segment3DPen* pen3d) {
    std::FILE* f = OpenMapFile(name);
    if (!f) return SegmentStatus::kEnd;
    const SegmentStatus status = DrawSegmentFile(proj, f, layout, dc, pen3d);
    std::fclose(f);
    return ReportDamage(name, status);
}

SegmentStatus DrawPlatesFile(const Proj& proj, gfx::DrawContext& dc, Segment3DPen* pen3d) {
    // The 3-D view is drawn straight from the file each time; only the map view keeps its lines.
    if (g3DView) return DrawNamedSegmentFile(proj, kPlatesFile, PointLayout::kFine, dc, pen3d);
    std::FILE* f = OpenMapFile(kPlatesFile);
    if (!f) return SegmentStatus::kEnd;
    const PlatesKey key = PlatesKeyOf(proj, f);
    // On a match the file is not read: the kept polylines are drawn, the dump is rewritten from
    // memory and the result is the normal end.
    if (key.dump.valid && gKeptPlates.valid && gKeptPlates.key == key) {
        std::fclose(f);
        for (const ProjectedLine& line : gKeptPlates.lines) DrawPolyline(dc, line.points, line.color, line.width);
        (void)platform::OverwriteFile(kPlatesDumpFile, gKeptPlates.dump);
        return SegmentStatus::kEnd;
    }
    // Cleared before drawing, so a file that turns out damaged or unstamped leaves no stale lines
    // behind.
    gKeptPlates.valid = false;
    std::vector<ProjectedLine> lines;
    const SegmentStatus status = DrawSegments(proj, f, PointLayout::kFine, dc, nullptr, &lines);
    std::fclose(f);
    const std::string* dump = FindKeptDump(key.dump);
    // Lines are kept only after a clean end with a valid key and a dump kept under that key.
    if (status == SegmentStatus::kEnd && key.dump.valid && dump) {
        gKeptPlates.key = key;
        gKeptPlates.lines = std::move(lines);
        gKeptPlates.dump = *dump;
        gKeptPlates.valid = true;
    }
    return ReportDamage(kPlatesFile, status);
}

// ---- Plates ---------------------------------------------------------------------

void DrawPlatesOnSphere(gfx::DrawContext& dc) {
    std::FILE* f = OpenDataFile(kPlatesFile, "rb");
    if (!f) return;
    (void)DrawSegmentFileOnSphere(f, dc);
    std::fclose(f);
}

SegmentStatus DrawSegmentFileOnSphere(std::FILE* file, gfx::DrawContext& dc) {
    constexpr int kSpherePenWidth = 5;
    // The sphere has no kept dump; point numbers run on across segments and every flush ends a
    // line, giving a blank line after each piece.
    Dump dump(kMapBufferDumpFile);
    ArcMinuteWindow window = CurrentArcMinuteWindow();
    // The sphere image always shows the whole globe, whatever the view's span.
    window.span = kFullTurn;
    const int width = dc.size().width;
    const double units = UnitsPerDegree(PointLayout::kFine);
    SegmentReader reader(file, PointLayout::kFine);
    SegmentHeader h;
    std::vector<SegmentPoint> points;
    int number = 0;
    for (;;) {
        SegmentStatus st = reader.NextHeader(&h);
        if (st != SegmentStatus::kOk) return st;
        const bool skip = SkipByOffsets(SphereBound(h.east), SphereBound(h.west), h, window);
        st = skip ? reader.SkipPoints() : reader.ReadPoints(&points);
        if (st != SegmentStatus::kOk) return st;
        if (skip) continue;

        const int color = SegmentColor(h.SegmentClass());
        // The dump is written even when nothing is drawn.
        const bool draw = gMapView && color != 0;
        std::vector<gfx::Point> line;
        auto flush = [&] {
            if (draw && line.size() >= 2) DrawPolyline(dc, line, color, kSpherePenWidth);
            line.clear();
            dump.EndLine();
        };
        int prevJump = 0;
        for (const SegmentPoint& p : points) {
            const double lat = p.lat / units, lon = p.lon / units;
            std::int32_t x = 0, y = 0;
            LatLonToMapPixel(lat, lon, &x, &y);
            // Minutes from -180: longitude -179.5 gives 30 and 179.5 gives 21570.
            const int jump = TruncToInt((lon + 180.0) * 60.0);
            const int d = jump - prevJump;
            prevJump = jump;
            const bool jumps = !line.empty() && std::abs(d) > kArcMinutesHalfTurn;
            // Crossing the seam eastward, d is negative: the line just ends, with nothing drawn
            // across the seam.
            if (jumps && d <= 0) flush();
            if (dump.open()) {
                dump.Number(++number, 3);
                dump.Put(' ');
                dump.Fixed(lat, 7, 2);
                dump.Put(' ');
                dump.Fixed(lon, 7, 2);
                dump.Put('\n');
            }
            if (!jumps || d <= 0) {
                line.push_back({x, y});
            } else {
                // Crossing westward, the point is added once more one image width to the left to
                // finish the old line off the left side, and the new line starts at its true
                // place.
                line.push_back({x - width, y});
                flush();
                line.push_back({x, y});
            }
        }
        flush();
    }
}

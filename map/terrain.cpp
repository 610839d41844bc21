/*
 * Draws shaded relief into the map area from 16-bit elevation grids. The free DrawTerrain loads
 * the hue palette, clips to the map and runs a TerrainRenderer. Its DrawTerrain reads the
 * base-elevation boxes, works out the map's corners, may pick a model automatically, and hands off
 * to one model drawer. The drawers end in ShadeGridRows for row-major files or ShadeGridColumns
 * for column-major ones. Each pixel gets a slope shade from its neighbours' elevation difference
 * and a palette band from its elevation against the local base. gBaseElevations, gTerrainPalette
 * and gTerrainBandCount are shared globals; complete_ marks a drawing not worth keeping.
 */
#include "map/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/types.h>

#include "core/config.h"
#include "core/helpers.h"
#include "core/polygon.h"
#include "core/view.h"
#include "map/draw.h"
#include "map/hue.h"
#include "map/window_helpers.h"

namespace gfx = platform::gfx;

// Filled by ReadBaseElevations at the start of each TerrainRenderer::DrawTerrain and cleared when
// it returns; BaseAt scans it for every pixel, so an empty list skips that scan.
std::vector<BaseElevationBox> gBaseElevations;
// Null when the display has under 256 colours or no hue file was read; every shader then falls
// back to FallbackColor.
std::unique_ptr<gfx::Palette> gTerrainPalette;
// Set through ReadHueFile's out-parameter; it caps the land band chosen in RowPaletteIndex and
// ColumnPaletteIndex.
int gTerrainBandCount = 0;
int gDisplayColors = 1 << 16;  // a true-colour display, as counted with at most 16 bits

namespace {

// Ground length of one arc-second, used by ShadeFactor to turn a cell size in arc-seconds into
// metres.
constexpr double kMetresPerArcSecond = 30.86;
// Middle of the 0..15 shade range: SlopeShade gives it for zero difference. As a palette index it
// is also the flat fill of areas without data.
constexpr int kFlatShade = 8;

// clang-format off
const ElevationModel kModels[kTopoModelCount] = {
    {1, "USA 5-minute  (USA.Z)", "USA ETOPO5 DIRECTORY", ModelStorage::SingleFile, 50, -130, 300, 300, 781, 324},
    {2, "USA 30-second (TOPO30)", "USA TOPO30 DIRECTORY", ModelStorage::SingleFile, 50, -126, 30, 30, 7200, 3120},
    {3, "USA 3-second (RMC CD-ROM)", "USA TOPO3 DIRECTORY", ModelStorage::DiscTiles, 0, 0, 3, 3, 1201, 1201},
    {4, "Alaska 3-second (RMC CD-ROM)", "USA TOPO3 DIRECTORY", ModelStorage::DiscTiles, 0, 0, 3, 3, 1201, 1201},
    {5, "World 5-minute DEM (ETOPO5)", "WORLD ETOPO5 DIRECTORY", ModelStorage::SingleFile, 90, 0, 300, 300, 0, 2160},
    {6, "USA 9-sec (ER Mapper CD-ROM)", "USA TOPO9 DIRECTORY", ModelStorage::SingleFile, 50, -125, 9, 9, 23600, 10400},
    {7, "World 30-sec DEM (GTOPO30)", "WORLD GTOPO30 DIRECTORY", ModelStorage::DiscTiles, 0, 0, 30, 30, 4800, 6000},
    {8, "World 2-minute DEM (ETOPO2)", "WORLD ETOPO2 DIRECTORY", ModelStorage::SingleFile, 90, -180, 120, 120, 10800, 5400},
    {9, "World 1-minute DEM (ETOPO1)", "WORLD ETOPO1 DIRECTORY", ModelStorage::SingleFile, 90, -180, 60, 60, 21601, 10801},
    {10, "USA 3 sec ER Mapper (CD_ROM)", "ERMAPPER DIRECTORY", ModelStorage::DiscTiles, 0, 0, 3, 3, 0, 0},
    {11, "National Elev. Data (NED) 1-sec", "NED1 DIRECTORY", ModelStorage::FolderTiles, 0, 0, 1, 1, 3612, 3612},
};
// clang-format on

const std::string kNoLocation;

// Joins two bytes into a signed 16-bit cell: with swap the first byte is high, without it the
// second. Bytes {0x01, 0x02} give 258 swapped and 513 unswapped; patterns of 0x8000 and up come
// out negative.
std::int16_t Cell(const unsigned char* b, bool swap) {
    const unsigned v = swap ? (unsigned{b[0]} << 8) | b[1] : (unsigned{b[1]} << 8) | b[0];
    return static_cast<std::int16_t>(v);
}

// A negative offset is refused before fseeko runs, so callers see it as an unpositioned read and
// get zeros; off_t lets offsets past 2 GB through.
bool Seek(std::FILE* f, long long offset) { return offset >= 0 && fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0; }

// count cells from the file's current place; whatever the file does not hold reads as 0.
void ReadCells(std::FILE* f, bool positioned, int count, bool swap, std::vector<std::int16_t>& out,
               std::vector<unsigned char>& bytes) {
    // The output is sized and zeroed before any read, so a failed seek or a short file leaves
    // zeros where cells are missing; a negative count gives an empty vector.
    out.assign(static_cast<std::size_t>(std::max(count, 0)), 0);
    if (!positioned || count <= 0) return;
    // The byte buffer is the caller's, so one allocation is reused for every row or column.
    bytes.assign(static_cast<std::size_t>(count) * 2, 0);
    // fread counts whole 2-byte items, so a trailing odd byte is never turned into a cell.
    const std::size_t got = std::fread(bytes.data(), 2, static_cast<std::size_t>(count), f);
    for (std::size_t i = 0; i < got; ++i) out[i] = Cell(&bytes[2 * i], swap);
}

// The element i of v, held to its ends; 0 for an empty one.
int At(const std::vector<std::int16_t>& v, long long i) {
    // Clamping means At(v, -1) gives v[0] and At(v, v.size()) gives the last cell, which is how
    // the edge differences avoid stepping outside.
    if (v.empty()) return 0;
    return v[static_cast<std::size_t>(std::clamp<long long>(i, 0, static_cast<long long>(v.size()) - 1))];
}

// Reads north, west, south and east, then the base as a decimal integer; false when any of the
// five is absent.
bool ParseBaseLine(const char* line, double v[4], long long* base) {
    std::string_view rest(line);
    for (int i = 0; i < 4; ++i) {
        std::size_t used = 0;
        if (!ScanLeadingDouble(rest, &v[i], &used)) return false;
        v[i] = static_cast<float>(v[i]);  // single precision, as the boxes were always read
        rest.remove_prefix(used);
    }
    return ScanLeadingInteger(rest, 10, base);
}

}  // namespace

// ---- Models ----------------------------------------------------------------------------------

const ElevationModel* ModelOfTopo(int topo) {
    // The table is indexed by topo - 1, so its entries must stay in topo order.
    if (topo < 1 || topo > kTopoModelCount) return nullptr;
    return &kModels[topo - 1];
}

// Topos 3 and 4 share one folder setting. Unknown topos get a static empty string, so the returned
// reference stays valid.
const std::string& ModelLocation(int topo) {
    switch (topo) {
        case 1: return gUsaEtopo5Dir;
        case 2: return gUsaTopo30Dir;
        case 3:
        case 4: return gUsaTopo3Dir;
        case 5: return gWorldEtopo5Dir;
        case 6: return gUsaTopo9Dir;
        case 7: return gWorldGtopo30Dir;
        case 8: return gWorldEtopo2Dir;
        case 9: return gWorldEtopo1Dir;
        case 10: return gErMapperDir;
        case 11: return gNed1Dir;
        default: return kNoLocation;
    }
}

bool ModelAvailable(int topo) {
    const ElevationModel* m = ModelOfTopo(topo);
    if (!m) return false;
    const std::string& where = ModelLocation(topo);
    // With no location of its own, only topo 11 counts as available, and only when gErMapperDir is
    // set: DrawTerrain draws those regions before the NED tiles.
    if (where.empty()) return topo == 11 && !gErMapperDir.empty();
    // Only single-file models are checked on disc here; folder and disc models count once named,
    // and their files are probed or asked for while drawing.
    if (m->storage == ModelStorage::SingleFile) return !FindDataFile(where).empty();
    return true;
}

// s is arc-seconds of latitude per pixel. For a 10-degree map 600 pixels high, s = 10 x 3600 / 600
// = 60, which is under 61 and at least 21, so topo 7; a 40-degree map gives 240 and topo 8.
int AutoTerrainModel(double north, double south, double west, double east, int mapHeight) {
    if (mapHeight <= 0) return 5;
    const long long s = static_cast<long long>(std::fabs(north - south) * 3600 / mapHeight);
    if (s >= 121) return 8;
    if (s >= 61) return 9;
    if (s >= 21) return 7;
    const GeoPoint* usa = gUsaOutline;
    const int n = kUsaConterminousPoints;
    // All four corners must lie inside the conterminous outline for the 1-second model; a map
    // straddling the border falls through to the box tests.
    if (PointInPolygon(usa, n, west, south) && PointInPolygon(usa, n, east, south) &&
        PointInPolygon(usa, n, west, north) && PointInPolygon(usa, n, east, north))
        return 11;
    // Strict comparisons: a corner lying exactly on a bound fails the box.
    if (south > 23 && north < 50 && west > -130 && east < -65) return 6;
    // These three boxes roughly enclose the unnumbered entries of the region table, which topo 10
    // draws.
    if ((south > 51 && north < 72 && west > -180 && east < -130) ||
        (south > 18.8 && north < 22.5 && west > -160.5 && east < -154.5) ||
        (south > 16 && north < 20 && west > -70 && east < -62))
        return 10;
    return 7;
}

int AvailableTerrainModel(int topo) {
    // The pick is kept when its data exists, or when the 5-minute model is missing too and falling
    // back would gain nothing.
    if (ModelAvailable(topo) || !ModelAvailable(5)) return topo;
    return 5;
}

// ---- Base elevations --------------------------------------------------------------------------

void ReadBaseElevations(const Proj& proj) {
    // Cleared first, so a missing file leaves no boxes from an earlier map.
    gBaseElevations.clear();
    std::FILE* f = OpenDataFile("baseelev.txt", "rt");
    if (!f) return;
    char line[80];
    while (ReadLine(line, sizeof line, f)) {
        double v[4];  // north, west, south, east
        long long base = 0;
        // The first line that does not parse ends the reading; no later line is used.
        if (!ParseBaseLine(line, v, &base)) break;
        // v[2] is the box's south and v[0] its north: the box must overlap the map's latitudes.
        if (!(v[2] < gMapNorth && v[0] > gMapSouth)) continue;
        // Longitudes become offsets east of the map's west edge, so a box lying partly west of
        // that edge has e < w and is clipped to start at 0.
        double w = Proj::LonOffset(v[1], gWestEdge);
        double e = Proj::LonOffset(v[3], gWestEdge);
        if (e < w) {
            w = 0;
        } else if (e == w || w >= gLonSpan) {
            continue;
        }
        e = std::min(e, gLonSpan);
        BaseElevationBox box;
        // Top-left comes from north and the clipped west, bottom-right from south and east; BaseAt
        // treats all four edges as inside.
        proj.LatLonToPixel(v[0], w, &box.top, &box.left);
        proj.LatLonToPixel(v[2], e, &box.bottom, &box.right);
        // Bases beyond the int32 range are clamped rather than wrapped.
        box.base = static_cast<std::int32_t>(std::clamp<long long>(base, INT32_MIN, INT32_MAX));
        gBaseElevations.push_back(box);
    }
    std::fclose(f);
}

// ---- Palette and shades -----------------------------------------------------------------------

void PrepareTerrainPalette() {
    // The palette and band count are reset first, so a display under 256 colours keeps a null
    // palette and 0 bands.
    gTerrainPalette.reset();
    gTerrainBandCount = 0;
    if (gDisplayColors >= 256) gTerrainPalette = ReadHueFile(gTopoHueFile, &gTerrainBandCount);
}

// trunc rounds toward zero before the +8. Difference 30 at factor 0.1 gives 3 + 8 = 11; difference
// -100 gives -10 + 8 = -2, clamped to 0. A NaN fails s > 0 and also gives 0.
int SlopeShade(double difference, double factor) {
    const double s = std::trunc(difference * factor) + kFlatShade;
    if (!(s > 0)) return 0;
    return s > 15 ? 15 : static_cast<int>(s);
}

// With slope 1, 30-second cells and span 2: d = 1 x 30 x 30.86 x 2 = 1851.6, giving a factor of
// about 0.864. The row renderer passes span 2, the column renderer 1.
double ShadeFactor(double maxSlope, double cellSeconds, double span) {
    const double d = maxSlope * cellSeconds * kMetresPerArcSecond * span;
    if (!(maxSlope > 0) || !(cellSeconds > 0) || !(d > 0) || !std::isfinite(d)) return 0;
    return 1600 / d;
}

// The palette is laid out in bands of kShadesPerBand shades: first the bathymetry bands, then the
// land bands.
int RowPaletteIndex(int e, int base, int shade, int bandCount) {
    const int levels = std::max(gBathymetryContourLevels, 0);
    const int contour = std::max(gContourInterval, 1);
    const int bathyContour = std::max(gBathymetryContourInterval, 1);
    int index;
    if (e > base) {
        // With 4 bathymetry levels, a contour of 100, e = 350 and base 0: land = 3, so index =
        // shade + kShadesPerBand x 7. The clamp keeps land within the bands the hue file gave.
        const int land = std::clamp(e / contour, 0, std::max(bandCount - levels - 1, 0));
        index = shade + kShadesPerBand * (levels + land);
    } else if (gShowBathymetry) {
        // Inland water above sea level keeps its shade in the first band.
        const int band = std::max(0, std::min(-(e / bathyContour), levels - 1));
        index = shade + kShadesPerBand * band;
    } else {
        // Without bathymetry all water takes the flat shade of the first band.
        index = kFlatShade;
    }
    // The final clamp keeps the index inside the palette whatever the settings.
    return std::clamp(index, 0, kTerrainPaletteSize - 1);
}

int ColumnPaletteIndex(int e, int base, int shade, int bandCount) {
    const int contour = std::max(gContourInterval, 1);
    int index;
    if (e > base)
        index = shade + kShadesPerBand + kShadesPerBand * std::clamp(e / contour, 0, std::max(bandCount - 2, 0));
    else
        index = gShowBathymetry ? shade : kFlatShade;
    return std::clamp(index, 0, kTerrainPaletteSize - 1);
}

// shade / 4 picks one of four colour numbers: shades 0..3 take the first entry, 12..15 the last.
// Water without bathymetry is a single colour.
gfx::Color FallbackColor(bool land, int shade) {
    static constexpr int kLand[4] = {0, 8, 7, 15};
    static constexpr int kWater[4] = {0, 1, 9, 9};
    const int q = std::clamp(shade, 0, 15) / 4;
    if (land) return ColorOf(kLand[q]);
    return ColorOf(gShowBathymetry ? kWater[q] : 1);
}

// ---- The renderer -----------------------------------------------------------------------------

TerrainRenderer::TerrainRenderer(gfx::DrawContext& dc, const Proj& proj, platform::ui::Window* owner)
    : dc_(dc), proj_(proj), owner_(owner) {}

// Offset east of the map's west edge, as Proj::LonOffset gives it.
double TerrainRenderer::LonOffset(double lon) const { return Proj::LonOffset(lon, gWestEdge); }

gfx::Color TerrainRenderer::PaletteColor(int index) const {
    // Palette lookups are unchecked here; callers pass either kFlatShade or an index already
    // clamped.
    if (gTerrainPalette) return (*gTerrainPalette)[index];
    return FallbackColor(false, index % kShadesPerBand);  // index 8 of the fallback: the sea
}

// With last false the first box holding the pixel wins; with last true the last one does. A pixel
// in no box has base 0.
int TerrainRenderer::BaseAt(int x, int y, bool last) const {
    int base = 0;
    for (const BaseElevationBox& b : gBaseElevations) {
        if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) {
            base = b.base;
            if (!last) break;
        }
    }
    return base;
}

void TerrainRenderer::FillPaletteRect(int x0, int y0, int x1, int y1, int index) {
    // x1 + 1 widens the fill one pixel to the right, so column x1 is covered too.
    dc_.FillRect({x0, y0, x1 + 1, y1}, gfx::Brush::Solid(PaletteColor(index)));
}

// Reads a row-major grid of 16-bit cells, columns per row, whose row 0 lies at north and column 0
// at westOffset.
void TerrainRenderer::ShadeGridRows(const std::string& file, int x0, int x1, int y0, int y1, double westOffset,
                                    double north, double cx, double cy, int columns, bool swapBytes, bool drawZero) {
    // Empty pixel ranges and non-positive cell sizes draw nothing; a file that cannot be opened is
    // skipped silently.
    if (x1 <= x0 || y1 <= y0 || columns <= 0 || !(cx > 0) || !(cy > 0)) return;
    std::FILE* f = OpenDataFile(file, "rb");
    if (!f) return;

    double lat = 0, o0 = 0, o1 = 0;
    // Longitudes at the left and right ends of the first row fix how many cells the range spans.
    proj_.ScreenToLatLon(y0, x0, &lat, &o0);
    proj_.ScreenToLatLon(y0, x1, &lat, &o1);
    // When x0 lies west of the grid's origin, the origin is moved to x0, so c0 becomes 0 and
    // column numbering starts there.
    if (o0 < westOffset) westOffset = o0;
    const long long c0 = static_cast<long long>((o0 - westOffset) * 3600 / cx);
    const long long c1 = static_cast<long long>((o1 - westOffset) * 3600 / cx);
    const long long n = std::max(c1 - c0, 0LL);
    const int p = x1 - x0;
    // ratio is cells per pixel. For 600 cells across 300 pixels it is 2, so the range is thinned
    // and both shade factors are halved, because neighbouring pixel samples are then two cells
    // apart.
    const double ratio = static_cast<double>(n) / p;
    const bool thinned = ratio > 1;
    double land = ShadeFactor(gMaxSlope, cx, 2);
    double water = ShadeFactor(gBathymetryMaxSlope, cx, 2);
    if (thinned) land /= ratio, water /= ratio;
    const bool palette = gTerrainPalette != nullptr;
    // Cell index of the last pixel; at it the unthinned path switches to a one-sided difference.
    const long long lastJ = static_cast<long long>((p - 1) * ratio);

    std::vector<std::int16_t> cells, v(static_cast<std::size_t>(p));
    std::vector<unsigned char> bytes;
    for (int y = y0; y < y1; ++y) {
        // Esc ends the drawing at this row; rows already drawn stay.
        if (PumpMessagesCheckEsc()) break;
        double o = 0;
        proj_.ScreenToLatLon(y, x0, &lat, &o);
        // Pixels north of the grid read its first row.
        if (lat > north) lat = north;
        const long long r = static_cast<long long>((north - lat) * 3600 / cy);
        const long long c = static_cast<long long>((o - westOffset) * 3600 / cx);
        // Cells past the row's end belong to the next row: they read as 0.
        const long long inRow = std::clamp<long long>(columns - c, 0, n + 1);
        // Byte offset 2 x (r x columns + c). A negative offset leaves the read unpositioned, so
        // the row reads as zeros.
        ReadCells(f, Seek(f, 2 * (r * columns + c)), static_cast<int>(inRow), swapBytes, cells, bytes);
        // Padding to n + 1 cells lets the sampling below index any cell the range spans. With
        // columns 4800, c = 4700 and n = 300, 100 cells are read and 201 zeros added.
        cells.resize(static_cast<std::size_t>(n + 1), 0);
        // Each pixel takes cell floor(k x ratio); when ratio is under 1, neighbouring pixels share
        // a cell.
        for (int k = 0; k < p; ++k) v[static_cast<std::size_t>(k)] = cells[static_cast<std::size_t>(k * ratio)];

        for (int x = x0; x < x1; ++x) {
            const int k = x - x0;
            const long long j = static_cast<long long>(k * ratio);
            const int e = v[static_cast<std::size_t>(k)];
            double d;
            // Thinned: differences between neighbouring pixel samples. The ends use twice the
            // one-sided step, so they stay on the same scale as the central difference.
            if (thinned) {
                if (p < 2) d = 0;
                else if (k == 0) d = 2.0 * (v[1] - v[0]);
                else if (k == p - 1) d = 2.0 * (v[static_cast<std::size_t>(k)] - v[static_cast<std::size_t>(k - 1)]);
                else d = v[static_cast<std::size_t>(k + 1)] - v[static_cast<std::size_t>(k - 1)];
            } else {
                // Unthinned: differences between the cells beside the pixel's own cell. At clamps
                // j - 1 and j + 1 at the ends.
                if (j == 0) d = 2.0 * (At(cells, 1) - At(cells, 0));
                else if (j == lastJ) d = 2.0 * (At(cells, j) - At(cells, j - 1));
                else d = At(cells, j + 1) - At(cells, j - 1);
            }
            // A range spanning no cells has no slope and is drawn flat.
            if (n == 0) d = 0;
            // Elevations below 0 are shaded with the bathymetry slope factor.
            const int s = SlopeShade(d, e < 0 ? water : land);
            const int b = gBaseElevations.empty() ? 0 : BaseAt(x, y, false);
            // With drawZero false, zero cells leave the pixel as it was, so grids drawn earlier
            // show through.
            if (!drawZero && e == 0) continue;
            if (!palette) {
                // Without a palette, land is any elevation above the local base.
                dc_.SetPixel({x, y}, FallbackColor(e > b, s));
                continue;
            }
            dc_.SetPixel({x, y}, (*gTerrainPalette)[RowPaletteIndex(e, b, s, gTerrainBandCount)]);
        }
    }
    std::fclose(f);
}

// Reads a column-major grid: each file column holds cellsPerColumn cells, cell 0 at south, so cell
// indexes grow northward while screen rows grow southward.
bool TerrainRenderer::ShadeGridColumns(const std::string& file, int x0, int x1, int y0, int y1, double westOffset,
                                       double south, double cx, double cy, int cellsPerColumn) {
    // x1 may equal x0: columns are inclusive here, unlike ShadeGridRows.
    if (x1 < x0 || y1 <= y0 || cellsPerColumn <= 0 || !(cx > 0) || !(cy > 0)) return false;
    std::FILE* f = OpenDataFile(file, "rb");
    if (!f) {
        // A missing tile is filled flat and does not stop the caller's tile loop.
        FillPaletteRect(x0, y0, x1, y1, kFlatShade);
        return false;
    }
    // One extra row is mapped so the difference for the last drawn row, y1 - 1, has a row k + 1
    // below it.
    const int rows = y1 - y0 + 1;
    std::vector<long long> b(static_cast<std::size_t>(rows));
    bool stretched = false;
    for (int k = 0; k < rows; ++k) {
        double lat = 0, o = 0;
        proj_.ScreenToLatLon(y0 + k, x0, &lat, &o);
        // cy / 7200 degrees is half a cell, so the latitude rounds to the nearest cell; for
        // 3-second cells that is 1.5 arc-seconds.
        const long long cell = static_cast<long long>((lat - south + cy / 7200) * 3600 / cy);
        b[static_cast<std::size_t>(k)] = std::max(cell, 0LL);
        // Two rows mapping to one cell mean more pixels than cells, and pixel differences would
        // come out zero.
        if (k > 0 && b[static_cast<std::size_t>(k)] == b[static_cast<std::size_t>(k - 1)]) stretched = true;
    }
    const double factor = ShadeFactor(gMaxSlope, cy, 1);
    const bool palette = gTerrainPalette != nullptr;
    const long long last = cellsPerColumn - 1;

    std::vector<std::int16_t> cells, v(static_cast<std::size_t>(rows));
    std::vector<unsigned char> bytes;
    for (int x = x0; x <= x1; ++x) {
        // Esc closes the file and returns true, which tells the tile loops to stop.
        if (PumpMessagesCheckEsc()) {
            std::fclose(f);
            return true;
        }
        double lat = 0, o = 0;
        proj_.ScreenToLatLon(y0, x, &lat, &o);
        // The column index is rounded to the nearest cell with the same half-cell shift; pixels
        // west of the tile are skipped.
        const double a = std::trunc((o - westOffset + cx / 7200) * 3600 / cx);
        if (a < 0) continue;
        const long long column = static_cast<long long>(a);
        // One whole column is read per screen column, low byte first.
        ReadCells(f, Seek(f, column * cellsPerColumn * 2), cellsPerColumn, false, cells, bytes);
        for (int k = 0; k < rows; ++k)
            v[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(At(cells, std::min(b[static_cast<std::size_t>(k)], last)));

        for (int y = y0; y < y1; ++y) {
            const int k = y - y0;
            const int e = v[static_cast<std::size_t>(k)];
            double d;
            if (stretched) {
                const long long i = std::min(b[static_cast<std::size_t>(k)], last);
                // Stretched: the cells around the row's own cell. Cell i - 1 lies south of i, so
                // this is south minus north, the same sense as v[k + 1] - v[k - 1].
                d = k == 0 ? 2.0 * (At(cells, i - 1) - At(cells, i)) : At(cells, i - 1) - At(cells, i + 1);
            } else {
                d = k == 0 ? 2.0 * (v[1] - v[0]) : v[static_cast<std::size_t>(k + 1)] - v[static_cast<std::size_t>(k - 1)];
            }
            const int s = SlopeShade(d, factor);
            if (!palette) {
                // Without a palette, land is any elevation of 1 or more; base boxes are not
                // consulted here.
                dc_.SetPixel({x, y}, FallbackColor(e >= 1, s));
                continue;
            }
            // Here the last matching base box wins, where the row renderer takes the first.
            const int base = gBaseElevations.empty() ? 0 : BaseAt(x, y, true);
            dc_.SetPixel({x, y}, (*gTerrainPalette)[ColumnPaletteIndex(e, base, s, gTerrainBandCount)]);
        }
    }
    std::fclose(f);
    return false;
}

void TerrainRenderer::DrawGridTile(const std::string& file, double north, double west, double cx, double cy,
                                   int columns, int rows, bool swapBytes, bool clearAround, bool drawZero) {
    // South and east edges come from the cell counts: 6000 rows of 30 seconds make 50 degrees.
    const double southEdge = north - cy * rows / 3600;
    const double eastEdge = west + cx * columns / 3600;
    double w = LonOffset(west);
    const double e = LonOffset(eastEdge);
    // An east offset below the west one means the tile crosses the map's wrap point, so west is
    // moved back 360 degrees to keep the tile whole.
    if (e < w) w -= 360;
    std::int32_t y0 = 0, x0 = 0, y1 = 0, x1 = 0;
    proj_.LatLonToPixel(north, w, &y0, &x0);
    proj_.LatLonToPixel(southEdge, e, &y1, &x1);
    const int width = gMapWidth, height = gMapHeight;
    // A tile wholly off the map draws nothing.
    if (y0 > height || y1 < 0 || x0 > width || x1 <= 0) return;
    x0 = std::clamp(x0, 0, width), x1 = std::clamp(x1, 0, width);
    y0 = std::clamp(y0, 0, height), y1 = std::clamp(y1, 0, height);
    // Margins beside the tile get the flat shade, covering whatever lay there.
    if (clearAround) {
        if (x0 > 1) FillPaletteRect(0, 0, x0, height, kFlatShade);
        if (x1 < width) FillPaletteRect(x1, 0, width, height, kFlatShade);
        if (y0 > 1) FillPaletteRect(0, 0, width, y0, kFlatShade);
        if (y1 < height) FillPaletteRect(0, y1, width, height, kFlatShade);
    }
    ShadeGridRows(file, x0, x1, y0, y1, w, north, cx, cy, columns, swapBytes, drawZero);
}

bool TerrainRenderer::DrawColumnTile(const std::string& file, double north, double west, double cx, double cy,
                                     int columns, int cellsPerColumn) {
    // Plain subtraction: the offset is not wrapped the way LonOffset does it.
    const double w = west - gWestEdge;
    // Edge cells lie on the tile's bounds, hence count - 1 spacings: 1201 cells of 3 seconds span
    // 1200 x 3 / 3600 = 1 degree.
    const double southEdge = north - cy * (cellsPerColumn - 1) / 3600;
    const double e = w + cx * (columns - 1) / 3600;
    std::int32_t y0 = 0, x0 = 0, y1 = 0, x1 = 0;
    proj_.LatLonToPixel(north, w, &y0, &x0);
    proj_.LatLonToPixel(southEdge, e, &y1, &x1);
    const int width = gMapWidth, height = gMapHeight;
    if (y0 > height || y1 < 0 || x0 > width || x1 <= 0) return false;
    // The top row is raised to at least 1.
    if (y0 <= 0) y0 = 1;
    x0 = std::clamp(x0, 0, width), x1 = std::clamp(x1, 0, width);
    y0 = std::min(y0, height), y1 = std::clamp(y1, 0, height);
    return ShadeGridColumns(file, x0, x1, y0, y1, w, southEdge, cx, cy, cellsPerColumn);
}

void TerrainRenderer::DrawTerrain() {
    const int width = gMapWidth, height = gMapHeight;
    if (width <= 0 || height <= 0) return;
    // Boxes are read for every drawing, since their pixel corners depend on the projection.
    ReadBaseElevations(proj_);

    double westOffset = 0, eastOffset = 0;
    // These calls also set the north and south members, which the model drawers read.
    proj_.ScreenToLatLon(0, 0, &north, &westOffset);
    proj_.ScreenToLatLon(height - 1, width - 1, &south, &eastOffset);
    west = westOffset + gWestEdge;
    east = eastOffset + gWestEdge;
    // A map whose west corner lies east of its east corner gets a zero-width longitude range.
    if (west > east) east = west;
    if (south > north) std::swap(south, north);

    if (gControls[kControlAutoTerrain]) {
        gTopo = AvailableTerrainModel(AutoTerrainModel(north, south, west, east, height));
        DebugLog("AUTO TERRAIN: TOPO %d", static_cast<int>(gTopo));
    }

    const ElevationModel* m = ModelOfTopo(gTopo);
    const std::string& where = ModelLocation(gTopo);
    // A missing single-file grid ends the drawing with nothing drawn: it is reported, marked
    // incomplete, and the boxes are cleared as on the normal path.
    if (m && m->storage == ModelStorage::SingleFile && FindDataFile(where).empty()) {
        ReportDataFileProblem(where.empty() ? std::string(m->locationKey) : where,
                              where.empty() ? "no file named; drawn without terrain" : "missing; drawn without terrain");
        complete_ = false;
        gBaseElevations.clear();
        return;
    }
    switch (gTopo) {
        case 1:
        case 2: DrawGridTile(where, m->north, m->west, m->cx, m->cy, m->columns, m->rows, false, true, true); break;
        case 3: DrawCdTiles(where); break;
        case 4: DrawAlaskaCdTiles(where); break;
        case 5: DrawEtopo5(where); break;
        case 6:
            // Past 32.7..49 degrees latitude the 30-second tiles are drawn first; the 9-second
            // grid then leaves its zero cells undrawn so the tiles show through.
            if (south < 32.7 || north > 49) {
                DrawGtopo30Tiles(gWorldGtopo30Dir);
                DrawGridTile(where, m->north, m->west, m->cx, m->cy, m->columns, m->rows, false, true, false);
            } else {
                DrawGridTile(where, m->north, m->west, m->cx, m->cy, m->columns, m->rows, false, true, true);
            }
            break;
        case 7: DrawGtopo30Tiles(where); break;
        case 8: DrawEtopo2(where); break;
        case 9: DrawEtopo1(where); break;
        case 10: DrawErMapperRegions(where); break;
        // The regions fill the whole map flat before drawing, so the NED tiles drawn afterwards
        // cover them where present.
        case 11:
            DrawErMapperRegions(gErMapperDir);
            DrawNedTiles(where);
            break;
        default: break;
    }
    // Cleared so no later drawing sees this map's boxes.
    gBaseElevations.clear();
}

bool DrawTerrain(gfx::DrawContext& dc, const Proj& proj, platform::ui::Window* owner) {
    // The palette is rebuilt each call, so a changed hue file or display depth is picked up.
    PrepareTerrainPalette();
    gfx::StateSaver keep(dc);
    // Clipping to the map area keeps fills and pixels written past its width or height off the
    // rest of the surface.
    dc.IntersectClip({0, 0, gMapWidth, gMapHeight});
    TerrainRenderer renderer(dc, proj, owner);
    renderer.DrawTerrain();
    return renderer.complete();
}

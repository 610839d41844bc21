/*
 * Reads the city and plant tables from comma-separated files. ForEachPlace splits each line, scans
 * its two position columns as a TableLayout directs, and passes each good row to a callback. The
 * in-view readers keep rows inside the map bounds, which are read again on every call. FindClosest
 * keeps the row with the least great-circle distance inside a coarse search window. InsertCityRow
 * loads the whole table that FindDataFile finds, puts a new row before the first line that sorts
 * after the name, and writes every line back through SafeFileWriter.
 */
#include "core/places.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/csv.h"
#include "core/helpers.h"
#include "core/number_text.h"
#include "core/view.h"
#include "platform/sys/files.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292;
constexpr double kSearchWindow = 10;  // degrees of latitude and longitude
constexpr double kNearLimit = 7;      // degrees of arc

// The view's bounds, read at each call so that readers follow the open view.
struct MapBounds {
    double south, north, west, east;
};
// Reads the globals on each call, so a caller sees the bounds of the view that is open now.
MapBounds CurrentMapBounds() { return {gMapSouth, gMapNorth, gMapWest, gMapEast}; }

bool InBounds(const MapBounds& b, double lat, double lon) {
    // The comparisons are strict, so a point lying exactly on a bound is outside.
    if (!(lat > b.south && lat < b.north)) return false;
    // When east is below west, the bounds cross the date line: with west 170 and east -170, both
    // 175 and -175 are inside, but exactly 180 and -180 are not.
    if (b.east >= b.west) return lon > b.west && lon < b.east;
    // Across the date line: each side of it on its own.
    return lon < 0 ? (lon > -180 && lon < b.east) : (lon > b.west && lon < 180);
}

// Longitude difference brought into -180..180, so windows reach across the date line.
double LongitudeDifference(double a, double b) {
    // fmod keeps the sign of a - b, so d starts in (-360, 360) and is then folded: a = -175 and b
    // = 175 give -350, which becomes 10.
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// A whole field as a finite number of degrees, without the locale; blanks
// around it are allowed.
bool ScanDegrees(std::string_view field, double* value) {
    double v = 0;
    std::size_t used = 0;
    if (!ScanLeadingDouble(field, &v, &used) || !std::isfinite(v)) return false;
    while (used < field.size() && (field[used] == ' ' || field[used] == '\t')) ++used;
    if (used != field.size()) return false;
    *value = v;
    return true;
}

struct TableLayout {
    const char* file;
    bool header;
    std::size_t minFields;
    std::size_t latitude, longitude, name;
    bool hasStatus;
};
// The fields are the file, whether a header line comes first, the least field count, the latitude,
// longitude and name columns, and whether a status column exists.
constexpr TableLayout kCityTable{kCityTableFile, false, 6, 3, 4, 0, false};
constexpr TableLayout kPlantTable{kPlantTableFile, true, 10, 6, 7, 2, true};
constexpr std::size_t kCityRegion = 1, kCityCountry = 2;
constexpr std::size_t kPlantCountry = 0, kPlantStatus = 4;

// A status beginning with 'O' counts as operating. The row must have more than kPlantStatus
// fields, which the plant table's minFields of 10 ensures.
bool IsOperating(const std::vector<std::string>& plant) { return plant[kPlantStatus].starts_with('O'); }

// Calls row(fields, lat, lon) for each line of the table with enough fields
// and a position that scans. Lines are read whole, however long; CR LF line
// ends lose their CR. False when the table cannot be opened.
template <typename Row>
bool ForEachPlace(const TableLayout& table, Row&& row) {
    std::FILE* f = OpenDataFile(table.file, "rt");
    if (!f) return false;
    std::string line;
    bool first = true;
    while (ReadWholeLine(f, line)) {
        // exchange returns the old value and clears first, so only the very first line can be
        // skipped, and only for a table with a header.
        if (std::exchange(first, false) && table.header) continue;
        const std::vector<std::string> fields = SplitCsvFields(line);
        // Rows with too few fields are dropped so that the column indexes used below stay in
        // range.
        if (fields.size() < table.minFields) continue;
        double lat = 0, lon = 0;
        if (!ScanDegrees(fields[table.latitude], &lat) || !ScanDegrees(fields[table.longitude], &lon)) continue;
        row(fields, lat, lon);
    }
    std::fclose(f);
    return true;
}

struct Nearest {
    double distance = 360;
    double azimuth = 0;
    double latitude = 0, longitude = 0;
    std::string name;
    bool operating = false;
};

bool FindClosest(const TableLayout& table, double lat, double lon, double* distance, int* compass,
                 std::string* name, GeoPoint* position, bool* operating) {
    Nearest best;
    // The cheap window test runs before any trigonometry, so only rows near the point are
    // measured.
    const bool opened = ForEachPlace(table, [&](const std::vector<std::string>& fields, double plat, double plon) {
        if (!(std::fabs(plat - lat) < kSearchWindow && std::fabs(LongitudeDifference(plon, lon)) < kSearchWindow))
            return;
        double d = 0, az = 0;
        GreatCircle(plat, plon, lat, lon, &d, &az);
        // The strict comparison lets the earlier row win a tie, and it also rejects a distance
        // that is not a number.
        if (!(d < best.distance)) return;
        best.distance = d;
        best.azimuth = az;
        best.latitude = plat;
        best.longitude = plon;
        best.name = fields[table.name].substr(0, kPlaceNameMax);
        best.operating = table.hasStatus && IsOperating(fields);
    });
    // best.distance starts at 360, which is never below kNearLimit, so when no row is found the
    // result is false and no output is written.
    if (!opened || !(best.distance < kNearLimit)) return false;
    if (distance) *distance = best.distance;
    // Rounds the bearing to the nearest of eight points: 350 gives 8.28, which truncates to 8 and
    // wraps to 0 (N); 100 gives 2.72, which truncates to 2 (E).
    if (compass) *compass = static_cast<int>(std::trunc(best.azimuth / 45 + 0.5)) % 8;
    if (name) *name = best.name;
    if (position) *position = {best.longitude, best.latitude};
    if (operating) *operating = best.operating;
    return true;
}

}  // namespace

bool ForEachPlaceRow(PlaceTable which, std::size_t minFields, const PlaceRow& row) {
    // Works on a copy, so the constant layouts are never changed. minFields replaces the table's
    // own value but never falls below one past the position columns: 5 for cities and 8 for
    // plants.
    TableLayout table = which == PlaceTable::kCities ? kCityTable : kPlantTable;
    table.minFields = std::max(minFields, std::max(table.latitude, table.longitude) + 1);
    return ForEachPlace(table, row);
}

PlaceRecord::PlaceRecord(std::string name_, std::string region_, double latitude_, double longitude_,
                         bool operating_)
    : name(std::move(name_)),
      region(std::move(region_)),
      latitude(latitude_),
      longitude(longitude_),
      operating(operating_) {}

void GreatCircle(double lat1, double lon1, double lat2, double lon2, double* distance, double* azimuth) {
    // Colatitudes are angles measured from the north pole, as the spherical law of cosines needs.
    const double c1 = (90 - lat1) * kRadiansPerDegree;
    const double c2 = (90 - lat2) * kRadiansPerDegree;
    const double delta = (lon1 - lon2) * kRadiansPerDegree;
    const double sin1 = std::sin(c1), cos1 = std::cos(c1), cos2 = std::cos(c2);
    // Rounding can carry the cosine just past +-1, where acos has no value.
    const double cosD = std::clamp(sin1 * std::sin(c2) * std::cos(delta) + cos1 * cos2, -1.0, 1.0);
    const double d = std::acos(cosD);

    // Two points are the same when they share a latitude and their longitudes agree modulo 360, or
    // when both lie at the same pole, where longitude has no meaning.
    const bool samePoint = (lat1 == lat2 && LongitudeDifference(lon2, lon1) == 0) ||
                           (lat1 == lat2 && std::fabs(lat1) >= 90);
    double az = 0;
    if (samePoint) {
        az = 0;
    } else if (std::fabs(sin1) < 1e-6) {
        // At a pole every way leads south (north pole) or north (south pole).
        az = lat1 > 0 ? 180 : 0;
    } else if (const double sinD = std::sin(d); std::fabs(sinD) < 1e-6) {
        // Within metres of the same or the opposite point there is no one
        // bearing; the short degree factor alone leaves 1e-7 at 180 degrees.
        az = 0;
    } else {
        // x is the cosine of the bearing from the same law of cosines. The comparisons that follow
        // keep acos inside its domain.
        const double x = (cos2 - cos1 * cosD) / (sin1 * sinD);
        az = x >= 1 ? 0 : x <= -1 ? 180 : std::acos(x) / kRadiansPerDegree;
        // Point 2 to the west, the short way round: the bearing turns the other way.
        if (LongitudeDifference(lon2, lon1) < 0 && az > 0) az = 360 - az;
    }
    // A same point reports exactly 0 and not the small acos of a rounded cosine.
    if (distance) *distance = samePoint ? 0 : d / kRadiansPerDegree;
    if (azimuth) *azimuth = az;
}

std::vector<std::unique_ptr<CityRecord>> ReadCitiesInView() {
    const MapBounds bounds = CurrentMapBounds();
    std::vector<std::unique_ptr<CityRecord>> cities;
    // The result of ForEachPlace is ignored, so a missing table gives an empty list.
    ForEachPlace(kCityTable, [&](const std::vector<std::string>& fields, double lat, double lon) {
        if (!InBounds(bounds, lat, lon)) return;
        auto city = std::make_unique<CityRecord>();
        city->name = fields[kCityTable.name];
        city->region = fields[kCityRegion];
        city->country = fields[kCityCountry];
        city->latitude = lat;
        city->longitude = lon;
        cities.push_back(std::move(city));
    });
    return cities;
}

std::vector<std::unique_ptr<PlaceRecord>> ReadPlantsInView() {
    const MapBounds bounds = CurrentMapBounds();
    std::vector<std::unique_ptr<PlaceRecord>> plants;
    ForEachPlace(kPlantTable, [&](const std::vector<std::string>& fields, double lat, double lon) {
        if (!InBounds(bounds, lat, lon)) return;
        plants.push_back(std::make_unique<PlaceRecord>(fields[kPlantTable.name], fields[kPlantCountry], lat, lon,
                                                       IsOperating(fields)));
    });
    return plants;
}

bool FindClosestCity(double lat, double lon, double* distance, int* compass, std::string* name,
                     GeoPoint* position) {
    return FindClosest(kCityTable, lat, lon, distance, compass, name, position, nullptr);
}

bool FindClosestNPP(double lat, double lon, double* distance, int* compass, std::string* name,
                    GeoPoint* position, bool* operating) {
    return FindClosest(kPlantTable, lat, lon, distance, compass, name, position, operating);
}

// ".caf" must end the name and is compared ignoring case; ".npp.txt" may appear anywhere but must
// match case, so "Plants.NPP.TXT" is false.
bool IsPlaceFile(std::string_view name) {
    constexpr std::string_view kCity = ".caf";
    if (name.size() >= kCity.size() &&
        ::strncasecmp(name.data() + name.size() - kCity.size(), kCity.data(), kCity.size()) == 0)
        return true;
    return name.find(".npp.txt") != std::string_view::npos;
}

// ---- A new row of the city table ---------------------------------------------------

namespace {

std::string CsvField(std::string_view text) {
    // Only a comma leads to quoting; quotes and line breaks never arrive here because CityTextFits
    // refuses them first.
    if (text.find(',') == std::string_view::npos) return std::string(text);
    return "\"" + std::string(text) + "\"";
}

}  // namespace

bool CityTextFits(std::string_view text) {
    return text.find_first_of("\"\r\n") == std::string_view::npos;
}

std::string CityTableLine(const NewCityRow& c) {
    // Positions are written locale-free with three decimals, so 48.8566 becomes "48.857".
    return CsvField(c.name) + "," + CsvField(c.region) + "," + CsvField(c.country) + "," +
           FormatFixed(c.latitude, 3) + "," + FormatFixed(c.longitude, 3) + "," + std::to_string(c.population) +
           "," + CsvField(c.countryCode) + (c.regionCode.empty() ? "" : "," + CsvField(c.regionCode));
}

CityInsert InsertCityRow(const NewCityRow& city) {
    // All five texts are checked, the optional region code too, before the table is touched.
    for (const std::string* t : {&city.name, &city.region, &city.country, &city.countryCode, &city.regionCode})
        if (!CityTextFits(*t)) return CityInsert::kRefusedText;
    if (city.name.empty()) return CityInsert::kRefusedText;

    // The table the readers open, so a new row never lands in a copy that hides it.
    std::string path = FindDataFile(kCityTableFile);
    std::vector<std::string> lines;
    // With no table found, lines stays empty and the new row becomes the only line of a new file
    // in the current folder.
    if (path.empty()) {
        path = kCityTableFile;
    } else {
        std::FILE* f = platform::OpenFile(path, "rb");
        if (!f) return CityInsert::kUnreadable;
        std::string line;
        while (ReadWholeLine(f, line)) lines.push_back(line);
        // ReadWholeLine returns false both at end of file and on a read error, so the error flag
        // is checked here, and a partly read table is never written back.
        const bool failed = std::ferror(f) != 0;
        std::fclose(f);
        if (failed) return CityInsert::kUnreadable;
    }

    const std::string row = CityTableLine(city);
    // The name is compared with the whole line, not just its first field: "Bonn" sorts before
    // "Boston,..." and before an existing "Bonn,..." row. When no line sorts after the name, the
    // row goes at the end.
    auto before = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return ::strcasecmp(city.name.c_str(), l.c_str()) < 0; });
    lines.insert(before, row);

    platform::SafeFileWriter out(path);
    // When the writer cannot start, nothing is written and the result is kWriteFailed. Otherwise
    // only Commit's result decides success.
    if (!out.ok()) return CityInsert::kWriteFailed;
    for (const std::string& l : lines) {
        std::fwrite(l.data(), 1, l.size(), out.file());
        std::fputc('\n', out.file());
    }
    return out.Commit() ? CityInsert::kInserted : CityInsert::kWriteFailed;
}

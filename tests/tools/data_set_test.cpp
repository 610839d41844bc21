// The committed data/ must be what the program can read: a sorted, valid
// catalogue holding every source event once, configuration and views that
// read back (and that the writers would write the same), segment files that
// decode to their end, and place tables the place readers use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/alert_criteria.h"
#include "core/config.h"
#include "core/csv.h"
#include "core/energy.h"
#include "core/eruption.h"
#include "core/helpers.h"
#include "core/places.h"
#include "core/quake.h"
#include "core/view.h"
#include "map/borders.h"
#include "map/segment_file.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// kRoot is the directory two levels above the path KESTRUNE_FIXTURES names; data/ and
// tools/sources/ are found from it, so every test here reads the committed files where they lie.
const fs::path kRoot = fs::path(KESTRUNE_FIXTURES).parent_path().parent_path();
const fs::path kData = kRoot / "data";
const fs::path kSources = kRoot / "tools" / "sources";

// Reads a file of data/ whole, as bytes, into a string; it serves both as the expected content and
// as the source of the scratch copies.
std::string DataFile(const std::string& name) { return TempDir::Read((kData / name).string()); }

// A scratch folder holding copies of some data files.
struct DataCopy {
    // Declared as the only member, so the folder is removed only after the destructor body has
    // reset the settings.
    TempDir dir;
    // Resets the configuration values and view settings before writing the copies, so globals left
    // by an earlier test don't mix into what is read; the destructor resets them again so this
    // test's values don't reach the next one.
    explicit DataCopy(std::initializer_list<std::string> names) {
        ResetConfigValues();
        ResetViewSettings();
        for (const auto& n : names) TempDir::Write(n, DataFile(n));
    }
    ~DataCopy() {
        ResetConfigValues();
        ResetViewSettings();
    }
};

// Takes the first whitespace-separated word of each line of WORLD.VUS; a blank line yields
// nothing, and a repeated name is kept twice.
std::vector<std::string> ViewNames() {
    std::vector<std::string> names;
    std::istringstream in(DataFile("WORLD.VUS"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        if (words >> name) names.push_back(name);
    }
    return names;
}

TEST(DataSet, CatalogueHoldsEverySourceEventOnceInTimeOrder) {
    const std::string bytes = DataFile("WORLD.HY4");
    // A catalogue whose length is not a whole number of records would end in a torn record.
    ASSERT_EQ(bytes.size() % kQuakeRecordSize, 0u);
    const std::size_t n = bytes.size() / kQuakeRecordSize;

    std::set<std::string> ids;
    // Gathers the event identifiers of both source files into one set, so an event present in both
    // counts once.
    for (const char* src : {"usgs-comcat-m6-1900-2023.csv", "usgs-comcat-m5-2013-2023.csv"}) {
        std::FILE* f = std::fopen((kSources / src).c_str(), "rb");
        ASSERT_NE(f, nullptr) << src;
        std::string line;
        // The header row is read and dropped before the data rows.
        ReadWholeLine(f, line);  // header
        while (ReadWholeLine(f, line)) {
            int count = 0;
            StringListNode* head = SplitCsvLine(line, &count);
            StringListNode* node = head;
            // Steps eleven nodes from the head to reach field 11 (zero-based); a shorter row stops
            // with node null, which the assertion reports together with the row.
            for (int i = 0; node && i < 11; ++i) node = node->next;
            ASSERT_NE(node, nullptr) << line;
            ids.insert(node->text);
            FreeStringList(head);
        }
        std::fclose(f);
    }
    // Every source event once, but for the second solutions of one quake,
    // whose number data/README.md gives.
    const std::string readme = DataFile("README.md");
    const std::string said = " events were dropped so.";
    const std::size_t at = readme.find(said);
    ASSERT_NE(at, std::string::npos);
    // The dropped count is the word just before the sentence ending: find_last_of finds the space
    // or line end before it. For "... 12 events were dropped so.", from lands on '1' and at on the
    // space after "2", giving 12.
    const std::size_t from = readme.find_last_of(" \n", at - 1) + 1;
    const std::size_t dropped = std::stoul(readme.substr(from, at - from));
    EXPECT_GT(dropped, 0u);
    // Each record stands for one distinct source identifier, and the dropped second solutions make
    // up the difference.
    EXPECT_EQ(n + dropped, ids.size());

    // Starting at 0 lets the first record pass the time-order check; ties are allowed, since the
    // check is less-or-equal.
    double previous = 0;
    std::vector<QuakeRecord> recent;  // the records of the last two minutes
    for (std::size_t i = 0; i < n; ++i) {
        QuakeRecord q = DecodeQuakeRecord(reinterpret_cast<const unsigned char*>(bytes.data()) + i * kQuakeRecordSize);
        SCOPED_TRACE("record " + std::to_string(i));
        ASSERT_FALSE(IsZeroRecord(q));
        ASSERT_GE(q.date.year, 1900);
        ASSERT_LE(q.date.year, 2023);
        ASSERT_GE(q.date.month, 1);
        ASSERT_LE(q.date.month, 12);
        ASSERT_GE(q.date.day, 1);
        ASSERT_LE(q.date.day, 31);
        ASSERT_LT(q.minute, 1440);
        ASSERT_GE(q.tenths, 0);
        ASSERT_LT(q.tenths, 600);
        // The bounds are 90 and 180 degrees at 3600000 units a degree.
        ASSERT_LE(std::abs(q.latitude), 90 * 3600000);
        ASSERT_LE(std::abs(q.longitude), 180 * 3600000);
        // The value is in tenths, so 50 is M5.0.
        ASSERT_GE(q.magnitude, 50);  // both sources start at M5
        ASSERT_EQ(q.spare[0] | q.spare[1] | q.spare[2], 0);
        TimeValue t;
        double now = t.SetFromQuake(q);
        ASSERT_LE(previous, now);
        previous = now;
        // No quake is left in twice.
        std::erase_if(recent, [&](const QuakeRecord& r) { return now - TimeValue().SetFromQuake(r) > 120.0; });
        for (const QuakeRecord& r : recent) ASSERT_EQ(MatchSimilarEvent(r, q), 0);
        recent.push_back(q);
    }

    // The program's own search finds its way in it.
    std::FILE* f = std::fopen((kData / "WORLD.HY4").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    TimeValue t;
    t.SetDate({2011, 3, 11});
    bool exact = false;
    std::int32_t index = 0;
    // FindQuakeIndex must return 0 and set index; the record read at that index from the start of
    // the file must carry the date sought.
    EXPECT_EQ(FindQuakeIndex(f, &t, &exact, &index), 0);
    QuakeRecord q;
    ReadQuakeAt(f, index, kFromStart, &q);
    EXPECT_EQ(q.date, (PackedDate{2011, 3, 11}));
    std::fclose(f);
}

TEST(DataSet, EruptionCatalogueIsSortedAndValid) {
    std::FILE* f = std::fopen((kData / "WORLD.ERB").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const std::size_t bytes = fs::file_size(kData / "WORLD.ERB");
    // A length that is not a whole number of records would end in a torn record.
    ASSERT_EQ(bytes % kEruptionRecordSize, 0u);
    const auto n = static_cast<std::int32_t>(bytes / kEruptionRecordSize);
    EXPECT_GT(n, 3000);
    std::set<std::string> ids;
    std::vector<std::string> etna;
    TimeValue previous;
    for (std::int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EruptionRecord r;
        // ReadEruptionAt fills r and returns its start time, which must be set and must not go
        // back from one record to the next.
        TimeValue start = ReadEruptionAt(f, i, kFromStart, &r);
        ASSERT_NE(start.t, 0.0);
        ASSERT_LE(previous, start);
        previous = start;
        ASSERT_GE(+r.start.year, 1900);  // a copy: the field is packed
        TimeValue stop;
        // The stop date, turned into a time, is no earlier than the start.
        ASSERT_LE(start.t, stop.SetDate(r.stop));
        ASSERT_GE(r.size, 1);
        // The type must be one of the three letters E, L and U.
        ASSERT_NE(std::string("ELU").find(r.type), std::string::npos);
        ASSERT_LE(std::abs(r.latitude), 90.0);
        ASSERT_LE(std::abs(r.longitude), 180.0);
        // FieldText reads a fixed-width field as text given its size; an empty name fails.
        ASSERT_FALSE(FieldText(r.name, sizeof r.name).empty());
        const std::string id = FieldText(r.id, sizeof r.id);
        ids.insert(id);
        // Collects the identifiers of Etna's eruptions that start in 1941 or 1942; exactly two
        // must be found, and they must be equal.
        if (FieldText(r.name, sizeof r.name) == "Etna" && (r.start.year == 1941 || r.start.year == 1942))
            etna.push_back(id);
    }
    std::fclose(f);
    // Identifiers are volcano numbers, so that one volcano shows one eruption
    // at a time: Etna's overlapping eruptions of 1941-44 and 1942 share one.
    EXPECT_LT(ids.size(), static_cast<std::size_t>(n) / 2);
    ASSERT_EQ(etna.size(), 2u);
    EXPECT_EQ(etna[0], etna[1]);
}

TEST(DataSet, ConfigurationReadsBackAndIsWhatTheWriterWrites) {
    // Only the configuration and the alert criteria are copied into the scratch folder.
    DataCopy copy({"QUORVEL.INI", "alert_criteria.txt"});
    ASSERT_EQ(ReadConfigFile(), 0);
    EXPECT_EQ(gControls[kControlMenuBar], 1);
    EXPECT_EQ(gControls[kControlWelcomeScreen], 0);
    EXPECT_EQ(gControls[kControlStartScreen], 0);
    // Three alert criteria must be read from the copied alert_criteria.txt.
    EXPECT_EQ(gAlertCriteria.size(), 3u);
    ASSERT_EQ(gUpdateFiles.Count(), 1);
    // The one update file the configuration names must exist in data/.
    EXPECT_TRUE(fs::exists(kData / gUpdateFiles[0].name)) << gUpdateFiles[0].name;
    ASSERT_EQ(WriteConfigFile(), 0);
    // Writing back must give the committed bytes exactly, so reading and writing the configuration
    // changes nothing.
    EXPECT_EQ(TempDir::Read("QUORVEL.INI"), DataFile("QUORVEL.INI"));
}

TEST(DataSet, ViewsReadBackAndNameFilesThatExist) {
    const std::vector<std::string> names = ViewNames();
    // At least eight names, and each of the required views must be among them.
    ASSERT_GE(names.size(), 8u);
    for (const char* required : {"WORLD", "WORLD-ALT", "PACIFIC", "JAPAN", "CHILE", "ALASKA", "INDONESIA",
                                 "MEDITERRANEAN"})
        EXPECT_NE(std::find(names.begin(), names.end(), required), names.end()) << required;

    // The set drops repeated names and orders them, so each view file is read and rewritten once.
    for (const auto& name : std::set<std::string>(names.begin(), names.end())) {
        SCOPED_TRACE(name);
        DataCopy copy({name});
        ASSERT_EQ(ReadViewFile(name), 0);
        EXPECT_EQ(gMapView + g3DView + gCrossSectionView, 1) << "one kind of view";
        // The overlay files a map view names are there, and so are the symbol definitions they name.
        for (StringListNode* list : {gTextFiles, gSymbolFiles})
            for (StringListNode* n = gMapView ? list : nullptr; n; n = n->next)
                EXPECT_TRUE(fs::exists(kData / n->text)) << n->text;
        EXPECT_LT(gMapSouth, gMapNorth);
        // Up to the present, so updated quakes are seen; one floor throughout
        // the catalogue (its M5 events begin in 2013).
        TimeValue future;
        future.SetDate({2099, 1, 1});
        // The view's end lies after the start of 2099.
        EXPECT_GT(gViewEnd.t, future.t);
        EXPECT_EQ(gMagnitudeCutoff, 6.0);
        EXPECT_TRUE(fs::exists(kData / gEventFileName)) << gEventFileName;
        if (gShowEruptions) {
            EXPECT_TRUE(fs::exists(kData / gEruptionFileName)) << gEruptionFileName;
        }
        int mapFiles = 0;
        for (StringListNode* n = gMapFiles; n; n = n->next, ++mapFiles) {
            std::string file = n->text;
            // A '?' in a map file name stands for the digits 1 to 4, each of whose files must
            // exist; without one, the one-character "x" only makes the loop run once with the name
            // unchanged. Example: "A.S?" checks A.S1, A.S2, A.S3 and A.S4.
            const std::size_t q = file.find('?');
            for (char digit : std::string(q == std::string::npos ? "x" : "1234")) {
                if (q != std::string::npos) file[q] = digit;
                EXPECT_TRUE(fs::exists(kData / file)) << file;
            }
        }
        // Every view must name at least two map files.
        EXPECT_GE(mapFiles, 2);
        if (gShowPlates) {
            EXPECT_TRUE(fs::exists(kData / "PLATES.S0"));
        }
        // WriteViewFile must succeed and give back the committed bytes, so reading and writing a
        // view changes nothing.
        ASSERT_TRUE(WriteViewFile());
        EXPECT_EQ(TempDir::Read(name), DataFile(name)) << "the view writer would change the file";
    }
}

// The views data/ bundles: every file of tools/settings/views/ goes through
// the view writer into data/, the template views of F1 to F3 among them.
std::vector<std::string> BundledViewNames() {
    // Sorted because directory_iterator gives no set order, so the views are always taken in the
    // same order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kRoot / "tools" / "settings" / "views"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DataSet, EveryViewsInformationButtonOpensAText) {
    {
        // In its own scope, so DataCopy resets the configuration before any view is read.
        DataCopy copy({"QUORVEL.INI", "alert_criteria.txt"});
        ASSERT_EQ(ReadConfigFile(), 0);
        // Were the button hidden, an empty INFORMATION would show nothing.
        ASSERT_EQ(gControls[kControlShowInformationButton], 1);
    }
    const std::vector<std::string> views = BundledViewNames();
    // At least 14 bundled views, each of which names a text for its information button.
    ASSERT_GE(views.size(), 14u);
    for (const std::string& view : views) {
        SCOPED_TRACE(view);
        std::string file;
        {
            // The name is copied out before the scope ends, because the reset in the destructor
            // clears gViewInformation.
            DataCopy copy({view});
            ASSERT_EQ(ReadViewFile(view), 0);
            file = gViewInformation;
        }
        // An empty name is the "File  not found" a visitor would read.
        ASSERT_FALSE(file.empty());
        // The name must hold no space.
        EXPECT_EQ(file.find(' '), std::string::npos);
        // The name must lead to a regular file in data/, and that file must not be empty.
        ASSERT_TRUE(fs::is_regular_file(kData / file)) << file;
        const std::string text = DataFile(file);
        ASSERT_FALSE(text.empty()) << file;
        // A title line, then paragraphs the window wraps; a "<" would be read as a tag.
        EXPECT_NE(text.find("\n\n"), std::string::npos) << file;
        // The text must end with a line end.
        EXPECT_EQ(text.back(), '\n') << file;
        // Any byte below 0x20 other than a line feed fails, carriage returns and tabs among them;
        // of the rest, DEL and the five byte values Windows-1252 leaves unassigned fail.
        for (unsigned char c : text) {
            EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f && c != 0x81 && c != 0x8d && c != 0x8f &&
                                      c != 0x90 && c != 0x9d))
                << file << ": byte " << int(c) << " is no Windows-1252 text";
            EXPECT_NE(c, '<') << file;
            EXPECT_NE(c, '@') << file << ": a mark left unfilled";
        }
    }
}

// data/README.md names every file here: in backticks, as "`A1`..`A4`" or
// "`A1`..`4`" for a numbered run, or as "`<view>.CAF`" for one of each view.
std::set<std::string> NamesInDataReadme() {
    const std::string readme = DataFile("README.md");
    std::vector<std::string> quoted;
    std::vector<bool> runsOn;  // the token follows "`previous`.."
    // Each token runs from one backtick to the next, and the search resumes after the closing one,
    // so the text between two tokens is never taken as a token; an unpaired last backtick ends the
    // scan.
    for (std::size_t at = readme.find('`'); at != std::string::npos;) {
        const std::size_t end = readme.find('`', at + 1);
        if (end == std::string::npos) break;
        // A token is the end of a run when the two characters before its opening backtick are
        // "..", and only when a token came before it.
        runsOn.push_back(at >= 2 && readme.compare(at - 2, 2, "..") == 0 && !quoted.empty());
        quoted.push_back(readme.substr(at + 1, end - at - 1));
        at = readme.find('`', end + 1);
    }
    std::set<std::string> names;
    const std::vector<std::string> views = BundledViewNames();
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        std::string name = quoted[i];
        // "<view>" is six characters, replaced by each bundled view's file name in turn.
        if (const std::size_t v = name.find("<view>"); v != std::string::npos) {
            for (const std::string& view : views) names.insert(std::string(name).replace(v, 6, view));
            continue;
        }
        names.insert(name);
        // Only the end of a run goes on to expansion; the token itself is already in the set.
        if (!runsOn[i]) continue;
        const std::string& first = quoted[i - 1];
        // A shorter end borrows the head of the first token: with "A1" and "4", name becomes "A"
        // plus "4", "A4".
        if (name.size() < first.size()) name = first.substr(0, first.size() - name.size()) + name;
        // Ends of unequal length are not expanded; "A9".."A12" stays two names.
        if (name.size() != first.size()) continue;
        std::size_t digit = 0;
        while (digit < name.size() && name[digit] == first[digit]) ++digit;
        if (digit == name.size() || !std::isdigit(static_cast<unsigned char>(first[digit]))) continue;
        // Every character from the first end's digit up to the last end's is put in that one
        // position. Example: A1..A4 gives A1, A2, A3 and A4.
        for (char d = first[digit]; d <= name[digit]; ++d) {
            std::string one = first;
            one[digit] = d;
            names.insert(one);
        }
    }
    return names;
}

TEST(DataSet, ReadmeListsEveryFile) {
    const std::set<std::string> listed = NamesInDataReadme();
    // The notations themselves are read as meant.
    for (const char* name : {"COAST.S1", "COAST.S3", "TEMPLAT2", "M5 point-R.wav", "7R.wav", "WORLD-ALT.CAF"})
        EXPECT_TRUE(listed.count(name)) << name;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kData)) {
        const std::string name = entry.path().filename().string();
        if (name == "README.md") continue;  // the list itself
        ++files;
        EXPECT_TRUE(listed.count(name)) << name << " is not listed in data/README.md";
    }
    // More than 100 files besides README.md must be in data/.
    EXPECT_GT(files, 100);
}

TEST(DataSet, SegmentFilesDecodeToTheirEnd) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kData)) {
        const std::string name = entry.path().filename().string();
        // Takes names whose third character from the end is '.' and second from the end is 'S',
        // such as "X.S1".
        if (name.size() < 3 || name[name.size() - 3] != '.' || name[name.size() - 2] != 'S') continue;
        SCOPED_TRACE(name);
        ++files;
        const PointLayout layout = LayoutForFileName(name);
        const std::string bytes = DataFile(name);
        std::vector<Segment> segs;
        // The whole file must decode to the end status, with no bytes left over and no other
        // status.
        ASSERT_EQ(DecodeSegments({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, layout, &segs),
                  SegmentStatus::kEnd);
        ASSERT_FALSE(segs.empty());
        // Points are in u units a degree, so 180 * u is 180 degrees.
        const int u = UnitsPerDegree(layout);
        std::set<int> classes;
        for (const auto& s : segs) {
            classes.insert(s.header.SegmentClass());
            ASSERT_GE(s.points.size(), 2u);
            for (const auto& p : s.points) {
                ASSERT_LE(std::abs(p.lon), 180 * u);
                ASSERT_LE(std::abs(p.lat), 90 * u);
                // Points are compared with the header times 60, so the header's south and north
                // are in sixtieths of a degree.
                ASSERT_GE(p.lat * 60, s.header.south * u);
                ASSERT_LE(p.lat * 60, s.header.north * u);
            }
            Segment again = s;
            // Bounds computed again from the points must give the east and west the file stores.
            ASSERT_TRUE(SetSegmentBounds(&again, layout));
            ASSERT_EQ(again.header.east, s.header.east);
            ASSERT_EQ(again.header.west, s.header.west);
        }
        const std::string family = name.substr(0, name.size() - 3);
        // Each family's segments carry one set of classes; every other family, PLATES among them,
        // expects classes 3, 9, 10 and 11.
        const std::set<int> expected = family == "COAST"    ? std::set<int>{1}
                                       : family == "COUNTRY" ? std::set<int>{2}
                                       : family == "STATE"   ? std::set<int>{4}
                                       : family == "RIVER"   ? std::set<int>{7}
                                       : family == "ALL"     ? std::set<int>{1, 2}
                                                             : std::set<int>{3, 9, 10, 11};
        EXPECT_EQ(classes, expected);
    }
    EXPECT_EQ(files, 18);  // four families at four resolutions, ALL.S4, PLATES.S0
}

TEST(DataSet, CountryBordersFindTheCountryOfAPlace) {
    // The country border file is loaded from data/.
    const BorderSet set((kData / kCountryBorderFile).string());
    const struct {
        const char* place;
        double lat, lon;
        const char* country;  // nullptr: open sea
    } places[] = {
        // Russia's outline crosses 180 degrees. Anadyr's own point (177.5 E) lies
        // in its estuary on this coastline: the town's western edge.
        {"Anadyr", 64.73, 177.4, "RUSSIA"},
        {"Wrangel Island", 71.2, -179.5, "RUSSIA"},
        {"Wrangel Island, west", 71.25, 179.5, "RUSSIA"},
        {"Egvekinot", 66.32, 179.12, "RUSSIA"},
        {"Chukotka, east of 180", 66.0, -175.0, "RUSSIA"},
        {"Moscow", 55.75, 37.62, "RUSSIA"},
        {"Taveuni", -16.85, -179.95, "FIJI"},
        {"Tokyo", 35.69, 139.69, "JAPAN"},
        {"Wichita", 37.69, -97.34, "UNITED STATES OF AMERICA"},
        {"Bering Sea", 60.0, 179.9, nullptr},
        {"mid-Pacific", 0.0, -150.0, nullptr},
    };
    for (const auto& p : places) {
        const BorderPolygon* found = set.FindContainingPoint(p.lat, p.lon);
        // A null country and a point outside every polygon both become "-", so open sea compares
        // as a string like any country.
        EXPECT_EQ(found ? found->name : "-", p.country ? p.country : "-") << p.place;
    }
}

TEST(DataSet, PlaceTablesServeThePlaceReaders) {
    // The tables are copied into the scratch folder and opened by their bare names.
    DataCopy copy({kCityTableFile, kPlantTableFile});
    for (const char* table : {kCityTableFile, kPlantTableFile}) {
        std::FILE* f = std::fopen(table, "rb");
        ASSERT_NE(f, nullptr);
        std::string line;
        // Only the plant table starts with a header row, which is split like the others but
        // skipped in the checks.
        bool header = std::string(table) == kPlantTableFile;
        int rows = 0;
        while (ReadWholeLine(f, line)) {
            int fields = 0;
            // Counts the fields and frees the list at once.
            FreeStringList(SplitCsvLine(line, &fields));
            if (header) {
                header = false;
                continue;
            }
            ++rows;
            // The nearest-city search reads 126 characters a line, the plant readers 178.
            EXPECT_LT(line.size(), std::string(table) == kCityTableFile ? 127u : 179u) << line;
            EXPECT_EQ(fields, std::string(table) == kCityTableFile ? 7 : 11) << line;
        }
        std::fclose(f);
        EXPECT_GT(rows, 300) << table;
    }

    // Sets the map bounds to 30 to 46 degrees north and 128 to 146 degrees east before calling the
    // readers.
    gMapSouth = 30;
    gMapNorth = 46;
    gMapWest = 128;
    gMapEast = 146;
    EXPECT_GT(ReadCitiesInView().size(), 500u);
    bool fukushima = false;
    for (const auto& p : ReadPlantsInView()) fukushima = fukushima || p->name == "Fukushima Daiichi";
    EXPECT_TRUE(fukushima);

    double distance = 0;
    int compass = 0;
    std::string name;
    GeoPoint where;
    bool operating = true;
    // The nearest plant to 37.5 N, 141.1 E must be Fukushima Daiichi, reported as not operating.
    ASSERT_TRUE(FindClosestNPP(37.5, 141.1, &distance, &compass, &name, &where, &operating));
    EXPECT_EQ(name, "Fukushima Daiichi");
    EXPECT_FALSE(operating);
    // The nearest city to 33.45 S, 70.67 W must be Santiago.
    ASSERT_TRUE(FindClosestCity(-33.45, -70.67, &distance, &compass, &name, &where));
    EXPECT_EQ(name, "Santiago");
}

}  // namespace

// quordata: the steps of tools/build-data.sh that must go through the
// program's own readers, parsers and writers.
//
//   quordata catalogue OUT.HY4 IN.csv...    event-service CSV files, merged by id
//   quordata segments OUT POLYLINES.txt...  segment file; the layout follows OUT's name
//   quordata config SRC_DIR OUT_DIR         QUORVEL.INI rewritten by the configuration writer
//   quordata view SRC OUT_DIR               a view file rewritten by the view writer
//   quordata eruptions SRC.ERA OUT_DIR      the ".ERB" catalogue made by the eruption builder
//   quordata startpicture DATA_DIR OUT.BMP  the start screen's picture from a built data folder
//   quordata key DATA_DIR TEXT...           the depth colours told in the key texts, from the
//                                           built QUORVEL.INI and the WORLD view
//   quordata etopo5 IN.cdf OUT              the world 5-minute elevation grid from netCDF
//   quordata usagrid WORLD OUT              the USA 5-minute grid cut from the world grid
//   quordata population CITIES.csv OUT      the population density grid from the city table
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/alert_criteria.h"
#include "core/config.h"
#include "core/eruption.h"
#include "core/timevalue.h"
#include "core/view.h"
#include "core/helpers.h"
#include "platform/gfx/bmp.h"
#include "tools/data_build.h"
#include "tools/depth_key.h"
#include "tools/grids.h"
#include "tools/start_picture.h"

namespace fs = std::filesystem;

namespace {

// Prints the message to stderr and returns 1, so each command can return it directly as the exit
// status.
int Fail(const std::string& message) {
    std::fprintf(stderr, "quordata: %s\n", message.c_str());
    return 1;
}

// minute counts minutes into the day and tenths tenths of a second: minute 754 and tenths 83 print
// as 12:34:08.3.
std::string TimeText(const QuakeRecord& q) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%04.1f", q.date.year, q.date.month, q.date.day,
                  q.minute / 60, q.minute % 60, q.tenths / 10.0);
    return buf;
}

// Reads every CSV file, merges the events of all of them, builds the records and writes them to
// out. It stops at the first file that cannot be opened, and it fails when nothing usable is left.
int Catalogue(const std::string& out, const std::vector<std::string>& inputs) {
    CatalogueStats stats;
    std::vector<std::vector<ServiceEvent>> all;
    for (const auto& name : inputs) {
        std::FILE* f = std::fopen(name.c_str(), "rb");
        if (!f) return Fail("cannot open " + name);
        // One stats object is shared by every read, merge and build step, so the printed counts
        // are totals over all inputs.
        all.push_back(ReadServiceEvents(f, &stats));
        std::fclose(f);
    }
    std::vector<QuakeRecord> records = BuildCatalogue(MergeServiceEvents(all, &stats), &stats);
    if (records.empty()) return Fail("no events");
    if (!WriteCatalogue(out, records)) return Fail("cannot write " + out);
    std::printf("%s: %zu events from %zu lines (%zu repeated ids merged, %zu unusable, %zu second solutions of a "
                "quake dropped), %s to %s\n",
                fs::path(out).filename().c_str(), stats.events, stats.lines, stats.duplicates, stats.unusable,
                stats.sameQuake, TimeText(records.front()).c_str(), TimeText(records.back()).c_str());
    return 0;
}

// Collects the polylines of every input text into one list and encodes them as a single segment
// file.
int Segments(const std::string& out, const std::vector<std::string>& inputs) {
    std::vector<Polyline> lines;
    std::size_t points = 0;
    for (const auto& name : inputs) {
        std::FILE* f = std::fopen(name.c_str(), "rb");
        if (!f) return Fail("cannot open " + name);
        std::vector<Polyline> some;
        int bad = 0;
        bool ok = ReadPolylineText(f, &some, &bad);
        std::fclose(f);
        // bad is printed after the file name as the line where the text stopped being a polyline
        // line.
        if (!ok) return Fail(name + ":" + std::to_string(bad) + ": not a polyline line");
        for (auto& p : some) {
            // Points are counted before the move, because the moved-from polyline no longer holds
            // them.
            points += p.points.size();
            lines.push_back(std::move(p));
        }
    }
    std::size_t segments = 0;
    // The point layout depends only on the output file's name, so renaming OUT changes the
    // encoding.
    const PointLayout layout = LayoutForFileName(fs::path(out).filename().string());
    if (!WriteSegmentFileFromPolylines(out, lines, layout, &segments)) return Fail("cannot encode " + out);
    std::printf("%s: %zu segments, %zu points, %s points\n", fs::path(out).filename().c_str(), segments, points,
                layout == PointLayout::kFine ? "fine" : "coarse");
    return 0;
}

// Runs fn inside a fresh folder that is removed afterwards.
template <typename Fn>
int InScratchFolder(Fn fn) {
    // mkdtemp writes the random part into the buffer itself, so tmpl afterwards holds the real
    // folder name.
    std::string tmpl = (fs::temp_directory_path() / "quordata-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return Fail("cannot make a scratch folder");
    fs::path previous = fs::current_path();
    // Moving into the folder lets readers and writers that use bare file names work on the copies
    // made there and not on the source files. It is also why main makes its paths absolute before
    // calling any of the commands that use this folder.
    fs::current_path(tmpl);
    int rc = fn();
    fs::current_path(previous);
    std::error_code ec;
    // A folder that cannot be removed does not change fn's result.
    fs::remove_all(tmpl, ec);
    return rc;
}

// Passes QUORVEL.INI and alert_criteria.txt through the program's configuration reader and writer,
// then copies both rewritten files into outDir.
int Config(const fs::path& src, const fs::path& outDir) {
    return InScratchFolder([&] {
        std::error_code ec;
        // The scratch folder is fresh, so copying without overwrite cannot clash with an older
        // file.
        fs::copy_file(src / "QUORVEL.INI", "QUORVEL.INI", ec);
        if (ec) return Fail("cannot copy " + (src / "QUORVEL.INI").string());
        fs::copy_file(src / "alert_criteria.txt", "alert_criteria.txt", ec);
        if (ec) return Fail("cannot copy " + (src / "alert_criteria.txt").string());
        if (ReadConfigFile() != 0) return Fail("configuration not read");
        // A configuration that reads without error but yields no alert criteria is still treated
        // as a failure.
        if (gAlertCriteria.empty()) return Fail("no alert criteria read");
        if (WriteConfigFile() != 0) return Fail("configuration not written");
        fs::copy_file("QUORVEL.INI", outDir / "QUORVEL.INI", fs::copy_options::overwrite_existing, ec);
        // The second copy runs only when the first succeeded, so the single check below covers
        // both copies.
        if (!ec) fs::copy_file("alert_criteria.txt", outDir / "alert_criteria.txt",
                               fs::copy_options::overwrite_existing, ec);
        if (ec) return Fail("cannot write into " + outDir.string());
        std::printf("QUORVEL.INI, alert_criteria.txt: %zu criteria\n", gAlertCriteria.size());
        return 0;
    });
}

// The view is copied under its own file name, read by name and written back. Whatever the writer
// leaves under that name in the scratch folder is what gets copied into outDir.
int View(const fs::path& src, const fs::path& outDir) {
    return InScratchFolder([&] {
        const std::string name = src.filename().string();
        std::error_code ec;
        fs::copy_file(src, name, ec);
        if (ec) return Fail("cannot copy " + src.string());
        if (ReadViewFile(name) != 0) return Fail("view " + name + " not read");
        if (!WriteViewFile()) return Fail("view " + name + " not written");
        fs::copy_file(name, outDir / name, fs::copy_options::overwrite_existing, ec);
        if (ec) return Fail("cannot write into " + outDir.string());
        std::printf("%s: %s\n", name.c_str(), gViewTitle.c_str());
        return 0;
    });
}

// Builds the eruption catalogue from a copy of the source file. The file left under the source's
// name must be non-empty and a whole number of records long before it is copied out; its size
// divided by the record size is the eruption count printed.
int Eruptions(const fs::path& src, const fs::path& outDir) {
    return InScratchFolder([&] {
        std::string name = src.filename().string();
        std::error_code ec;
        fs::copy_file(src, name, ec);
        if (ec) return Fail("cannot copy " + src.string());
        if (!MakeEruptionFile(name)) return Fail("eruption catalogue not built from " + src.string());
        const auto size = fs::file_size(name, ec);
        if (ec || size == 0 || size % kEruptionRecordSize != 0) return Fail(name + " is not a catalogue");
        fs::copy_file(name, outDir / name, fs::copy_options::overwrite_existing, ec);
        if (ec) return Fail("cannot write into " + outDir.string());
        std::printf("%s: %ju eruptions\n", name.c_str(), static_cast<std::uintmax_t>(size / kEruptionRecordSize));
        return 0;
    });
}

// Reads the built QUORVEL.INI and WORLD view from the data folder, writes the depth-colour
// sentence from the settings they load, and fills it into each named key text in place.
int Key(const fs::path& data, const std::vector<std::string>& texts) {
    return InScratchFolder([&] {
        std::error_code ec;
        for (const char* name : {"QUORVEL.INI", "WORLD"}) {
            fs::copy_file(data / name, name, ec);
            if (ec) return Fail("cannot copy " + (data / name).string());
        }
        if (ReadConfigFile() != 0) return Fail("configuration not read");
        if (ReadViewFile("WORLD") != 0) return Fail("view WORLD not read");
        int colours[10];
        // The copy gives DepthColoursSentence the array of exactly ten ints that its parameter
        // requires.
        std::copy(gDepthColors, gDepthColors + 10, colours);
        const std::string sentence = DepthColoursSentence(colours, gMaxDepth);
        for (const std::string& name : texts) {
            const fs::path path = data / name;
            std::FILE* in = std::fopen(path.c_str(), "rb");
            if (!in) return Fail("cannot read " + path.string());
            std::string text;
            char buffer[4096];
            // Reads in blocks until fread returns nothing, so a file of any length ends up whole
            // in text.
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
            std::fclose(in);
            // A key text that tells no depth colours would go on telling old ones.
            if (text.find(kDepthColoursMark) == std::string::npos)
                return Fail(name + " has no " + std::string(kDepthColoursMark));
            const std::string filled = FillDepthColours(text, sentence);
            std::FILE* out = std::fopen(path.c_str(), "wb");
            // A write counts as done only when the file opened, every byte was written and the
            // close succeeded; the conditions are checked in that order.
            if (!out || std::fwrite(filled.data(), 1, filled.size(), out) != filled.size() || std::fclose(out) != 0)
                return Fail("cannot write " + path.string());
        }
        std::printf("key texts: %s\n", sentence.c_str());
        return 0;
    });
}

// Renders the start picture with the built configuration and saves it as a BMP file at out.
int StartPicture(const fs::path& data, const fs::path& out) {
    return InScratchFolder([&] {
        std::error_code ec;
        fs::copy_file(data / "QUORVEL.INI", "QUORVEL.INI", ec);
        if (ec) return Fail("cannot copy " + (data / "QUORVEL.INI").string());
        if (ReadConfigFile() != 0) return Fail("configuration not read");
        // The scratch folder holds only the configuration, so the program folder is pointed at the
        // data folder itself.
        gProgramDir = data.string();
        // The shape of the start screen's picture area on a wide screen, at half its size.
        const auto picture = RenderStartPicture(960, 510, "WORLD.HY4");
        if (!picture) return Fail("no picture");
        platform::gfx::ImageError error;
        // SaveBmp fills error on failure, and its message becomes the command's error text.
        if (!platform::gfx::SaveBmp(*picture, out.string(), &error)) return Fail(error.message);
        std::printf("%s: %d x %d\n", out.filename().c_str(), picture->width(), picture->height());
        return 0;
    });
}

}  // namespace

// Picks the command from the first argument. catalogue, segments and key take one or more inputs;
// every other command takes exactly two arguments. Unknown commands and wrong argument counts
// print the usage text and return 2, while failed commands return 1.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "catalogue")
        return Catalogue(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    if (args.size() >= 3 && args[0] == "segments")
        return Segments(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    // The paths are made absolute here because InScratchFolder changes the current folder before
    // they are used.
    if (args.size() == 3 && args[0] == "config") return Config(fs::absolute(args[1]), fs::absolute(args[2]));
    if (args.size() == 3 && args[0] == "view") return View(fs::absolute(args[1]), fs::absolute(args[2]));
    if (args.size() == 3 && args[0] == "eruptions") return Eruptions(fs::absolute(args[1]), fs::absolute(args[2]));
    if (args.size() == 3 && args[0] == "startpicture")
        return StartPicture(fs::absolute(args[1]), fs::absolute(args[2]));
    if (args.size() >= 3 && args[0] == "key")
        return Key(fs::absolute(args[1]), std::vector<std::string>(args.begin() + 2, args.end()));
    if (args.size() == 3 && (args[0] == "etopo5" || args[0] == "usagrid" || args[0] == "population")) {
        std::string error;
        // The three grid builders share one error text, which is printed only when the chosen
        // builder fails.
        const bool ok = args[0] == "etopo5"    ? ConvertEtopo5(args[1], args[2], &error)
                        : args[0] == "usagrid" ? CutUsaGrid(args[1], args[2], &error)
                                               : BuildPopulationGrid(args[1], args[2], &error);
        return ok ? 0 : Fail(error);
    }
    std::fprintf(stderr,
                 "usage: quordata catalogue OUT.HY4 IN.csv...\n"
                 "       quordata segments OUT POLYLINES.txt...\n"
                 "       quordata config SRC_DIR OUT_DIR\n"
                 "       quordata view SRC OUT_DIR\n"
                 "       quordata eruptions SRC.ERA OUT_DIR\n"
                 "       quordata startpicture DATA_DIR OUT.BMP\n"
                 "       quordata key DATA_DIR TEXT...\n"
                 "       quordata etopo5 IN.cdf OUT\n"
                 "       quordata usagrid WORLD OUT\n"
                 "       quordata population CITIES.csv OUT\n");
    return 2;
}

// Writing a view file: its keys in the order they are written, through the
// safe writer, and the label lines.
#include "core/view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/config.h"
#include "core/helpers.h"
#include "core/number_text.h"
#include "core/view_parts.h"
#include "platform/sys/files.h"

using namespace view_parts;

namespace {

// A text as one line of the file: a control character would break the line
// or hide in it, so the line is mended (LineSafeText), and the log says so.
std::string InLine(const char* key, std::string_view text) {
    if (!HasControlCharacter(text)) return std::string(text);
    DebugLog("View %s: a control character in %s is left out of its line", gMapName.c_str(), key);
    return LineSafeText(text);
}

// A spot's or label's coordinate as "%.2f" in its width; one whose fixed form
// would push the line past what the reader takes goes in the shortest form
// that reads back exactly.
std::string Coordinate(double value, int width) {
    // The negated test also sends NaN down the fixed path, since any comparison with NaN is false;
    // only magnitudes of 1e9 or more reach to_chars, so 1e12 is written as "1e+12".
    if (!(std::fabs(value) >= 1e9)) return FormatFixed(value, 2, width);
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    // If to_chars reports an error, the fixed form is written after all, so the field is never
    // left empty.
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : FormatFixed(value, 2, width);
}

// Writes one "KEY: text" line per list node, in list order; with trim set, trailing blanks are cut
// and an entry left empty writes no line at all.
void WriteList(std::FILE* f, const char* key, const StringListNode* head, bool trim) {
    for (; head; head = head->next) {
        std::string text = head->text;
        if (trim) {
            TrimTrailingBlanks(text);
            if (text.empty()) continue;
        }
        // Each entry goes through InLine, so a control character in a file name cannot split it
        // into two lines.
        std::fprintf(f, "%s: %s\n", key, InLine(key, text).c_str());
    }
}

// Each on/off setting is one "KEY: " line whose value comes from YesNoText.
void WriteFlag(std::FILE* f, const char* key, bool flag) { std::fprintf(f, "%s: %s\n", key, YesNoText(flag)); }

}  // namespace

namespace view_parts {

// Writes every setting as one "KEY: value" line, in a fixed order onto the open file; the caller
// owns the file and any bounds swap around this call.
void WriteSettings(std::FILE* f) {
    // These four map edges are read from the globals at call time, so WriteViewFile can swap in
    // other bounds just before the call.
    std::fprintf(f, "LEFT LONGITUDE: %s\n", FormatGeneral(gMapWest, 9).c_str());
    std::fprintf(f, "RIGHT LONGITUDE: %s\n", FormatGeneral(gMapEast, 9).c_str());
    std::fprintf(f, "SOUTH LATITUDE: %s\n", FormatGeneral(gMapSouth, 9).c_str());
    std::fprintf(f, "NORTH LATITUDE: %s\n", FormatGeneral(gMapNorth, 9).c_str());
    std::fprintf(f, "SCREEN SAVE FILE: %s\n", InLine("SCREEN SAVE FILE", gMapImageFile).c_str());
    std::fprintf(f, "POPULATION SAVE FILE: %s\n", InLine("POPULATION SAVE FILE", gPopulationImageFile).c_str());
    std::fprintf(f, "XS LATITUDE: %s\n", FormatGeneral(gXsLatitude, 9).c_str());
    std::fprintf(f, "XS LONGITUDE: %s\n", FormatGeneral(gXsLongitude, 9).c_str());
    std::fprintf(f, "SAVE LAT LON: %s %s %s %s\n", FormatGeneral(gImageBounds[0], 9).c_str(),
                 FormatGeneral(gImageBounds[1], 9).c_str(), FormatGeneral(gImageBounds[2], 9).c_str(),
                 FormatGeneral(gImageBounds[3], 9).c_str());
    std::fprintf(f, "LEFT SEARCH LONGITUDE: %s\n", FormatGeneral(gSearchWest).c_str());
    std::fprintf(f, "RIGHT SEARCH LONGITUDE: %s\n", FormatGeneral(gSearchEast).c_str());
    std::fprintf(f, "SOUTH SEARCH LATITUDE: %s\n", FormatGeneral(gSearchSouth).c_str());
    std::fprintf(f, "NORTH SEARCH LATITUDE: %s\n", FormatGeneral(gSearchNorth).c_str());
    std::fprintf(f, "TEMPLATE LATITUDE RANGE: %s\n", FormatGeneral(gTemplateLatRange).c_str());
    std::fprintf(f, "TEMPLATE LONGITUDE RANGE: %s\n", FormatGeneral(gTemplateLonRange).c_str());
    // The date parts are widened to unsigned so that they match the %u conversion.
    std::fprintf(f, "MAXIMUM YEAR: %u\n", unsigned{gViewMaxDate.year});
    std::fprintf(f, "MAXIMUM MONTH: %u\n", unsigned{gViewMaxDate.month});
    std::fprintf(f, "MAXIMUM DAY: %u\n", unsigned{gViewMaxDate.day});
    // Only whole hours are written: a maximum of 150 minutes writes 2, and the 30 minutes left
    // over are not stored.
    std::fprintf(f, "MAXIMUM HOUR: %u\n", static_cast<unsigned>(gViewMaxMinute / 60));
    std::fprintf(f, "MINIMUM YEAR: %u\n", unsigned{gViewMinDate.year});
    std::fprintf(f, "MINIMUM MONTH: %u\n", unsigned{gViewMinDate.month});
    std::fprintf(f, "MINIMUM DAY: %u\n", unsigned{gViewMinDate.day});
    std::fprintf(f, "MINIMUM HOUR: %u\n", static_cast<unsigned>(gViewMinMinute / 60));
    const TimeValue speed = SpeedToStore();
    // Days are t divided by 86400 and truncated toward zero, so t = 90061 gives 1.
    std::fprintf(f, "DAYS PER SECOND: %d\n", static_cast<int>(std::trunc(speed.t / 86400)));
    // Hours and minutes fold into one minute count: 1 h 1 min writes 61.
    std::fprintf(f, "MINUTES PER SECOND: %d\n", speed.Hour() * 60 + speed.Minute());
    std::fprintf(f, "SECONDS PER SECOND: %d\n", speed.Second());
    std::fprintf(f, "MAXIMUM DEPTH: %s\n", FormatGeneral(gMaxDepth).c_str());
    std::fprintf(f, "MINIMUM DEPTH: %s\n", FormatGeneral(gMinDepth).c_str());
    std::fprintf(f, "MAXIMUM MAGNITUDE: %d\n", gMaxMagnitude);
    std::fprintf(f, "MINIMUM MAGNITUDE: %d\n", gMinMagnitude);
    std::fprintf(f, "MAX DOT SIZE: %d\n", gMaxDotSize);
    std::fprintf(f, "MIN DOT SIZE: %d\n", gMinDotSize);
    WriteFlag(f, "SOUND ON", gQuakeSoundOn);
    // This cutoff alone is written in fixed form with one decimal; the cutoffs beside it use
    // FormatGeneral.
    std::fprintf(f, "MAGNITUDE CUTOFF: %s\n", FormatFixed(gMagnitudeCutoff, 1).c_str());
    std::fprintf(f, "MAGNITUDE SOUND CUTOFF: %s\n", FormatGeneral(gMagnitudeSoundCutoff).c_str());
    WriteFlag(f, "ERUPTION SOUND ON", gEruptionSoundOn);
    std::fprintf(f, "ERUPTION MAGNITUDE CUTOFF: %s\n", FormatGeneral(gEruptionMagnitudeCutoff).c_str());
    std::fprintf(f, "ERUPTION MAGNITUDE SOUND CUTOFF: %s\n", FormatGeneral(gEruptionSoundCutoff).c_str());
    std::fprintf(f, "VIEW AZIMUTH: %s\n", FormatGeneral(gViewAzimuth).c_str());
    std::fprintf(f, "VIEW WIDTH: %s\n", FormatGeneral(gViewWidth).c_str());
    std::fprintf(f, "VIEW DIP: %s\n", FormatGeneral(gViewDip).c_str());
    std::fprintf(f, "VIEW DISTANCE: %s\n", FormatGeneral(gViewDistance).c_str());
    std::fprintf(f, "VIEW NEAR PLANE: %s\n", FormatGeneral(gViewNearPlane).c_str());
    std::fprintf(f, "VIEW FAR PLANE: %s\n", FormatGeneral(gViewFarPlane).c_str());
    std::fprintf(f, "MAGNIFICATION: %s\n", FormatGeneral(gMagnification).c_str());
    std::fprintf(f, "MAX SLOPE: %s\n", FormatGeneral(gMaxSlope).c_str());
    std::fprintf(f, "BATHYMETRY MAX SLOPE: %s\n", FormatGeneral(gBathymetryMaxSlope).c_str());
    std::fprintf(f, "CONTOUR INTERVAL: %d\n", gContourInterval);
    std::fprintf(f, "BATHYMETRY CONTOUR INTERVAL: %d\n", gBathymetryContourInterval);
    std::fprintf(f, "NUMBER OF BATHYMETRY CONTOUR INTERVALS: %d\n", gBathymetryContourLevels);
    std::fprintf(f, "TOPO HUE FILE: %s\n", InLine("TOPO HUE FILE", gTopoHueFile).c_str());
    std::fprintf(f, "TITLE: %s\n", InLine("TITLE", gViewTitle).c_str());
    std::fprintf(f, "TITLE AT END: %s\n", InLine("TITLE AT END", gViewTitleAtEnd).c_str());
    // A spot's file and title are fixed arrays. strnlen stops at the array's end, so a name that
    // fills its array without a terminator is still read within bounds.
    for (const InfoSpot& s : gInfoSpots)
        std::fprintf(f, "INFORMATION SPOT: %s %s %s %s\n", Coordinate(s.latitude, 6).c_str(),
                     Coordinate(s.longitude, 7).c_str(),
                     InLine("INFORMATION SPOT", std::string_view(s.file, ::strnlen(s.file, sizeof s.file))).c_str(),
                     InLine("INFORMATION SPOT", std::string_view(s.title, ::strnlen(s.title, sizeof s.title))).c_str());
    WriteFlag(f, "EVENT LABELS", gShowEventLabels);
    for (const auto& label : gEventLabels) {
        // Empty slots in the label list write nothing.
        if (!label) continue;
        std::fputs("EVENT LABEL: ", f);
        // WriteLine writes the rest of the line, newline included, after the key that fputs wrote.
        label->WriteLine(f);
    }
    std::fprintf(f, "INFORMATION: %s\n", InLine("INFORMATION", gViewInformation).c_str());
    std::fprintf(f, "BACKGROUND COLOR: %d\n", gBackgroundColor);
    std::fprintf(f, "BORDER COLOR: %d\n", gBorderColor);
    WriteFlag(f, "HIGHWAYS", gShowHighways);
    WriteList(f, "MAP FILE", gMapFiles, true);
    WriteList(f, "LINE FILE", gLineFiles, false);
    WriteList(f, "TEXT FILE", gTextFiles, false);
    WriteList(f, "SYMBOL FILE", gSymbolFiles, false);
    std::fprintf(f, "EVENT FILE: %s\n", InLine("EVENT FILE", gEventFileName).c_str());
    std::fprintf(f, "ERUPTION FILE: %s\n", InLine("ERUPTION FILE", gEruptionFileName).c_str());
    // A layer that is held off still counts as on here, so a view saved while it is held back
    // reopens with the layer shown.
    WriteFlag(f, "EARTHQUAKES", gShowEarthquakes || gEarthquakesHeldOff);
    WriteFlag(f, "VOLCANOES", gShowEruptions || gEruptionsHeldOff);
    WriteFlag(f, "VOLCANO NAMES", gShowVolcanoNames);
    WriteFlag(f, "VOLCANOS RED AT END", gVolcanoesRedAtEnd);
    std::fprintf(f, "HISTORICAL EVENT FILE: %s\n", InLine("HISTORICAL EVENT FILE", gHistoricalEventFile).c_str());
    std::fprintf(f, "TOPO: %d\n", gTopo);
    WriteFlag(f, "LABELS", gShowLabels);
    WriteFlag(f, "LAT LON LINES", gShowLatLonLines);
    WriteFlag(f, "BATHYMETRY", gShowBathymetry);
    WriteFlag(f, "INTERIOR TICK MARKS", gInteriorTickMarks);
    WriteFlag(f, "SCALE", gShowMapScale);
    WriteFlag(f, "QMX SCALE", gQmxScale);
    // Any true value writes "km" and any false value writes "Miles"; no third unit can be written.
    std::fprintf(f, "SCALE UNITS: %s\n", gScaleInKm ? "km" : "Miles");
    std::fprintf(f, "SCALE POSITION: %d %d\n", gScalePosition.x, gScalePosition.y);
    WriteFlag(f, "FLOATING LEGEND", gFloatingLegend);
    std::fprintf(f, "LEGEND POSITION: %d %d\n", gLegendPosition.x, gLegendPosition.y);
    static const char* const kDots[] = {"SMALL", "WHITE", "KEEP", "CIRCLES", "MOMENT RELEASE"};
    // The style index is clamped before it indexes the five names: -1 writes "SMALL" and 7 writes
    // "MOMENT RELEASE".
    std::fprintf(f, "DOTS: %s\n", kDots[std::clamp(gSymbolStyle, 0, 4)]);
    WriteFlag(f, "PLATES", gShowPlates);
    WriteFlag(f, "PLATES AT END", gPlatesAtEnd);
    WriteFlag(f, "CROSS SECTION VIEW", gCrossSectionView);
    WriteFlag(f, "3D VIEW", g3DView);
    WriteFlag(f, "MAP VIEW", gMapView);
    WriteFlag(f, "SHOW CROSS SECTION OUTLINE", gShowCrossSectionOutline);
    WriteFlag(f, "REDRAW MAP", gRedrawMap);
    WriteFlag(f, "LOGO", gShowLogo);
    WriteFlag(f, "LEGEND", gViewLegend);
    WriteFlag(f, "HARD COPY", gHardCopy);
    std::fprintf(f, "DAYS TO LOOP: %u\n", static_cast<unsigned>(gDaysToLoop));
    std::fprintf(f, "MINUTES TO LOOP: %u\n", static_cast<unsigned>(gMinutesToLoop));
    std::fprintf(f, "LOCAL TIME: %d\n", gLocalTimeHours);
}

}  // namespace view_parts

// Returns false on an empty target, a path held by a non-view file, a writer that fails to open,
// or a failed commit; only after a commit does it update the remembered bounds and the opened
// name.
bool WriteViewFile() {
    // The plant file joins the text-file list at most once and stays in the list afterwards, so it
    // is saved as a TEXT FILE line, and a failed write does not take it back out.
    if (!gPlantFile.empty() && !FindStringNode(gTextFiles, gPlantFile)) AppendStringNode(&gTextFiles, gPlantFile);

    // The file the view came from, unless the view has been given another name.
    bool same = !gOpenedPath.empty() && gMapName == gOpenedName;
    // For a view saved under its own name, the stored opened path is the target; a renamed view
    // writes to its new name.
    std::string target = same ? gOpenedPath : gMapName;
    if (target.empty()) return false;
    // A name that came to stand for a symbol, list or catalogue file never
    // gets a view written over that file; a damaged view is still its view's.
    if (const auto existing = platform::FindPath(target); existing && !MayHoldAView(*existing)) {
        DebugLog("Not written: %s is there and is not a view file", existing->c_str());
        return false;
    }

    // Settings go through the safe writer and reach the target only when Commit succeeds.
    platform::SafeFileWriter out(target);
    if (!out.ok()) return false;
    // A zoom held in memory never reaches the file the view came from.
    const bool keepFileBounds = same && gViewZoomed;
    // The shown bounds are copied first so that they can be put back whatever the file received.
    const double shown[4] = {gMapWest, gMapEast, gMapSouth, gMapNorth};
    // For a zoomed view saved onto its own file, the remembered file bounds are written in place
    // of the zoom.
    if (keepFileBounds) {
        gMapWest = sFileBounds[0];
        gMapEast = sFileBounds[1];
        gMapSouth = sFileBounds[2];
        gMapNorth = sFileBounds[3];
    }
    WriteSettings(out.file());
    // The shown bounds are restored before the commit result is checked, so memory keeps the zoom
    // even when the write fails.
    gMapWest = shown[0];
    gMapEast = shown[1];
    gMapSouth = shown[2];
    gMapNorth = shown[3];
    // On a failed commit, the remembered bounds, the zoom flag and the opened name stay as they
    // were.
    if (!out.Commit()) return false;
    // When the file got the shown bounds, those become the file's bounds and the view is no longer
    // counted as zoomed; a zoom kept out of the file stays marked as zoomed.
    if (!keepFileBounds) {
        RememberFileBounds();
        gViewZoomed = false;
    }
    // After a save under a new name, later saves treat the new file as the one the view came from.
    if (!same) {
        gOpenedName = gMapName;
        gOpenedPath = platform::ResolvePath(target);
    }
    return true;
}

// Writes a label's date, time, latitude, longitude and text as one line: a label at 2004/12/26
// 00:58:53, latitude 3.3 and longitude 95.98 starts "2004/12/26 00:58:53", followed by its
// coordinates in widths 6 and 7.
void EventLabelRecord::WriteLine(std::FILE* file) const {
    std::fprintf(file, "%04d/%02d/%02d %02d:%02d:%02d %s %s %s\n", time.Year(), time.Month(), time.Day(),
                 time.Hour(), time.Minute(), time.Second(), Coordinate(latitude, 6).c_str(),
                 Coordinate(longitude, 7).c_str(),
                 InLine("EVENT LABEL", std::string_view(text, ::strnlen(text, sizeof text))).c_str());
}


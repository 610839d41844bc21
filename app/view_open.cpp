/*
 * Holds the state that opening a view sets and the arithmetic behind it: time zone, animated
 * period, caption and dot scale. Apart from SystemTimeZone, which reads the platform clock, and
 * ComputeDotScale, which reads gMapHeight, each function works only on its arguments.
 */
#include "app/view_open.h"

#include <algorithm>
#include <array>

#include "app/event_sizes_dialog.h"
#include "map/proj.h"
#include "platform/sys/clock.h"

std::string gOpenedViewName;
TimeValue gPeriodEnd;
double gPeriodEndReachedAt = 0.0;
bool gEndOfPeriodDone = false;
TimeValue gEffectiveSpeed;
int gEventLabelIndex = 0;
EventLabelRecord* gNextEventLabel = nullptr;
EventLabelRecord* gShownEventLabel = nullptr;
std::string gWorldMenuLabel;

TimeZone ComputeTimeZone(bool daylight, int biasMinutes, bool useLocalTime, int localTimeHours) {
    static constexpr std::array<const char*, 8> kNames = {"EST", "EDT", "CST", "CDT", "MST", "MDT", "PST", "PDT"};
    const int dst = daylight ? 1 : 0;
    int hours = biasMinutes / 60;
    // With the view's own hours, a localTimeHours of -5 gives hours 5, the same as a bias of 300
    // minutes.
    if (!useLocalTime) hours = -localTimeHours;
    TimeZone zone;
    zone.offset = TimeValue(static_cast<double>(dst - hours) * 3600.0);
    // Only hours 5 to 8 get a name: a bias of 300 with daylight gives index 1, "EDT", and an
    // offset of (1 - 5) * 3600 = -14400 seconds.
    if (hours >= 5 && hours <= 8) zone.name = kNames[static_cast<std::size_t>((hours - 5) * 2 + dst)];
    return zone;
}

TimeZone SystemTimeZone(bool useLocalTime, int localTimeHours) {
    const platform::TimeSource& clock = platform::Clock();
    const bool daylight = clock.DaylightTime();
    // The clock reports the current offset; the bias is of standard time.
    const int bias = (daylight ? 60 : 0) - clock.LocalOffsetMinutes();
    return ComputeTimeZone(daylight, bias, useLocalTime, localTimeHours);
}

ViewPeriod ComputeViewPeriod(TimeValue start, TimeValue viewEnd, int daysToLoop, int minutesToLoop, TimeValue now) {
    ViewPeriod p{start, viewEnd, {}};
    if (daysToLoop != 0 || minutesToLoop != 0) {
        TimeValue loop;
        loop.SetDaysMinutes(daysToLoop, minutesToLoop);
        p.start = now - loop;
        TimeValue day;
        day.SetDaysMinutes(1, 0);
        p.viewEnd = now + day;
    }
    // The end is the earlier of viewEnd and now.
    p.end = p.viewEnd < now ? p.viewEnd : now;
    return p;
}

std::string ViewCaption(const std::string& folder, const std::string& viewName) {
    std::string path = folder;
    if (!viewName.empty() && viewName.front() == '/') {
        path = viewName;  // a view from another folder names its own
    } else if (!viewName.empty()) {
        if (!path.empty() && path.back() != '/') path += '/';
        path += viewName;
    }
    return "Kestrune - " + path;
}

DotScale ComputeDotScale(int minMag, int maxMag, int minDot, int maxDot, int screenHeight) {
    // A view file may hold sizes the dialog would refuse: drawn as the largest
    // that fits the map, the file left as it is.
    const int largest = DotSizeLimit(gMapHeight, screenHeight);
    minDot = std::min(minDot, largest);
    maxDot = std::min(maxDot, largest);
    double range = static_cast<double>(maxMag) - minMag;
    // Equal magnitudes would divide by zero; a range of 1 avoids that.
    if (range == 0) range = 1;
    const double k = static_cast<double>(screenHeight) / (480.0 * range);
    // At minMag, slope * minMag + intercept works out to minDot * screenHeight / 480, so a minDot
    // of 2 on a 960-pixel screen gives 4.
    return {(static_cast<double>(maxDot) - minDot) * k,
            (static_cast<double>(minDot) * maxMag - static_cast<double>(maxDot) * minMag) * k};
}

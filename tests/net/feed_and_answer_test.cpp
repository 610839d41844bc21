// The alert feed and the catalogue update's answer are one format: every
// text below goes through both the feed's taking and the update's reading,
// and both must take the same events, or refuse it both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/housekeeping.h"
#include "core/c_numbers.h"
#include "core/quake.h"
#include "net/web_update.h"
#include "tests/support/temp_dir.h"

namespace {

// The header as the event service writes it; most cases reuse it, and the "columns in another
// order" and "magnitude where the id is read" cases are built by departing from its column order.
constexpr const char* kHeader = "time,latitude,longitude,depth,mag,magType,nst,gap,dmin,rms,net,id,updated,place,type";

// The minute goes into both the time and the id, so each event is told apart by its minute alone:
// Event(5) gives "2023-05-06T07:05:09.125Z,…,us05,…".
std::string Event(int minute, const char* place = "\"Somewhere\"") {
    char text[256];
    CNumbersScope numbers;  // the lines as the service writes them
    std::snprintf(text, sizeof text, "2023-05-06T07:%02d:09.125Z,12.500,-120.25,10.5,5.1,mb,,,,,us,us%02d,1683357000000,%s,earthquake",
                  minute, minute, place);
    return text;
}

// Keeps records in the order the reader returned them, so a list like {10, 30} checks that order
// too.
std::vector<int> Minutes(const std::vector<QuakeRecord>& records) {
    std::vector<int> m;
    // % 60 leaves the minute of the hour, which is the only part of the time that Event varies.
    for (const QuakeRecord& q : records) m.push_back(q.minute % 60);
    return m;
}

// One reader's result: the events it took, and whether it refused the text.
struct Taken {
    std::vector<QuakeRecord> records;
    bool refused = false;
};

// The feed's way: the answer file taken into gFeedLines, each line made an event.
Taken ThroughTheFeed(const std::string& bytes) {
    // Cleared before and after, so the feed lines and refusal text of one case cannot carry into
    // the next.
    ResetHousekeepingState();
    TempDir::Write(kFeedFile, bytes);
    testing::internal::CaptureStderr();  // a refusal is said there
    TakeEventFeed(0, kFeedFile);
    // The captured text is dropped; the refusal is judged from gFeedRefusalSaid instead.
    testing::internal::GetCapturedStderr();
    Taken t;
    t.refused = !gFeedRefusalSaid.empty();
    for (const std::string& line : gFeedLines) {
        AlertEventRecord r{};
        ParseFeedCsvLine(&r, line);
        // Lines that parse to an all-zero quake are left out; "short lines between" expects only
        // minute 8 to remain this way.
        if (!IsZeroRecord(r.quake)) t.records.push_back(r.quake);
    }
    ResetHousekeepingState();
    return t;
}

// The catalogue update's way.
Taken ThroughTheUpdate(const std::string& bytes) {
    TempDir::Write("answer.csv", bytes);
    std::FILE* f = std::fopen("answer.csv", "rb");
    TimeValue from, to;
    // The window from 2023-05-06 to 2023-05-07 holds every line Event writes, since all of them
    // fall on 2023-05-06.
    from.SetDate(PackedDate{2023, 5, 6});
    to.SetDate(PackedDate{2023, 5, 7});
    Taken t;
    // An empty reason means the answer was taken; any other text counts as a refusal.
    const std::string reason = ReadServiceAnswer(f, {from, to}, &t.records);
    std::fclose(f);
    t.refused = !reason.empty();
    return t;
}

}  // namespace

TEST(FeedAndAnswer, BothReadersTakeTheSameEvents) {
    TempDir dir;
    const std::string h = std::string(kHeader);
    // The UTF-8 byte-order mark; the "\xFF\xFE" case below is a mark both readers must refuse.
    const std::string bom = "\xEF\xBB\xBF";
    // Minute 30 comes before minute 10, so the expected {10, 30} only holds if both readers put
    // events in time order.
    const std::string plain = h + "\n" + Event(30) + "\n" + Event(10) + "\n";
    const std::string crlf = h + "\r\n" + Event(30) + "\r\n" + Event(10) + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> minutes;  // the events both take, in time order
        bool refused;
    } cases[] = {
        {"plain", plain, {10, 30}, false},
        {"byte-order mark", bom + plain, {10, 30}, false},
        {"CRLF line ends", crlf, {10, 30}, false},
        {"byte-order mark and CRLF", bom + crlf, {10, 30}, false},
        {"quoted field with a comma", h + "\n" + Event(20, "\"10 km N of Foo, CA\"") + "\n", {20}, false},
        {"quoted header names", "\"time\",\"latitude\",\"longitude\",\"depth\",\"mag\"\n" + Event(5) + "\n", {5}, false},
        {"header in capitals", "TIME,LATITUDE,LONGITUDE,DEPTH,MAG\n" + Event(7) + "\n", {7}, false},
        {"header only", h + "\n", {}, false},
        {"short lines between", h + "\n2023-05-06T07:00:00Z,1,2,3,4\n\n" + Event(8) + "\n", {8}, false},
        // The events' columns are read where the service puts them: another order is not its answer.
        {"columns in another order", "time,longitude,latitude,depth,mag\n" + Event(1) + "\n", {}, true},
        {"magnitude where the id is read", "time,latitude,longitude,depth,mag,magType,nst,gap,dmin,rms,net,mag,updated\n" +
                                               Event(1) + "\n",
         {}, true},
        {"HTML error page", "<!DOCTYPE html>\n<html><body>busy</body></html>\n", {}, true},
        {"error page after a byte-order mark", bom + "<!doctype html>\n" + Event(1) + "\n", {}, true},
        {"error page after the header", h + "\n" + Event(1) + "\n<HTML><body>busy</body></HTML>\n", {}, true},
        {"empty", "", {}, true},
        {"a byte-order mark alone", bom, {}, true},
        {"no header", Event(1) + "\n" + Event(2) + "\n", {}, true},
        {"header with semicolons", "time;latitude;longitude;depth;mag\n" + Event(1) + "\n", {}, true},
        {"a mark of another encoding", "\xFF\xFE" + plain, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both readers get the same bytes for each case.
        const Taken feed = ThroughTheFeed(c.bytes), update = ThroughTheUpdate(c.bytes);
        EXPECT_EQ(feed.refused, c.refused);
        EXPECT_EQ(update.refused, c.refused);
        EXPECT_EQ(Minutes(feed.records), c.minutes);
        EXPECT_EQ(Minutes(update.records), c.minutes);
        // Records are compared byte for byte up to the shorter list, so any differing field fails
        // even when the minutes agree.
        for (std::size_t i = 0; i < std::min(feed.records.size(), update.records.size()); ++i)
            EXPECT_EQ(std::memcmp(&feed.records[i], &update.records[i], sizeof(QuakeRecord)), 0) << "event " << i;
    }
}

// The event service's CSV as the alert feed takes it and as the catalogue
// update reads it. Contract: for a text whose last line is ended (the update
// refuses a cut one), both refuse it or both take the same events, in the
// same order.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/housekeeping.h"
#include "core/quake.h"
#include "fuzz/fuzz_support.h"
#include "net/web_update.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::EnterCleanFolder();
    fuzz::WriteFile(kFeedFile, input);

    ResetHousekeepingState();
    TakeEventFeed(0, kFeedFile);
    const bool feedRefused = !gFeedRefusalSaid.empty();
    std::vector<QuakeRecord> feed;
    for (const std::string& line : gFeedLines) {
        AlertEventRecord r{};
        ParseFeedCsvLine(&r, line);
        if (!IsZeroRecord(r.quake)) feed.push_back(r.quake);
    }
    ResetHousekeepingState();

    std::FILE* f = std::fopen(kFeedFile, "rb");
    FUZZ_CHECK(f != nullptr, "the answer file");
    std::vector<QuakeRecord> update;
    const std::string reason = ReadServiceAnswer(f, {TimeValue(-1e300), TimeValue(1e300)}, &update);
    std::fclose(f);

    // The update reads a line as C text, up to a stray NUL; the feed keeps the whole line.
    if (input.find('\0') != std::string::npos) return 0;
    if (reason == "The answer was cut short inside a line") return 0;
    FUZZ_CHECK(feedRefused == !reason.empty(), "feed refused " + std::to_string(feedRefused) + ", update: " + reason);
    FUZZ_CHECK(feed.size() == update.size(),
               "feed took " + std::to_string(feed.size()) + ", update " + std::to_string(update.size()));
    for (std::size_t i = 0; i < feed.size(); ++i)
        FUZZ_CHECK(std::memcmp(&feed[i], &update[i], sizeof(QuakeRecord)) == 0, "event " + std::to_string(i));
    return 0;
}

/*
 * Tests FindRecordByTime on files of fixed 4-byte records, each holding a little-endian
 * whole-second time. Find wraps one call and returns an Answer with the result code, the record
 * index, the time of the record reached, the exact flag and where the stream was left, so two
 * searches can be compared in one step. The fixture clears the kept record times around each test.
 * SetRecordTimesQuietSeconds switches between 0, where kept times answer, and a huge value, where
 * every file counts as just written and is probed on disk. Later tests change files under open
 * streams by buffered writes, rewrites in place, rename and truncation, and check that the search
 * sees the new content.
 */
#include "core/record_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// A 4-byte record: its time in whole seconds, little-endian; 0 is no event.
constexpr int kSize = 4;

// Assembles the four bytes, low byte first. The top byte is widened to uint32 before the 24-bit
// shift, so a byte of 0x80 or more cannot shift into the sign of an int. For example, bytes {0x2c,
// 0x01, 0, 0} give 44 + 256 = 300.
TimeValue TimeOf(const unsigned char* b) {
    return TimeValue(static_cast<double>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24));
}

// Writes seconds in the same little-endian order that TimeOf reads. An ASSERT in a void helper
// ends only this helper, so the calling test carries on after a failed write.
void Put(std::FILE* f, std::uint32_t seconds) {
    const unsigned char b[kSize] = {static_cast<unsigned char>(seconds), static_cast<unsigned char>(seconds >> 8),
                                    static_cast<unsigned char>(seconds >> 16), static_cast<unsigned char>(seconds >> 24)};
    ASSERT_EQ(std::fwrite(b, 1, kSize, f), static_cast<std::size_t>(kSize));
}

// Writes each time as one record, then trailing bytes of value 1. A trailing count from 1 to 3
// leaves a partial record at the end, shorter than kSize.
void WriteFile(const std::string& name, const std::vector<std::uint32_t>& times, int trailing = 0) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (std::uint32_t t : times) Put(f, t);
    for (int i = 0; i < trailing; ++i) std::fputc(1, f);
    std::fclose(f);
}

// Holds everything one search reports. The defaulted == lets ASSERT_EQ compare two searches field
// by field, and operator<< below lets gtest print both when they differ.
struct Answer {
    int result;
    std::int32_t index;
    double time;
    bool exact;
    long position;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answer& a) {
    return os << "{result " << a.result << ", index " << a.index << ", time " << a.time << ", exact " << a.exact
              << ", at " << a.position << "}";
}

// The asked time goes in and comes out through t: the search replaces it with the time of the
// record it stops at. For example, 25 among 10, 20, 30 comes back as 30 at index 2. position is
// read after the call because the tests expect the stream to be left at index * kSize.
Answer Find(std::FILE* f, double when, bool firstIsExact = false) {
    Answer a{};
    TimeValue t(when);
    // The tests show the result codes: -1 for a time before the first record, 0 when a record at
    // or after the time exists, and 1 past the last record, where index is the record count and
    // time is the last record's time.
    a.result = FindRecordByTime(f, kSize, TimeOf, firstIsExact, &t, &a.exact, &a.index);
    a.time = t.t;
    a.position = std::ftell(f);
    return a;
}

class RecordFileTest : public testing::Test {
protected:
    // Kept times are trusted at once, so only what a write really shows can refresh them.
    void SetUp() override {
        ForgetRecordTimes();
        SetRecordTimesQuietSeconds(0);
    }
    // Restores 2, which a later test names as the program's own setting, and clears the kept times
    // so none outlive this test's files.
    void TearDown() override {
        ForgetRecordTimes();
        SetRecordTimesQuietSeconds(2);
    }
    TempDir dir;
};

// The kept times must answer exactly as the probes on disk, also on files that break the sort order.
TEST_F(RecordFileTest, KeptTimesAnswerAsTheDiskDoes) {
    // A fixed-seed linear congruential generator, so every run writes the same files and a failure
    // can be replayed. The upper bits are taken because they vary more than the low ones.
    std::uint64_t seed = 7;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((seed >> 33) % below);
    };
    struct Shape {
        const char* name;
        int count;
        bool sorted;
        bool zeroFirst;
        int trailing;
    } shapes[] = {
        {"one", 1, true, false, 0},          {"two", 2, true, false, 0},
        {"runs", 200, true, false, 0},       {"runs, partial record", 57, true, false, 3},
        {"zero first", 40, true, true, 0},   {"unsorted", 64, false, false, 0},
        {"unsorted, large", 999, false, false, 1},
        {"runs over many strides of the kept sample", 3000, true, false, 0},
        {"a stride less one", 255, true, false, 0},
        {"a stride", 256, true, false, 0},
        {"a stride and one", 257, true, false, 0},
        {"two strides and a partial record", 512, true, false, 2},
        {"unsorted over many strides", 3000, false, false, 0},
    };
    // Each shape gets its own file name (c0, c1 and so on), so times kept for one file cannot
    // answer for the next.
    int file = 0;
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        std::vector<std::uint32_t> times;
        // Sorted times start at 100 and grow by 0, 5 or 10 per record. Unsorted times are drawn
        // from 100 to 599 and break the order.
        std::uint32_t t = 100;
        for (int i = 0; i < s.count; ++i) {
            t += next(3) * 5;  // many equal neighbours
            times.push_back(s.sorted ? t : 100 + next(500));
        }
        // A leading 0 is a record with no event. It is set after drawing so the rest stay sorted.
        if (s.zeroFirst) times[0] = 0;
        const std::string name = "c" + std::to_string(file++);
        WriteFile(name, times, s.trailing);

        // Asks fixed probes before the first time, at 100 and far past the end. It then asks each
        // record's time minus one, the time itself, plus one and plus 2.5, so equal runs and times
        // between whole seconds are both covered. For a 0 record, x - 1.0 is -1 as a double, not a
        // wrapped uint32.
        std::vector<double> asked = {0, 1, 99, 100, 1e9};
        for (std::uint32_t x : times) asked.insert(asked.end(), {x - 1.0, x + 0.0, x + 1.0, x + 2.5});
        for (bool firstIsExact : {false, true}) {
            // Two separate streams on the same file, so the kept-times path and the disk path
            // never share a buffer or a position.
            std::FILE* kept = std::fopen(name.c_str(), "rb");
            std::FILE* disk = std::fopen(name.c_str(), "rb");
            ASSERT_NE(kept, nullptr);
            ASSERT_NE(disk, nullptr);
            for (double when : asked) {
                // The quiet setting is switched before each search: 0 lets kept times answer for
                // kept, and 1e12 forces disk probes for disk.
                SetRecordTimesQuietSeconds(0);
                const Answer a = Find(kept, when, firstIsExact);
                SetRecordTimesQuietSeconds(1e12);  // every file counts as just written
                const Answer b = Find(disk, when, firstIsExact);
                ASSERT_EQ(a, b) << "time " << when << (firstIsExact ? ", first is exact" : "");
                // On either path, the stream is left at the start of the record found, or at index
                // * kSize when the time is past the last record.
                EXPECT_EQ(a.position, a.index * kSize);
            }
            std::fclose(kept);
            std::fclose(disk);
        }
    }
}

// A time that is not a number once made the halving step past the last kept time.
TEST_F(RecordFileTest, ATimeThatIsNotANumberCountsAsBeforeTheFirstRecord) {
    // Evenly spaced times 100, 110 and so on, for one, two and seven records.
    for (int count : {1, 2, 7}) {
        SCOPED_TRACE(count);
        std::vector<std::uint32_t> times;
        for (int i = 0; i < count; ++i) times.push_back(100 + 10 * static_cast<std::uint32_t>(i));
        const std::string name = "n" + std::to_string(count);
        WriteFile(name, times);
        for (double quiet : {0.0, 1e12}) {  // kept times, then the disk
            SetRecordTimesQuietSeconds(quiet);
            // Forgetting after setting the quiet time makes each pass start with nothing kept, so
            // the disk pass cannot be answered from the first pass.
            ForgetRecordTimes();
            std::FILE* f = std::fopen(name.c_str(), "rb");
            ASSERT_NE(f, nullptr);
            // A NaN compares false with every record time. The expected answer is result -1 at
            // index 0, with the first record's time of 100 and the stream at byte 0.
            EXPECT_EQ(Find(f, std::nan(""), true), (Answer{-1, 0, 100, false, 0})) << "quiet " << quiet;
            std::fclose(f);
        }
    }
}

TEST_F(RecordFileTest, RecordsWrittenThroughTheStreamAreFound) {
    WriteFile("c", {10, 20, 30});
    std::FILE* f = std::fopen("c", "r+b");
    ASSERT_NE(f, nullptr);
    // Before any change, 25 among 10, 20, 30 stops at index 2, time 30, byte 8.
    EXPECT_EQ(Find(f, 25), (Answer{0, 2, 30, false, 2 * kSize}));

    // Appended and still in the stream's buffer.
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    // The C standard requires a positioning call between reading and writing on an update stream,
    // hence the fseek before each Put. Here 40 sits only in the stream's buffer.
    Put(f, 40);
    EXPECT_EQ(Find(f, 35), (Answer{0, 3, 40, false, 3 * kSize}));

    // Overwritten in place: the size stays, only the write tells.
    ASSERT_EQ(std::fseek(f, kSize, SEEK_SET), 0);
    // The file now reads 10, 15, 30, 40. The second record is rewritten without changing the size,
    // so only the stream's own write reveals it.
    Put(f, 15);
    EXPECT_EQ(Find(f, 12), (Answer{0, 1, 15, false, kSize}));

    // Written and flushed by the writer itself.
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    Put(f, 50);
    ASSERT_EQ(std::fflush(f), 0);
    // After the flush the file holds 10, 15, 30, 40, 50, and 45 stops at index 4.
    EXPECT_EQ(Find(f, 45), (Answer{0, 4, 50, false, 4 * kSize}));
    // 55 is past the last record: result 1, index 5 (the record count), the last time 50, and the
    // stream at the end, byte 20.
    EXPECT_EQ(Find(f, 55), (Answer{1, 5, 50, false, 5 * kSize}));
    std::fclose(f);
}

TEST_F(RecordFileTest, ARewriteInPlaceRightAfterASearchIsFound) {
    // Overrides the fixture's 0, so kept times are trusted only after a quiet period, as when the
    // program runs.
    SetRecordTimesQuietSeconds(2);  // the program's own setting
    WriteFile("c", {10, 20, 30, 40});
    std::FILE* reader = std::fopen("c", "rb");
    ASSERT_NE(reader, nullptr);
    // Reads and keeps the times 10, 20, 30, 40 through reader before the rewrite.
    EXPECT_EQ(Find(reader, 25).index, 2);

    // Same size, quite likely within one tick of the file's time stamps.
    std::FILE* writer = std::fopen("c", "r+b");
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(std::fseek(writer, kSize, SEEK_SET), 0);
    // Record 1 becomes 26, giving 10, 26, 30, 40. The writer is closed so the bytes reach the file
    // before the next search.
    Put(writer, 26);
    std::fclose(writer);

    // 25 now stops at index 1, time 26, even though the size is unchanged and the rewrite closely
    // followed the last search.
    EXPECT_EQ(Find(reader, 25), (Answer{0, 1, 26, false, kSize}));
    unsigned char b[kSize];
    // Reading on from where the search left the stream must give the new bytes, not a buffer
    // filled before the rewrite.
    ASSERT_EQ(std::fread(b, 1, kSize, reader), static_cast<std::size_t>(kSize));
    EXPECT_EQ(TimeOf(b).t, 26);  // the stream's buffer is not the old one
    std::fclose(reader);
}

TEST_F(RecordFileTest, AStreamThatReadBeforeAChangeReadsTheNewRecord) {
    WriteFile("c", {10, 20, 30});
    std::FILE* early = std::fopen("c", "rb");
    ASSERT_NE(early, nullptr);
    unsigned char b[kSize];
    ASSERT_EQ(std::fread(b, 1, kSize, early), static_cast<std::size_t>(kSize));  // buffers the whole file

    std::FILE* writer = std::fopen("c", "r+b");
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(std::fseek(writer, kSize, SEEK_SET), 0);
    // Record 1 becomes 22 through a second stream, giving 10, 22, 30.
    Put(writer, 22);
    std::fclose(writer);

    std::FILE* late = std::fopen("c", "rb");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(Find(late, 21).index, 1);  // keeps the times of the new content

    // The early stream, whose buffer held the old 20, must still find 22 at index 1 and read 22
    // next.
    EXPECT_EQ(Find(early, 21), (Answer{0, 1, 22, false, kSize}));
    ASSERT_EQ(std::fread(b, 1, kSize, early), static_cast<std::size_t>(kSize));
    EXPECT_EQ(TimeOf(b).t, 22);
    std::fclose(early);
    std::fclose(late);
}

TEST_F(RecordFileTest, AFileReplacedByRenameIsSearchedAnew) {
    WriteFile("c", {10, 20, 30});
    std::FILE* old = std::fopen("c", "rb");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(Find(old, 25).index, 2);

    WriteFile("c.new", {100, 200, 300});
    // rename gives the name to a new file, while old keeps its descriptor on the replaced file, so
    // each stream must be searched by its own content.
    ASSERT_EQ(std::rename("c.new", "c"), 0);
    std::FILE* now = std::fopen("c", "rb");
    ASSERT_NE(now, nullptr);
    // 150 among 100, 200, 300 stops at index 1.
    EXPECT_EQ(Find(now, 150), (Answer{0, 1, 200, false, kSize}));
    EXPECT_EQ(Find(old, 25), (Answer{0, 2, 30, false, 2 * kSize}));  // the open stream keeps its own file
    std::fclose(old);
    std::fclose(now);
}

TEST_F(RecordFileTest, ShortenedAndInterleavedFiles) {
    WriteFile("a", {10, 20, 30, 40});
    WriteFile("b", {1000, 2000});
    WriteFile("e", {7, 8, 9});
    WriteFile("q", {5});
    // a is opened for update because ftruncate on its descriptor needs write access.
    std::FILE* a = std::fopen("a", "r+b");
    std::FILE* b = std::fopen("b", "rb");
    std::FILE* e = std::fopen("e", "rb");
    std::FILE* q = std::fopen("q", "rb");
    // More files than are kept, in turn.
    for (int round = 0; round < 3; ++round) {
        // Expected results: 35 among 10, 20, 30, 40 is index 3; 1500 among 1000, 2000 is index 1;
        // 8 among 7, 8, 9 is index 1; 6 after the lone 5 is past the end, result 1.
        EXPECT_EQ(Find(a, 35).index, 3);
        EXPECT_EQ(Find(b, 1500).index, 1);
        EXPECT_EQ(Find(e, 8).index, 1);
        EXPECT_EQ(Find(q, 6).result, 1);
    }
    // Cuts a down to 10, 20 under its open stream, so the size shrinks without any write through
    // a.
    ASSERT_EQ(::ftruncate(::fileno(a), 2 * kSize), 0);
    // 35 is now past the last record: result 1, index 2, time 20, byte 8.
    EXPECT_EQ(Find(a, 35), (Answer{1, 2, 20, false, 2 * kSize}));
    for (std::FILE* f : {a, b, e, q}) std::fclose(f);
}

}  // namespace

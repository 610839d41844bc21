/*
 * Checks the locale-independent number text routines. FormatFixed and FormatGeneral must write the
 * bytes printf writes in the C locale, and AppendFixed must append exactly what FormatFixed
 * returns. TextScanner reads integers, doubles, words and single characters from a string, keeping
 * a position that a failed read leaves where it was. TypedNumber accepts a field only when the
 * whole of it is one number, and ScanIsoTime splits an ISO date-time into fields. The comparison
 * test switches only this thread's numeric locale to "C" for its snprintf reference and restores
 * the previous one afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/number_text.h"

namespace {

// Under the comma-locale run printf itself writes commas; ours never does.
TEST(NumberText, TheDecimalPointIsAPointUnderAnyLocale) {
    // Runs only when the environment names a locale run: it first proves the C library really
    // writes a comma there, so the point-only results below show that these routines ignore the
    // locale. Without the variable, only the routines themselves are checked.
    if (const char* want = std::getenv("KESTRUNE_TEST_LOCALE"); want && *want) {
        ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the comma-locale run is not under a comma locale";
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 120.5);
        EXPECT_STREQ(text, "120,5");
    }
    EXPECT_EQ(FormatFixed(120.5, 1), "120.5");
    EXPECT_EQ(FormatGeneral(120.5), "120.5");
    double v = 0;
    // The scanner has to read the point as well, and AtEnd shows that all five characters were
    // consumed.
    TextScanner s("120.5");
    ASSERT_TRUE(s.Double(&v));
    EXPECT_EQ(v, 120.5);
    EXPECT_TRUE(s.AtEnd());
}

TEST(NumberText, FormatsAsPrintfInTheCLocale) {
    // A fixed case goes to FormatFixed, and any other case goes to FormatGeneral, which counts
    // precision as significant digits as %g does. For example, 0.05 to one place gives "0.1"
    // because the nearest double lies just above 0.05, and -170.123456789 at 9 digits gives
    // "-170.123457". Zero padding does not apply to infinity, which stays blank-padded to width 5.
    struct Case {
        double value;
        int precision, width;
        bool fixed, zeroPad;
        const char* want;
    } cases[] = {
        {46.2, 1, 4, true, false, "46.2"},     {-3.25, 2, 7, true, false, "  -3.25"},
        {5.3, 1, 4, true, true, "05.3"},       {-5.3, 1, 5, true, true, "-05.3"},
        {29.0, 0, 4, true, false, "  29"},     {0.05, 1, 3, true, false, "0.1"},
        {1234567.0, 1, 0, true, false, "1234567.0"},
        {120.5, 6, 0, false, false, "120.5"},  {1e-5, 6, 0, false, false, "1e-05"},
        {-170.123456789, 9, 0, false, false, "-170.123457"}, {1e6, 6, 0, false, false, "1e+06"},
        {0.0, 6, 5, false, false, "    0"},   {INFINITY, 1, 5, true, true, "  inf"},
    };
    for (const Case& c : cases) {
        const std::string got = c.fixed ? FormatFixed(c.value, c.precision, c.width, c.zeroPad)
                                        : FormatGeneral(c.value, c.precision, c.width);
        EXPECT_EQ(got, c.want) << c.value;
    }
}

TEST(NumberText, ScansAsScanfDoes) {
    // Int stops at the '/', and later reads skip leading blanks ("11 5" gives d then h). Double
    // takes "23.4", and Word takes everything up to the next blank, letters included.
    TextScanner s("  2011/3/11 5:46:23.4 38.30N 142.37E");
    int y = 0, m = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    std::string lat, lon;
    ASSERT_TRUE(s.Int(&y) && s.Literal('/') && s.Int(&m) && s.Literal('/') && s.Int(&d) && s.Int(&h) &&
                s.Literal(':') && s.Int(&mi) && s.Literal(':') && s.Double(&sec) && s.Word(&lat) && s.Word(&lon));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20110311);
    EXPECT_EQ(h * 60 + mi, 346);
    EXPECT_EQ(sec, 23.4);
    EXPECT_EQ(lat, "38.30N");
    EXPECT_EQ(lon, "142.37E");
    EXPECT_TRUE(s.AtEnd());
    // With nothing left, Word fails.
    EXPECT_FALSE(s.Word(&lat));

    int n = 7;
    TextScanner big("99999999999");
    EXPECT_FALSE(big.Int(&n));  // out of range: refused, not clamped
    // The refused read must not write its target either, so n keeps its old value.
    EXPECT_EQ(n, 7);
    unsigned long u = 0;
    // Unsigned refuses a minus sign. Position 0 shows that even the leading blank it skipped is
    // given back.
    TextScanner negative(" -5");
    EXPECT_FALSE(negative.Unsigned(&u));
    EXPECT_EQ(negative.Position(), 0u);  // a failed read leaves the position
    char c = 0;
    TextScanner letters("46.20 N");
    double x = 0;
    // NonBlank skips the blank after the number and returns the next character.
    ASSERT_TRUE(letters.Double(&x) && letters.NonBlank(&c));
    EXPECT_EQ(c, 'N');

    IsoTimeFields t;
    std::size_t used = 0;
    // Minutes of day trace as 3*60+4 = 184, and seconds as 5.670.
    ASSERT_TRUE(ScanIsoTime("2016-01-02T03:04:05.670Z", &t, &used));
    EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20160102);
    EXPECT_EQ(t.hour * 60 + t.minute, 184);
    EXPECT_DOUBLE_EQ(t.seconds, 5.67);
    // `used` is 23, the count up to the last digit of the seconds; the trailing 'Z' of the 24
    // characters is not included.
    EXPECT_EQ(used, 23u);
    // A blank in place of the 'T' is refused.
    EXPECT_FALSE(ScanIsoTime("2016-01-02 03:04:05", &t));
    EXPECT_FALSE(ScanIsoTime("time", &t));
}

// Blanks around the number are dropped. Anything else left over makes the field fail, and so do
// "9abc", "12 3" or a comma decimal, along with empty or blank-only fields, inf, nan, hex and the
// overflowing 1e999.
TEST(NumberText, ATypedNumberIsTheWholeFieldWithBlanksAroundItTaken) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"12", 12},          {" 12 ", 12},         {"\t-3.5\t", -3.5},     {"1e2", 100},
        {"+7", 7},           {"0.25", 0.25},       {"9abc", std::nullopt}, {"1e", std::nullopt},
        {"--1", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},  {"12 3", std::nullopt},
        {"3,5", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt},
        {"0x10", std::nullopt}, {"-", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TypedNumber(c.text), c.value) << '"' << c.text << '"';
}

// The appending formatter against the one that makes a string: ties in binary, values
// a hair either side of a tie, signed zeros, the fast range's edge and
// values past it, and every point of a fine and a coarse degree.
TEST(NumberText, AppendFixedWritesWhatFormatFixedWrites) {
    // Binary ties such as 0.125, decimal near-ties such as 2.675, signed zeros and very large and
    // very small magnitudes.
    std::vector<double> values = {0.0,     -0.0,     0.125,      -0.125,   2.675,     1.005,    0.5,     -0.5,
                                  1.5,     2.5,      0.00005,    -0.00005, 0.00004999, 0.000051, 179.99995, -1e-9,
                                  4294.96, 4294967.2, 4294967296.5, 1e15,   -1e300,    1e-300,   0.1,     0.7};
    // Adds the doubles one step below and above each value, so rounding on either side of a tie is
    // exercised.
    for (double v : {0.125, 2.675, 0.00005, 4294967.2}) {
        values.push_back(std::nextafter(v, 0.0));
        values.push_back(std::nextafter(v, 1e308));
    }
    // Multiples of 1/60 from -360 to 360 in steps of 7, then hundredths over the same span in
    // steps of 13.
    for (int k = -21600; k <= 21600; k += 7) values.push_back(k / 60.0);
    for (int k = -36000; k <= 36000; k += 13) values.push_back(k / 100.0);
    values.push_back(std::numeric_limits<double>::infinity());
    values.push_back(-std::numeric_limits<double>::infinity());
    values.push_back(std::numeric_limits<double>::quiet_NaN());
    for (double v : values)
        for (int precision : {0, 1, 2, 4, 6, 7})
            for (int width : {0, 7, 12}) {
                // Starting with "x" proves that AppendFixed appends rather than replaces.
                std::string got = "x";
                AppendFixed(got, v, precision, width);
                EXPECT_EQ(got, "x" + FormatFixed(v, precision, width)) << v << " " << precision << " " << width;
            }
}

}  // namespace

// The map dumps write with this: it must give printf's bytes for every value
// the segment files can hold, and for the awkward ones.
TEST(FormatFixed, WritesAsPrintfDoesForEverySegmentFileValue) {
    // Adds multiples of 1/60 and 1/3600 over ±650000 raw units in steps of 37.
    std::vector<double> values = {0.0, -0.0, 0.005, -0.005, 0.015, 0.125, -0.125, 2.675, 1e-9, -1e-9,
                                  179.99999, -179.995, 89.995, 1234567.891, 1e20, -1e300, 0.5, 1.5, 2.5};
    for (int units : {60, 3600})
        for (int raw = -650000; raw <= 650000; raw += 37) values.push_back(static_cast<double>(raw) / units);
    struct { int width, precision; } forms[] = {{7, 2}, {0, 4}, {3, 0}, {12, 6}};
    // printf in the C locale is the reference, whatever locale the tests run in.
    const locale_t c = ::newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    ASSERT_NE(c, static_cast<locale_t>(0));
    const locale_t previous = ::uselocale(c);
    for (const auto& f : forms)
        for (double v : values) {
            char want[512];
            // %*.*f takes the width and precision from the arguments, matching the form.
            std::snprintf(want, sizeof want, "%*.*f", f.width, f.precision, v);
            EXPECT_EQ(FormatFixed(v, f.precision, f.width), want) << v << " %" << f.width << "." << f.precision << "f";
            // Stops the current form at its first mismatch so one fault does not flood the log;
            // the next form still runs.
            if (FormatFixed(v, f.precision, f.width) != want) break;
        }
    ::uselocale(previous);
    ::freelocale(c);
}

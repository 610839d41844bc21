/*
 * Tests the region and date dialogs and the helpers they use: FieldNumber, the shift between
 * stored times and times shown with an offset, and the lat/lon box check. Each dialog test queues,
 * through the headless layer, what the user types and which button is pressed, then calls Execute.
 * For a refused OK, a Cancel is queued after it and Execute returns that Cancel. So a refused OK
 * shows one message box and leaves the dialog running, and nothing typed in that pass reaches the
 * globals. The fixtures reset the view settings and the time-zone offset on both sides of each
 * test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/region_dialogs.h"
#include "core/quake.h"
#include "core/view.h"
#include "platform/ui/controls.h"
#include "platform/ui/headless/headless.h"
#include "tests/support/temp_dir.h"

namespace ui = platform::ui;
namespace hl = platform::headless;
using platform::CivilTime;

namespace {

// Builds a TimeValue from a civil date and time. The time is passed as minute of the day plus
// seconds, so At(2026, 5, 4, 22, 30, 15) gives minute 22 * 60 + 30 = 1350 and second 15.
TimeValue At(int y, int m, int d, int h, int mi, double s = 0) {
    PackedDate date;
    date.year = static_cast<std::uint16_t>(y);
    date.month = static_cast<std::uint8_t>(m);
    date.day = static_cast<std::uint8_t>(d);
    TimeValue t;
    t.SetDateMinuteSecond(date, h * 60 + mi, s);
    return t;
}

// A two-hour offset in seconds, the unit the -5 * 3600.0 offset below also uses.
constexpr TimeValue kTwoHours{7200};

// Only a whole field that is one finite number is taken: a leading blank and an exponent pass.
// Text after the number, an empty field, a lone sign, inf and nan all give nullopt.
TEST(FieldNumber, TakesAFieldThatIsOneNumberAndRefusesTextAfterIt) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"12.5", 12.5}, {" -3", -3}, {"45N", std::nullopt}, {"1e2", 100}, {"", std::nullopt},
                 {"abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"-", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(FieldNumber(c.text), c.value) << c.text;
}

// Shown 2026/5/5 00:30:15 less two hours is stored as 2026/5/4 22:30:15, which is day 4 and minute
// 1350. DisplayTime adds the two hours back to reach day 5 00:30:15. Passing false drops the
// seconds.
TEST(DisplayTime, TheOffsetIsAddedOnceShownAndTakenOffOnceRead) {
    const CivilTime shown{2026, 5, 5, 0, 30, 15, 0};
    const TimeValue stored = StoredTime(shown, kTwoHours);
    EXPECT_EQ(stored, At(2026, 5, 4, 22, 30, 15));
    const PackedDate date = DateOf(stored);
    EXPECT_EQ(date.day, 4);
    EXPECT_EQ(MinuteOfDay(stored), 1350);
    const CivilTime back = DisplayTime(stored, kTwoHours);
    EXPECT_EQ(back.day, 5);
    EXPECT_EQ(back.hour, 0);
    EXPECT_EQ(back.minute, 30);
    EXPECT_EQ(back.second, 15);
    EXPECT_EQ(StoredTime(shown, kTwoHours, false), At(2026, 5, 4, 22, 30));
}

// Only the latitudes are ordered: equal values name both fields, and South above North names
// South. West 170 with East -170 passes, so an east edge smaller than the west one is not refused.
TEST(CheckLatLonBox, AFlatOrUpsideDownBoxIsRefusedByName) {
    EXPECT_EQ(CheckLatLonBox({40, 30, 0, 10}, "North", "South"), "");
    EXPECT_NE(CheckLatLonBox({30, 30, 0, 10}, "North", "South").find("North and South"), std::string::npos);
    EXPECT_NE(CheckLatLonBox({30, 40, 0, 10}, "North", "South").find("South"), std::string::npos);
    // A box across the date line is a box.
    EXPECT_EQ(CheckLatLonBox({40, 30, 170, -170}, "North", "South"), "");
}

// Each test gets a freshly reset headless layer and view settings, and an 800 by 600 owner window
// for the dialogs. The destructor drops the owner, then resets the view settings and the time-zone
// offset the tests change.
class RegionDialogs : public testing::Test {
protected:
    RegionDialogs() {
        hl::Reset();
        ResetViewSettings();
        owner_ = std::make_unique<ui::Window>(nullptr, "owner");
        owner_->MoveWindow({0, 0, 800, 600});
        EXPECT_TRUE(owner_->Create());
    }
    ~RegionDialogs() override {
        owner_.reset();
        ResetViewSettings();
        gTimeZoneOffset = TimeValue(0);
    }
    // Types the texts into the edits (id, text), then presses the button.
    static void Answer(int templateId, std::vector<std::pair<int, std::string>> typed, int button,
                       std::vector<std::string>* shown = nullptr, std::vector<int> shownIds = {}) {
        // Everything is captured by value because the script runs later, inside Execute, after
        // Answer has returned. The shown texts are read before anything is typed, so they hold
        // what the dialog first displayed.
        hl::ScriptDialog(templateId, [=](ui::Dialog& d) {
            if (shown)
                for (int id : shownIds) shown->push_back(d.Item<ui::Edit>(id)->text());
            for (const auto& [id, text] : typed) d.Item<ui::Edit>(id)->UserSetText(text);
            return button;
        });
    }
    std::size_t Boxes() const { return hl::MessageBoxCalls().size(); }
    std::unique_ptr<ui::Window> owner_;
    TempDir dir_;
};

TEST_F(RegionDialogs, TheMapBoxShowsNineDigitsAndStoresOnlyACheckedBox) {
    gMapNorth = 46.123456789;
    gMapSouth = 30;
    gMapWest = 128;
    gMapEast = 148;
    std::vector<std::string> shown;
    Answer(kLatLonDialogTemplate, {{101, "50"}, {104, "20"}, {103, "-200"}, {102, "150"}}, ui::IdOk, &shown,
           {101, 104, 103, 102});
    EXPECT_EQ(latlonDialog(owner_.get(), kLatLonDialogTemplate).Execute(), ui::IdOk);
    EXPECT_EQ(shown, (std::vector<std::string>{"46.1234568", "30", "128", "148"}));
    EXPECT_EQ(gMapNorth, 50);
    EXPECT_EQ(gMapSouth, 20);
    EXPECT_EQ(gMapWest, -180);  // held to what the map can show
    EXPECT_EQ(gMapEast, 150);

    // Each row is typed into North, South and West, with the name the message must contain. The
    // last row leaves West empty.
    struct Refused {
        const char *north, *south, *west, *named;
    } refused[] = {
        {"30", "30", "0", "North Latitude and South Latitude"},
        {"10", "40", "0", "South Latitude"},
        {"abc", "40", "0", "North Latitude"},
        {"60", "10", "", "Left Longitude"},
    };
    for (const Refused& r : refused) {
        const std::size_t before = Boxes();
        // East is not typed and keeps the 150 stored above.
        Answer(kLatLonDialogTemplate, {{101, r.north}, {104, r.south}, {103, r.west}}, ui::IdOk);
        hl::ScriptDialogAnswer(kLatLonDialogTemplate, ui::IdCancel);
        EXPECT_EQ(latlonDialog(owner_.get(), kLatLonDialogTemplate).Execute(), ui::IdCancel) << r.north;
        ASSERT_EQ(Boxes(), before + 1) << r.north;
        EXPECT_NE(hl::MessageBoxCalls().back().text.find(r.named), std::string::npos)
            << hl::MessageBoxCalls().back().text;
        // Nothing at all was stored, not even the fields that passed.
        EXPECT_EQ(gMapNorth, 50) << r.north;
        EXPECT_EQ(gMapSouth, 20) << r.north;
        EXPECT_EQ(gMapWest, -180) << r.north;
    }
    // Cancel discards the 70 typed into North.
    Answer(kLatLonDialogTemplate, {{101, "70"}}, ui::IdCancel);
    EXPECT_EQ(latlonDialog(owner_.get(), kLatLonDialogTemplate).Execute(), ui::IdCancel);
    EXPECT_EQ(gMapNorth, 50);
}

TEST_F(RegionDialogs, TheTemplateBoxKeepsItsRangesWithinTheGlobe) {
    // The longitude range of 400 is stored as 360.
    Answer(kTemplateBoxDialogTemplate, {{361, "60"}, {362, "-10"}, {366, "4.5"}, {367, "400"}}, ui::IdOk);
    EXPECT_EQ(TlatlonDialog(owner_.get(), kTemplateBoxDialogTemplate).Execute(), ui::IdOk);
    EXPECT_EQ(gSearchNorth, 60);
    EXPECT_EQ(gSearchSouth, -10);
    EXPECT_EQ(gTemplateLatRange, 4.5);
    EXPECT_EQ(gTemplateLonRange, 360);
    // North -20 lies below the stored South of -10 and is refused, so the 9 typed with it is not
    // stored.
    Answer(kTemplateBoxDialogTemplate, {{361, "-20"}, {366, "9"}}, ui::IdOk);
    hl::ScriptDialogAnswer(kTemplateBoxDialogTemplate, ui::IdCancel);
    EXPECT_EQ(TlatlonDialog(owner_.get(), kTemplateBoxDialogTemplate).Execute(), ui::IdCancel);
    EXPECT_EQ(gTemplateLatRange, 4.5);

    // A range of nothing finds no template: refused by name, nothing stored.
    struct Refused {
        int id;
        const char *typed, *named;
    } refused[] = {{366, "-5", "Latitude Range"}, {366, "0", "Latitude Range"}, {367, "0", "Longitude Range"},
                   {367, "-0.5", "Longitude Range"}, {366, "abc", "Latitude Range"}};
    for (const Refused& r : refused) {
        const std::size_t before = Boxes();
        // North 50 is above the stored South, so only the range in each row is at fault.
        Answer(kTemplateBoxDialogTemplate, {{361, "50"}, {r.id, r.typed}}, ui::IdOk);
        hl::ScriptDialogAnswer(kTemplateBoxDialogTemplate, ui::IdCancel);
        EXPECT_EQ(TlatlonDialog(owner_.get(), kTemplateBoxDialogTemplate).Execute(), ui::IdCancel) << r.typed;
        ASSERT_EQ(Boxes(), before + 1) << r.typed;
        EXPECT_NE(hl::MessageBoxCalls().back().text.find(r.named), std::string::npos)
            << hl::MessageBoxCalls().back().text;
        // North stays 60 even though the 50 typed with the bad range was valid.
        EXPECT_EQ(gSearchNorth, 60) << r.typed;
        EXPECT_EQ(gTemplateLatRange, 4.5) << r.typed;
        EXPECT_EQ(gTemplateLonRange, 360) << r.typed;
    }
}

// A view with more digits than the dialogs show, and a period past 2099.
constexpr const char* kPrecise =
    "LEFT LONGITUDE: 128.123456789012\nRIGHT LONGITUDE: 148.98765432101\nSOUTH LATITUDE: 30.000000000001\n"
    "NORTH LATITUDE: 46.55555555555\nLEFT SEARCH LONGITUDE: -179.99999999\nTEMPLATE LATITUDE RANGE: 4.123456789\n"
    "MAXIMUM YEAR: 2100\nMAXIMUM MONTH: 12\nMAXIMUM DAY: 31\nMINIMUM YEAR: 1900\nMINIMUM MONTH: 1\n"
    "MINIMUM DAY: 1\nMINIMUM HOUR: 5\nDAYS TO LOOP: 0\nMINUTES TO LOOP: 0\n";

// The view is read and written once, then every dialog is OKed untouched and the view is written
// again; the two files must match byte for byte. A non-zero offset puts the shift between stored
// and shown times into the round trip.
TEST_F(RegionDialogs, OkOnUntouchedDialogsChangesNoByteOfTheViewFile) {
    TempDir::Write("PRECISE", kPrecise);
    ASSERT_EQ(ReadViewFile("PRECISE"), 0);
    gTimeZoneOffset = TimeValue(-5 * 3600.0);
    ASSERT_TRUE(WriteViewFile());
    const std::string before = TempDir::Read("PRECISE");
    for (int id : {kLatLonDialogTemplate, kTemplateBoxDialogTemplate, kDateDialogTemplate, kInitialDateDialogTemplate})
        hl::ScriptDialogAnswer(id, ui::IdOk);
    EXPECT_EQ(latlonDialog(owner_.get(), kLatLonDialogTemplate).Execute(), ui::IdOk);
    EXPECT_EQ(TlatlonDialog(owner_.get(), kTemplateBoxDialogTemplate).Execute(), ui::IdOk);
    EXPECT_EQ(dateDialog(owner_.get(), kDateDialogTemplate).Execute(), ui::IdOk);
    EXPECT_EQ(initDateDialog(owner_.get(), kInitialDateDialogTemplate).Execute(), ui::IdOk);
    // The untouched values, the 2100 year among them, pass every check.
    EXPECT_TRUE(hl::MessageBoxCalls().empty());
    ASSERT_TRUE(WriteViewFile());
    EXPECT_EQ(TempDir::Read("PRECISE"), before);
}

class DateDialogs : public RegionDialogs {
protected:
    // Shown times run two hours ahead of stored ones. The period is 2000 to 2020, and the current
    // time sits inside it.
    DateDialogs() {
        gTimeZoneOffset = kTwoHours;
        gPeriodStart = At(2000, 1, 1, 0, 0);
        gViewEnd = At(2020, 1, 1, 0, 0);
        gAnimationTime = At(2010, 6, 1, 12, 0);
    }
    // The pickers are set before the edits are typed.
    static void Pick(int templateId, std::vector<std::pair<int, CivilTime>> picks,
                     std::vector<std::pair<int, std::string>> typed, int button) {
        hl::ScriptDialog(templateId, [=](ui::Dialog& d) {
            for (const auto& [id, t] : picks) d.Item<ui::DateTimePicker>(id)->UserSetTime(t);
            for (const auto& [id, text] : typed) d.Item<ui::Edit>(id)->UserSetText(text);
            return button;
        });
    }
};

TEST_F(DateDialogs, ThePeriodIsReadInDisplayTimeAndTheCurrentTimeHeldInsideIt) {
    hl::ScriptDialog(kDateDialogTemplate, [](ui::Dialog& d) {
        const CivilTime start = d.Item<ui::DateTimePicker>(1044)->time();
        EXPECT_EQ(start.year, 2000);
        EXPECT_EQ(start.hour, 2);  // shown with the offset
        EXPECT_EQ(d.Item<ui::DateTimePicker>(1044)->format(), "yyyy/MM/dd HH:mm:ss");
        // Shown 2011/3/1 00:30:20 is stored as 2011/2/28 22:30:20, minute 1350 of day 28.
        d.Item<ui::DateTimePicker>(1044)->UserSetTime({2011, 3, 1, 0, 30, 20, 0});
        d.Item<ui::Edit>(125)->UserSetText("123456");
        return ui::IdOk;
    });
    EXPECT_EQ(dateDialog(owner_.get(), kDateDialogTemplate).Execute(), ui::IdOk);
    EXPECT_EQ(gPeriodStart, At(2011, 2, 28, 22, 30, 20));  // the seconds kept
    EXPECT_EQ(gViewMinDate.day, 28);
    EXPECT_EQ(gViewMinMinute, 1350);
    EXPECT_EQ(gDaysToLoop, 12345);  // five characters read
    EXPECT_EQ(gAnimationTime, gPeriodStart);  // it was before the new start

    // This pair is refused with a message naming Initial, and the view's end keeps its value.
    Pick(kDateDialogTemplate, {{1046, {2005, 1, 1, 2, 0, 0, 0}}, {1045, {2019, 1, 1, 0, 0, 0, 0}}}, {}, ui::IdOk);
    hl::ScriptDialogAnswer(kDateDialogTemplate, ui::IdCancel);
    EXPECT_EQ(dateDialog(owner_.get(), kDateDialogTemplate).Execute(), ui::IdCancel);  // start after end
    EXPECT_NE(hl::MessageBoxCalls().back().text.find("Initial"), std::string::npos);
    EXPECT_EQ(gViewEnd, At(2020, 1, 1, 0, 0));

    // Shown 02:00 on 2015/1/1 less two hours becomes an end of 2015/1/1 00:00.
    Pick(kDateDialogTemplate, {{1046, {2015, 1, 1, 2, 0, 0, 0}}, {1045, {2019, 1, 1, 0, 0, 0, 0}}}, {}, ui::IdOk);
    EXPECT_EQ(dateDialog(owner_.get(), kDateDialogTemplate).Execute(), ui::IdOk);
    EXPECT_EQ(gViewEnd, At(2015, 1, 1, 0, 0));
    EXPECT_EQ(gViewMaxDate.year, 2015);
    EXPECT_EQ(gAnimationTime, gViewEnd);  // it was after the new end
}

TEST_F(DateDialogs, LoopSpansThatAreNoNumbersOrNegativeAreRefusedAndNothingStored) {
    // Each row puts a negative number or a non-number into one loop field, with the field name the
    // message must contain. The start picked alongside must not be stored.
    for (const auto& [id, text, named] : {std::tuple{125, "-3", "Days to Loop"}, std::tuple{126, "-1", "Minutes to Loop"},
                                          std::tuple{125, "x", "Days to Loop"}}) {
        const TimeValue start = gPeriodStart;
        Pick(kDateDialogTemplate, {{1044, {2003, 3, 3, 3, 3, 3, 0}}}, {{id, text}}, ui::IdOk);
        hl::ScriptDialogAnswer(kDateDialogTemplate, ui::IdCancel);
        EXPECT_EQ(dateDialog(owner_.get(), kDateDialogTemplate).Execute(), ui::IdCancel) << text;
        EXPECT_NE(hl::MessageBoxCalls().back().text.find(named), std::string::npos) << text;
        EXPECT_EQ(gPeriodStart, start) << text;
    }
    // Zero days and 90 minutes are accepted.
    Pick(kDateDialogTemplate, {}, {{125, "0"}, {126, "90"}}, ui::IdOk);
    EXPECT_EQ(dateDialog(owner_.get(), kDateDialogTemplate).Execute(), ui::IdOk);
    EXPECT_EQ(gDaysToLoop, 0);
    EXPECT_EQ(gMinutesToLoop, 90);
}

TEST_F(DateDialogs, TheInitialTimeDropsItsSecondsAndEveryOkClosesTheCatalogues) {
    // An open temporary file in the catalogue global shows whether OK closes it.
    gQuakeCatalogue = std::tmpfile();
    Pick(kInitialDateDialogTemplate, {{1044, {2012, 5, 5, 0, 30, 45, 0}}}, {}, ui::IdOk);
    EXPECT_EQ(initDateDialog(owner_.get(), kInitialDateDialogTemplate).Execute(), ui::IdOk);
    // The 45 seconds picked are dropped: shown 2012/5/5 00:30 is stored as 2012/5/4 22:30.
    EXPECT_EQ(gPeriodStart, At(2012, 5, 4, 22, 30));
    EXPECT_EQ(gViewMinMinute, 1350);
    EXPECT_EQ(gAnimationTime, gPeriodStart);
    EXPECT_EQ(gQuakeCatalogue, nullptr);

    gQuakeCatalogue = std::tmpfile();
    hl::ScriptDialogAnswer(kInitialDateDialogTemplate, ui::IdCancel);
    EXPECT_EQ(initDateDialog(owner_.get(), kInitialDateDialogTemplate).Execute(), ui::IdCancel);
    EXPECT_NE(gQuakeCatalogue, nullptr);  // Cancel leaves everything
    hl::ScriptDialogAnswer(kInitialDateDialogTemplate, ui::IdOk);
    EXPECT_EQ(initDateDialog(owner_.get(), kInitialDateDialogTemplate).Execute(), ui::IdOk);
    EXPECT_EQ(gQuakeCatalogue, nullptr);  // closed even when nothing changed

    // 2030 lies after the fixture's period end of 2020 and is refused. The start keeps the value
    // from the first OK.
    Pick(kInitialDateDialogTemplate, {{1044, {2030, 1, 1, 0, 0, 0, 0}}}, {}, ui::IdOk);
    hl::ScriptDialogAnswer(kInitialDateDialogTemplate, ui::IdCancel);
    EXPECT_EQ(initDateDialog(owner_.get(), kInitialDateDialogTemplate).Execute(), ui::IdCancel);
    EXPECT_EQ(gPeriodStart, At(2012, 5, 4, 22, 30));
}

}  // namespace

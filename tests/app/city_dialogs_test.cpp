// The place dialogs on the headless backend: what they show, what OK hands
// back, and that Cancel touches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/city_dialogs.h"
#include "platform/ui/headless/headless.h"

namespace {

namespace hl = platform::headless;
namespace ui = platform::ui;

CityRecord City(std::string name, std::string region, std::string country) {
    CityRecord c;
    c.name = std::move(name);
    c.region = std::move(region);
    c.country = std::move(country);
    return c;
}

struct PlaceDialogs : ::testing::Test {
    void SetUp() override {
        hl::Reset();
        ASSERT_TRUE(owner.Create());
    }
    ui::Window owner{nullptr, "owner"};
};

// The buffers already holding text show it when the dialog opens. Lat 12.3456 is shown rounded to
// three places with a leading blank, as " 12.346", and -5.0 as " -5.000". The script then types
// and sets new values before pressing OK.
TEST_F(PlaceDialogs, TheNewCityDialogShowsItsBuffersAndReadsThemBackAtOk) {
    std::string name, region = "Kanagawa", code, country = "Japan", countryCode = "JP";
    double lat = 12.3456, lon = -5.0;
    int population = 0;
    hl::ScriptDialog(kNewCityTemplate, [&](ui::Dialog& d) {
        EXPECT_EQ(d.caption(), "Add New City");
        // A typed name such as "Hakone" appears in its buffer only after OK, never while the
        // dialog is open.
        EXPECT_EQ(d.Item<ui::Edit>(126)->text(), " 12.346");
        EXPECT_EQ(d.Item<ui::Edit>(127)->text(), " -5.000");
        EXPECT_EQ(d.Item<ui::Edit>(109)->text(), "0");
        EXPECT_EQ(d.Item<ui::Edit>(1047)->text(), "Kanagawa");
        d.Item<ui::Edit>(1045)->UserType("Hakone");
        // Typed key by key, "kng" comes back upper-cased and cut to two letters: "KN".
        d.Item<ui::Edit>(1048)->UserType("kng");  // a code holds two letters
        // The blanks around " 35.232 " do not stop the parse; lat becomes exactly 35.232.
        d.Item<ui::Edit>(126)->SetText(" 35.232 ");
        d.Item<ui::Edit>(127)->SetText("139.1");
        d.Item<ui::Edit>(109)->SetText("12000");
        return ui::IdOk;
    });
    // The script was queued first and runs inside Execute, so the dialog must be built after it.
    newCityDialog dialog(&owner, kNewCityTemplate, &name, &region, &code, &country, &countryCode, &lat, &lon,
                         &population);
    ASSERT_EQ(dialog.Execute(), ui::IdOk);
    EXPECT_EQ(name, "Hakone");
    EXPECT_EQ(code, "KN");
    EXPECT_DOUBLE_EQ(lat, 35.232);
    EXPECT_DOUBLE_EQ(lon, 139.1);
    EXPECT_EQ(population, 12000);

    // A second run edits the name and cancels; the buffer keeps "Hakone" from the first run.
    hl::ScriptDialog(kNewCityTemplate, [](ui::Dialog& d) {
        d.Item<ui::Edit>(1045)->SetText("Other");
        return ui::IdCancel;
    });
    newCityDialog again(&owner, kNewCityTemplate, &name, &region, &code, &country, &countryCode, &lat, &lon,
                        &population);
    EXPECT_EQ(again.Execute(), ui::IdCancel);
    EXPECT_EQ(name, "Hakone");
}

// What a text field shows at OK is what its buffer gets: a code takes two
// letters however they come (a key at a time, upper-cased, or pasted), a name
// its 78 characters.
TEST_F(PlaceDialogs, EachTextFieldShowsNoMoreThanItsBufferGets) {
    // Ninety characters, twelve more than the 78 a name field keeps.
    const std::string longName(90, 'x');
    // id picks the edit control. keyByKey chooses between one UserType per character and a single
    // paste. stored is expected both in the field at OK and in the buffer after it.
    struct Case {
        const char* name;
        int id;
        bool keyByKey;
        std::string typed, stored;
    } const cases[] = {
        {"state code, by keys", 1048, true, "qzakl", "QZ"},
        {"state code, pasted", 1048, false, "qzakl", "QZ"},
        {"country code, by keys", 125, true, "qzakl", "QZ"},
        {"country code, pasted", 125, false, "QZAKL", "QZ"},
        {"country code, two", 125, true, "jp", "JP"},
        {"city name, by keys", 1045, true, longName, longName.substr(0, 78)},
        {"state name, pasted", 1047, false, longName, longName.substr(0, 78)},
        {"country name, pasted", 1046, false, longName, longName.substr(0, 78)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name, region, code, country, countryCode;
        double lat = 1, lon = 2;
        int population = 3;
        std::string shown;
        // The script reads the field just before OK, so what was shown and what was stored are
        // compared separately.
        hl::ScriptDialog(kNewCityTemplate, [&](ui::Dialog& d) {
            auto* e = d.Item<ui::Edit>(c.id);
            if (c.keyByKey) {
                for (char k : c.typed) e->UserType(std::string(1, k));
            } else {
                e->UserType(c.typed);
            }
            shown = e->text();
            return ui::IdOk;
        });
        newCityDialog dialog(&owner, kNewCityTemplate, &name, &region, &code, &country, &countryCode, &lat, &lon,
                             &population);
        ASSERT_EQ(dialog.Execute(), ui::IdOk);
        // buffers and ids are parallel arrays. The position of c.id in ids picks the buffer: for
        // example, 125 is at index 4, so countryCode. Every case's id is in ids, so the index
        // never runs past the end.
        const std::string* buffers[] = {&name, &region, &code, &country, &countryCode};
        const int ids[] = {1045, 1047, 1048, 1046, 125};
        const std::string* stored = buffers[std::find(std::begin(ids), std::end(ids), c.id) - std::begin(ids)];
        EXPECT_EQ(shown, c.stored);
        EXPECT_EQ(*stored, c.stored);
    }
}

// Each case puts one bad value in a single number field. The values include trailing letters or
// words, a negative or empty population, one too large for an int, latitude 91, longitude -180.5,
// "nan", a dangling exponent and a doubled sign.
TEST_F(PlaceDialogs, TheNewCityDialogRefusesANumberFieldWithLettersByNameAndChangesNoBuffer) {
    struct Case {
        int id;
        const char *typed, *named;
    } cases[] = {{109, "12ab", "Population"},   {109, "12000 people", "Population"}, {109, "-5", "Population"},
                 {109, "", "Population"},       {109, "99999999999", "Population"},  {126, "north", "Latitude"},
                 {126, "91", "Latitude"},       {126, "", "Latitude"},               {127, "139.1E", "Longitude"},
                 {127, "-180.5", "Longitude"},  {127, "nan", "Longitude"},           {126, "9abc", "Latitude"},
                 {126, "1e", "Latitude"},       {127, "--1", "Longitude"},           {109, "9abc", "Population"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Name starts as "Old", and the other buffers start at 1, 2 and 3, so any write made by a
        // refused OK would show.
        std::string name = "Old", region, code, country, countryCode;
        double lat = 1, lon = 2;
        int population = 3;
        // Only message boxes shown from here on are counted, so each case expects exactly one
        // more.
        const std::size_t boxes = hl::MessageBoxCalls().size();
        // The first script enters a valid name and the bad value, then presses OK. OK is refused
        // and the dialog stays open, so the queued Cancel answer closes it; that is why Execute
        // returns IdCancel.
        hl::ScriptDialog(kNewCityTemplate, [&](ui::Dialog& d) {
            d.Item<ui::Edit>(1045)->SetText("Hakone");
            d.Item<ui::Edit>(c.id)->SetText(c.typed);
            return ui::IdOk;
        });
        hl::ScriptDialogAnswer(kNewCityTemplate, ui::IdCancel);
        newCityDialog dialog(&owner, kNewCityTemplate, &name, &region, &code, &country, &countryCode, &lat, &lon,
                             &population);
        EXPECT_EQ(dialog.Execute(), ui::IdCancel);
        ASSERT_EQ(hl::MessageBoxCalls().size(), boxes + 1);
        EXPECT_EQ(hl::MessageBoxCalls().back().caption, "Add New City");
        // rfind at position 0 checks that the message starts with the field's name and the quoted
        // text, e.g. Population: "12ab". On failure the whole message is printed.
        EXPECT_EQ(hl::MessageBoxCalls().back().text.rfind(std::string(c.named) + ": \"" + c.typed + "\"", 0), 0u)
            << hl::MessageBoxCalls().back().text;
        // The valid name typed alongside the bad value is not written either.
        EXPECT_EQ(name, "Old");
        EXPECT_EQ(lat, 1);
        EXPECT_EQ(lon, 2);
        EXPECT_EQ(population, 3);
    }
}

// Ten cities in Japan, except index 1 in the United States and index 2 in Mexico. A US city's line
// names its state; the others name their country.
TEST_F(PlaceDialogs, TheCityListShowsStatesInTheUnitedStatesAndHandsBackTheChosenInOrder) {
    std::vector<CityRecord> cities;
    for (int i = 0; i < 10; ++i) cities.push_back(City("C" + std::to_string(i), "R", "Japan"));
    cities[1] = City("Boise", "Idaho", "UNITED STATES");
    cities[2] = City("Leon", "Guanajuato", "Mexico");
    std::vector<const CityRecord*> offered;
    // offered points into cities. cities is not resized afterwards, so the pointers stay valid for
    // the whole test.
    for (const CityRecord& c : cities) offered.push_back(&c);

    std::vector<std::string> shown;
    hl::ScriptDialog(kPlacesFromListTemplate, [&](ui::Dialog& d) {
        auto* list = d.Item<ui::ListBox>(1046);
        for (int i = 0; i < list->count(); ++i) shown.push_back(list->String(i));
        // Items are clicked in the order 5, 2, 9, but the result comes back in list order: 2, 5,
        // 9.
        for (int i : {5, 2, 9}) list->UserClick(i);
        return ui::IdOk;
    });
    // The earlier content, cities[0], is replaced and not appended to.
    std::vector<const CityRecord*> chosen = {&cities[0]};
    ASSERT_EQ(CityFromListDialog(&owner, kPlacesFromListTemplate, offered, &chosen).Execute(), ui::IdOk);
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[1], "Boise, Idaho");
    EXPECT_EQ(shown[2], "Leon, Mexico");
    EXPECT_EQ(chosen, (std::vector<const CityRecord*>{&cities[2], &cities[5], &cities[9]}));

    // OK with nothing chosen empties the result; Cancel leaves it.
    hl::ScriptDialogAnswer(kPlacesFromListTemplate, ui::IdOk);
    // OK with no item clicked leaves chosen empty.
    ASSERT_EQ(CityFromListDialog(&owner, kPlacesFromListTemplate, offered, &chosen).Execute(), ui::IdOk);
    EXPECT_TRUE(chosen.empty());
    // Cancel after a click leaves the preset {cities[3]} as it was.
    chosen = {&cities[3]};
    hl::ScriptDialog(kPlacesFromListTemplate, [](ui::Dialog& d) {
        d.Item<ui::ListBox>(1046)->UserClick(1);
        return ui::IdCancel;
    });
    EXPECT_EQ(CityFromListDialog(&owner, kPlacesFromListTemplate, offered, &chosen).Execute(), ui::IdCancel);
    EXPECT_EQ(chosen, (std::vector<const CityRecord*>{&cities[3]}));
}

// The plant list uses the city list's template but sets its own caption and its own prompt in
// control 1049.
TEST_F(PlaceDialogs, ThePlantListNamesItsCaptionAndShowsTheRegionFirst) {
    // Each line shows the second string first: "Japan, Genkai".
    PlaceRecord a("Genkai", "Japan", 33.5, 129.8, true), b("Hanul", "South Korea", 37.1, 129.4, true);
    std::vector<const PlaceRecord*> chosen;
    hl::ScriptDialog(kPlacesFromListTemplate, [&](ui::Dialog& d) {
        EXPECT_EQ(d.caption(), "Nuclear Power Plants contained in this view");
        EXPECT_NE(d.control(1049)->text().find("Nuclear Power Plants you want to add"), std::string::npos);
        auto* list = d.Item<ui::ListBox>(1046);
        EXPECT_EQ(list->String(0), "Japan, Genkai");
        EXPECT_EQ(list->String(1), "South Korea, Hanul");
        list->UserClick(1);
        return ui::IdOk;
    });
    // Only the clicked second plant comes back.
    ASSERT_EQ(NPPFromListDialog(&owner, kPlacesFromListTemplate, {&a, &b}, &chosen).Execute(), ui::IdOk);
    EXPECT_EQ(chosen, (std::vector<const PlaceRecord*>{&b}));
}

}  // namespace

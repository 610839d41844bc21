// A list box of the real backend filled with the bundled city table's lines,
// as "Add Cities from List" fills it on the WORLD view: line by line
// (AddString) and in one call (AddStrings), each timed until the toolkit's
// list holds the rows; then every row selected, by the user on the display
// (timed until the model holds them) and by the program (until the toolkit
// shows them). Needs a display: run it under xvfb-run. Each iteration empties
// the list or its selection first, untimed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/ui.h"
#include "platform/ui/wx/testing.h"

namespace {

namespace ui = platform::ui;

constexpr int kTemplate = 30127;
constexpr int kList = 1046;

// "name, country" of every row of the bundled table, as the dialog shows them.
const std::vector<std::string>& CityLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        std::ifstream in(std::string(KESTRUNE_DATA) + "/CityLatLonPop.csv");
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) out.push_back(line.substr(0, 60));
        }
        return out;
    }();
    return lines;
}

// The city dialog's list, created under a frame-less owner and not shown, as
// the dialog fills it in its set-up.
class ListHost {
public:
    ListHost() {
        ui::RegisterDialogTemplate({kTemplate, "Cities contained in this view", "MS Sans Serif", 8, {0, 0, 220, 198}, 0, {
            {ui::ControlKind::ListBox, kList, "", ui::ctl::kMultiSelect | ui::ctl::kVScroll,
             ui::Rect::FromSize(8, 34, 204, 136)},
        }});
        dialog_ = new ui::Dialog(nullptr, kTemplate);
        ok_ = dialog_->Create();
    }
    ~ListHost() { delete dialog_; }
    ui::ListBox* list() const { return ok_ ? dialog_->Item<ui::ListBox>(kList) : nullptr; }

private:
    ui::Dialog* dialog_ = nullptr;
    bool ok_ = false;
};

ui::ListBox* Start(benchmark::State& state, ListHost& host) {
    if (!ui::DisplayAvailable(nullptr)) {
        state.SkipWithError("no display: run under xvfb-run");
        return nullptr;
    }
    if (CityLines().empty()) {
        state.SkipWithError("the bundled city table was not found");
        return nullptr;
    }
    if (!host.list()) state.SkipWithError("the dialog could not be created");
    return host.list();
}

std::vector<std::string> Rows(std::size_t n) {
    const auto& all = CityLines();
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size()))};
}

void BM_FillLineByLine(benchmark::State& state) {
    ListHost host;
    ui::ListBox* list = Start(state, host);
    if (!list) return;
    const std::vector<std::string> rows = Rows(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        list->ClearList();
        state.ResumeTiming();
        for (const std::string& r : rows) list->AddString(r);
        list->SetTopIndex(0);  // shows the list again: both sides end with the rows in the toolkit's list
        benchmark::DoNotOptimize(list->count());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}

void BM_FillInOneCall(benchmark::State& state) {
    ListHost host;
    ui::ListBox* list = Start(state, host);
    if (!list) return;
    const std::vector<std::string> rows = Rows(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        list->ClearList();
        state.ResumeTiming();
        list->AddStrings(rows);
        list->SetTopIndex(0);
        benchmark::DoNotOptimize(list->count());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}

// Every row selected: by the user on the display (a click on the first row
// and Shift+End, as the toolkit makes them), timed until the model holds
// them, or by the program, until the toolkit shows them.
void BM_SelectAll(benchmark::State& state) {
    ListHost host;
    ui::ListBox* list = Start(state, host);
    if (!list) return;
    const bool onTheDisplay = state.range(1) != 0;
    list->AddStrings(Rows(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        list->SetSelIndex(-1);
        state.ResumeTiming();
        if (onTheDisplay) ui::wxtest::SelectNativeRange(*list, 0, list->count() - 1);
        else list->SetSelRange(0, list->count() - 1, true);
    }
    const std::size_t all = static_cast<std::size_t>(list->count());
    if (list->selIndexes().size() != all || ui::wxtest::NativeSelectedRows(*list).size() != all)
        state.SkipWithError("rows were missed");
    state.SetLabel(onTheDisplay ? "on the display" : "by the program");
    state.counters["rows"] = static_cast<double>(all);
}

// 20,000 rows, and the whole table (23,461 in the bundled data).
BENCHMARK(BM_FillLineByLine)->Arg(20000)->Arg(1 << 30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillInOneCall)->Arg(20000)->Arg(1 << 30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAll)->ArgsProduct({{20000, 1 << 30}, {1, 0}})->Unit(benchmark::kMillisecond);

}  // namespace

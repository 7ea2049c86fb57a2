// Sorting a report list of 200,000 rows through its row tags (SortItemList: the owner's texts are
// generated for every row, then the tags sorted through the owner's compare function) against
// std::sort of the same texts with the same comparison, measured in the same run. The ratio is
// what the tags, the callbacks and the header arrows cost over sorting the values alone.
#include "pemrin/ListCtrl.h"
#include "platform/mfc/WinThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cwchar>
#include <random>
#include <vector>

namespace platform::gui {
// The headless screen (declared here: the display header needs the drawing library's headers).
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 200'000;

std::vector<CString>& Values()
{
  static std::vector<CString> values = [] {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> digit(0, 9999999);
    std::vector<CString> v;
    v.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      CString s;
      s.Format(L"P%07d", digit(rng));
      v.push_back(s);
    }
    return v;
  }();
  return values;
}

CString Generate(int item, int)
{
  return Values()[static_cast<size_t>(item)];
}

int Compare(int, const CString* a, const CString* b)
{
  return wcscmp(a->GetString(), b->GetString());
}

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

void BM_SortItemListVsStdSort(benchmark::State& state)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0);
  VU21ListCtrl list;
  list.Create(WS_CHILD | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 400, 300), &parent, 1);
  list.InsertColumn(0, L"Point", LVCFMT_LEFT, 100);
  list.SetItemCountEx(kRows);
  list.InitialiseItemList(&Generate, &Compare);
  list.SortItemList(1, INT_MAX, 1); // ascending by the first column, as a header click does
  double tags = 0, plain = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    benchmark::DoNotOptimize(list.SortItemList(1, INT_MAX, 0));
    tags += Seconds(t);

    std::vector<CString> copy = Values();
    t = Clock::now();
    std::sort(copy.begin(), copy.end(), [](const CString& a, const CString& b) { return Compare(1, &a, &b) < 0; });
    plain += Seconds(t);
    benchmark::DoNotOptimize(copy.data());
  }
  state.counters["rows"] = kRows;
  state.counters["SortItemList/std::sort"] = tags / plain;
  list.DestroyWindow();
  parent.DestroyWindow();
}
BENCHMARK(BM_SortItemListVsStdSort)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

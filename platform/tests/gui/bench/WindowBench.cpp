// Posting messages between threads, as worker threads post positions and notifications to
// the UI thread: one producer posts 1,000,000 messages to a window whose thread drains its
// queue with GetMessage. Built only as the benchmark target (the guard keeps the file out of
// the test executable, whose sources are gathered recursively).
#if defined(VELMORA_WINDOW_BENCH)

#include "platform/gui/WinUser.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

constexpr UINT kData = WM_APP + 10;
constexpr UINT kDone = WM_APP + 11;
constexpr int kMessages = 1000000;

std::atomic<long long> g_sum{0};
std::atomic<bool> g_finished{false};

LRESULT ConsumerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == kData) {
    g_sum.fetch_add(static_cast<long long>(wParam), std::memory_order_relaxed);
    return 0;
  }
  if (msg == kDone) {
    g_finished = true;
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A thread with one window and a message loop.
class Consumer {
public:
  Consumer()
  {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ConsumerProc;
    wc.lpszClassName = L"VelmoraBenchConsumer";
    RegisterClassW(&wc);
    m_thread = std::thread([this] {
      m_hwnd = CreateWindowExW(0, L"VelmoraBenchConsumer", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               nullptr, nullptr);
      m_ready = true;
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0) > 0)
        DispatchMessageW(&m);
      DestroyWindow(m_hwnd);
    });
    while (!m_ready)
      std::this_thread::yield();
  }
  ~Consumer()
  {
    PostThreadMessageW(GetWindowThreadProcessId(m_hwnd, nullptr), WM_QUIT, 0, 0);
    m_thread.join();
  }
  HWND Hwnd() const { return m_hwnd; }

private:
  std::atomic<bool> m_ready{false};
  HWND m_hwnd = nullptr;
  std::thread m_thread;
};

void BM_PostAcrossThreads(benchmark::State& state)
{
  Consumer consumer;
  for (auto _ : state) {
    g_sum = 0;
    g_finished = false;
    for (int i = 0; i < kMessages; ++i)
      PostMessageW(consumer.Hwnd(), kData, 1, 0);
    PostMessageW(consumer.Hwnd(), kDone, 0, 0);
    while (!g_finished)
      std::this_thread::yield();
    if (g_sum != kMessages)
      state.SkipWithError("messages were lost");
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PostAcrossThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the poster waiting for each answer: SendMessage across threads.
void BM_SendAcrossThreads(benchmark::State& state)
{
  Consumer consumer;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state)
    for (int i = 0; i < count; ++i)
      SendMessageW(consumer.Hwnd(), kData, 1, 0);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SendAcrossThreads)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

#endif // VELMORA_WINDOW_BENCH

// A large sensor button's full render (state copy, face, value in the large font, status line,
// AUTO badge and site icon, the window invalidated) against one BitBlt of its face, measured in
// the same run. The ratio is what a render costs in copies of the face.
#include "pemvis/SensorButton.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Draws what a guidance tile shows: the state colour, a value in the large font and a status
// line, the automatic-control badge and the site icon.
class CBenchButton : public CSensorButton {
public:
  CBenchButton(CWnd* parent, UINT id) : CSensorButton(parent, id) {}
  bool IsElevation() override { return true; }
  bool IsSlope() override { return false; }
  double value = 0.0;

protected:
  void RenderButton() override
  {
    RenderCycle(
        {},
        [](const SensorButtonState& s, DWORD) { return s.comms ? SENSOR_COLOR_OK : SENSOR_COLOR_FAULT; },
        [this](CDC& dc, const SensorButtonState& s, DWORD) {
          CString text;
          text.Format(L"%+.3f m", value + s.slopeOffset);
          CFont* old = dc.SelectObject(&m_largeFont);
          CRect valueBox(15, 0, Rect().Width() - 2, Rect().Height() * 2 / 3);
          dc.DrawText(text, &valueBox, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
          dc.SelectObject(&m_statusFont);
          CRect statusBox(15, Rect().Height() * 2 / 3, Rect().Width() - 60, Rect().Height());
          dc.DrawText(CString(L"RTK fixed"), &statusBox, DT_SINGLELINE | DT_VCENTER);
          dc.SelectObject(old);
          DrawAutoBadge(dc, SensorAutoBadgeFor(s, true));
          DrawSiteIcon(dc, s);
        });
  }
};

void BM_LargeSensorRenderVsBitBlt(benchmark::State& state)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  constexpr UINT kId = 100;
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), L"guidance", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0);
  ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 10, 10, 400, 120, parent.m_hWnd, reinterpret_cast<HMENU>(kId),
                    nullptr, nullptr);
  {
    CBenchButton button(&parent, kId);
    DWORD tick = 1000;
    button.SetTickSource([&tick] { return tick += 1000; });
    button.UpdateCommsStatus(true);
    button.UpdateDisplayAuto(true);
    button.UpdateAuto(true);
    button.UpdateSiteClientActive(true);
    CClientDC window(&parent);
    CDC source, target;
    source.CreateCompatibleDC(&window);
    target.CreateCompatibleDC(&window);
    CBitmap copy;
    copy.CreateCompatibleBitmap(&window, button.Rect().Width(), button.Rect().Height());
    CBitmap* oldTarget = target.SelectObject(&copy);
    double render = 0, blit = 0;
    int i = 0;
    for (auto _ : state) {
      button.value = 0.001 * (i++ % 500);
      auto t = Clock::now();
      button.SendMessage(WM_SENSORBUTTON_UPDATE, 0, 0);
      render += Seconds(t);

      button.LockBitmap();
      CBitmap* oldSource = source.SelectObject(button.Bitmap());
      t = Clock::now();
      target.BitBlt(0, 0, button.Rect().Width(), button.Rect().Height(), &source, 0, 0, SRCCOPY);
      blit += Seconds(t);
      source.SelectObject(oldSource);
      button.UnlockBitmap();
    }
    target.SelectObject(oldTarget);
    state.counters["render/BitBlt"] = render / blit;
  }
  parent.DestroyWindow();
}
BENCHMARK(BM_LargeSensorRenderVsBitBlt)->Iterations(2000);

} // namespace

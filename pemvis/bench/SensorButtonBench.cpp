// A large sensor button's full render (state copy, face, value in the large font, status line,
// AUTO badge and site icon, the window invalidated) against one BitBlt of its face, measured in
// the same run. The ratio is what a render costs in copies of the face.
#include "pemvis/bench/RenderVsBitBlt.h"

namespace {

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
  constexpr UINT kId = 100;
  pemvis_bench::BenchOwner owner(kId, 400, 120);
  CBenchButton button(&owner.parent, kId);
  DWORD tick = 1000;
  button.SetTickSource([&tick] { return tick += 1000; });
  button.UpdateCommsStatus(true);
  button.UpdateDisplayAuto(true);
  button.UpdateAuto(true);
  button.UpdateSiteClientActive(true);
  pemvis_bench::RenderVsBitBlt(
      state, owner.parent, button, [&](int i) { button.value = 0.001 * (i % 500); },
      [&] { button.SendMessage(WM_SENSORBUTTON_UPDATE, 0, 0); });
}
BENCHMARK(BM_LargeSensorRenderVsBitBlt)->Iterations(2000);

} // namespace

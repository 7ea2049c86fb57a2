// A full render of a large GNSS elevation button (face, receiver and radio icons, set cut, arrow
// and cut) against one BitBlt of its face, measured in the same run. The ratio is what a render
// costs in copies of the face.
#include "pemvis/GPSElevationControlButton.h"
#include "pemvis/bench/RenderVsBitBlt.h"

namespace {

class CBenchButton : public CGPSElevationControlButton {
public:
  using CGPSElevationControlButton::CGPSElevationControlButton;
  void Render() { RenderButton(); }
};

void BM_GPSButtonRenderVsBitBlt(benchmark::State& state)
{
  constexpr UINT kId = 100;
  pemvis_bench::BenchOwner owner(kId, 260, 80);
  CBenchButton button(nullptr, &owner.parent, kId);
  DWORD tick = 1000;
  button.SetTickSource([&tick] { return tick += 1000; });
  button.UpdateCommsStatus(true);
  button.SetWithinDesignArea(true);
  button.UpdatePosFix(0x1F, true);
  button.UpdateLinkCorrectionAge(1);
  pemvis_bench::RenderVsBitBlt(
      state, owner.parent, button, [&](int i) { button.UpdateSetCut(0.0, 0.001 * (i % 500) - 0.25); },
      [&] { button.Render(); });
}
BENCHMARK(BM_GPSButtonRenderVsBitBlt)->Iterations(1000);

} // namespace

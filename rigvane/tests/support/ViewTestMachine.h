// The machine views' test machine and frame gate, without the test framework, so that the demo
// programs on the X server use them too.
#pragma once

#include "morvath/Geo7PTrans.h"
#include "platform/mfc/Afx.h"
#include "rigvane/machine/Machine.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace viewtest {

// A frame that waits inside the draw until the test lets it go. A frame let go by `Open` stays
// let go: a `Close` that comes before its thread has woken (a loaded machine, a thread of the
// lowest priority) does not hold it again, so a test that closes the gate for the next frame is
// never left with a frame of the last one stuck inside it.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = true;
  int entered = 0;
  unsigned long openings = 0;

  void Pass()
  {
    std::unique_lock<std::mutex> guard(lock);
    ++entered;
    changed.notify_all();
    const unsigned long closedAt = openings;
    changed.wait(guard, [&] { return open || openings != closedAt; });
  }
  void Close()
  {
    std::lock_guard<std::mutex> guard(lock);
    open = false;
  }
  void Open()
  {
    std::lock_guard<std::mutex> guard(lock);
    open = true;
    ++openings;
    changed.notify_all();
  }
  int Entered()
  {
    std::lock_guard<std::mutex> guard(lock);
    return entered;
  }
  bool WaitEntered(int count, std::chrono::milliseconds bound = std::chrono::seconds(10))
  {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, bound, [&] { return entered >= count; });
  }
};

// A machine that draws a 7 x 7 square of `colour` centred on the window point of `mark` in
// section and bullseye views, and reports nothing else.
class MarkMachine : public CMachine {
public:
  MarkMachine() = default;
  ~MarkMachine() override { ShutDownEventThread(false); }

  CString Identifier() const override { return L"Mark Machine"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) override { pages.clear(); }
  bool StartSimulator() override { return false; }

  void DrawSectionToDC(CDC* dc, COLORREF, CGeo7PTrans& viewTrans) override
  {
    if (gate)
      gate->Pass();
    Mark(dc, viewTrans);
  }
  void DrawBullseyeToDC(CDC* dc, COLORREF, CGeo7PTrans& viewTrans, bool onTarget) override
  {
    lastOnTarget = onTarget;
    Mark(dc, viewTrans);
  }

  geo_nee mark{0, 0, 0};
  COLORREF colour = RGB(255, 0, 255);
  // When set, every section drawing passes it (a test holds a frame in progress).
  Gate* gate = nullptr;
  std::atomic<bool> lastOnTarget{false};

private:
  void Mark(CDC* dc, CGeo7PTrans& viewTrans)
  {
    if (!dc)
      return;
    geo_nee p = mark;
    viewTrans.Transform(p);
    // A mark far off the view (a test's point a million kilometres out) is not drawn: its window
    // position is past what an int holds.
    if (!(std::fabs(p.east) < 1e6 && std::fabs(p.north) < 1e6))
      return;
    dc->FillSolidRect(static_cast<int>(p.east) - 3, static_cast<int>(p.north) - 3, 7, 7, colour);
  }
};

} // namespace viewtest

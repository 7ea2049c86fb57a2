// What the machine view tests share: a frame window on the headless screen that hosts the views
// and the template controls buttons are built over, and a manual clock for the views' throttles.
#pragma once

#include "platform/mfc/Afx.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <gtest/gtest.h>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace viewstest {

// How long a test waits for a drawing thread's frame before it fails (a bound, not a pause).
constexpr auto kFrameWait = std::chrono::seconds(10);
constexpr COLORREF kWhiteBackground = RGB(255, 255, 255);

class ViewHost : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1600, 1200);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Views", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1500, 1100)));
  }
  void TearDown() override
  {
    if (::IsWindow(frame->m_hWnd))
      frame->DestroyWindow();
  }
  // A template push button of the frame at (x, y), w x h pixels; its control id.
  UINT Placeholder(int x, int y, int w, int h)
  {
    const UINT id = m_nextId++;
    ::CreateWindowExW(0, L"Button", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, y, w, h, frame->GetSafeHwnd(),
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    return id;
  }

  CFrameWnd* frame = nullptr;
  UINT m_nextId = 31000;
};

} // namespace viewstest

// ---- Machines, surfaces and clocks of the profile and section view tests ----

#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/support/ViewTestSupport.h"
#include "rigvane/views/ViewDrawingThread.h"
#include "tessam/GeoTIN.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace viewstest {

// The test's clock: milliseconds that only the test moves.
using viewtest::HandClock;

// A frame that waits inside the machine's drawing until the test lets it go.
using viewtest::Gate;

inline constexpr COLORREF kMachineColour = RGB(255, 0, 0);

// A machine whose side is a red 9 x 9 pixel square centred on its position in the view, with a
// drawing bearing, bearing and string id the test sets.
class ProfileTestMachine : public CDefaultMachine {
public:
  explicit ProfileTestMachine(CXMLMachineFile& file) : CDefaultMachine(L"Profile 1", file) {}

  std::atomic<double> drawingBearing{0.0};
  std::atomic<double> bearing{0.0};
  std::atomic<UINT> stringId{0};
  Gate gate;
  geo_nee poi{0.0, 0.0, 0.0};
  std::atomic<bool> hasPoi{false};
  std::atomic<int> drawn{0};

  double DrawingBearing() override { return drawingBearing.load(); }
  double Bearing() override { return bearing.load(); }
  UINT StringID() const override { return stringId.load(); }
  bool PrimaryPointOfInterest(CGeoPoint& point, bool) override
  {
    if (!hasPoi.load())
      return false;
    point = CGeoPoint(poi);
    return true;
  }
  void DrawProfileToDC(CDC* dc, COLORREF, CGeo7PTrans& viewTrans) override
  {
    gate.Pass();
    ++drawn;
    if (!dc)
      return;
    geo_nee centre = viewTrans.Origin();
    viewTrans.Transform(centre);
    const int x = static_cast<int>(centre.elev), y = static_cast<int>(centre.north);
    dc->FillSolidRect(x - 4, y - 4, 9, 9, kMachineColour);
  }
};

// The test machine with the GNSS simulator of the receiver tests as its primary sensor (needs a
// calibrated site localization, simtest::ScopedLocalization): the test moves the simulator by
// hand and runs the machine's position pass, which takes the simulator's position.
class SimulatedProfileMachine : public ProfileTestMachine {
public:
  SimulatedProfileMachine(CXMLMachineFile& file, CGeoPoint start) : ProfileTestMachine(file)
  {
    m_receiver = rigvanetest::MakeSimulator(L"Body", file, m_positionEvent, start, nullptr);
    m_primarySensor = m_receiver.get();
    m_positionSensors.push_back(m_receiver.get());
  }
  ~SimulatedProfileMachine() override
  {
    m_positionSensors.clear();
    m_primarySensor = m_noPositionSensor;
  }
  // Moves the simulator and runs the pass that reads it.
  void DriveTo(double north, double east, double elevation)
  {
    rigvanetest::MoveSimulator(*m_receiver, north, east, elevation);
    PositionChangeEventOccurred();
  }

private:
  std::unique_ptr<rigvanetest::MachineGPSSimulator> m_receiver;
};

// A plane as a TIN: z = z0 + gn (north - n0) + ge (east - e0) over [n0, n1] x [e0, e1].
inline CGeoTIN* PlaneTIN(double n0, double e0, double n1, double e1, double z0, double gn, double ge)
{
  auto* tin = new CGeoTIN;
  std::vector<geo_nee> points;
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j) {
      const double n = n0 + (n1 - n0) * i / 2, e = e0 + (e1 - e0) * j / 2;
      points.push_back(geo_nee{n, e, z0 + gn * (n - n0) + ge * (e - e0)});
    }
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  return tin;
}

// The bounding box of a colour's pixels and their count; empty: left > right.
struct ColourBox {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  int count = 0;
  void Add(int x, int y)
  {
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    ++count;
  }
};

// The front buffer's pixels of a colour in rows top..bottom (excluded).
inline ColourBox FrontBox(const CViewBackBuffers& b, COLORREF colour, int top = 0, int bottom = INT_MAX)
{
  ColourBox box;
  for (int y = std::max(0, top); y < std::min(b.Height(), bottom); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.FrontPixel(x, y) == colour)
        box.Add(x, y);
  return box;
}

// The host with a test machine and the hand clock the views under test run on.
class MachineViewHost : public ViewHost {
protected:
  void SetUp() override
  {
    ViewHost::SetUp();
    file = rigvanetest::PlainMachineFile();
    machine = std::make_unique<ProfileTestMachine>(*file);
  }

  HandClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<ProfileTestMachine> machine;
};

} // namespace viewstest

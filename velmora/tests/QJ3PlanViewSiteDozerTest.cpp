// A bulldozer on site as the office's project plan view draws it: a machine client publishes a
// bulldozer's machine file and its position to the scripted site server on loopback; the office's
// site client makes a virtual bulldozer of it, and the plan view draws its tracks at the pixels
// where the bulldozer itself, at that pose, puts them through the view's mapping. A Vodozori dozer
// likewise: its record carries its body and cutting-edge offsets, from which its virtual dozer
// draws the maker's tracks and the blade along the two edges.
#include "velmora/tests/PlanViewMouseFixture.h"
#include "velmora/tests/SiteClientTestSupport.h"

#include "pemrin/XMLMachineFile.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/dozers/BullDozer.h"
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/tests/dozers/BullDozerTestSupport.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/VeskClientManager.h"
#include "vesk/data/SiteClients.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"
#include "zentha/EpochTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using velmora::test::PlanViewMouseFixture;

constexpr double kOfficeDozerEast = 50.0;
constexpr double kOfficeDozerNorth = 52.0;
constexpr float kOfficeDozerHeading = 0.4f;

// The bytes of a bulldozer's machine file as the bulldozer writes it.
std::vector<std::uint8_t> OfficeDozerFileBytes()
{
  dozertest::DozerFileSpec spec;
  spec.controlType = L"None";
  auto file = dozertest::DozerFile(spec);
  CBullDozer dozer(L"Dozer 7", *file);
  dozer.UpdateParametersFromXML(*file);
  dozer.BuildXML(*file);
  const CStringA utf8 = file->WriteToStringUtf8(false);
  return std::vector<std::uint8_t>(utf8.GetString(), utf8.GetString() + utf8.GetLength());
}

// The blade's middle, where the receiver is (the record's position), facing `kHeading` (radians
// clockwise from north); the blade 3 m wide, the body reference point 3.5 m behind it and 2.97 m
// above.
constexpr double kBladeEast = 50.0;
constexpr double kBladeNorth = 52.0;
constexpr double kBladeElevation = 30.0;
constexpr double kHeading = 0.4;
constexpr double kHalfWidth = 1.5;
constexpr double kBodyBehind = 3.5;
constexpr double kBodyAbove = 2.97;

dozertest::DozerFileSpec VodozoriFileSpec()
{
  dozertest::DozerFileSpec spec;
  spec.controlType = L"Komatsu";
  spec.sensorInput = L"Komatsu";
  return spec;
}

// The bytes of the dozer's machine file as the dozer writes it once its controller reported the
// maker's body (a file without the record holds no geometry).
std::vector<std::uint8_t> VodozoriFileBytes()
{
  auto file = dozertest::DozerFile(VodozoriFileSpec());
  CVodozoriDozer dozer(L"Dozer 7", *file);
  dozer.UpdateParametersFromXML(*file);
  dozer.SetGeometry(CVodozoriDozer::BodyGeometry{});
  dozer.BuildXML(*file);
  const CStringA utf8 = file->WriteToStringUtf8(false);
  return std::vector<std::uint8_t>(utf8.GetString(), utf8.GetString() + utf8.GetLength());
}

// The record of the dozer at that pose: angles, heading, the body point's and the left edge's
// offsets from the position.
qelv_vesk::VeskMachinePosition VodozoriRecord()
{
  qelv_vesk::VeskMachinePosition record{};
  record.easting = kBladeEast;
  record.northing = kBladeNorth;
  record.elevation = kBladeElevation;
  record.machineValues[0] = 0.0f; // cross angle
  record.machineValues[1] = 0.0f; // main angle
  record.machineValues[3] = static_cast<float>(kHeading);
  record.machineValues[4] = static_cast<float>(-kBodyBehind * std::sin(kHeading)); // body dE, dN, dZ
  record.machineValues[5] = static_cast<float>(-kBodyBehind * std::cos(kHeading));
  record.machineValues[6] = static_cast<float>(kBodyAbove);
  record.machineValues[7] = static_cast<float>(-kHalfWidth * std::cos(kHeading)); // left edge dE, dN
  record.machineValues[8] = static_cast<float>(kHalfWidth * std::sin(kHeading));
  record.machineValues[2] = 0.0f; // left edge dZ
  return record;
}

struct OfficeDozerBox {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  void Add(int x, int y)
  {
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
  bool Empty() const { return left > right; }
};

class QJ3PlanViewSiteDozerTest : public PlanViewMouseFixture {
protected:
  vesk_test::SiteServer server;
  CSiteMachineClient* site = nullptr;

  void SetUp() override
  {
    PlanViewMouseFixture::SetUp();
    site = velmora::test::StartOfficeSiteClient(Folder());
    ASSERT_NE(site, nullptr);
  }
  void TearDown() override
  {
    if (site)
      site->LoseInterest(frame);
    CSiteMachineClient::DestroyInstance();
    PlanViewMouseFixture::TearDown();
    ClearTarvelloConnectionTable();
    CMachineFactory::DestroyInstance();
  }
  bool ConnectOffice(CQJ3PlanView* view)
  {
    velmora::test::PointProjectAtServer(view->GetDocument()->GetPathName(), server.Port());
    frame->ApplyProjectConnection(false);
    return velmora::test::ServeUntil([&] { return frame->SiteState() == 2; });
  }
  static bool IsColour(CQJ3PlanView* view, CPoint p, COLORREF colour)
  {
    return (view->FrameBufferDC().GetPixel(p.x, p.y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  // The tracks' pixels of the frame buffer within `margin` of the point.
  static OfficeDozerBox TrackPixels(CQJ3PlanView* view, CPoint around, int margin, COLORREF tracks)
  {
    OfficeDozerBox box;
    for (int y = around.y - margin; y <= around.y + margin; ++y)
      for (int x = around.x - margin; x <= around.x + margin; ++x)
        if (IsColour(view, CPoint(x, y), tracks))
          box.Add(x, y);
    return box;
  }
};

TEST_F(QJ3PlanViewSiteDozerTest, APublishedBulldozerIsDrawnByItsVirtualBulldozerWhereTheDozerPutsItsTracks)
{
  CQJ3File project;
  // 400 x 400 pixels at 10 pixels a metre around (50, 50).
  CQJ3PlanView* view = Show(project, "dozer.qj3", 400, 400, 50, 50, 10);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ConnectOffice(view));

  vesk_test::NotificationLog machineLog;
  qelv_vesk::CVesk machine(vesk_test::FastClientSettings(), L"unit-bulldozer");
  machine.RegisterInterest(&machineLog);
  machine.ConnectToServer(L"Dozer 7", L"Bulldozer", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(machineLog.WaitForIndex(1));
  const std::uint32_t id = machine.ClientId();
  const std::vector<std::uint8_t> bytes = OfficeDozerFileBytes();
  ASSERT_EQ(machine.SetHostObject(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);

  qelv_vesk::VeskMachinePosition position{};
  position.easting = kOfficeDozerEast;
  position.northing = kOfficeDozerNorth;
  position.elevation = 30.0;
  position.machineValues[3] = kOfficeDozerHeading;
  std::uint64_t time = _currentjavatime();
  CBullDozer* dozer = nullptr;
  ASSERT_TRUE(velmora::test::ServeUntil([&] {
    CVirtualMachine* virtualMachine = velmora::test::SiteVirtualMachineOf(site, id);
    dozer = virtualMachine ? dynamic_cast<CBullDozer*>(virtualMachine->Machine()) : nullptr;
    if (dozer) {
      CGeoPoint at;
      double bearing = 0.0;
      dozer->GetPositionAndBearing(at, bearing);
      if (at.Easting() == kOfficeDozerEast && at.Northing() == kOfficeDozerNorth)
        return true;
    }
    position.timeStamp = ++time;
    machine.SetPosition(position);
    return false;
  })) << "the office made no virtual bulldozer at the published position";

  Tick(view);
  ASSERT_GT(view->DrawPasses(), 0);

  // The dozer itself at the published pose, its tracks mapped through the view.
  auto file = dozertest::DozerFile({});
  dozertest::DozerUnderTest onSite(L"Dozer 7", *file);
  onSite.UpdateParametersFromXML(*file);
  CGeoPoint at(kOfficeDozerNorth, kOfficeDozerEast, 30.0);
  onSite.UpdatePosition(at, kOfficeDozerHeading, 0.0, 0.0, 0.0);
  OfficeDozerBox expected;
  for (int index : {5, 6})
    for (CGeoPoint p : onSite.DrawingPolygon(index)) {
      p.GridTransform(onSite.Body());
      const CPoint w = At(view, p.Easting(), p.Northing());
      expected.Add(w.x, w.y);
    }
  const OfficeDozerBox drawn = TrackPixels(view, At(view, kOfficeDozerEast, kOfficeDozerNorth), 60,
                                           dozer->GetPropulsionColor());
  ASSERT_FALSE(drawn.Empty()) << "no track was drawn near the bulldozer";
  EXPECT_NEAR(drawn.left, expected.left, 2);
  EXPECT_NEAR(drawn.right, expected.right, 2);
  EXPECT_NEAR(drawn.top, expected.top, 2);
  EXPECT_NEAR(drawn.bottom, expected.bottom, 2);

  site->Disconnect();
  machine.LoseInterest(&machineLog);
  machine.DisconnectFromServer();
}

TEST_F(QJ3PlanViewSiteDozerTest, APublishedVodozoriDozerIsDrawnFromItsRecordsBodyAndEdgeOffsets)
{
  CQJ3File project;
  // 600 x 600 pixels at 60 pixels a metre around (50, 50).
  CQJ3PlanView* view = Show(project, "vodozori.qj3", 600, 600, 50, 50, 60);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ConnectOffice(view));

  vesk_test::NotificationLog machineLog;
  qelv_vesk::CVesk machine(vesk_test::FastClientSettings(), L"unit-vodozori");
  machine.RegisterInterest(&machineLog);
  machine.ConnectToServer(L"Dozer 7", L"Bulldozer", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(machineLog.WaitForIndex(1));
  const std::uint32_t id = machine.ClientId();
  const std::vector<std::uint8_t> bytes = VodozoriFileBytes();
  ASSERT_EQ(machine.SetHostObject(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0);

  qelv_vesk::VeskMachinePosition position = VodozoriRecord();
  std::uint64_t time = _currentjavatime();
  CVodozoriDozer* dozer = nullptr;
  ASSERT_TRUE(velmora::test::ServeUntil([&] {
    CVirtualMachine* virtualMachine = velmora::test::SiteVirtualMachineOf(site, id);
    dozer = virtualMachine ? dynamic_cast<CVodozoriDozer*>(virtualMachine->Machine()) : nullptr;
    if (dozer) {
      CGeoPoint at;
      double bearing = 0.0;
      dozer->GetPositionAndBearing(at, bearing);
      if (at.Easting() == kBladeEast && at.Northing() == kBladeNorth)
        return true;
    }
    position.timeStamp = ++time;
    machine.SetPosition(position);
    return false;
  })) << "the office made no virtual Vodozori dozer at the published position";

  Tick(view);
  ASSERT_GT(view->DrawPasses(), 0);

  // The tracks: the maker's default outline in the frame of the body point (position plus the
  // body offsets) turned by the heading.
  auto file = dozertest::DozerFile(VodozoriFileSpec());
  CVodozoriDozer maker(L"Dozer 7", *file);
  maker.SetGeometry(CVodozoriDozer::BodyGeometry{});
  maker.CreateDrawingPolys();
  const double bodyEast = kBladeEast - kBodyBehind * std::sin(kHeading);
  const double bodyNorth = kBladeNorth - kBodyBehind * std::cos(kHeading);
  CGeo7PTrans body;
  body.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, kHeading, bodyEast, bodyNorth, kBladeElevation + kBodyAbove, 1.0, 0.0,
           0.0);
  OfficeDozerBox expected;
  for (int index : {5, 6})
    for (CGeoPoint p : maker.DrawingPolygon(index)) {
      p.GridTransform(body);
      const CPoint w = At(view, p.Easting(), p.Northing());
      expected.Add(w.x, w.y);
    }
  const OfficeDozerBox drawn = TrackPixels(view, At(view, bodyEast, bodyNorth), 250, dozer->GetPropulsionColor());
  ASSERT_FALSE(drawn.Empty()) << "no track was drawn near the dozer";
  EXPECT_NEAR(drawn.left, expected.left, 2);
  EXPECT_NEAR(drawn.right, expected.right, 2);
  EXPECT_NEAR(drawn.top, expected.top, 2);
  EXPECT_NEAR(drawn.bottom, expected.bottom, 2);

  // The blade: its footprint along the line between the two edges (0.07 deep behind them), and
  // nothing of the body a little further behind, where the front outline does not reach.
  const double acrossEast = std::cos(kHeading), acrossNorth = -std::sin(kHeading);
  const double backEast = -std::sin(kHeading), backNorth = -std::cos(kHeading);
  int onBlade = 0, samples = 0;
  for (double t = -0.9; t <= 0.9; t += 0.1, ++samples) {
    const double e = kBladeEast + t * kHalfWidth * acrossEast;
    const double n = kBladeNorth + t * kHalfWidth * acrossNorth;
    onBlade += IsColour(view, At(view, e + 0.035 * backEast, n + 0.035 * backNorth), dozer->GetBodyColor());
    EXPECT_FALSE(IsColour(view, At(view, e + 0.3 * backEast, n + 0.3 * backNorth), dozer->GetBodyColor())) << t;
  }
  EXPECT_GE(onBlade, samples - 2) << "the blade's footprint runs between the two edges";
  // Beyond the edges the blade ends.
  for (double t : {-1.2, 1.2})
    EXPECT_FALSE(IsColour(view,
                    At(view, kBladeEast + t * kHalfWidth * acrossEast + 0.035 * backEast,
                       kBladeNorth + t * kHalfWidth * acrossNorth + 0.035 * backNorth),
                    dozer->GetBodyColor()))
        << t;

  site->Disconnect();
  machine.LoseInterest(&machineLog);
  machine.DisconnectFromServer();
}

} // namespace

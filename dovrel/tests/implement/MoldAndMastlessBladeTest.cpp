// The curber's mold (where its elevation and slope corrections go, what it sends without a
// connection or a design, its menu and antenna) and the mastless dozer's blade (posed from the
// two corners of its cutting edge, its body antennas).
#include "dovrel/implement/MastlessBlade.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "platform/gui/Controls.h"
#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace implementtest;

namespace {

// A cross-slope sensor that reads `slope`.
class MeasuredCross : public CSlopeSensor {
public:
  // The reading is fixed at construction and marked valid, so a mold given this sensor has a
  // measured slope to compare with its target at once.
  explicit MeasuredCross(double slope) : CSlopeSensor(L"Cross", SLOPE_AXIS_CROSS)
  {
    NewSlope(slope);
    SetSlopeValid(true);
  }
};

// Reduces the elevation sends to position and value in the order they were sent, so a comparison
// with an expected list also checks the order.
std::vector<std::pair<int, double>> Elevations(const RecordingController& controller)
{
  std::vector<std::pair<int, double>> out;
  for (const Send& send : controller.Sends(Send::Elevation))
    out.emplace_back(send.position, send.value);
  return out;
}

} // namespace

TEST(Mold, TheSideFlagsChooseWhereElevationAndTheCrossSlopeCorrectionGo)
{
  // Target cross slope 0.05 against a measured 0.02, over a 2 m lever arm.
  const double e = std::tan(0.05 - 0.02) * 2.0;
  using Sends = std::vector<std::pair<int, double>>;
  // Without `both`, elevation goes to one position (0 with `first`, otherwise 1) and the slope
  // correction goes to the opposite one as well as to 3 or 4. With `both`, positions 0 and 1 each
  // have their elevation, so the correction goes to 3 or 4 alone. `first` also sets the sign. Here
  // e = tan(0.03) x 2.0, about 0.06.
  const struct {
    bool both, first;
    Sends elevation, correction;
  } cases[] = {
      {false, false, {{1, 0.1}}, {{0, -e}, {3, -e}}},
      {false, true, {{0, 0.1}}, {{1, e}, {4, e}}},
      {true, false, {{0, 0.1}, {1, 0.1}}, {{3, -e}}},
      {true, true, {{0, 0.1}, {1, 0.1}}, {{4, e}}},
  };
  auto file = EmptyMachineFile();
  for (const auto& c : cases) {
    CMold mold(L"Mold", *file, c.both, c.first);
    MeasuredCross sensor(0.02);
    mold.SetCrossSlopeSensor(&sensor);
    mold.SetCrossSlopeDistance(2.0);
    RecordingController controller;
    mold.SetControlInterface(&controller);
    ASSERT_TRUE(mold.SetElevation(0.1));
    EXPECT_EQ(Elevations(controller), c.elevation) << c.both << c.first;
    // Clears the 0.1 sent above, so that the elevations read after SetCrossSlope are corrections
    // alone.
    controller.Clear();
    ASSERT_TRUE(mold.SetCrossSlope(0.05));
    const auto cross = controller.Sends(Send::CrossSlope);
    // The slope itself goes to positions 0 and 1 under every combination of the flags; these only
    // steer the elevation corrections that go with it.
    ASSERT_EQ(cross.size(), 2u);
    EXPECT_EQ(cross[0].position, 0);
    EXPECT_EQ(cross[1].position, 1);
    const Sends got = Elevations(controller);
    ASSERT_EQ(got.size(), c.correction.size()) << c.both << c.first;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, c.correction[i].first);
      EXPECT_NEAR(got[i].second, c.correction[i].second, kTight);
    }
    // The controller and the sensor are declared after the mold and destroyed before it, so both
    // pointers are taken back while their targets still exist.
    mold.SetControlInterface(nullptr);
    mold.SetCrossSlopeSensor(nullptr);
  }
}

TEST(Mold, NoLeverArmSendsNoCorrectionAndADisconnectedControllerNothing)
{
  auto file = EmptyMachineFile();
  // Zero and the unset sentinel both mean that there is no lever arm. The sentinel must be
  // recognised, not multiplied as if it were a length.
  for (double distance : {0.0, kUnset}) {
    // With these flags and a 2 m arm the test above gets two corrections, so their absence here
    // comes from the distance.
    CMold mold(L"Mold", *file, false, false);
    MeasuredCross sensor(0.0);
    mold.SetCrossSlopeSensor(&sensor);
    mold.SetCrossSlopeDistance(distance);
    RecordingController controller;
    mold.SetControlInterface(&controller);
    // The correction is optional: the call still succeeds without it.
    EXPECT_TRUE(mold.SetCrossSlope(0.03));
    EXPECT_TRUE(controller.Sends(Send::Elevation).empty()) << distance;
    mold.SetControlInterface(nullptr);
    mold.SetCrossSlopeSensor(nullptr);
  }
  CMold mold(L"Mold", *file, true, false);
  RecordingController controller(COMMS_DISCONNECTED);
  mold.SetControlInterface(&controller);
  // The failure concerns the sending only. The target slope is stored before the caller learns
  // that nothing went out.
  EXPECT_FALSE(mold.SetCrossSlope(0.04));
  EXPECT_EQ(mold.DesignCrossSlope(), 0.04); // kept all the same
  EXPECT_FALSE(mold.SetMainSlope(0.01));
  EXPECT_FALSE(mold.SetElevation(0.2));
  // Counts sends of every kind, so not even the elevation data gets through.
  EXPECT_EQ(controller.Count(), 0u);
  mold.SetControlInterface(nullptr);
}

TEST(Mold, OutsideTheDesignItSendsNoValuesButStillTheElevationData)
{
  auto file = EmptyMachineFile();
  Design design(-10, -10, 10, 10, Plane{50.0, 0.0, 0.0});
  ASSERT_TRUE(design.Ok());
  CMold mold(L"Mold", *file, false, false);
  RecordingController controller;
  mold.SetControlInterface(&controller);
  // 300 north, against a design that ends at 10.
  CGeoPoint far(300.0, 0.0, 50.0);
  mold.UpdateTrans(far, L"", 0.0, 0.0, false, 0.0, 0.0);
  EXPECT_FALSE(mold.CalcControlData(design.Iterator()));
  EXPECT_EQ(mold.ElevationError(), kUnset);
  EXPECT_FALSE(mold.SendControlData());
  // Sends without a kind returns everything recorded: the elevation data is the one send, and no
  // elevation carrying kUnset goes out, unlike the loader bucket.
  EXPECT_EQ(controller.Sends(), (std::vector<Send>{{Send::ElevationData}}));

  controller.Clear();
  CGeoPoint over(0.0, 0.0, 50.9); // the exit point 0.5 below the sensor, at 50.4
  // The same mold moves back over the design, so the unset error of the first pass has to be
  // replaced.
  mold.UpdateTrans(over, L"", 0.0, 0.0, false, 0.0, 0.0);
  EXPECT_TRUE(mold.CalcControlData(design.Iterator()));
  // Design minus exit point: 50.0 - 50.4 = -0.4, negative when the mold is above the design.
  EXPECT_NEAR(mold.ElevationError(), -0.4, kTight);
  EXPECT_TRUE(mold.SendControlData());
  const auto elevations = Elevations(controller);
  ASSERT_EQ(elevations.size(), 1u);
  EXPECT_EQ(elevations[0].first, 1);
  EXPECT_NEAR(elevations[0].second, -0.4, kTight);
  // The elevation data closes the sequence, after the elevation value.
  EXPECT_EQ(controller.Sends().back().kind, Send::ElevationData);
  mold.SetControlInterface(nullptr);
}

TEST(Mold, OneExitPointServesEveryEdgeFromTheMoldAntennaAndTheAdditionalOffsets)
{
  auto file = EmptyMachineFile();
  CMold mold(L"Mold", *file, false, false);
  EXPECT_EQ(mold.Identifier(), L"Mold");
  EXPECT_EQ(mold.Width(), 0.0);
  EXPECT_TRUE(mold.SingleEdge());
  // Two entries carry the mold's name. The later one, 1.5 above, 0.5 ahead and -0.5 right, is the
  // one that counts, and "Other" is ignored.
  std::vector<XMLOffset3D> offsets{AntennaOffset(L"Mold", 1.0, 2.0, 3.0), AntennaOffset(L"Other", 9.0, 9.0, 9.0),
                                   AntennaOffset(L"Mold", 1.5, 0.5, -0.5)};
  mold.SetAntennaOffsets(offsets);
  // The additional offsets are ahead, right and above, a different order from the antenna's. They
  // add to the antenna offset, and the exit point is the negated sum: north -(0.5 + 0.1) = -0.6,
  // east -(-0.5 + 0.2) = 0.3, elevation -(1.5 + 0.3) = -1.8.
  mold.SetAdditionalOffsets(0.1, 0.2, 0.3);
  CGeoPoint point;
  ASSERT_TRUE(mold.MidEdge(point, false));
  EXPECT_NEAR(point.Northing(), -0.6, kTight);
  EXPECT_NEAR(point.Easting(), 0.3, kTight);
  EXPECT_NEAR(point.Elevation(), -1.8, kTight);
  EXPECT_EQ(mold.GetPrimaryPOIStringID(), CMold::kExitPointStringId);
  CGeoPoint left, right;
  ASSERT_TRUE(mold.LeftEdge(left, false, true));
  ASSERT_TRUE(mold.RightEdgeFromLeft(right, false));
  EXPECT_EQ(left.Easting(), point.Easting());
  EXPECT_EQ(right.Easting(), point.Easting());
  std::vector<XMLOffset3D> out;
  mold.GetAntennaOffsets(out);
  // The additional offsets are not folded into the antenna that is written out, so a save does not
  // apply them twice.
  EXPECT_EQ(out, (std::vector<XMLOffset3D>{AntennaOffset(L"Mold", 1.5, 0.5, -0.5)}));
}

TEST(Mold, TheMenuEntryOpensTheSlopeControlDialogOnlyThroughItsMaker)
{
  auto file = EmptyMachineFile();
  CMold mold(L"Mold", *file, false, false);
  std::vector<MenuTree> menus;
  // The mold takes 40 for its own entry and returns 41, the next id.
  EXPECT_EQ(mold.GetControlMenuIDs(40, menus), 41);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 40u);
  EXPECT_EQ(menus[0].bitmapId, CMold::kMenuBitmapId);
  CWnd* dialog = nullptr;
  UINT extra = 0;
  EXPECT_FALSE(mold.MenuRequest(40, &dialog, nullptr, 0, extra)); // nothing to open it with
  int made = 0;
  // The mold owns each window the maker returns and deletes it when it is replaced.
  mold.SetDialogMaker([&made](CMold&, CWnd*, UINT) -> CWnd* {
    ++made;
    return new CWnd;
  });
  EXPECT_FALSE(mold.MenuRequest(41, &dialog, nullptr, 0, extra));
  EXPECT_TRUE(mold.MenuRequest(40, &dialog, nullptr, 0, extra));
  EXPECT_TRUE(mold.MenuRequest(40, &dialog, nullptr, 0, extra)); // the first one is deleted
  // Two windows for two accepted requests: the refused id 41 never reached the maker.
  EXPECT_EQ(made, 2);
  EXPECT_EQ(dialog, mold.OpenDialog());
  bool changed = false;
  // Cancelling closes the dialog and reports no change.
  EXPECT_TRUE(mold.EndMenuRequest(40, IDCANCEL, changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(mold.OpenDialog(), nullptr);
  // The return value says only that the id is the mold's; whether anything changed is reported
  // separately.
  EXPECT_TRUE(mold.EndMenuRequest(40, IDOK, changed)); // no dialog open: nothing changed
  EXPECT_FALSE(changed);
}

TEST(MastlessBlade, TheCornersGiveTheWidthTheMiddleAndTheFrame)
{
  auto file = EmptyMachineFile();
  CMastlessBlade blade(L"Blade", *file);
  EXPECT_EQ(blade.PrimaryAntennaName(), L"Body");
  EXPECT_TRUE(blade.VirtualAntenna());
  EXPECT_TRUE(blade.RightSidePrimary());
  // The edge runs east, 3.2 m in plan and rising 0.1 m: the blade faces north.
  CGeoPoint left(100.0, 200.0, 10.0), right(100.0, 203.2, 10.1);
  blade.SetLeftRightEdge(left, right);
  // The width is the length in space, not in plan: sqrt(3.2 x 3.2 + 0.1 x 0.1) is about 3.2016.
  EXPECT_NEAR(blade.Width(), std::sqrt(3.2 * 3.2 + 0.1 * 0.1), kTight);
  CGeoPoint middle, l, r;
  // With true the points come in the coordinates of the corners; the next test passes false and
  // gets them in the blade's own frame, about its middle.
  ASSERT_TRUE(blade.GetPOI(CImplement::kMiddle, middle, true));
  EXPECT_NEAR(middle.Northing(), 100.0, 1e-6);
  EXPECT_NEAR(middle.Easting(), 201.6, 1e-6);
  EXPECT_NEAR(middle.Elevation(), 10.05, 1e-6);
  ASSERT_TRUE(blade.GetPOI(CImplement::kLeft, l, true));
  ASSERT_TRUE(blade.GetPOI(CImplement::kRight, r, true));
  EXPECT_NEAR(l.Easting(), 200.0, 1e-6);
  EXPECT_NEAR(r.Elevation(), 10.1, 1e-6);
}

TEST(MastlessBlade, AWidthChangeUnderAMillimetreKeepsThePoints)
{
  auto file = EmptyMachineFile();
  CMastlessBlade blade(L"Blade", *file);
  CGeoPoint left(0.0, 0.0, 0.0), right(0.0, 3.0, 0.0);
  blade.SetLeftRightEdge(left, right);
  CGeoPoint rightWider(0.0, 3.0009, 0.0);
  // The width grows by 0.9 mm, under the limit, so the left point stays at half of 3.0.
  blade.SetLeftRightEdge(left, rightWider);
  CGeoPoint l;
  ASSERT_TRUE(blade.GetPOI(CImplement::kLeft, l, false));
  EXPECT_NEAR(l.Easting(), -1.5, kTight); // built for 3.0
  CGeoPoint rightFar(0.0, 3.003, 0.0);
  blade.SetLeftRightEdge(left, rightFar); // 2.1 mm from the last width, 3.0009
  ASSERT_TRUE(blade.GetPOI(CImplement::kLeft, l, false));
  EXPECT_NEAR(l.Easting(), -3.003 / 2, kTight);

  // A change of exactly a millimetre rebuilds them: no width, then 0.001.
  CMastlessBlade tie(L"Blade", *file);
  // Starting from no width, the change equals the new width itself, free of the rounding that
  // 3.001 - 3.0 would bring, so the limit is met exactly.
  tie.SetLeftRightEdge(left, left);
  CGeoPoint millimetre(0.0, 0.001, 0.0);
  tie.SetLeftRightEdge(left, millimetre);
  ASSERT_TRUE(tie.GetPOI(CImplement::kLeft, l, false));
  EXPECT_NEAR(l.Easting(), -0.0005, kTight);
}

TEST(MastlessBlade, TheBodyAntennasSetThePrimaryAndTheAuxiliaryOffsets)
{
  auto file = EmptyMachineFile();
  CMastlessBlade blade(L"Blade", *file);
  std::vector<XMLOffset3D> out;
  blade.GetAntennaOffsets(out);
  EXPECT_EQ(out.size(), 1u); // the auxiliary offset is unset
  EXPECT_EQ(out[0].Name, L"Body");

  // "Body" sets the primary offset and "Body Rear" the auxiliary one, wherever they stand in the
  // list. "Implement Middle" is also accepted for the primary, and an unfamiliar name such as "X"
  // is passed over. An empty list gives the blade's default of 3.0, but a list without a primary
  // gives 0.5.
  const struct {
    std::vector<XMLOffset3D> in;
    double above, auxAbove;
  } cases[] = {
      {{}, 3.0, kUnset},
      {{AntennaOffset(L"Body", 2.0, 1.0, 0.0)}, 2.0, kUnset},
      {{AntennaOffset(L"Body Rear", 2.5, -3.0, 0.0)}, 0.5, 2.5}, // the primary keeps the implement's default
      {{AntennaOffset(L"Implement Middle", 1.2, 0.0, 0.0)}, 1.2, kUnset},
      {{AntennaOffset(L"Body Rear", 2.5, -3.0, 0.0), AntennaOffset(L"X", 9.0, 9.0, 9.0), AntennaOffset(L"Body", 2.2, 1.0, 0.1)}, 2.2, 2.5},
  };
  for (const auto& c : cases) {
    CMastlessBlade b(L"Blade", *file);
    auto in = c.in;
    b.SetAntennaOffsets(in);
    EXPECT_EQ(b.SensorOffsetAbove(), c.above) << in.size();
    EXPECT_EQ(b.AuxSensorOffsetAbove(), c.auxAbove) << in.size();
    // The name stays "Body" even when the offset came from "Implement Middle" or from no entry.
    EXPECT_EQ(b.PrimaryAntennaName(), L"Body");
  }
  std::vector<XMLOffset3D> none;
  blade.SetAntennaOffsets(none);
  EXPECT_EQ(blade.SensorOffsetAhead(), 3.0);
  EXPECT_EQ(blade.SensorOffsetRight(), -1.0);
  std::vector<XMLOffset3D> two{AntennaOffset(L"Body", 2.0, 1.0, 0.0), AntennaOffset(L"Body Rear", 2.5, -3.0, 0.5)};
  blade.SetAntennaOffsets(two);
  // The list still holds the entry from the first call.
  out.clear();
  blade.GetAntennaOffsets(out);
  EXPECT_EQ(out, two);
}

TEST(Mold, ItsImplementRecordIsWrittenReadAndWrittenAgainUnchanged)
{
  auto file = MachineFileWith(L"");
  {
    // The first mold is gone before the second is made, so the settings can pass between them only
    // through the file.
    CMold mold(L"Mold", *file, false, true);
    mold.UpdateParametersFromXML(*file); // a mold read from its file controls no blade
    std::vector<XMLOffset3D> offsets{AntennaOffset(L"Mold", 1.25, -0.5, 0.75)};
    mold.SetAntennaOffsets(offsets);
    mold.BuildXML(*file);
  }
  const CString first = file->WriteToStringW(false);
  CMold again(L"Mold", *file, false, true);
  again.UpdateParametersFromXML(*file);
  EXPECT_EQ(again.SensorOffsetAbove(), 1.25);
  EXPECT_EQ(again.Width(), 0.0);
  EXPECT_FALSE(again.BladeControlEnabled());
  again.BuildXML(*file);
  // Saving what was just read must change nothing, or the file would drift with each load and
  // save.
  EXPECT_EQ(file->WriteToStringW(false), first);
}


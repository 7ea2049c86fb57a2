// The outside slope system's two setup pages in a running wizard, with real keys and clicks:
// the IMU and centre-of-rotation values with their negated "inside" fields, the centre of
// rotation's Ahead always cleared, the receiver record a total-station machine's page makes, the
// track length and blade offset, the checks on Next and Back's storing without them, and the
// geometry answer.
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/dozers/RazorivDlg.h"
#include "rigvane/dozers/RazorivTracksDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/tests/dozers/DozerPagesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>

namespace {

using namespace dozerpagestest;

constexpr const wchar_t* kIMU = L"IMU";
constexpr const wchar_t* kCOR = L"Centre Of Rotation";

UINT EditOf(CRazorivDlg::Value v)
{
  return CRazorivDlg::kEdits[v];
}

class RazorivPagesTest : public DozerPageFixture {};

TEST_F(RazorivPagesTest, EachFieldReachesItsPointWithInsideNegated)
{
  const struct {
    CRazorivDlg::Value edit;
    const wchar_t* typed;
    const wchar_t* point;
    double XMLOffset3D::*field;
    double stored;
  } cases[] = {
      {CRazorivDlg::kIMUInside, L"0.5", kIMU, &XMLOffset3D::Right, -0.5},
      {CRazorivDlg::kIMUInside, L"0", kIMU, &XMLOffset3D::Right, 0.0},
      {CRazorivDlg::kIMUBehind, L"1.2", kIMU, &XMLOffset3D::Ahead, 1.2},
      {CRazorivDlg::kIMUAbove, L"2.25", kIMU, &XMLOffset3D::Above, 2.25},
      {CRazorivDlg::kCORInside, L"0.8", kCOR, &XMLOffset3D::Right, -0.8},
      {CRazorivDlg::kCORAbove, L"1.75", kCOR, &XMLOffset3D::Above, 1.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "edit " << c.edit << " typed " << CStringA(c.typed).GetString());
    NewFile();
    Make<CRazorivDlg>();
    Open(true);
    Type(EditOf(c.edit), c.typed);
    Next();
    ASSERT_EQ(Active(), 2) << Lines();
    const XMLRazoriv r = Razoriv();
    const double stored = Point(r, c.point).*(c.field);
    EXPECT_DOUBLE_EQ(stored, c.stored);
    EXPECT_FALSE(std::signbit(stored) && stored == 0.0) << "0 is stored as 0, not -0";
    Close();
  }
}

TEST_F(RazorivPagesTest, ThePageShowsTheRecordNegatedAndAlwaysClearsTheCentreOfRotationsAhead)
{
  XMLRazoriv r;
  XMLOffset3D& imu = r.PointsOfInterest[0];
  imu.Ahead = 1.1;
  imu.Right = -0.4;
  imu.Above = 2.0;
  XMLOffset3D& cor = r.PointsOfInterest[3];
  ASSERT_EQ(cor.Name, CString(kCOR));
  cor.Right = 0.3;
  cor.Above = 0.9;
  cor.Ahead = 1.5;
  ASSERT_TRUE(file->CreateRecord(r));
  Make<CRazorivDlg>();
  Open();
  EXPECT_EQ(ItemText(EditOf(CRazorivDlg::kIMUBehind)), L"1.100m");
  EXPECT_EQ(ItemText(EditOf(CRazorivDlg::kIMUInside)), L"0.400m");
  EXPECT_EQ(ItemText(EditOf(CRazorivDlg::kIMUAbove)), L"2.000m");
  EXPECT_EQ(ItemText(EditOf(CRazorivDlg::kCORInside)), L"-0.300m");
  EXPECT_EQ(ItemText(EditOf(CRazorivDlg::kCORAbove)), L"0.900m");
  EXPECT_EQ(ItemText(14373), L"IMU Behind (3)");
  EXPECT_EQ(ItemText(14375), L"IMU Inside (2)");
  EXPECT_EQ(ItemText(14371), L"IMU Above (1)");
  EXPECT_EQ(ItemText(14267), L"(4) COR Inside");
  EXPECT_EQ(ItemText(14264), L"(5) COR Above");
  EXPECT_EQ(Text(SheetHwnd()), L"Orvan\u00b2 Parameters");

  Back(); // unchanged values, stored without a check
  const XMLRazoriv after = Razoriv();
  EXPECT_EQ(Point(after, kCOR).Ahead, 0.0) << "the centre of rotation's Ahead is cleared";
  EXPECT_DOUBLE_EQ(Point(after, kCOR).Right, 0.3);
  EXPECT_DOUBLE_EQ(Point(after, kIMU).Right, -0.4);
  EXPECT_DOUBLE_EQ(Point(after, kIMU).Ahead, 1.1);
}

TEST_F(RazorivPagesTest, NextRefusesEmptyAndOutOfRangeValuesAndBackStoresThemUnchecked)
{
  const struct {
    const wchar_t* typed;
    const wchar_t* message; // null: accepted
  } cases[] = {
      {L"10", L"Invalid Measurement"},
      {L"10.5", L"Invalid Measurement"},
      {L"-0.1", L"Invalid Measurement"},
      {L"", L"Measurement information is not complete !"},
      {L"9.999", nullptr},
      {L"0", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed \"" << CStringA(c.typed).GetString() << "\"");
    NewFile();
    Make<CRazorivDlg>();
    Open(true);
    Type(EditOf(CRazorivDlg::kCORAbove), c.typed);
    Next();
    if (!c.message) {
      EXPECT_EQ(Active(), 2) << Lines();
      EXPECT_TRUE(boxes.empty()) << Lines();
      Close();
      continue;
    }
    EXPECT_EQ(Active(), 1);
    ASSERT_EQ(boxes.size(), 1u) << Lines();
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONERROR));
    Back();
    EXPECT_EQ(Active(), 0);
    const double stored = Point(Razoriv(), kCOR).Above;
    if (*c.typed) {
      EXPECT_DOUBLE_EQ(stored, std::wcstod(c.typed, nullptr));
    } else {
      EXPECT_EQ(stored, kUnset);
    }
    Close();
  }
}

TEST_F(RazorivPagesTest, AReceiverNameMakesTheReceiversRecordOnlyWhenTheFileHasNone)
{
  auto& page = Make<CRazorivDlg>();
  page.m_receiverName = L"ebrisk";
  Open(true);
  Next();
  ASSERT_EQ(Active(), 2) << Lines();
  XMLGPS gps;
  gps.Type = L"GPS";
  gps.Name = L"ebrisk";
  ASSERT_TRUE(file->ExtractRecord(gps, 0));
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"UDP"));
  EXPECT_EQ(gnss_page::AddressText(gps.Comms.IPAddress), machine_network::FirstReceiverAddress());
  EXPECT_EQ(gnss_page::AddressText(gps.Comms.DestinationIPAddress), machine_network::FirstReceiverAddress());
  EXPECT_EQ(gnss_page::AddressText(gps.Comms.ListenIPAddress), machine_network::ListenAddress());
  EXPECT_EQ(gps.Comms.Port, 8002);
  EXPECT_EQ(gps.Comms.ListenPort, 423);
  EXPECT_EQ(gps.Comms.DestinationPort, 423);
  EXPECT_EQ(gps.Comms.Password, machine_network::DevicePassword());

  // An existing record is left as it is.
  Close();
  gps.Comms.ConnectionType = L"TCP";
  gps.Comms.Port = 9000;
  ASSERT_TRUE(file->ModifyRecord(gps, 0));
  auto& again = Make<CRazorivDlg>();
  again.m_receiverName = L"ebrisk";
  Open();
  Next();
  ASSERT_EQ(Active(), 2) << Lines();
  XMLGPS kept;
  kept.Type = L"GPS";
  kept.Name = L"ebrisk";
  ASSERT_TRUE(file->ExtractRecord(kept, 0));
  EXPECT_EQ(kept.Comms.ConnectionType, CString(L"TCP"));
  EXPECT_EQ(kept.Comms.Port, 9000);
  XMLGPS second;
  second.Type = L"GPS";
  second.Name = L"ebrisk";
  EXPECT_FALSE(file->ExtractRecord(second, 1)) << "no second receiver record";
}

TEST_F(RazorivPagesTest, WithoutAReceiverNameNoReceiverRecordIsMade)
{
  Make<CRazorivDlg>();
  Open(true);
  Next();
  XMLGPS gps;
  gps.Type = L"GPS";
  gps.Name = L"ebrisk";
  EXPECT_FALSE(file->ExtractRecord(gps, 0));
}

TEST_F(RazorivPagesTest, GeometryChangedFollowsTheShownAndStoredValues)
{
  CRazorivDlg never;
  EXPECT_FALSE(never.GeometryChanged()) << "never shown";
  auto& page = Make<CRazorivDlg>();
  Open(true);
  EXPECT_TRUE(page.GeometryChanged()) << "shown, never left";
  NextAndBack();
  EXPECT_FALSE(page.GeometryChanged()) << "left unchanged, shown again as stored";
  Type(EditOf(CRazorivDlg::kIMUAbove), L"1.5");
  Next();
  EXPECT_TRUE(page.GeometryChanged()) << "left with a new value";
}

TEST_F(RazorivPagesTest, TheTrackPageShowsNewRecordDefaultsAndStoresBothRecords)
{
  auto& page = Make<CRazorivTracksDlg>();
  Open(true);
  EXPECT_EQ(ItemText(CRazorivTracksDlg::kEdits[CRazorivTracksDlg::kBladeOffset]), L"0.200m");
  EXPECT_EQ(ItemText(CRazorivTracksDlg::kEdits[CRazorivTracksDlg::kTrackLength]), L"1.500m");
  EXPECT_EQ(ItemText(14701), L"Track Length (1)");
  EXPECT_EQ(ItemText(14171), L"Blade Offset (2)");
  EXPECT_FALSE(page.Picture().Loaded()) << "its bitmap number is a title strip's: no picture is given";

  Type(CRazorivTracksDlg::kEdits[CRazorivTracksDlg::kTrackLength], L"3.25");
  Type(CRazorivTracksDlg::kEdits[CRazorivTracksDlg::kBladeOffset], L"10");
  Next();
  EXPECT_EQ(Active(), 1);
  ASSERT_EQ(boxes.size(), 1u) << Lines();
  EXPECT_EQ(boxes[0].text, L"Invalid Measurement");
  boxes.clear();
  Type(CRazorivTracksDlg::kEdits[CRazorivTracksDlg::kBladeOffset], L"0.45");
  Next();
  ASSERT_EQ(Active(), 2) << Lines();
  XMLPropulsion propulsion;
  ASSERT_TRUE(file->ExtractRecord(propulsion, 0)) << "the propulsion record is made";
  EXPECT_DOUBLE_EQ(propulsion.TrackLength, 3.25);
  EXPECT_DOUBLE_EQ(Razoriv().IMUTrackDistance, 0.45);
  EXPECT_TRUE(page.GeometryChanged());
  Back();
  Next();
  EXPECT_FALSE(page.GeometryChanged()) << "left again unchanged";
}

TEST_F(RazorivPagesTest, TheTrackPagesBackStoresAnEmptyValueUnchecked)
{
  Make<CRazorivTracksDlg>();
  Open(true);
  Empty(CRazorivTracksDlg::kEdits[CRazorivTracksDlg::kTrackLength]);
  Next();
  ASSERT_EQ(boxes.size(), 1u) << Lines();
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
  Back();
  EXPECT_EQ(Active(), 0);
  XMLPropulsion propulsion;
  ASSERT_TRUE(file->ExtractRecord(propulsion, 0));
  EXPECT_EQ(propulsion.TrackLength, kUnset);
}

} // namespace

// The agricultural form machine: made from a machine file (its receiver and radio records created
// when missing, a fixture file read whole), its range pole turned into the implement's sensor
// offset, its records written back, the row steering on the field grid, the control data below
// the pole, and its simulator driven by a stepped clock while the event thread steers and guides.
#include "rigvane/machine/AgFormMachine.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/machine/MachineDrawing.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace rigvanetest;

namespace {

constexpr double kAgFormPi = std::numbers::pi;

// The machine with its receiver replaceable by a test simulator.
class AgFormMachineUnderTest : public CAgFormMachine {
public:
  using CAgFormMachine::CAgFormMachine;
  // The bare machine a factory asks for the type's properties.
  AgFormMachineUnderTest() = default;
  using CAgFormMachine::CalcControlConditionNotMet;
  // Makes the simulator of the receiver tests (no thread of its own) the machine's receiver, in
  // place of the receiver it had; the machine owns it.
  MachineGPSSimulator* UseTestReceiver(CXMLMachineFile& file, CGeoPoint start)
  {
    m_positionSensors.clear();
    m_primarySensor = m_noPositionSensor;
    delete m_gps;
    auto* receiver = MakeSimulator(kReceiverName, file, m_positionEvent, start, nullptr).release();
    m_gps = receiver;
    m_primarySensor = receiver;
    m_positionSensors.push_back(receiver);
    return receiver;
  }
  CGPS* GPS() const { return dynamic_cast<CGPS*>(m_gps); }
};

// An "AgFormMachine" machine file with only its header.
std::unique_ptr<CXMLMachineFile> AgFormMachineFile()
{
  MachineFileSpec spec;
  spec.header.Name = L"Field 3";
  spec.header.Type = CAgFormMachine::StaticIdentifier();
  return MakeMachineFile(spec);
}

XMLGPS AgFormReceiverRecord(CXMLMachineFile& file, bool& found)
{
  XMLGPS record;
  record.Name = CAgFormMachine::kReceiverName;
  found = file.ExtractRecord(record);
  return record;
}

// How many records of a kind stand directly in the machine.
template <class Record> int AgFormRecordCount(CXMLMachineFile& file, const Record&)
{
  int count = 0;
  Record record;
  while (file.ExtractRecord(record, count))
    ++count;
  return count;
}

// A design plane rising `grade` per metre northwards through (0, 0, 10), 100 m around it.
std::unique_ptr<CGeoSurface> AgFormDesign(double grade)
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, -100.0, -100.0, 100.0, 100.0,
                            [grade](double north, double) { return 10.0 + grade * north; });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// A field grid of the machine's interval with rows along `orientation` through `origin`.
CGeoPlane* AgFormGrid(geo_nee origin, double orientation)
{
  auto* grid = new CGeoPlane;
  grid->SetSlopingPlane(origin, orientation, 0.0, 0.0);
  grid->SetGridInterval(CAgFormMachine::kRowInterval, GEO_UNSET);
  return grid;
}

// ---- Construction and type ----

TEST(AgFormMachine, AFileWithoutItsRecordsGetsTheSerialReceiverAndItsRadioCreated)
{
  auto file = AgFormMachineFile();
  AgFormMachineUnderTest machine(L"Field 3", *file);

  bool found = false;
  const XMLGPS receiver = AgFormReceiverRecord(*file, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(receiver.Comms.ConnectionType, CString(L"Serial Cable"));
  EXPECT_EQ(receiver.Comms.ComPortNum, 1);
  EXPECT_EQ(receiver.Comms.DataBits, 8);
  EXPECT_EQ(receiver.Comms.StopBits, 0);
  EXPECT_EQ(receiver.Comms.Parity, 0);
  EXPECT_EQ(receiver.Antenna.Name, CString(L"Antenna"));
  EXPECT_EQ(receiver.Antenna.Type, CString(L"Halvex Dremo"));

  // The radio record is made from the receiver's radio, and the machine holds it.
  XMLGNSSRadio radio;
  ASSERT_TRUE(file->ExtractRecord(radio));
  EXPECT_EQ(radio, XMLGPS().Radio);
  EXPECT_EQ(machine.Radio(), radio);

  ASSERT_EQ(machine.PositionSensors().size(), 1u);
  EXPECT_EQ(machine.PositionSensors()[0], machine.PrimarySensor());
  EXPECT_EQ(machine.PrimarySensor(), machine.Receiver());
  EXPECT_EQ(machine.PrimarySensor()->Name(), CString(L"GPS"));
  EXPECT_FALSE(machine.PrimarySensor()->Simulator());
  ASSERT_NE(machine.GPS(), nullptr);
  ASSERT_NE(machine.GPS()->PrimaryAntenna(), nullptr);
  EXPECT_EQ(machine.RawHeight(), 2.054);
  EXPECT_TRUE(machine.MeasuredToBase());

  // The wheels steer on the field grid: flat through the origin, rows north, 6.096 m both ways.
  EXPECT_NE(dynamic_cast<CWheels*>(machine.Propulsion()), nullptr);
  CGeoPlane* grid = machine.SteerGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GridInterval(), 6.096);
  EXPECT_EQ(grid->GridIntervalCross(), 6.096);
  EXPECT_EQ(grid->MainfallOrientation(), 0.0);
  EXPECT_EQ(grid->PointOnSurface().north, 0.0);
  EXPECT_EQ(grid->PointOnSurface().east, 0.0);
  EXPECT_EQ(grid->PointOnSurface().elev, 0.0);
}

TEST(AgFormMachine, ReceiverAndRadioRecordsAlreadyInTheFileAreKeptAndRead)
{
  auto file = AgFormMachineFile();
  XMLGPS stored = simtest::Record(L"GPS", 21);
  stored.Comms.ConnectionType = L"Bluetooth";
  file->CreateRecord(stored);
  XMLGNSSRadio radio;
  radio.RadioType = L"Field Radio 4";
  radio.BaudRate = 38400;
  file->CreateRecord(radio);

  AgFormMachineUnderTest machine(L"Field 3", *file);
  bool found = false;
  const XMLGPS receiver = AgFormReceiverRecord(*file, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(receiver.Comms.ConnectionType, CString(L"Bluetooth"));
  EXPECT_EQ(receiver.ElevationMask, 21);
  EXPECT_EQ(machine.GPS()->PosElevationMask(), 21);
  EXPECT_EQ(machine.Radio().RadioType, CString(L"Field Radio 4"));
  EXPECT_EQ(machine.Radio().BaudRate, 38400u);
  EXPECT_EQ(AgFormRecordCount(*file, radio), 1);
}

TEST(AgFormMachine, TheTypeIsAnAgriculturalMachineWithoutPagesOrOutline)
{
  auto file = AgFormMachineFile();
  AgFormMachineUnderTest machine(L"Field 3", *file);
  EXPECT_EQ(machine.Identifier(), CString(L"AgFormMachine"));
  EXPECT_EQ(machine.StringID(), 13081u);
  CString display;
  ASSERT_TRUE(display.LoadString(machine.StringID()));
  EXPECT_EQ(display, CString(L"AgForm Machine"));
  EXPECT_EQ(machine.MenuIconID(), 0u);
  EXPECT_TRUE(machine.PlatformOK());
  EXPECT_TRUE(machine.CanUseGPS());
  EXPECT_TRUE(machine.CanUsepzGPS());
  EXPECT_TRUE(machine.IsAgMachine());
  EXPECT_TRUE(machine.RaiseImplementViewPoint());
  for (const wchar_t* sensor : {L"GPS", L"Blade Cross", L""})
    EXPECT_TRUE(machine.SensorMidMountOK(sensor)) << CStringA(sensor).GetString();
  std::vector<CRigvanePage*> pages{nullptr, nullptr};
  machine.GetSetupPages(pages, L"CGPS", SensorMountPoint{}, nullptr);
  EXPECT_TRUE(pages.empty());

  // No outline, and the plan view gets nothing drawn.
  EXPECT_EQ(machine.Drawing(0)->ShapeCount(), 0);
  EXPECT_EQ(machine.Drawing(1)->ShapeCount(), 0);
  drawtest::Canvas canvas(40, 40, RGB(0, 0, 64));
  machine.DrawPlanToDC(canvas.Dc(), RGB(0, 0, 64), nullptr, nullptr);
  for (int y = 0; y < 40; y += 3)
    for (int x = 0; x < 40; x += 3)
      ASSERT_EQ(canvas.At(x, y), RGB(0, 0, 64)) << x << "," << y;
}

TEST(AgFormMachine, TheBareMachineAnswersForTheTypeAndGuidesNothing)
{
  AgFormMachineUnderTest bare;
  EXPECT_EQ(bare.Identifier(), CString(L"AgFormMachine"));
  EXPECT_TRUE(bare.IsAgMachine());
  EXPECT_FALSE(bare.CalcControlConditionNotMet());
  EXPECT_EQ(bare.Receiver(), nullptr);
  EXPECT_TRUE(bare.PositionSensors().empty());
  EXPECT_EQ(bare.SteerGrid(), nullptr);
  EXPECT_FALSE(bare.CalcControlData());
  CGeoPoint at(1.0, 1.0, 1.0);
  bare.CalcSteering(at);
  EXPECT_EQ(bare.AdditionalSteerOffset(), GEO_UNSET);
}

// ---- The range pole ----

TEST(AgFormMachine, ThePoleHeightBecomesTheImplementsSensorOffsetAsItWasMeasured)
{
  struct Case {
    const char* what;
    bool hasRecord;
    int measureToBase;
    double height;
  } cases[] = {
      {"no record: 2.0 m to the base", false, 0, 0.0},
      {"vertical to the base", true, 1, 1.8},
      {"slant", true, 0, 2.5},
      {"any other value is slant", true, 2, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = AgFormMachineFile();
    if (c.hasRecord) {
      XMLRangePoleDimensions pole;
      pole.MeasureToBase = c.measureToBase;
      pole.Height = c.height;
      file->CreateRecord(pole);
    }
    AgFormMachineUnderTest machine(L"Field 3", *file);
    machine.UpdateParametersFromXML(*file);

    const bool toBase = !c.hasRecord || c.measureToBase == 1;
    const double height = c.hasRecord ? c.height : 2.0;
    EXPECT_EQ(machine.MeasuredToBase(), toBase);
    EXPECT_EQ(machine.RawHeight(), height);
    CGPS* receiver = machine.GPS();
    const double actual = toBase ? receiver->BaseHeightToActual(height) : receiver->SlopeHeightToActual(height);
    // The two conversions differ for this antenna: a swapped one shows.
    EXPECT_NE(receiver->BaseHeightToActual(height), receiver->SlopeHeightToActual(height));
    EXPECT_DOUBLE_EQ(machine.Implement()->SensorOffsetAbove(), actual);
    EXPECT_EQ(machine.Implement()->SensorOffsetAhead(), 0.0);
    EXPECT_EQ(machine.Implement()->SensorOffsetRight(), 0.0);
    CGNSSAntenna* antenna = receiver->PrimaryAntenna();
    EXPECT_EQ(antenna->IsSlopeDist() != 0, !toBase);
    EXPECT_EQ(toBase ? antenna->VertDist() : antenna->SlopeDist(), height);
  }
}

TEST(AgFormMachine, ANewRawHeightIsAppliedWithoutReplacingTheStoredOne)
{
  auto file = AgFormMachineFile();
  XMLRangePoleDimensions pole;
  pole.MeasureToBase = 0;
  pole.Height = 2.5;
  file->CreateRecord(pole);
  AgFormMachineUnderTest machine(L"Field 3", *file);
  machine.UpdateParametersFromXML(*file);

  machine.SetRawHeight(3.2);
  EXPECT_EQ(machine.RawHeight(), 2.5);
  EXPECT_DOUBLE_EQ(machine.Implement()->SensorOffsetAbove(), machine.GPS()->SlopeHeightToActual(3.2));
  EXPECT_EQ(machine.GPS()->PrimaryAntenna()->SlopeDist(), 3.2);
}

TEST(AgFormMachine, ItsRecordsAreWrittenBackOnceHoweverOftenTheMachineIsWritten)
{
  auto file = AgFormMachineFile();
  XMLRangePoleDimensions pole;
  pole.MeasureToBase = 0;
  pole.Height = 2.37;
  file->CreateRecord(pole);
  XMLGNSSRadio radio;
  radio.RadioType = L"Field Radio 4";
  file->CreateRecord(radio);
  AgFormMachineUnderTest machine(L"Field 3", *file);
  machine.UpdateParametersFromXML(*file);

  CXMLMachineFile written;
  written.NewDocument();
  XMLMachine header;
  header.Name = L"Field 3";
  header.Type = CAgFormMachine::StaticIdentifier();
  written.CreateHeader(header);
  machine.BuildXML(written);
  machine.BuildXML(written);

  XMLRangePoleDimensions back;
  ASSERT_TRUE(written.ExtractRecord(back));
  EXPECT_EQ(back.MeasureToBase, 0);
  EXPECT_EQ(back.Height, 2.37);
  EXPECT_EQ(AgFormRecordCount(written, back), 1);
  XMLGNSSRadio radioBack;
  ASSERT_TRUE(written.ExtractRecord(radioBack));
  EXPECT_EQ(radioBack, machine.Radio());
  EXPECT_EQ(radioBack.RadioType, CString(L"Field Radio 4"));
  EXPECT_EQ(AgFormRecordCount(written, radioBack), 1);

  // A machine made from what was written reads the same pole back.
  AgFormMachineUnderTest again(L"Field 3", written);
  again.UpdateParametersFromXML(written);
  EXPECT_EQ(again.RawHeight(), 2.37);
  EXPECT_FALSE(again.MeasuredToBase());
  // The implement's record holds its offset to six decimals.
  EXPECT_NEAR(again.Implement()->SensorOffsetAbove(), machine.Implement()->SensorOffsetAbove(), 1e-6);
}

TEST(AgFormMachine, AFixtureMachineFileIsReadIntoTheMachine)
{
  CXMLMachineFile file;
  const std::string path = std::string(VELMORA_TEST_DATA) + "/AgFormMachine.mx3";
  ASSERT_TRUE(file.ReadFromFile(CString(path.c_str())));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  ASSERT_EQ(header.Type, CAgFormMachine::StaticIdentifier());

  AgFormMachineUnderTest machine(header.Name, file);
  machine.UpdateParametersFromXML(file);
  EXPECT_EQ(machine.Name(), CString(L"Levee Tractor"));
  EXPECT_EQ(machine.GPS()->PosElevationMask(), 15);
  EXPECT_EQ(machine.Radio().RadioType, CString(L"Field Radio 4"));
  EXPECT_EQ(machine.Radio().BaudRate, 38400u);
  EXPECT_EQ(machine.RawHeight(), 2.41);
  EXPECT_FALSE(machine.MeasuredToBase());
  EXPECT_DOUBLE_EQ(machine.Implement()->SensorOffsetAbove(), machine.GPS()->SlopeHeightToActual(2.41));
  // The file's receiver is the one used: no second receiver or radio record was added.
  XMLGPS second;
  second.Name.Empty();
  EXPECT_FALSE(file.ExtractRecord(second, 1));
  EXPECT_EQ(AgFormRecordCount(file, XMLGNSSRadio()), 1);
}

// ---- Row steering ----

TEST(AgFormMachine, APointFallsToTheGridNodeTruncatedTowardsTheOrigin)
{
  const double i = CAgFormMachine::kRowInterval;
  const double r = std::sqrt(0.5);
  struct Case {
    const char* what;
    geo_nee point, origin;
    double orientation;
    double north, east; // the node
  } cases[] = {
      {"2.0 m behind the origin", {-2.0, 0.5, 0.0}, {0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
      {"1.2 intervals behind and left", {-1.2 * i, -1.2 * i, 0.0}, {0.0, 0.0, 0.0}, 0.0, -i, -i},
      {"ahead and right", {2.5 * i, 1.9 * i, 0.0}, {0.0, 0.0, 0.0}, 0.0, 2 * i, i},
      {"about a shifted origin", {97.0, 213.0, 0.0}, {100.0, 200.0, 0.0}, 0.0, 100.0, 200.0 + 2 * i},
      {"rows at 45 degrees, 7 m along a row", {7.0 * r, 7.0 * r, 0.0}, {0.0, 0.0, 0.0}, kAgFormPi / 4, i * r,
       i * r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const geo_nee node = CAgFormMachine::RowNode(c.point, c.origin, c.orientation, i);
    EXPECT_NEAR(node.north, c.north, 1e-9);
    EXPECT_NEAR(node.east, c.east, 1e-9);
  }
}

class AgFormSteering : public ::testing::Test {
protected:
  AgFormSteering() : file(AgFormMachineFile()), machine(L"Field 3", *file) {}

  // Places the machine (its implement's mid edge at the receiver's foot) facing `heading` and
  // steers; the additional steer offset that results.
  double SteerAt(double north, double east, double heading)
  {
    CGeoPoint at(north, east, 5.0);
    machine.UpdatePosition(at, heading, 0.0, 0.0, 0.0);
    machine.CalcSteering(at);
    return machine.AdditionalSteerOffset();
  }

  std::unique_ptr<CXMLMachineFile> file;
  AgFormMachineUnderTest machine;
};

TEST_F(AgFormSteering, TheOffsetIsFromTheNearestRowAndNegatedDrivingTheRowTheOtherWay)
{
  const double i = CAgFormMachine::kRowInterval;
  struct Case {
    const char* what;
    double north, east, heading, offset;
  } cases[] = {
      {"1.0 m east of a row", 12.0, 1.0, 0.0, 1.0},
      {"1.0 m west of a row", 12.0, -1.0, 0.0, -1.0},
      {"3.1 m east: the next row", 12.0, 3.1, 0.0, 3.1 - i},
      {"heading reversed", 12.0, 1.0, kAgFormPi, -1.0},
      {"heading reversed, next row", 12.0, 3.1, kAgFormPi, i - 3.1},
      {"within 90 degrees of the rows", 12.0, 1.0, kAgFormPi / 2 - 0.01, 1.0},
      {"beyond 90 degrees of the rows", 12.0, 1.0, kAgFormPi / 2 + 0.01, -1.0},
      {"2.0 m behind the origin", -2.0, 1.0, 0.0, 1.0},
      {"2.0 m behind, left of the origin row", -2.0, -4.0, 0.0, i - 4.0},
      {"far field, a row three intervals west", 100.0, -3 * i + 0.4, 0.0, 0.4},
      {"far field west of the origin, between rows", -50.0, -2.2 * i, 0.0, -0.2 * i},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(SteerAt(c.north, c.east, c.heading), c.offset, 1e-6);
  }
}

TEST_F(AgFormSteering, RowsOfATurnedAndShiftedGridAreFollowed)
{
  // Rows running east through (50, 20): the right of a row is south of it.
  machine.SetSteerGrid(AgFormGrid(geo_nee{50.0, 20.0, 0.0}, kAgFormPi / 2));
  EXPECT_NEAR(SteerAt(49.0, 80.0, kAgFormPi / 2), 1.0, 1e-6);
  EXPECT_NEAR(SteerAt(51.5, 80.0, kAgFormPi / 2), -1.5, 1e-6);
  EXPECT_NEAR(SteerAt(51.5, 80.0, 3 * kAgFormPi / 2), 1.5, 1e-6);
  // 2 m north of the row two intervals south of the reference point.
  EXPECT_NEAR(SteerAt(50.0 - 2 * CAgFormMachine::kRowInterval + 2.0, -10.0, kAgFormPi / 2), -2.0, 1e-6);
}

TEST_F(AgFormSteering, WithoutAUsableGridTheOffsetIsClearedToUnset)
{
  ASSERT_NEAR(SteerAt(12.0, 1.0, 0.0), 1.0, 1e-6);
  // A grid without an interval gives no rows: the earlier offset does not stay.
  auto* unusable = new CGeoPlane;
  unusable->SetSlopingPlane(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0);
  machine.SetSteerGrid(unusable);
  EXPECT_EQ(SteerAt(12.0, 1.0, kAgFormPi), GEO_UNSET);
}

// ---- Control data, point of interest and views ----

class AgFormGuidance : public ::testing::Test {
protected:
  AgFormGuidance()
      : localization(simtest::ScopedLocalization::Calibrated), file(AgFormMachineFile()), machine(L"Field 3", *file),
        design(AgFormDesign(0.01))
  {
    receiver = machine.UseTestReceiver(*file, CGeoPoint(5.0, 5.0, 12.0));
    machine.UpdateParametersFromXML(*file);
    machine.SetElevationSurface(design.get(), false);
  }
  ~AgFormGuidance() override { machine.SetElevationSurface(nullptr, false); }

  double ElevationValue() { return machine.Implement()->GetElevation(SensorMountPoint(0)); }

  simtest::ScopedLocalization localization;
  std::unique_ptr<CXMLMachineFile> file;
  AgFormMachineUnderTest machine;
  std::unique_ptr<CGeoSurface> design;
  MachineGPSSimulator* receiver = nullptr;
};

TEST_F(AgFormGuidance, ThePrimaryPointIsTheFootOfThePole)
{
  MoveSimulator(*receiver, 12.0, -7.0, 13.5);
  const double above = machine.Implement()->SensorOffsetAbove();
  ASSERT_GT(above, 2.0);
  CGeoPoint grid;
  ASSERT_TRUE(machine.PrimaryPointOfInterest(grid, true));
  EXPECT_NEAR(grid.Northing(), 12.0, 1e-9);
  EXPECT_NEAR(grid.Easting(), -7.0, 1e-9);
  EXPECT_NEAR(grid.Elevation(), 13.5 - above, 1e-9);
  CGeoPoint frame;
  ASSERT_TRUE(machine.PrimaryPointOfInterest(frame, false));
  EXPECT_EQ(frame.Northing(), 0.0);
  EXPECT_EQ(frame.Easting(), 0.0);
  EXPECT_EQ(frame.Elevation(), -above);

  CGeoPoint plan, profile, section;
  machine.GetViewPoints(plan, profile, section);
  for (CGeoPoint* view : {&plan, &profile, &section}) {
    EXPECT_NEAR(view->Northing(), 12.0, 1e-9);
    EXPECT_NEAR(view->Easting(), -7.0, 1e-9);
    EXPECT_NEAR(view->Elevation(), 13.5, 1e-9);
  }
}

TEST_F(AgFormGuidance, ControlDataIsTheDesignBelowThePoleMinusItsFootAndUnsetOffTheDesign)
{
  const double above = machine.Implement()->SensorOffsetAbove();
  struct Case {
    double north, east, elevation;
  } cases[] = {{0.0, 0.0, 12.0}, {40.0, -30.0, 11.0}, {-60.0, 70.0, 13.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.north);
    MoveSimulator(*receiver, c.north, c.east, c.elevation);
    ASSERT_TRUE(machine.CalcControlData());
    EXPECT_NEAR(ElevationValue(), 10.0 + 0.01 * c.north - (c.elevation - above), 1e-6);
  }
  // Off the design: false and the unset value, not the last one.
  MoveSimulator(*receiver, 400.0, 0.0, 12.0);
  EXPECT_FALSE(machine.CalcControlData());
  EXPECT_EQ(ElevationValue(), GEO_UNSET);
  // Without a design at all, the same.
  machine.SetElevationSurface(nullptr, false);
  MoveSimulator(*receiver, 0.0, 0.0, 12.0);
  EXPECT_FALSE(machine.CalcControlData());
  EXPECT_EQ(ElevationValue(), GEO_UNSET);
}

TEST(AgFormMachineGuidanceWithoutPosition, AReceiverWithoutAPositionGivesNoControlData)
{
  // The design covers the grid origin, where a missing position would otherwise be taken.
  auto file = AgFormMachineFile();
  AgFormMachineUnderTest machine(L"Field 3", *file);
  auto design = AgFormDesign(0.0);
  machine.SetElevationSurface(design.get(), false);
  CGeoPoint none;
  ASSERT_FALSE(machine.PrimarySensor()->GetPosition(none));
  EXPECT_FALSE(machine.PrimaryPointOfInterest(none, true));
  EXPECT_FALSE(machine.CalcControlData());
  EXPECT_EQ(machine.Implement()->GetElevation(SensorMountPoint(0)), GEO_UNSET);
  machine.SetElevationSurface(nullptr, false);
}

// ---- The simulator ----

TEST(AgFormMachineSimulator, TheSimulatorReplacesTheReceiverWithTheMachinesOwnConfiguration)
{
  auto file = AgFormMachineFile();
  file->CreateRecord(simtest::Record(L"GPS", 19));
  dovreltest::SteppedClock clock;
  AgFormMachineUnderTest machine(L"Field 3", *file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine.SetSimulatorSeams(seams);
  ASSERT_TRUE(machine.StartSimulator());
  ASSERT_EQ(machine.PositionSensors().size(), 1u);
  CPositionSensor* simulator = machine.PositionSensors()[0];
  EXPECT_EQ(simulator, machine.PrimarySensor());
  EXPECT_EQ(simulator, machine.Receiver());
  EXPECT_NE(dynamic_cast<CGPSSimulator*>(simulator), nullptr);
  EXPECT_EQ(simulator->Name(), CString(L"GPS"));
  EXPECT_EQ(machine.GPS()->PosElevationMask(), 19);
  // The machine's own file is not changed by the simulator's document.
  int receivers = 0;
  for (;; ++receivers) {
    XMLGPS record;
    record.Name.Empty();
    if (!file->ExtractRecord(record, receivers))
      break;
  }
  EXPECT_EQ(receivers, 1);
  // A second start replaces the simulator by another, still alone.
  ASSERT_TRUE(machine.StartSimulator());
  EXPECT_EQ(machine.PositionSensors().size(), 1u);
  EXPECT_TRUE(machine.PrimarySensor()->Simulator());
}

// The machine's own simulator on a design, its thread and the event thread on a stepped clock,
// a headless window attached.
class AgFormSimulatorRun : public ::testing::Test {
protected:
  AgFormSimulatorRun()
      : localization(simtest::ScopedLocalization::Calibrated), file(AgFormMachineFile()), window(windows.Make()),
        machine(std::make_unique<AgFormMachineUnderTest>(L"Field 3", *file))
  {
    machine->UpdateParametersFromXML(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    machine->SetSimulatorSeams(seams);
  }
  ~AgFormSimulatorRun() override { machine.reset(); }

  // Starts the simulator at `start` on a design rising `grade` northwards, the antenna riding
  // `height` above the design, driving north at 0.5 m/s.
  CGPSSimulator* Start(double grade, CGeoPoint start, double height)
  {
    design = AgFormDesign(grade);
    if (!machine->StartSimulator())
      return nullptr;
    auto* simulator = dynamic_cast<CGPSSimulator*>(machine->PrimarySensor());
    if (!simulator)
      return nullptr;
    machine->SetElevationSurface(design.get(), false);
    simulator->SetSteadyElevation(true);
    simulator->SetSimulatorHeightOffset(height);
    simulator->ChangeSimulatorPos(start);
    simulator->SetSimulatorVelocity(0.5);
    return simulator;
  }

  simtest::ScopedLocalization localization;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CGeoSurface> design;
  dovreltest::SteppedClock clock;
  MachineWindows windows;
  CWnd* window;
  std::unique_ptr<AgFormMachineUnderTest> machine;
};

TEST_F(AgFormSimulatorRun, DrivenAlongARowTheEventThreadGuidesAndSteersTheMachine)
{
  // 1.0 m east of the second row, driving north along it.
  CGPSSimulator* simulator = Start(0.01, CGeoPoint(20.0, CAgFormMachine::kRowInterval + 1.0, 10.2), 0.25);
  ASSERT_NE(simulator, nullptr);
  ASSERT_TRUE(DriveSimulatorOnEventThread(*machine, *simulator, clock, windows, window, 4));

  CGeoPoint position;
  double bearing = 0.0;
  machine->GetPositionAndBearing(position, bearing);
  EXPECT_GT(position.Northing(), 20.1);
  EXPECT_NEAR(position.Easting(), CAgFormMachine::kRowInterval + 1.0, 1e-6);
  // The pole's foot rides the antenna's height less 0.25 m below the design.
  const double above = machine->Implement()->SensorOffsetAbove();
  const double foot = position.Elevation() - above;
  EXPECT_NEAR(machine->Implement()->GetElevation(SensorMountPoint(0)), 10.0 + 0.01 * position.Northing() - foot, 1e-6);
  EXPECT_NEAR(machine->Implement()->GetElevation(SensorMountPoint(0)), above - 0.25, 1e-6);
  EXPECT_NEAR(machine->AdditionalSteerOffset(), 1.0, 1e-6);
}

TEST_F(AgFormSimulatorRun, ANewPoleHeightAppliedWhileTheEventThreadGuidesIsTheOneItEndsWith)
{
  CGPSSimulator* simulator = Start(0.0, CGeoPoint(20.0, 1.0, 10.0), 0.0);
  ASSERT_NE(simulator, nullptr);
  machine->Attach(window);
  machine->OpenComms();
  ASSERT_TRUE(clock.AwaitWaits(1));
  double last = 0.0;
  for (int tick = 0; tick < 6; ++tick) {
    last = 2.0 + 0.1 * tick;
    machine->SetRawHeight(last);
    ASSERT_TRUE(clock.Cycle());
  }
  ASSERT_TRUE(windows.PumpUntil([&] { return windows.Count(window, MM_GUIDANCE_UPDATED) >= 1; }));
  machine->ShutDownEventThread(false);
  simulator->SetSimulatorVelocity(0.0);
  EXPECT_DOUBLE_EQ(machine->Implement()->SensorOffsetAbove(), machine->GPS()->BaseHeightToActual(last));
  EXPECT_EQ(machine->RawHeight(), 2.0);
}

} // namespace

// The light truck model: its answers, the receiver its file chooses, the factory's row, the pages
// it hands the wizard for each receiver and position input, its options lists, and its records:
// the bumper and primary offsets, the dimensions, the tilt offsets and the inclinometer.
#include "rigvane/haul/LightTruck.h"

#include "dovrel/gnss/DifferentialGPSSimulators.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/GenericNMEAGPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/Wheels.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/haul/LightTruckPages.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

namespace lighttruck_model_test {

class ProbeTruck : public CLightTruck {
public:
  using CLightTruck::CLightTruck;
  CGeoPoint BodyPOI(const CString& name) { return m_bodyPOIs[name]; }
  COLORREF PropulsionColour() const { return m_propulsionColor; }
  double PathTolerance() const { return m_path.MinPosTolerance(); }
  int PathRegression() const { return m_path.MaxRegressionCount(); }
  void Face(double heading) { m_heading = heading; }
  double MainSlope() const { return m_mainSlope; }
  double CrossSlope() const { return m_crossSlope; }
  void SetButtonList(CSensorButtonList* list) { m_sensorButtonList = list; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
  unsigned CurrentCombination() const { return m_currentCombination; }
};

std::unique_ptr<CXMLMachineFile> TruckFile(const CString& receiverType, bool withReceiver = true)
{
  auto file = rigvanetest::TypedMachineFile(CLightTruck::StaticIdentifier(), L"Pick-up 2");
  if (withReceiver) {
    XMLGPS gps;
    gps.Name = L"Cab";
    gps.Type = receiverType;
    gps.MountedOn = L"Cab";
    file->CreateRecord(gps);
  }
  return file;
}

std::unique_ptr<ProbeTruck> MakeTruck(CXMLMachineFile& file)
{
  auto truck = std::make_unique<ProbeTruck>(L"Pick-up 2", file);
  truck->UpdateParametersFromXML(file);
  return truck;
}

void AddOffset(CXMLMachineFile& file, const wchar_t* name, double above, double ahead, double right)
{
  XMLOffset3D record;
  record.Name = name;
  record.Above = above;
  record.Ahead = ahead;
  record.Right = right;
  ASSERT_TRUE(file.CreateRecord(record));
}

XMLOffset3D Offset(CXMLMachineFile& file, const wchar_t* name)
{
  XMLOffset3D record;
  record.Name = name;
  EXPECT_TRUE(file.ExtractRecord(record, 0)) << CStringA(name).GetString();
  return record;
}

TEST(LightTruck, AnswersAsAGuidedCabVehicle)
{
  auto file = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*file);
  EXPECT_EQ(truck->Identifier(), CString(L"Light Truck"));
  EXPECT_EQ(CLightTruck::StaticIdentifier(), CString(L"Light Truck"));
  EXPECT_EQ(truck->StringID(), 13590u);
  EXPECT_EQ(truck->MenuIconID(), 13312u);
  EXPECT_TRUE(truck->PlatformOK());
  EXPECT_TRUE(truck->CanUseGPS());
  EXPECT_TRUE(truck->CanUseAugmentedGPS());
  EXPECT_TRUE(truck->CanUseCodeDifferentialGPS());
  EXPECT_FALSE(truck->CanUseGenericNMEAGPS());
  for (const wchar_t* mount : {L"Cab", L"Body", L"", L"Roof Rack"})
    EXPECT_TRUE(truck->SensorOnCabOK(mount)) << CStringA(mount).GetString();
  EXPECT_TRUE(truck->AllowNavigation());
  EXPECT_TRUE(truck->SinglePointImplement());
  EXPECT_EQ(truck->GetBodyColor(), COLORREF(200));
  EXPECT_EQ(truck->PropulsionColour(), RGB(50, 50, 50));
  EXPECT_EQ(truck->DefaultPOIName(), (PointOfInterestName{CString(), L"Primary"}));
  EXPECT_DOUBLE_EQ(truck->PathTolerance(), 0.6);
  EXPECT_EQ(truck->PathRegression(), 6);
  EXPECT_NE(dynamic_cast<CWheels*>(truck->Propulsion()), nullptr);
}

TEST(LightTruck, TheReceiverRecordChoosesTheReceiver)
{
  struct Case {
    CString type;
    bool withRecord;
    const std::type_info& created;
  };
  const Case cases[] = {
      {CHalvexSBASGPS::StaticIdentifier(), true, typeid(CHalvexSBASGPS)},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), true, typeid(CHalvexCodeDifferentialGPS)},
      {CGenericNMEAGPS::StaticIdentifier(), true, typeid(CGenericNMEAGPS)},
      {CGPS::StaticIdentifier(), true, typeid(CGPS)},
      // Any other identifier, an empty one and no record at all: a plain receiver named "Cab".
      {L"SomethingElse", true, typeid(CGPS)},
      {L"", true, typeid(CGPS)},
      {L"", false, typeid(CGPS)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.type).GetString());
    auto file = TruckFile(c.type, c.withRecord);
    auto truck = MakeTruck(*file);
    ASSERT_NE(truck->GnssSensor(), nullptr);
    EXPECT_EQ(typeid(*truck->GnssSensor()), c.created);
    EXPECT_EQ(truck->GnssSensor()->Name(), CString(L"Cab"));
    EXPECT_EQ(truck->PrimarySensor(), truck->GnssSensor());
    ASSERT_EQ(truck->PositionSensors().size(), 1u);
    EXPECT_EQ(truck->PositionSensors().front(), truck->GnssSensor());
  }
}

using LightTruckFactory = rigvanetest::MachineFactoryFixture;

TEST_F(LightTruckFactory, MakesTheTruckWithAndWithoutAFile)
{
  // From a header alone: a new document, so a plain receiver named "Cab" and the truck's own
  // dimensions.
  XMLMachine header;
  header.Name = L"Unit 9";
  header.Type = L"Light Truck";
  std::unique_ptr<CMachine> fresh(Factory().CreateMachine(header));
  ASSERT_NE(fresh, nullptr);
  auto* truck = dynamic_cast<CLightTruck*>(fresh.get());
  ASSERT_NE(truck, nullptr);
  ASSERT_NE(truck->GnssSensor(), nullptr);
  EXPECT_EQ(typeid(*truck->GnssSensor()), typeid(CGPS));
  EXPECT_EQ(truck->GnssSensor()->Name(), CString(L"Cab"));
  EXPECT_DOUBLE_EQ(truck->BodyLength(), 5.044);
  EXPECT_DOUBLE_EQ(truck->BodyWidth(), 1.644);
  EXPECT_DOUBLE_EQ(truck->BodyHeight(), 1.69);

  auto file = rigvanetest::TypedMachineFile(L"Light Truck");
  std::unique_ptr<CMachine> made(Factory().CreateMachine(L"Unit 4", file.get()));
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<CLightTruck*>(made.get()), nullptr);
  std::unique_ptr<CVirtualMachine> office(Factory().CreateVirtualMachine(L"Unit 4", file.get()));
  ASSERT_NE(office, nullptr);
  EXPECT_EQ(office->Identifier(), CString(L"Light Truck"));
  EXPECT_NE(dynamic_cast<CLightTruck*>(office->Machine()), nullptr);
}

TEST(LightTruck, DimensionsDefaultToTheReferencePickUpAndFollowTheFile)
{
  auto plain = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*plain);
  EXPECT_DOUBLE_EQ(truck->BodyLength(), 5.044);
  EXPECT_DOUBLE_EQ(truck->BodyWidth(), 1.644);
  EXPECT_DOUBLE_EQ(truck->BodyHeight(), 1.69);

  auto sized = TruckFile(CGPS::StaticIdentifier());
  XMLVehicleDimensions dimensions;
  dimensions.Length = 6.1;
  dimensions.Width = 2.05;
  dimensions.Height = 1.95;
  ASSERT_TRUE(sized->CreateRecord(dimensions));
  auto large = MakeTruck(*sized);
  EXPECT_DOUBLE_EQ(large->BodyLength(), 6.1);
  EXPECT_DOUBLE_EQ(large->BodyWidth(), 2.05);
  EXPECT_DOUBLE_EQ(large->BodyHeight(), 1.95);
}

// The pages for each receiver, with no options page and with the options page's position input.
TEST(LightTruck, SetupPagesFollowTheReceiverAndThePositionInput)
{
  const std::type_info& ref = typeid(CLightTruckDlg);
  const std::type_info& dims = typeid(CLightTruckDimsDlg);
  const std::type_info& prec = typeid(CGPSPrecisionsDlg);
  const std::type_info& comms = typeid(CGPSCommsDlg);
  const std::type_info& radio = typeid(CGNSSRadioDlg);
  struct Case {
    CString type;
    bool withOptions;
    const wchar_t* positionInput;
    std::vector<const std::type_info*> pages;
  };
  const Case cases[] = {
      {CGenericNMEAGPS::StaticIdentifier(), true, L"Generic", {&ref, &dims, &prec}},
      {CGenericNMEAGPS::StaticIdentifier(), false, L"", {&ref, &dims, &prec}},
      {CHalvexSBASGPS::StaticIdentifier(), true, L"Dostrel", {&ref, &dims, &prec}},
      {CHalvexSBASGPS::StaticIdentifier(), true, L"Generic", {&ref, &dims, &prec, &comms}},
      {CGPS::StaticIdentifier(), true, L"Generic", {&ref, &dims, &prec, &comms, &radio}},
      {CGPS::StaticIdentifier(), true, L"Hublen", {&ref, &dims, &prec, &radio}},
      {CGPS::StaticIdentifier(), false, L"Hublen", {&ref, &dims, &prec, &comms, &radio}},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), true, L"Dostrel", {&ref, &dims, &prec, &radio}},
  };
  auto file = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*file);
  CLightTruckOptionsDlg options;
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.type + L" / " + c.positionInput).GetString());
    CRigvanePage::m_positionInput = c.positionInput;
    std::vector<CRigvanePage*> pages{nullptr};
    truck->GetSetupPages(pages, c.type, SensorMountPoint{}, c.withOptions ? &options : nullptr);
    ASSERT_EQ(pages.size(), c.pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
      EXPECT_EQ(typeid(*pages[i]), *c.pages[i]) << i;
    EXPECT_EQ(truck->SetupPages(), pages);
    auto* reference = dynamic_cast<CLightTruckDlg*>(pages[0]);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->m_receiverType, c.type);
    for (CRigvanePage* page : pages) {
      if (auto* p = dynamic_cast<CGPSPrecisionsDlg*>(page)) {
        EXPECT_EQ(p->m_gpsName, CString(L"Cab"));
        EXPECT_EQ(p->m_gpsType, c.type);
      }
      if (auto* p = dynamic_cast<CGPSCommsDlg*>(page)) {
        EXPECT_EQ(p->m_gpsName, CString(L"Cab"));
        EXPECT_EQ(p->m_gpsType, c.type);
      }
      if (auto* p = dynamic_cast<CGNSSRadioDlg*>(page)) {
        EXPECT_EQ(p->m_gpsName, CString(L"Cab"));
        EXPECT_EQ(p->m_implementName, CString(L"Cab"));
      }
    }
    for (CRigvanePage* page : pages)
      delete page;
  }
  CRigvanePage::ResetSharedState();
}

TEST(LightTruck, TheOptionsPageListsTheTrucksInputsAndCombinations)
{
  auto file = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*file);
  std::unique_ptr<CMachineOptionsDlg> page(truck->GetOptionsPage(CGPS::StaticIdentifier(), SensorMountPoint{}));
  ASSERT_NE(dynamic_cast<CLightTruckOptionsDlg*>(page.get()), nullptr);
  const std::vector<std::pair<CString, CString>> positions{{L"Hublen", L"Hublen"},
                                                           {L"Dostrel", L"Dostrel/Farnook"},
                                                           {L"Dostrel-UHF/SS", L"Dostrel (UHF/SS)"},
                                                           {L"Generic", L"Custom"}};
  ASSERT_EQ(page->PositionInputs().size(), positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    EXPECT_EQ(page->PositionInputs()[i].identifier, positions[i].first) << i;
    EXPECT_EQ(page->PositionInputs()[i].text, positions[i].second) << i;
  }
  ASSERT_EQ(page->AuxiliarySystems().size(), 2u);
  EXPECT_EQ(page->AuxiliarySystems()[0].identifier, CString(L"Vendrak"));
  EXPECT_EQ(page->AuxiliarySystems()[0].text, CString(L"Dostrel/Farnook"));
  EXPECT_EQ(page->AuxiliarySystems()[1].identifier, CString(L"None"));
  EXPECT_EQ(page->AuxiliarySystems()[1].text, CString(L"None"));
  ASSERT_EQ(page->ControlInterfaces().size(), 1u);
  EXPECT_EQ(page->ControlInterfaces()[0].identifier, CString(L"None"));
  for (bool flag : page->ControlInterfaces()[0].flags)
    EXPECT_FALSE(flag);
}

TEST(LightTruck, TheBumperRecordGivesTheOffsetFromTheBumper)
{
  struct Case {
    bool withRecord;
    double above, ahead, right;
    geo_nee expected;
  };
  const Case cases[] = {
      {true, 1.79, 1.8, 0.822, {1.8, 0.822, 1.79}},
      {true, -0.4, 3.25, -1.1, {3.25, -1.1, -0.4}},
      // Without the record the constructor's point stays.
      {false, 0, 0, 0, {0.8, 2.1, 1.69}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.above);
    auto file = TruckFile(CGPS::StaticIdentifier());
    if (c.withRecord)
      AddOffset(*file, L"FrontRightBumper", c.above, c.ahead, c.right);
    auto truck = MakeTruck(*file);
    const geo_nee frb = truck->GetSensorOffsetFromFRB();
    EXPECT_DOUBLE_EQ(frb.north, c.expected.north);
    EXPECT_DOUBLE_EQ(frb.east, c.expected.east);
    EXPECT_DOUBLE_EQ(frb.elev, c.expected.elev);
  }
}

TEST(LightTruck, ThePrimaryRecordPlacesTheSensorAndTheReferencePoint)
{
  // Without it the implement keeps the constructor's offset and the reference point is the antenna.
  auto bare = TruckFile(CGPS::StaticIdentifier());
  auto plain = MakeTruck(*bare);
  double above = 0, ahead = 0, right = 0;
  plain->Implement()->GetSensorOffset(above, ahead, right);
  EXPECT_DOUBLE_EQ(above, 1.69);
  EXPECT_DOUBLE_EQ(ahead, 2.1);
  EXPECT_DOUBLE_EQ(right, 0.8);
  CGeoPoint origin = plain->BodyPOI(L"Primary");
  EXPECT_DOUBLE_EQ(origin.Northing(), 0.0);
  EXPECT_DOUBLE_EQ(origin.Easting(), 0.0);
  EXPECT_DOUBLE_EQ(origin.Elevation(), 0.0);

  auto file = TruckFile(CGPS::StaticIdentifier());
  AddOffset(*file, L"Primary", 1.95, -0.3, 0.45);
  auto truck = MakeTruck(*file);
  truck->Implement()->GetSensorOffset(above, ahead, right);
  EXPECT_DOUBLE_EQ(above, -1.95);
  EXPECT_DOUBLE_EQ(ahead, -0.3);
  EXPECT_DOUBLE_EQ(right, 0.45);
  CGeoPoint poi = truck->BodyPOI(L"Primary");
  EXPECT_DOUBLE_EQ(poi.Northing(), 0.3);
  EXPECT_DOUBLE_EQ(poi.Easting(), -0.45);
  EXPECT_DOUBLE_EQ(poi.Elevation(), 1.95);
  CGeoPoint primary;
  ASSERT_TRUE(truck->PrimaryPointOfInterest(primary, false));
  EXPECT_DOUBLE_EQ(primary.Northing(), 0.3);
  EXPECT_DOUBLE_EQ(primary.Elevation(), 1.95);

  std::vector<PointOfInterestName> names{PointOfInterestName{L"x", L"y"}};
  const PointOfInterestName chosen = truck->GetPOINames(POI_TYPE_GUIDANCE, names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], (PointOfInterestName{CString(), L"Primary"}));
  EXPECT_EQ(chosen, (PointOfInterestName{CString(), L"Primary"}));
}

TEST(LightTruck, BuildThenReadKeepsBothOffsetsTheTiltAndTheInclinometer)
{
  auto file = TruckFile(CGPS::StaticIdentifier());
  AddOffset(*file, L"Primary", 1.95, -0.3, 0.45);
  AddOffset(*file, L"FrontRightBumper", 1.79, 1.8, 0.822);
  XMLTiltOffset tilt;
  tilt.Name = L"TiltSensor";
  tilt.Pitch = 0.012;
  tilt.Roll = -0.034;
  ASSERT_TRUE(file->CreateRecord(tilt));
  XMLInclinometer inclinometer;
  inclinometer.Name = L"Body";
  inclinometer.Type = L"acs360";
  inclinometer.NodeID = 7;
  ASSERT_TRUE(file->CreateRecord(inclinometer));
  auto truck = MakeTruck(*file);
  EXPECT_DOUBLE_EQ(truck->PitchOffset(), 0.012);
  EXPECT_DOUBLE_EQ(truck->RollOffset(), -0.034);
  EXPECT_EQ(truck->Inclinometer().NodeID, 7u);

  // Twice over: what was written reads back and writes the same records again.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    truck->BuildXML(*file);
    truck->UpdateParametersFromXML(*file);
    double above = 0, ahead = 0, right = 0;
    truck->Implement()->GetSensorOffset(above, ahead, right);
    EXPECT_DOUBLE_EQ(above, -1.95);
    EXPECT_DOUBLE_EQ(ahead, -0.3);
    EXPECT_DOUBLE_EQ(right, 0.45);
    const geo_nee frb = truck->GetSensorOffsetFromFRB();
    EXPECT_DOUBLE_EQ(frb.north, 1.8);
    EXPECT_DOUBLE_EQ(frb.east, 0.822);
    EXPECT_DOUBLE_EQ(frb.elev, 1.79);
    const XMLOffset3D primary = Offset(*file, L"Primary");
    EXPECT_DOUBLE_EQ(primary.Above, 1.95);
    EXPECT_DOUBLE_EQ(primary.Ahead, -0.3);
    EXPECT_DOUBLE_EQ(primary.Right, 0.45);
    EXPECT_EQ(primary.StringID, 0);
    const XMLOffset3D bumper = Offset(*file, L"FrontRightBumper");
    EXPECT_DOUBLE_EQ(bumper.Above, 1.79);
    EXPECT_DOUBLE_EQ(bumper.Ahead, 1.8);
    EXPECT_DOUBLE_EQ(bumper.Right, 0.822);
    EXPECT_EQ(bumper.StringID, 0);
    int primaries = 0;
    for (int i = 0; i < 50; ++i) {
      XMLOffset3D any;
      if (!file->ExtractRecord(any, i))
        break;
      primaries += any.Name == L"Primary";
    }
    EXPECT_EQ(primaries, 1) << "one record of the name";
    XMLTiltOffset readTilt;
    readTilt.Name = L"TiltSensor";
    ASSERT_TRUE(file->ExtractRecord(readTilt, 0));
    EXPECT_DOUBLE_EQ(readTilt.Pitch, 0.012);
    EXPECT_DOUBLE_EQ(readTilt.Roll, -0.034);
    EXPECT_EQ(truck->Inclinometer().NodeID, 7u);
    EXPECT_EQ(truck->Inclinometer().Type, CString(L"acs360"));
  }
}

// One combination, "3D Elevation only": the cab receiver's button by its name; set up again it is
// replaced, not added twice.
TEST(LightTruck, TheOnlyButtonCombinationIsTheCabReceiversElevation)
{
  auto file = TruckFile(CHalvexSBASGPS::StaticIdentifier());
  auto truck = MakeTruck(*file);
  std::vector<unsigned> pair{501, 502};
  auto* list = new CSensorButtonList(nullptr, pair);
  truck->SetButtonList(list);
  truck->PopulateSensorButtonList();
  truck->PopulateSensorButtonList();
  std::vector<unsigned> ids;
  list->Combinations(ids);
  EXPECT_EQ(ids, std::vector<unsigned>{CLightTruck::kElevationOnlyCombination});
  EXPECT_EQ(truck->DefaultCombination(), 13010u);
  EXPECT_EQ(truck->CurrentCombination(), 13010u);
  EXPECT_EQ(list->DefaultCombination(), 13010u);
  unsigned id = 13010;
  std::vector<SensorButtonID> buttons;
  list->GetButtonList(id, buttons);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].identifier, CString(L"Cab"));
  EXPECT_EQ(buttons[0].mountPoint, SMP_IMPLEMENT_LEFT);
  EXPECT_TRUE(buttons[0].is3D);
}

TEST(LightTruck, WithoutADesignUnderTheReferencePointTheDifferenceIsUnset)
{
  auto file = TruckFile(CGPS::StaticIdentifier());
  auto truck = MakeTruck(*file);
  EXPECT_FALSE(truck->CalcControlData());
  EXPECT_EQ(truck->ElevationDifference(), GEO_UNSET);
  EXPECT_EQ(truck->LeftCutFill(), GEO_UNSET);
  EXPECT_EQ(truck->RightCutFill(), GEO_UNSET);
}

TEST(LightTruck, TheDifferenceIsTheDesignAboveTheReferencePointAndTheDesignGivesTheAttitude)
{
  // A plane rising 2 % to the north and falling 1 % to the east.
  const double z0 = 100.0, gn = 0.02, ge = -0.01;
  CGeoSurface design(viewstest::PlaneTIN(4900, 1900, 5100, 2100, z0, gn, ge), geosurf_TIN);
  auto file = TruckFile(CGPS::StaticIdentifier());
  // The antenna seen from the point, Above negated: the point 0.3 ahead, 0.45 left, 1.95 under.
  AddOffset(*file, L"Primary", -1.95, -0.3, 0.45);
  auto truck = MakeTruck(*file);
  truck->SetElevationSurface(&design, false);
  struct Case {
    double north, east, antennaElevation;
  };
  const Case cases[] = {{5000, 2000, 103.0}, {5030.5, 1985.25, 99.0}, {4950, 2050, 101.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.north);
    truck->Face(0.0);
    truck->Body().Set(geo_nee{0, 0, 0}, 0.0, 0.0, 0.0, c.east, c.north, c.antennaElevation, 1.0, 0.0, 0.0);
    ASSERT_TRUE(truck->CalcControlData());
    const double n = c.north + 0.3, e = c.east - 0.45;
    const double expected = z0 + gn * (n - 4900) + ge * (e - 1900) - (c.antennaElevation - 1.95);
    EXPECT_NEAR(truck->ElevationDifference(), expected, 1e-9);
    EXPECT_NEAR(truck->LeftCutFill(), expected, 1e-9);
    EXPECT_NEAR(truck->RightCutFill(), expected, 1e-9);

    CGeoPoint at(c.north, c.east, c.antennaElevation);
    truck->CalcMainCrossSlope(at);
    EXPECT_NEAR(truck->MainSlope(), std::atan(gn), 1e-9) << "facing north, the design's slope ahead";
    EXPECT_NEAR(std::abs(truck->CrossSlope()), std::atan(std::abs(ge)), 1e-9);
  }
  // Off the design: no difference, and the implement is told so.
  truck->Body().Set(geo_nee{0, 0, 0}, 0.0, 0.0, 0.0, 3000.0, 3000.0, 50.0, 1.0, 0.0, 0.0);
  EXPECT_FALSE(truck->CalcControlData());
  EXPECT_EQ(truck->ElevationDifference(), GEO_UNSET);
  EXPECT_EQ(truck->LeftCutFill(), GEO_UNSET);
  truck->SetElevationSurface(nullptr, false);
}

TEST(LightTruck, TheSimulatorOfTheReceiversKindTakesItsPlace)
{
  struct Case {
    CString type;
    const std::type_info& simulator;
  };
  const Case cases[] = {
      {CHalvexSBASGPS::StaticIdentifier(), typeid(CSBASGPSSimulator)},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), typeid(CHalvexCodeDiffGPSSimulator)},
      {CGenericNMEAGPS::StaticIdentifier(), typeid(CGenericNMEAGPSSimulator)},
      {CGPS::StaticIdentifier(), typeid(CGPSSimulator)},
      {L"SomethingElse", typeid(CGPSSimulator)},
  };
  rigvanetest::MachineClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.type).GetString());
    auto file = TruckFile(c.type);
    AddOffset(*file, L"FrontRightBumper", 1.79, 1.8, 0.822);
    auto truck = MakeTruck(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = 5;
    truck->SetSimulatorSeams(seams);
    truck->SimulatorRequested();
    ASSERT_NE(truck->GnssSensor(), nullptr);
    EXPECT_EQ(typeid(*truck->GnssSensor()), c.simulator);
    EXPECT_EQ(truck->GnssSensor()->Name(), CString(L"Cab"));
    EXPECT_EQ(truck->PrimarySensor(), truck->GnssSensor());
    ASSERT_EQ(truck->PositionSensors().size(), 1u);
    EXPECT_EQ(truck->PositionSensors().front(), truck->GnssSensor());
    // The simulated truck keeps its bumper: the simulator's file was the truck's own.
    const geo_nee frb = truck->GetSensorOffsetFromFRB();
    EXPECT_DOUBLE_EQ(frb.north, 1.8);
    EXPECT_DOUBLE_EQ(frb.elev, 1.79);
  }
}

} // namespace lighttruck_model_test

// The receiver's settings in the machine file: written, read without a change and written again
// alike; the clamps of the blade-sensor record; the changes that ask for the link to be
// reconfigured; the antennas, their vector and the auxiliary receiver a twin antenna brings.
#include "GPSTestSupport.h"

#include "dovrel/gnss/AntennaCatalogue.h"
#include "pemrin/machinefile/XMLImplementRecords.h"

#include <gtest/gtest.h>

namespace gps_settings_test {

using gnsstest::MachineFileWith;
using gnsstest::TcpRecord;
using gnsstest::TestGPS;

XMLGPS Sample()
{
  XMLGPS gps = TcpRecord(5017, "pw");
  gps.MountedOn = L"Body";
  gps.Antenna.Type = L"Halvex Lembrisk";
  gps.Antenna.Name = L"Body";
  gps.MaxRovingHRMS = 0.07;
  gps.MaxStaticVRMS = 0.02;
  gps.AcceptablePrecision = 2;
  gps.RoverGalileo = false;
  gps.ReferenceStationManufacturer = L"ABC";
  gps.ReqControlMeasurementCount = 4;
  gps.ElevationOffset = 0.25;
  gps.ElevationMask = 10;
  gps.OstrevelPort = 2;
  gps.DualSlopeOffset = 0.01;
  return gps;
}

std::wstring Text(CXMLMachineFile& file)
{
  return file.WriteToStringW(false).ToStdString();
}

std::unique_ptr<CXMLMachineFile> EmptyFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  file->CreateHeader(XMLMachine{});
  return file;
}

TEST(GPSSettings, WrittenReadAndWrittenAgainAlike)
{
  auto file = MachineFileWith(Sample());
  TestGPS gps(L"Body", *file, nullptr);
  auto first = EmptyFile();
  gps.BuildXML(*first);
  bool changed = true;
  gps.UpdateParametersFromXML(*first, changed);
  EXPECT_FALSE(changed);
  auto second = EmptyFile();
  gps.BuildXML(*second);
  EXPECT_EQ(Text(*first), Text(*second));

  XMLGPS back;
  back.Name = L"Body";
  back.Type.Empty();
  ASSERT_TRUE(second->ExtractRecord(back));
  EXPECT_EQ(back.Type, L"GPS");
  EXPECT_DOUBLE_EQ(back.MaxRovingHRMS, 0.07);
  EXPECT_EQ(back.AcceptablePrecision, 2);
  EXPECT_FALSE(back.RoverGalileo);
  EXPECT_EQ(back.ReferenceStationManufacturer, L"ABC");
  EXPECT_DOUBLE_EQ(back.ElevationOffset, 0.25);
  EXPECT_EQ(back.ElevationMask, 10);
  EXPECT_EQ(back.OstrevelPort, 2);
  EXPECT_EQ(back.Flags, 0u);
  EXPECT_EQ(back.Comms.Port, 5017);
  // Writing into the file it came from replaces its record; it adds none.
  gps.BuildXML(*file);
  XMLGPS again;
  again.Name = L"Body";
  again.Type.Empty();
  EXPECT_TRUE(file->ExtractRecord(again));
  EXPECT_FALSE(file->ExtractRecord(again, 1));
}

TEST(GPSSettings, BladeSensorRecordIsClampedOnReading)
{
  XMLGPS record = Sample();
  record.RazorivMode = true;
  auto file = MachineFileWith(record);
  XMLRazoriv r;
  r.BladeType = 0;
  r.ElevationValveRaiseGain = 1200;
  r.SlopeValveRaiseOffset = 1001;
  r.SlopeValveLowerOffset = 1000;
  r.MainSlopeOffset = 1.5;
  r.CrossSlopeOffset = -3.0;
  r.HeadingCalibration1 = L"a";
  r.HeadingCalibration2 = L"b";
  ASSERT_TRUE(file->CreateRecord(r));
  TestGPS gps(L"Body", *file, nullptr);
  auto out = EmptyFile();
  gps.BuildXML(*out);
  XMLRazoriv written;
  ASSERT_TRUE(out->ExtractRecord(written));
  EXPECT_EQ(written.BladeType, 2);
  EXPECT_EQ(written.ElevationValveRaiseGain, 0);
  EXPECT_EQ(written.SlopeValveRaiseOffset, 0);
  EXPECT_EQ(written.SlopeValveLowerOffset, 1000);
  EXPECT_DOUBLE_EQ(written.MainSlopeOffset, 1.0);
  EXPECT_DOUBLE_EQ(written.CrossSlopeOffset, -1.0);
  // Two heading calibration texts of three are not kept.
  EXPECT_TRUE(written.HeadingCalibration1.IsEmpty());
  // Blade types: odd ones are 1, even ones 2.
  for (const auto& [stored, read] : {std::pair{1, 1}, {3, 1}, {4, 2}, {0, 2}}) {
    auto f = MachineFileWith(record);
    XMLRazoriv rr;
    rr.BladeType = stored;
    f->CreateRecord(rr);
    TestGPS g(L"Body", *f, nullptr);
    auto o = EmptyFile();
    g.BuildXML(*o);
    XMLRazoriv w;
    ASSERT_TRUE(o->ExtractRecord(w));
    EXPECT_EQ(w.BladeType, read) << stored;
  }
}

TEST(GPSSettings, BladeSensorRecordIsWrittenOnlyWhenUsed)
{
  auto file = MachineFileWith(Sample());
  TestGPS gps(L"Body", *file, nullptr);
  auto out = EmptyFile();
  gps.BuildXML(*out);
  XMLRazoriv none;
  EXPECT_FALSE(out->ExtractRecord(none));
}

TEST(GPSSettings, ChangesThatNeedTheLinkReconfigured)
{
  struct Case {
    const char* name;
    void (*edit)(XMLGPS&);
    bool changed;
  };
  const Case cases[] = {
      {"nothing", [](XMLGPS&) {}, false},
      {"correction format", [](XMLGPS& g) { g.Radio.CorrectionType = L"CMR"; }, true},
      {"radio rate", [](XMLGPS& g) { g.Radio.BaudRate = 38400; }, true},
      {"radio port", [](XMLGPS& g) { g.Radio.ComPortNum = 3; }, true},
      {"radio PIN only", [](XMLGPS& g) { g.Radio.GSMModemPIN = L"1234"; }, false},
      {"kind of link", [](XMLGPS& g) { g.Comms.ConnectionType = L"Serial Cable"; }, true},
      {"RMS limit", [](XMLGPS& g) { g.MaxRovingVRMS = 0.5; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = MachineFileWith(Sample());
    TestGPS gps(L"Body", *file, nullptr);
    XMLGPS edited = Sample();
    c.edit(edited);
    auto next = MachineFileWith(edited);
    bool changed = !c.changed;
    gps.UpdateParametersFromXML(*next, changed);
    EXPECT_EQ(changed, c.changed);
  }
}

TEST(GPSSettings, SecondAntennaFollowsTheMountPoint)
{
  XMLGPS both = Sample();
  both.MountedOn = L"Implement Left and Right";
  auto file = MachineFileWith(both);
  TestGPS gps(L"Body", *file, nullptr);
  EXPECT_TRUE(gps.DualAntenna());
  EXPECT_TRUE(gps.IsOstrevelLeftRight());

  // Mounted elsewhere, the second antenna goes, and the link must be reconfigured.
  XMLGPS body = Sample();
  auto next = MachineFileWith(body);
  bool changed = false;
  gps.UpdateParametersFromXML(*next, changed);
  EXPECT_TRUE(changed);
  EXPECT_FALSE(gps.DualAntenna());

  // Back on both sides without a second antenna record: a default one, and a change.
  auto again = MachineFileWith(both);
  gps.UpdateParametersFromXML(*again, changed);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(gps.IsOstrevelLeftRight());
}

TEST(GPSSettings, DualAntennaVectorFromTheImplementUnlessTheAntennaIsTwin)
{
  XMLGPS record = Sample();
  record.MountedOn = L"Implement Left and Right";
  record.Antenna.Name = L"Left";
  record.SecondAntenna.Type = L"Halvex Lembrisk";
  record.SecondAntenna.Name = L"Right";
  auto file = MachineFileWith(record);
  XMLImplement implement;
  implement.Name = L"Implement Left and Right";
  implement.Width = 3.0;
  implement.PointsOfInterest = {{L"Left", 0, 1.0, 0.5, -1.2}, {L"Right", 0, 1.1, 0.5, 1.3}};
  ASSERT_TRUE(file->CreateRecord(implement));
  TestGPS gps(L"Body", *file, nullptr);
  // (right difference plus the width, ahead difference, above difference).
  const geo_vector v = gps.DualAntennaVector();
  EXPECT_DOUBLE_EQ(v.x, 2.5 + 3.0);
  EXPECT_DOUBLE_EQ(v.y, 0.0);
  EXPECT_NEAR(v.z, 0.1, 1e-12);

  XMLGPS twin = Sample();
  twin.Antenna.Type = CString(CAntennaHalvexEbriskInLine::StaticIdentifier().c_str());
  twin.Comms.ConnectionType = L"Serial Cable";
  auto twinFile = MachineFileWith(twin);
  TestGPS twinGps(L"Body", *twinFile, nullptr);
  EXPECT_TRUE(twinGps.DualAntenna());
  const geo_vector t = twinGps.DualAntennaVector();
  EXPECT_EQ(t.x, 0.0);
  EXPECT_EQ(t.y, -0.32);
  EXPECT_EQ(t.z, 0.0);
  // A twin antenna on a serial link brings no auxiliary receiver.
  EXPECT_EQ(twinGps.GetAuxiliaryGPS(), nullptr);
}

TEST(GPSSettings, TwinAntennaOnTheNetworkBringsAnAuxiliaryReceiver)
{
  XMLGPS twin = Sample();
  twin.Antenna.Type = CString(CAntennaHalvexEbriskInLine::StaticIdentifier().c_str());
  twin.SecondAntenna.Type = L"Halvex Lembrisk";
  twin.SecondAntenna.Name = L"Rear";
  twin.AuxComms.ConnectionType = L"TCP";
  twin.AuxComms.Port = 6001;
  auto file = MachineFileWith(twin);
  TestGPS gps(L"Body", *file, nullptr);
  CGPS* aux = gps.GetAuxiliaryGPS();
  ASSERT_NE(aux, nullptr);
  EXPECT_EQ(aux->Name(), L"Aux");
  EXPECT_TRUE(aux->IsAnAuxiliaryOstrevelSlave());
  EXPECT_FALSE(aux->IsSharingCorrectionsWithPrimaryGPS());
  ASSERT_NE(aux->Comms(), nullptr);
  EXPECT_EQ(aux->Comms()->GetParameters().Port, 6001);

  // At the factory address the second board answers on the next port of the same address.
  GPSSettings settings;
  settings.FactoryTCPAddress = L"127.0.0.1";
  TestGPS factory(L"Body", *file, nullptr, {}, {}, settings);
  ASSERT_NE(factory.GetAuxiliaryGPS(), nullptr);
  EXPECT_EQ(factory.GetAuxiliaryGPS()->Comms()->GetParameters().Port, 5018);
}

} // namespace gps_settings_test

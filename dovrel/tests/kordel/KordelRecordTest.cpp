// The driver's parameters record in the machine file: defaults, reading, and writing it back.
#include "dovrel/kordel/Kordel.h"

#include "dovrel/sensor/MenuTree.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Checks how CKordel takes its parameters from a machine file and gives them back, and what it
// answers while no connection is open. The record tests build a machine file in memory with
// NewFile, hand it to a driver and look at what Parameters() holds afterwards. The round trip also
// sends the driver's own output through disk with Write and Read. The fixture's folder exists from
// its constructor to its destructor, so files last for one test. The identity test needs no file
// and runs without the fixture.
class KordelRecordFiles : public ::testing::Test {
protected:
  // The process id and the test name make the folder unique, so tests running in parallel
  // processes do not share files.
  KordelRecordFiles()
      : m_folder(std::filesystem::temp_directory_path() /
                 ("kordel_record_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
  {
    std::filesystem::create_directories(m_folder);
  }
  ~KordelRecordFiles() override { std::filesystem::remove_all(m_folder); }

  static std::unique_ptr<CXMLMachineFile> NewFile()
  {
    auto file = std::make_unique<CXMLMachineFile>();
    file->NewDocument();
    XMLMachine header;
    header.Name = L"Dozer";
    file->CreateHeader(header);
    return file;
  }
  // Writes the file and answers its bytes.
  std::string Write(CXMLMachineFile& file, const std::string& name)
  {
    const auto path = m_folder / name;
    // EXPECT is used because ASSERT needs a function returning void. After a failed write the test
    // goes on with whatever bytes can be read, possibly none.
    EXPECT_TRUE(file.WriteToFile(CString(path.wstring().c_str()), true));
    // Binary mode keeps the bytes untranslated, which the byte comparison relies on.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::unique_ptr<CXMLMachineFile> Read(const std::string& name)
  {
    auto file = std::make_unique<CXMLMachineFile>();
    EXPECT_TRUE(file->ReadFromFile(CString((m_folder / name).wstring().c_str())));
    XMLMachine header;
    EXPECT_TRUE(file->ExtractHeader(header, 0));
    return file;
  }

private:
  std::filesystem::path m_folder;
};

TEST_F(KordelRecordFiles, WriteReadWriteIsByteIdentical)
{
  XMLKordel record;
  record.Comms.ConnectionType = L"TCP";
  // inet_addr answers the address in network byte order, and the record holds it in that form.
  record.Comms.IPAddress = inet_addr("10.1.2.3");
  record.Comms.Port = 4001;
  record.CrossSlopeOffset = 0.0125;
  record.BladeMainSlopeOffset = -0.003;
  record.SlopeValveGain = 12;
  record.LeftValveType = 8;
  record.LeftDither = 40;
  record.SwitchConfiguration = 5;
  record.WorkingWindow = 120;
  record.SideShiftAutoEnable = true;
  record.DifferentialGain = {{0, 10, 3}, {11, 20, 5}};
  auto first = NewFile();
  // Fatal on failure, since without the record the driver would only show its defaults.
  ASSERT_TRUE(first->CreateRecord(record));
  CKordel driver(*first);
  EXPECT_EQ(driver.Parameters().SlopeValveGain, 12);
  EXPECT_EQ(driver.Parameters().DifferentialGain.size(), 2u);

  // The files compared are the second and the third, both written by a driver. The first, built
  // straight from the record, only feeds the driver.
  auto second = NewFile();
  driver.BuildXML(*second);
  const std::string written = Write(*second, "second.xml");

  auto readBack = Read("second.xml");
  CKordel again(*readBack);
  auto third = NewFile();
  again.BuildXML(*third);
  EXPECT_EQ(Write(*third, "third.xml"), written);
  // Equal bytes alone would not reveal a field that BuildXML leaves out both times; comparing the
  // parameters does, when its value differs from the default.
  EXPECT_EQ(again.Parameters(), driver.Parameters());
}

TEST_F(KordelRecordFiles, WithoutARecordTheBoxIsReachedOverUDPOnItsPorts)
{
  // The file has a header but no Kordel record, so the values below come from the driver itself.
  auto file = NewFile();
  CKordel driver(*file);
  const XMLComms comms = driver.Parameters().Comms;
  EXPECT_EQ(comms.ConnectionType, CString(L"UDP"));
  EXPECT_EQ(comms.ListenPort, 422);
  EXPECT_EQ(comms.DestinationPort, 422);
  EXPECT_EQ(comms.Port, 8005);
  EXPECT_EQ(comms.IPAddress, inet_addr("127.0.0.1"));
}

TEST_F(KordelRecordFiles, UnsetValveTypesAndSwitchConfigurationTakeTheDefaults)
{
  XMLKordel record;
  record.RightValveType = 10;
  auto file = NewFile();
  ASSERT_TRUE(file->CreateRecord(record));
  CKordel driver;
  // The defaults are set before the file is read. The left valve type, unset in the record, then
  // becomes 7, while the right one keeps its 10.
  driver.SetDefaultValveType(7);
  driver.SetDefaultSwitchConfiguration(3);
  driver.UpdateParametersFromXML(*file);
  const XMLKordel r = driver.Parameters();
  EXPECT_EQ(r.LeftValveType, 7);
  EXPECT_EQ(r.RightValveType, 10);
  EXPECT_EQ(r.SwitchConfiguration, 3u);
  EXPECT_EQ(r.Comms.ConnectionType, CString(L"UDP")); // "Undefined" becomes the box's UDP link
  EXPECT_EQ(r.Comms.DestinationPort, 422);
}

TEST(KordelIdentity, NamesAndStrings)
{
  CKordel driver;
  EXPECT_EQ(driver.Identifier(), CString(L"Kordel"));
  EXPECT_EQ(driver.StringID(), 15869u);
  CString name;
  EXPECT_TRUE(name.LoadString(driver.StringID()));
  EXPECT_EQ(name, CString(L"Qelv Kordel"));
  std::vector<MenuTree> menus;
  // One menu entry uses one id: starting at 500, the next free id is 501.
  EXPECT_EQ(driver.GetControlMenuIDs(500, menus), 501);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].text, CString(L"Valve offsets..."));
  EXPECT_EQ(menus[0].bitmapId, 15098u);
  driver.SetRazorivMode(true);
  menus.clear();
  // The entry is gone in this mode but the answer is still 501, so ids handed out after it do not
  // shift.
  EXPECT_EQ(driver.GetControlMenuIDs(500, menus), 501);
  EXPECT_TRUE(menus.empty());
  EXPECT_EQ(driver.FirmwareVersion(), CString());
  EXPECT_TRUE(driver.ShouldRetryCommsOpen());
  EXPECT_TRUE(driver.CommsDisconnected());
  EXPECT_FALSE(driver.SendAndReceive(KORDEL_SetSmartLink, nullptr)); // closed: false at once
  EXPECT_EQ(driver.LastSentCrossSlope(), -1);
  std::vector<CSlopeSensor*> slopes;
  driver.GetSlopeSensors(slopes);
  ASSERT_EQ(slopes.size(), 3u);
  EXPECT_EQ(slopes[0]->MountPoint(), SLOPE_MOUNT_IMPLEMENT);
  EXPECT_EQ(slopes[0]->Axis(), SLOPE_AXIS_MAIN);
  EXPECT_EQ(slopes[1]->MountPoint(), SLOPE_MOUNT_BODY);
  EXPECT_EQ(slopes[2]->Axis(), SLOPE_AXIS_CROSS);
  EXPECT_EQ(slopes[2]->Identifier(), CString(L"Kordel"));
  std::vector<C2DElevationSensor*> elevations;
  driver.GetElevationSensors(elevations);
  EXPECT_EQ(elevations.size(), 4u);
}

} // namespace

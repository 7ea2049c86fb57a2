// The paving family's machine files: a machine made fresh and saved, read back by a new machine
// and saved again, writes the same bytes from its first save on, whatever the paver.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/machine/GuidanceWorker.h"
#include "rigvane/machine/MachineFactory.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

using namespace pavertest;

std::string Bytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// (header) -> a machine made as the program makes a new one: of the header alone.
using FreshMaker = std::function<std::unique_ptr<CMachine>(const XMLMachine&)>;
// (name, file read from disk) -> the machine the program makes of a saved file.
using FileMaker = std::function<std::unique_ptr<CMachine>(const CString&, CXMLMachineFile&)>;

std::unique_ptr<CMachine> FromFactory(const XMLMachine& header)
{
  return std::unique_ptr<CMachine>(CMachineFactory::Instance()->CreateMachine(header));
}

std::unique_ptr<CMachine> FromFactoryFile(const CString& name, CXMLMachineFile& file)
{
  return std::unique_ptr<CMachine>(CMachineFactory::Instance()->CreateMachine(name, &file));
}

// The dual paver has no row of its own: the test paver is made as the factory makes a paver.
std::unique_ptr<CMachine> DualPaverFresh(const XMLMachine& header)
{
  CXMLMachineFile file;
  file.NewDocument();
  file.CreateHeader(header);
  file.ModifyHeader(header, 0);
  auto paver = std::make_unique<TestPaver>(header.Name, file);
  paver->UpdateParametersFromXML(file);
  return paver;
}

std::unique_ptr<CMachine> DualPaverFromFile(const CString& name, CXMLMachineFile& file)
{
  auto paver = std::make_unique<TestPaver>(name, file);
  paver->UpdateParametersFromXML(file);
  return paver;
}

struct PaverCase {
  const wchar_t* type;
  const wchar_t* sensorType;
  const wchar_t* mount;
  const wchar_t* control;
  FreshMaker fresh;
  FileMaker fromFile;
};

// Runs with the program's version text set, as the program sets it at start-up (a file without
// one reads as written by an old version, whose offsets the asphalt table converts).
class PaverFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    m_version = _halvexApplicationVersion();
    _setHalvexApplicationVersion(L"1.0.0.0");
  }
  void TearDown() override { _setHalvexApplicationVersion(m_version.c_str()); }

  // Reads the file at `path` into a machine made by `make` and saves it there again.
  static void ReadAndSave(const FileMaker& make, const CString& path)
  {
    CXMLMachineFile file;
    ASSERT_TRUE(file.ReadFromFile(path));
    std::unique_ptr<CMachine> machine = make(L"Paver 3", file);
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(machine->SaveXML(path, false));
  }

  // The new machine's header: "Paver 3" of that type with those choices.
  static XMLMachine Header(const PaverCase& c)
  {
    XMLMachine header;
    header.Name = L"Paver 3";
    header.Type = c.type;
    header.CurrentSensorType = c.sensorType;
    header.CurrentMountPoint = c.mount;
    header.CurrentControlType = c.control;
    return header;
  }

  // The machine file, in the test's own folder; each case starts without it.
  testsupport::TempFolder m_folder{"paverfiles"};
  const std::filesystem::path m_path = m_folder.Path() / "Paver.mx3";
  const CString m_pathText = platform::FromUtf8(m_path.string());
  std::wstring m_version;
};

TEST_F(PaverFiles, AFreshMachineSavedReadAndSavedAgainIsByteIdenticalFromTheFirstSave)
{
  const PaverCase cases[] = {
      {L"Concrete Paver", L"GPS", L"Implement Left and Right", L"Gomaco G+", FromFactory, FromFactoryFile},
      {L"Concrete Paver", L"TotalStation", L"Dual Sensors", L"Wirtgen SP", FromFactory, FromFactoryFile},
      {L"Concrete Paver", L"", L"", L"", FromFactory, FromFactoryFile},
      {L"Concrete Screed", L"GPS", L"Implement Left and Right", L"Zuzizoru", FromFactory, FromFactoryFile},
      {L"MillingMachine", L"GPS", L"Implement Left and Right", L"Roadtec", FromFactory, FromFactoryFile},
      {L"Trimmer", L"GPS", L"Implement Left and Right", L"Kordel", FromFactory, FromFactoryFile},
      {L"Asphalt Paver", L"GPS", L"Implement Left and Right", L"NavitronicCAN", FromFactory, FromFactoryFile},
      {L"Test Paver", L"GPS", L"Dual Sensors", L"Gomaco G+", DualPaverFresh, DualPaverFromFile},
      {L"Test Paver", L"", L"", L"", DualPaverFresh, DualPaverFromFile},
  };
  // Made of the header alone (a new machine of the office), or read from a file that holds only
  // the header (as the setup wizard leaves a new machine's file before the machine saves it).
  for (const bool fromHeaderFile : {false, true})
    for (const PaverCase& c : cases) {
      SCOPED_TRACE(CStringA(CString(c.type) + L" / " + c.sensorType + L" / " + c.mount + L" / " + c.control +
                            (fromHeaderFile ? L" / from a header file" : L""))
                       .GetString());
      ASSERT_TRUE(m_folder.Made());
      std::error_code ignored;
      std::filesystem::remove(m_path, ignored);
      const XMLMachine header = Header(c);
      if (fromHeaderFile) {
        CXMLMachineFile file;
        ASSERT_TRUE(file.NewDocument() && file.CreateHeader(header) && file.WriteToFile(m_pathText, true));
        ReadAndSave(c.fromFile, m_pathText);
      } else {
        std::unique_ptr<CMachine> fresh = c.fresh(header);
        ASSERT_NE(fresh, nullptr);
        ASSERT_EQ(fresh->Identifier(), CString(c.type));
        ASSERT_TRUE(fresh->SaveXML(m_pathText, false));
      }
      const std::string first = Bytes(m_path);
      ASSERT_NE(first.find("<Paver>"), std::string::npos);

      for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ReadAndSave(c.fromFile, m_pathText);
        EXPECT_EQ(Bytes(m_path), first);
      }
    }
}

// A file the earlier saves wrote keeps its order (the paver record's sonic offsets after the
// inserter's fields): it reads, and a save leaves it as it is.
TEST_F(PaverFiles, AFileInTheEarlierOrderReadsAndHoldsStill)
{
  ASSERT_TRUE(m_folder.Made());
  const PaverCase dual{L"Test Paver", L"GPS", L"Dual Sensors", L"Gomaco G+", DualPaverFresh, DualPaverFromFile};
  ASSERT_TRUE(DualPaverFresh(Header(dual))->SaveXML(m_pathText, false));

  // The earlier layout, made of the current one: the sonic offsets moved behind the last field.
  std::string text = Bytes(m_path);
  const std::string leftSonic = "<Offset2D>\r\n                <Name>Left Sonic</Name>";
  const std::size_t from = text.find(leftSonic);
  ASSERT_NE(from, std::string::npos);
  const std::size_t lineStart = text.rfind("\r\n", from) + 2;
  const std::string lastField = "</RightElevationOffset>\r\n";
  const std::size_t tail = text.find(lastField, from);
  const std::size_t offsetsEnd = text.find("<InsertOffset0>", from);
  ASSERT_NE(tail, std::string::npos);
  ASSERT_NE(offsetsEnd, std::string::npos);
  const std::size_t offsetsEndLine = text.rfind("\r\n", offsetsEnd) + 2;
  const std::string offsets = text.substr(lineStart, offsetsEndLine - lineStart);
  const std::string earlier = text.substr(0, lineStart) +
                              text.substr(offsetsEndLine, tail + lastField.size() - offsetsEndLine) +
                              offsets + text.substr(tail + lastField.size());
  ASSERT_NE(earlier, text);
  std::ofstream(m_path, std::ios::binary | std::ios::trunc) << earlier;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(m_pathText));
  XMLMachine stored;
  ASSERT_TRUE(file.ExtractHeader(stored, 0));
  XMLPaver record;
  ASSERT_TRUE(file.ExtractRecord(record, 0));
  EXPECT_EQ(record.LeftSonicOffset.Name, CString(L"Left Sonic"));
  EXPECT_EQ(record.RightSonicOffset.Name, CString(L"Right Sonic"));
  ReadAndSave(DualPaverFromFile, m_pathText);
  EXPECT_EQ(Bytes(m_path), earlier);
}

// ---- Reading a file while the event thread runs ----

// A paver whose event passes read what a reading of its file sets: the sensor baseline its
// heading is measured by.
class ReloadPaver : public TestPaver {
public:
  using TestPaver::TestPaver;
  std::atomic<int> passes{0};
  std::atomic<bool> baselineSeen{true};
  void EventOccurred(HANDLE event) override
  {
    TestPaver::EventOccurred(event);
    const double baseline = SensorBaseline();
    if (!(std::fabs(baseline - kHalfPi) < 1e-12))
      baselineSeen.store(false);
    ++passes;
  }
  static constexpr double kHalfPi = 1.5707963267948966;
};

// The setup pages' Finish and a file change read the file again while the event thread runs:
// what the reading sets, the passes read in between (clean under TSan).
TEST(PaverFileReload, AReadingOfTheFileRunsBetweenTwoEventPasses)
{
  PaverFileSpec spec;
  const std::unique_ptr<CXMLMachineFile> file = PaverFile(spec);
  ReloadPaver paver(L"Paver 3", *file);
  paver.UpdateParametersFromXML(*file);
  PaverClock clock;
  paver.SetEventClock(&clock);
  GuidanceWorkerTiming workers;
  workers.WaitTimeout = 5;
  paver.SetGuidanceWorkerTiming(workers);
  ASSERT_TRUE(paver.OpenComms() || paver.EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return paver.EventThreadRunning(); }, std::chrono::seconds(30)));
  // Each round wakes a pass and reads the file while it runs, then waits for that pass: the
  // reading races the pass every round, and a reading taken back at once cannot starve the
  // event thread of its lock.
  for (int round = 0; round < 50; ++round) {
    const int before = paver.passes.load();
    clock.tick += 10;
    ::SetEvent(paver.RightPositionEvent());
    paver.UpdateParametersFromXML(*file);
    ASSERT_TRUE(testsupport::WaitFor([&] { return paver.passes.load() > before; }, std::chrono::seconds(30)))
        << "round " << round;
  }
  paver.ShutDownEventThread(false);
  paver.CloseComms();
  paver.SetEventClock(nullptr);
  EXPECT_GE(paver.passes.load(), 50);
  EXPECT_TRUE(paver.baselineSeen.load());
  EXPECT_DOUBLE_EQ(paver.SensorBaseline(), ReloadPaver::kHalfPi);
}

} // namespace

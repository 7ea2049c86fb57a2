// The built-in GNSS sensor against the stand-in geo-service program on loopback UDP: starting
// the program (once), turning its records into positions with the fixed quality, dropping reads
// that are not one record, ending only the program it started or the one of its own program
// file, carrying on without the program, and its fixed answers and machine-file record. The
// record decoder's cases leave the seeds of its fuzz target.
#include "SimTestSupport.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/gnss/BuiltInGPSSensor.h"
#include "dovrel/gnss/GeoServiceRecord.h"
#include "pemrin/XMLMachineFile.h"
#include "pemvis/GPSButtonFamily.h"
#include "platform/base/Path.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FreePort.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

namespace builtin_gps_test {

using namespace std::chrono_literals;
using simtest::MachineFileWith;
using simtest::TempFolder;

// Ceiling for the polled waits on sockets, threads and child processes. A wait that holds early
// goes on at once, so the figure costs time only in a failing test.
constexpr auto kPatience = 10s;

// Packs the angles in degrees and the height as three doubles of 8 bytes each: latitude at 0 to 7,
// longitude at 8 to 15, height at 16 to 23. The shift puts the lowest byte first whatever the
// host's byte order. 45.0 has the bits 0x4046800000000000, so bytes 5, 6 and 7 are 0x80, 0x46 and
// 0x40 and the five before them are zero.
std::string Record24(double latitude, double longitude, double height)
{
  std::string bytes(24, '\0');
  const double values[3] = {latitude, longitude, height};
  for (int v = 0; v < 3; ++v) {
    std::uint64_t bits = 0;
    // The copy takes the double's bit pattern, NaN and infinity included, without a conversion to
    // an integer value.
    std::memcpy(&bits, &values[v], sizeof bits);
    for (int i = 0; i < 8; ++i)
      bytes[static_cast<std::size_t>(v * 8 + i)] = static_cast<char>(bits >> (8 * i));
  }
  return bytes;
}

// Each call sends one datagram to the loopback address. Two records joined in one string therefore
// arrive in a single read, which is how the tests produce an oversized read.
void SendTo(std::uint16_t port, const std::string& bytes)
{
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // Port and address go into the socket address in network byte order, hence htons and htonl.
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  ::close(fd);
}

// Tells whether a process still runs, counting a zombie as ended. A child that has exited but has
// not been waited for still answers signal 0, so without the look at its state a wait for its end
// could run out.
bool Alive(pid_t pid)
{
  // Signal 0 delivers nothing and only checks that the process exists. Zero and negative numbers
  // are refused first because kill takes them as process groups.
  if (pid <= 0 || ::kill(pid, 0) != 0)
    return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // The command name stands in parentheses and may itself hold spaces or parentheses, so the
  // search runs from the end. In "42 (a b) S 1" the last parenthesis is at 7 and the state letter
  // at 9. If the process went away before the read, the text is empty and the answer is false.
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// A program folder holding a copy of the stand-in geo-service program under the service's file
// name (or that name as a user's folder may spell it), with its settings; a folder of the name
// given (UTF-8) inside the temporary one, when given.
class ServiceFolder {
public:
  // Each object gets its own copy of the program, so two folders hold different program files of
  // the same name. Without the program only the settings are written, which gives the tests a
  // folder from which nothing can be started.
  explicit ServiceFolder(std::uint16_t port, bool withProgram = true, int recordsPerDatagram = 1,
                         const char* name = nullptr, std::string programName = "HalvexGeoService.exe")
      : m_programName(std::move(programName)), m_path(name ? m_folder.Path() / name : m_folder.Path())
  {
    std::filesystem::create_directories(m_path);
    if (withProgram) {
      std::filesystem::copy_file(GEOSERVICE_STANDIN, Program());
      // The owner's read, write and execute rights replace whatever mode the copy came with, so
      // that it can be run.
      std::filesystem::permissions(Program(), std::filesystem::perms::owner_all);
    }
    std::ofstream ini(m_path / "GeoService.ini");
    // Every test's service is set to the same place, 45 degrees north, 9 degrees east and 100
    // high, with a period of 10 ms. Tests that need other positions send them with SendTo.
    ini << "port=" << port << "\nlatitude=45.0\nlongitude=9.0\nheight=100.0\nperiod_ms=10\n"
        << "records_per_datagram=" << recordsPerDatagram << "\n";
  }
  std::filesystem::path Program() const { return m_path / m_programName; }
  const std::filesystem::path& Folder() const { return m_path; }
  // Goes from UTF-8 to the wide text the settings take, with a slash at the end to mark it as a
  // folder.
  CString FolderText() const { return CString(platform::PathFromUtf8(m_path.string() + "/").c_str()); }
  // The processes started from this folder, in order.
  std::vector<pid_t> Started() const
  {
    // Reads pairs of a word and a process number from the log beside the program. The list has one
    // entry for each start, so its size shows whether a second copy was launched. Before the log
    // exists the list is empty, and callers poll until the entry appears.
    std::vector<pid_t> pids;
    std::ifstream log(m_path / "GeoService.log");
    std::string word;
    long pid = 0;
    while (log >> word >> pid)
      pids.push_back(static_cast<pid_t>(pid));
    return pids;
  }

private:
  // The order of these members matters: they are initialised as declared, and m_path is built from
  // m_folder.
  std::string m_programName;
  TempFolder m_folder;
  std::filesystem::path m_path;
};

// The sensor with its messages recorded instead of shown.
class TestBuiltIn : public CBuiltInGPSSensor {
public:
  // CGPS is a virtual base, so this most derived class has to construct it itself; the arguments
  // CBuiltInGPSSensor would pass on to it are not used.
  TestBuiltIn(CXMLMachineFile& file, HANDLE change, const BuiltInGPSSettings& settings,
              ButtonFactory buttons = {})
      : CGPS(L"Body", file, change, buttons), CBuiltInGPSSensor(L"Body", file, change, buttons, {}, settings)
  {
  }
  // Closes the link while the whole object still exists, so a test that leaves early on a failed
  // assertion also ends its connection.
  ~TestBuiltIn() override { CloseComms(); }
  // Sets the flag directly, since StartFastPositioning refuses. The tests can then see how the
  // sensor answers with the flag already on.
  void SetFast(bool on) { m_bFastPositioning.store(on); }
  void QuickOpenRetries()
  {
    // Takes the present waits, changes the one pause and puts them back, so the other waits keep
    // their values.
    CommsWaits waits = Comms()->Waits();
    waits.UdpOpenRetryPause = 0;
    Comms()->SetWaits(waits);
  }
};

// Supplies the machine file, the change event and the message recorder that the sensors under test
// share. Sensors are locals of the test bodies, so they are gone before TearDown closes the event
// and before the recorder's members are destroyed.
class BuiltInSensor : public ::testing::Test {
protected:
  BuiltInGPSSettings Settings(std::uint16_t port, const CString& folder)
  {
    BuiltInGPSSettings settings;
    settings.Port = port;
    settings.ProgramFolder = folder;
    settings.ReadTimeout = 10;
    // The callback holds a pointer to the fixture, so a sensor made with these settings must not
    // outlive it. The lock lets the sensor report from another thread while the test reads the
    // list.
    settings.ShowMessage = [this](UINT id) {
      std::lock_guard lock(m_lock);
      m_shown.push_back(id);
    };
    return settings;
  }
  // Hands out a copy made under the lock, so the caller can compare it while further messages may
  // still be added.
  std::vector<UINT> Shown()
  {
    std::lock_guard lock(m_lock);
    return m_shown;
  }
  // The attempt goes on after OpenComms returns, so this waits until it is over. That means either
  // outcome: callers check GetCommsState to learn whether the link is connected.
  void Open(TestBuiltIn& sensor)
  {
    sensor.OpenComms(true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return !sensor.Connecting(); }, kPatience));
  }
  void TearDown() override
  {
    if (m_change)
      ::CloseHandle(m_change);
  }

  std::unique_ptr<CXMLMachineFile> m_file = MachineFileWith(simtest::Record());
  // An auto-reset event that starts unsignalled. A successful wait takes the signal away, so a
  // second successful wait proves that the sensor signalled again.
  HANDLE m_change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::mutex m_lock;
  std::vector<UINT> m_shown;
};

TEST(GeoServiceRecord, OnlyOneWholeRecordOfFiniteValuesInRangeDecodes)
{
  struct Case {
    const char* name;
    std::string bytes;
    bool decodes;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The limits belong to the range: -90.0 and 180.0 decode, while 90.0001 and -180.5 do not. The
  // length must be exactly 24 bytes, so 23, 25 and 48 are refused even where the first 24 bytes
  // would make a good record.
  const Case cases[] = {
      {"one record", Record24(45.0, 9.0, 100.0), true},
      {"the poles and the date line", Record24(-90.0, 180.0, -30.0), true},
      {"nothing", std::string(), false},
      {"a part", Record24(45.0, 9.0, 100.0).substr(0, 23), false},
      {"a record and a byte", Record24(45.0, 9.0, 100.0) + "x", false},
      {"two records at once", Record24(45.0, 9.0, 100.0) + Record24(46.0, 9.0, 100.0), false},
      {"latitude beyond the pole", Record24(90.0001, 9.0, 100.0), false},
      {"longitude beyond the date line", Record24(45.0, -180.5, 100.0), false},
      {"not a number", Record24(nan, 9.0, 100.0), false},
      {"an infinite height", Record24(45.0, 9.0, inf), false},
  };
  int seed = 0;
  for (const Case& c : cases) {
    // Seeds are named by position in the table, case0 to case9, so a case put in the middle
    // renames those after it.
    testsupport::LeaveFuzzSeed("geoservicerecord", "case" + std::to_string(seed++), c.bytes);
    // The starting values are ones no case would decode to, so a refused record that still wrote
    // its latitude shows up below.
    geo_llh out{1.0, 2.0, 3.0};
    EXPECT_EQ(DecodeGeoServiceRecord(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), out),
              c.decodes)
        << c.name;
    if (!c.decodes) {
      EXPECT_EQ(out.lat, 1.0) << c.name;
    }
  }
  geo_llh out{};
  const std::string record = Record24(45.0, 9.0, 100.0);
  ASSERT_TRUE(DecodeGeoServiceRecord(reinterpret_cast<const unsigned char*>(record.data()), record.size(), out));
  // Angles come out in radians and the height unchanged: 45 degrees is pi/4 and 9 degrees is
  // pi/20. The comparison is exact, so a conversion that rounds differently in the last bit fails
  // here.
  EXPECT_EQ(out.lat, 0.7853981633974483);
  EXPECT_EQ(out.lon, 0.15707963267948966);
  EXPECT_EQ(out.height, 100.0);
}

TEST_F(BuiltInSensor, StartsTheServiceAndTurnsItsRecordsIntoPositions)
{
  // The one port goes both into the service's settings file and into the sensor's settings; the
  // two meet only through it.
  const std::uint16_t port = testsupport::FreeUdpPort();
  ServiceFolder service(port);
  TestBuiltIn sensor(*m_file, m_change, Settings(port, service.FolderText()));
  Open(sensor);
  ASSERT_EQ(sensor.GetCommsState(), COMMS_CONNECTED);
  EXPECT_TRUE(sensor.MonitorRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.PosFix() == 2; }, kPatience));
  EXPECT_EQ(sensor.PosLatitude(), 0.7853981633974483);
  EXPECT_EQ(sensor.PosLongitude(), 0.15707963267948966);
  EXPECT_EQ(sensor.PosHeight(), 100.0);
  EXPECT_EQ(sensor.PosNumberOfSVs(), 6);
  EXPECT_EQ(sensor.PosNumberOfGPSSVs(), 6);
  EXPECT_EQ(sensor.PosNumberOfGLOSVs(), 0);
  EXPECT_TRUE(sensor.CheckAcceptablePositionQuality());
  // Positions reach the machine at the service's rate.
  EXPECT_EQ(::WaitForSingleObject(m_change, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(::WaitForSingleObject(m_change, 10000), WAIT_OBJECT_0);
  // Fast positioning cannot be switched on; positions keep coming.
  EXPECT_FALSE(sensor.StartFastPositioning());
  EXPECT_EQ(::WaitForSingleObject(m_change, 10000), WAIT_OBJECT_0);

  // The process number has to be taken from the log before the close, because the checks after it
  // ask whether this very process ended.
  const std::vector<pid_t> started = service.Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(Alive(started[0]));
  EXPECT_TRUE(sensor.CloseComms());
  EXPECT_EQ(sensor.GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(sensor.MonitorRunning());
  // Polled, as the process may need a moment to end after CloseComms has returned.
  EXPECT_TRUE(testsupport::WaitFor([&] { return !Alive(started[0]); }, kPatience));
  EXPECT_TRUE(Shown().empty());
  // The program file stays where it is.
  EXPECT_TRUE(std::filesystem::exists(service.Program()));
  // Closing again, with nothing running, shows nothing.
  EXPECT_TRUE(sensor.CloseComms());
  EXPECT_TRUE(Shown().empty());
}

// The program in a folder whose name holds letters beyond ASCII (a user's home named so) starts
// and ends as anywhere else.
TEST_F(BuiltInSensor, AServiceInAFolderNamedBeyondASCIIStartsAndEnds)
{
  const std::uint16_t port = testsupport::FreeUdpPort();
  ServiceFolder service(port, true, 1, "Jos\u00e9 \u0394\u03b9\u03ac\u03bd\u03b1");
  TestBuiltIn sensor(*m_file, m_change, Settings(port, service.FolderText()));
  Open(sensor);
  ASSERT_EQ(sensor.GetCommsState(), COMMS_CONNECTED);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.PosFix() == 2; }, kPatience));
  const std::vector<pid_t> started = service.Started();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(sensor.CloseComms());
  EXPECT_TRUE(testsupport::WaitFor([&] { return !Alive(started[0]); }, kPatience));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(BuiltInSensor, AServiceThatRunsAlreadyIsNotStartedAgainAndIsEndedOnClose)
{
  const std::uint16_t port = testsupport::FreeUdpPort();
  ServiceFolder service(port);
  testsupport::ChildProcess running({service.Program().string()});
  ASSERT_TRUE(running.Started());
  // The log entry shows that the program is up. Opening the sensor earlier could let it look
  // before there is a process to find.
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.Started().size() == 1; }, kPatience));

  TestBuiltIn sensor(*m_file, m_change, Settings(port, service.FolderText()));
  Open(sensor);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.PosFix() == 2; }, kPatience));
  // The count is read once positions arrive, when the sensor has already decided whether to start
  // a copy; it still holds only the start made by the test.
  EXPECT_EQ(service.Started().size(), 1u);
  sensor.CloseComms();
  // Its program file is the sensor's: it is the sensor's service, and it ends.
  EXPECT_NE(running.Wait(10s), -1);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(BuiltInSensor, AServiceRunningFromItsFileAsTheFolderSpellsItIsNotStartedAgain)
{
  // The program file as a user's folder holds it, and the program folder as the settings name
  // it: the platform's file layer finds the one file from either spelling.
  struct Case {
    const char* name;
    const char* programFile;
    bool driveFolder; // the folder as "V:\\", the drive standing for it
  };
  const Case cases[] = {
      {"the program file in another case", "halvexgeoservice.exe", false},
      {"the folder as a drive path", "HalvexGeoService.exe", true},
      {"both", "HALVEXGEOSERVICE.EXE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint16_t port = testsupport::FreeUdpPort();
    // The copy is stored under the case's spelling, so the name on disk can differ in letter case
    // from the usual one.
    ServiceFolder service(port, true, 1, nullptr, c.programFile);
    testsupport::ChildProcess running({service.Program().string()});
    ASSERT_TRUE(running.Started());
    ASSERT_TRUE(testsupport::WaitFor([&] { return service.Started().size() == 1; }, kPatience));

    const char* saved = std::getenv("VELMORA_DRIVE_V");
    // Kept as a string of its own, because the pointer from getenv may no longer be valid once
    // setenv changes the variable.
    const std::string savedValue = saved ? saved : "";
    if (c.driveFolder)
      ::setenv("VELMORA_DRIVE_V", service.Folder().c_str(), 1);
    {
      // The inner block destroys the sensor before the variable is put back, since its folder
      // "V:\\" means this service's folder only while the variable is set.
      TestBuiltIn sensor(*m_file, m_change,
                         Settings(port, c.driveFolder ? CString(L"V:\\") : service.FolderText()));
      Open(sensor);
      ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.PosFix() == 2; }, kPatience));
      // The one running is the sensor's service: no second copy beside it, and it ends on close.
      const bool startedOnce = service.Started().size() == 1;
      EXPECT_TRUE(startedOnce) << service.Started().size() << " copies started";
      sensor.CloseComms();
      // With a second copy started, the failure is already recorded and the first process need not
      // end on close, so the wait for it is left out.
      if (startedOnce) {
        EXPECT_NE(running.Wait(10s), -1);
      }
    }
    if (saved)
      ::setenv("VELMORA_DRIVE_V", savedValue.c_str(), 1);
    else
      ::unsetenv("VELMORA_DRIVE_V");
    // Ends copies that a failed case left behind, so that they do not go on sending during the
    // cases that follow. The process the test started itself is passed over.
    for (pid_t pid : service.Started())
      if (pid != running.Pid() && Alive(pid))
        ::kill(pid, SIGTERM);
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(BuiltInSensor, ClosingEndsItsOwnServiceAndNotAProgramOfTheSameNameElsewhere)
{
  const std::uint16_t port = testsupport::FreeUdpPort();
  // This one sends to a port of its own, so the fix seen later can only come from the sensor's own
  // service.
  ServiceFolder elsewhere(testsupport::FreeUdpPort());
  testsupport::ChildProcess other({elsewhere.Program().string()});
  ASSERT_TRUE(testsupport::WaitFor([&] { return elsewhere.Started().size() == 1; }, kPatience));

  ServiceFolder service(port);
  TestBuiltIn sensor(*m_file, m_change, Settings(port, service.FolderText()));
  Open(sensor);
  // A program of the same name elsewhere is not this sensor's service: its own one starts.
  ASSERT_TRUE(testsupport::WaitFor([&] { return service.Started().size() == 1; }, kPatience));
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.PosFix() == 2; }, kPatience));
  const pid_t own = service.Started()[0];
  sensor.CloseComms();
  EXPECT_TRUE(testsupport::WaitFor([&] { return !Alive(own); }, kPatience));
  // With no time to wait, -1 means that the process has not ended. The check comes after the
  // sensor's own service is gone, when the closing has had its effect.
  EXPECT_EQ(other.Wait(0ms), -1);
  EXPECT_TRUE(Alive(other.Pid()));
}

TEST_F(BuiltInSensor, WithoutTheServiceItSaysSoAndConnectsAllTheSame)
{
  const std::uint16_t port = testsupport::FreeUdpPort();
  ServiceFolder empty(port, false);
  TestBuiltIn sensor(*m_file, m_change, Settings(port, empty.FolderText()));
  Open(sensor);
  // Exactly one message, although the connection is made all the same. The count after the close
  // at the end shows that closing adds none.
  EXPECT_EQ(Shown(), std::vector<UINT>{IDS_GEOSERVICE_START_FIRST});
  EXPECT_EQ(sensor.GetCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(sensor.PosFix(), 0);

  // Two records in one read are dropped, as is a record out of range; the fix stays.
  SendTo(port, Record24(10.0, 9.0, 100.0) + Record24(10.0, 9.0, 100.0));
  // The counter tells when the datagram has been read. Checking the fix without this wait could
  // pass merely because nothing had arrived yet.
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.DiscardedReads() == 1; }, kPatience));
  SendTo(port, Record24(91.0, 9.0, 100.0));
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.DiscardedReads() == 2; }, kPatience));
  EXPECT_EQ(sensor.PosFix(), 0);
  // The event has stayed unsignalled since the sensor was opened, so neither the connection nor a
  // dropped read wakes the machine.
  EXPECT_EQ(::WaitForSingleObject(m_change, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // One record is a position.
  SendTo(port, Record24(20.0, 9.0, 100.0));
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.PosFix() == 2; }, kPatience));
  EXPECT_DOUBLE_EQ(sensor.PosLatitude(), 20.0 * simtest::kDegree);
  EXPECT_EQ(::WaitForSingleObject(m_change, 10000), WAIT_OBJECT_0);
  sensor.CloseComms();
  EXPECT_EQ(Shown().size(), 1u);
}

// A fix is the link's it came on: closed and opened again with no service sending, the sensor
// shows no fix and no acceptable position until a record of the new link comes.
TEST_F(BuiltInSensor, AReopenedLinkHasNoFixBeforeItsOwnFirstRecord)
{
  const std::uint16_t port = testsupport::FreeUdpPort();
  ServiceFolder empty(port, false);
  TestBuiltIn sensor(*m_file, m_change, Settings(port, empty.FolderText()));
  Open(sensor);
  SendTo(port, Record24(20.0, 9.0, 100.0));
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.PosFix() == 2; }, kPatience));

  sensor.CloseComms();
  // Read straight after the close and without polling: the fix has to be gone by the time
  // CloseComms returns.
  EXPECT_EQ(sensor.PosFix(), 0) << "the closed link's fix";
  Open(sensor);
  ASSERT_EQ(sensor.GetCommsState(), COMMS_CONNECTED);
  EXPECT_EQ(sensor.PosFix(), 0) << "the fix of the link before the close counts as the new one's";
  EXPECT_FALSE(sensor.CheckAcceptablePositionQuality());

  // A latitude other than the first link's 20 degrees, so the check below cannot be met by the old
  // position.
  SendTo(port, Record24(21.0, 9.0, 100.0));
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.PosFix() == 2; }, kPatience));
  EXPECT_DOUBLE_EQ(sensor.PosLatitude(), 21.0 * simtest::kDegree);
  sensor.CloseComms();
}

TEST_F(BuiltInSensor, AServiceSendingTwoRecordsADatagramDeliversNothing)
{
  const std::uint16_t port = testsupport::FreeUdpPort();
  ServiceFolder service(port, true, 2);
  TestBuiltIn sensor(*m_file, m_change, Settings(port, service.FolderText()));
  Open(sensor);
  // Each datagram holds 48 bytes and counts as one discarded read. Three of them show that the
  // service keeps sending and that no later read yields half of a datagram as a position.
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.DiscardedReads() >= 3; }, kPatience));
  EXPECT_EQ(sensor.PosFix(), 0);
  EXPECT_EQ(::WaitForSingleObject(m_change, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(BuiltInSensor, APortThatCannotBeOpenedCancelsTheAttempt)
{
  // Binding with port 0 lets the system choose a free port, and getsockname reads back which one.
  // The socket stays open until the end so that the port remains taken while the sensor tries to
  // open it.
  const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size);
  const std::uint16_t port = ntohs(address.sin_port);
  ServiceFolder empty(port, false);
  TestBuiltIn sensor(*m_file, m_change, Settings(port, empty.FolderText()));
  // Takes away the pause between attempts, so that the failure comes quickly; it must be set
  // before Open.
  sensor.QuickOpenRetries();
  Open(sensor);
  EXPECT_EQ(sensor.GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(sensor.MonitorRunning());
  ::close(holder);
}

TEST_F(BuiltInSensor, AnswersAsALinklessReceiver)
{
  // Declared before the sensor, so the counters still exist if its destruction destroys a button
  // that counts itself.
  int made = 0, destroyed = 0;
  struct CountedButton : CAutonomousGPSElevationControlButton {
    // A local class cannot use the function's variables, so the counters come in by reference.
    // Only the destruction counter is kept as a member, for the destructor to raise.
    CountedButton(CRedUruvoformation* t, CWnd* p, UINT id, int& made, int& destroyed)
        : CAutonomousGPSElevationControlButton(t, p, id), destroyed(destroyed)
    {
      ++made;
    }
    ~CountedButton() override { ++destroyed; }
    int& destroyed;
  };
  const std::uint16_t port = testsupport::FreeUdpPort();
  TestBuiltIn sensor(*m_file, m_change, Settings(port, CString(L"/nonexistent/")),
                     [&](CRedUruvoformation* t, CWnd* p, UINT id) { return new CountedButton(t, p, id, made, destroyed); });
  EXPECT_EQ(sensor.Identifier(), CString(L"BuildInGPSSSensor"));
  EXPECT_EQ(CBuiltInGPSSensor::StaticIdentifier(), CString(L"BuildInGPSSSensor"));
  EXPECT_EQ(sensor.StringID(), 15335u);
  EXPECT_EQ(sensor.ReceiverType(), 11);
  EXPECT_EQ(sensor.GetSetupMenuFlags(), 0x808000u);
  EXPECT_EQ(sensor.PosDistanceToBase(), 2e-308);
  EXPECT_TRUE(sensor.UsesSatelliteBasedDifferentialCorrections());
  EXPECT_FALSE(sensor.NeedAPreciseFixForHeadingCalcs());
  EXPECT_FALSE(sensor.SetMotionStatic());
  EXPECT_FALSE(sensor.SetMotionRoving());
  SYSTEMTIME time{};
  // A value to be wiped: the refused call clears the time, just as the base position below comes
  // back as zeros. The satellite record is treated differently and keeps its 5.
  time.wYear = 7;
  EXPECT_FALSE(sensor.GetUTCTime(time));
  EXPECT_EQ(time.wYear, 0);
  gps_SatelliteData satellite{};
  satellite.number = 5;
  for (int index : {0, -1, 3})
    EXPECT_FALSE(sensor.GetNthSatelliteData(index, satellite));
  EXPECT_EQ(satellite.number, 5);
  geo_llh base{1.0, 2.0, 3.0};
  EXPECT_FALSE(sensor.GetBroadcastBasePosition(base));
  EXPECT_EQ(base.lat, 0.0);
  EXPECT_EQ(base.height, 0.0);
  // With the flag forced on, the sensor must still refuse to start and report fast positioning as
  // inactive.
  sensor.SetFast(true);
  EXPECT_FALSE(sensor.StartFastPositioning());
  EXPECT_FALSE(sensor.FastPositioningActive());
  double covariance[6] = {};
  sensor.GetPosCovariance(covariance[0], covariance[1], covariance[2], covariance[3], covariance[4], covariance[5]);
  for (double term : covariance)
    EXPECT_EQ(term, 2e-308);
  EXPECT_TRUE(sensor.StopFastPositioning());
  // The mask is compared with its own earlier value, so the test holds for any default: the set
  // call has no effect.
  const int mask = sensor.PosElevationMask();
  sensor.SetPosElevationMask(mask + 5);
  EXPECT_EQ(sensor.PosElevationMask(), mask);

  CString message;
  {
    simtest::ScopedLocalization uncalibrated(simtest::ScopedLocalization::Uncalibrated);
    // The sensor was never opened here, yet the message is the one about the localization, so that
    // reason is given ahead of the missing connection.
    EXPECT_FALSE(sensor.PositionDataValid(message, false));
    CString expected;
    expected.LoadString(IDS_GPS_NO_LOCALIZATION);
    EXPECT_EQ(message, expected);
  }
  {
    simtest::ScopedLocalization calibrated(simtest::ScopedLocalization::Calibrated);
    EXPECT_FALSE(sensor.PositionDataValid(message, false)); // not connected
  }

  CSensorButton* first = sensor.GetButton(nullptr, 100);
  ASSERT_NE(first, nullptr);
  // The sensor owns its button: asking again destroys the earlier one, which is why made is 2 and
  // destroyed is 1. The pointer in first must not be used from here on.
  CSensorButton* second = sensor.GetButton(nullptr, 100);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(static_cast<CGPSElevationControlButton*>(second)->State().comms);
  sensor.DeleteButton();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(BuiltInSensor, ItsMachineFileRecordNamesItAndTheServicesLink)
{
  XMLGPS stored = simtest::Record();
  stored.Type = CBuiltInGPSSensor::StaticIdentifier();
  // Stored as TCP on purpose, so that UDP read back below proves that BuildXML replaced the link's
  // type.
  stored.Comms.ConnectionType = L"TCP";
  auto file = MachineFileWith(stored);
  const std::uint16_t port = testsupport::FreeUdpPort();
  TestBuiltIn sensor(*file, m_change, Settings(port, CString(L"/nonexistent/")));
  sensor.BuildXML(*file);
  XMLGPS record;
  record.Name = L"Body";
  record.Type = CBuiltInGPSSensor::StaticIdentifier();
  ASSERT_TRUE(file->ExtractRecord(record));
  EXPECT_EQ(record.Type, CString(L"BuildInGPSSSensor"));
  EXPECT_EQ(record.Comms.ConnectionType, CString(L"UDP"));
  EXPECT_EQ(record.Comms.ListenPort, port);
  // inet_addr gives the address in network byte order, and the record holds it in that same form.
  EXPECT_EQ(record.Comms.ListenIPAddress, inet_addr("127.0.0.1"));
  EXPECT_EQ(record.Comms.DestinationIPAddress, inet_addr("127.0.0.1"));
  // Written again, it stays one record.
  sensor.BuildXML(*file);
  XMLGPS second;
  second.Name = L"Body";
  second.Type = CBuiltInGPSSensor::StaticIdentifier();
  // The index counts from 0, so 1 asks for a second record of this name and type; there must be
  // none after two writes.
  EXPECT_FALSE(file->ExtractRecord(second, 1));
}

} // namespace builtin_gps_test

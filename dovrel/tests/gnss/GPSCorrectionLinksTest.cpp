// The links corrections reach the rover over: a radio on one of the receiver's serial ports woken
// through a pair of its pipes, the receiver's NTRIP and TCP/IP clients, the caster's table, and
// data tunnelled to a virtual port in ">>" messages; against the receiver simulator on loopback
// TCP with devices on its ports written from what the driver sends them.
#include "GPSTestSupport.h"

#include "dovrel/comms/NetworkCorrectionsDlg.h"
#include "dovrel/gnss/JMessageStream.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/tests/support/PipePeers.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>

namespace gps_correction_links_test {

using gnsstest::kPatience;
using gnsstest::ReceiverOnTcp;

// The length field, port letter and data of one tunnel frame, after its checksum was checked.
struct Frame {
  std::size_t Length = 0;
  char Port = 0;
  std::string Data;
};

Frame Unwrap(const std::string& frame)
{
  Frame f;
  EXPECT_GE(frame.size(), 9u);
  if (frame.size() < 9)
    return f;
  EXPECT_EQ(frame.substr(0, 2), ">>");
  f.Length = std::strtoul(frame.substr(2, 3).c_str(), nullptr, 16);
  EXPECT_EQ(frame.size(), 5 + f.Length + 1) << "length field against the frame";
  f.Port = frame[5];
  f.Data = frame.substr(6, frame.size() - 9);
  const std::uint8_t sum =
      gps_JCheckSum(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size() - 3);
  EXPECT_EQ(std::strtoul(frame.substr(frame.size() - 3, 2).c_str(), nullptr, 16), sum);
  EXPECT_EQ(frame.back(), '\n');
  return f;
}

std::string Pattern(std::size_t n)
{
  std::string data(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    data[i] = static_cast<char>((i * 37 + 11) & 0xFF); // every byte value, '\n' and '>' among them
  return data;
}

TEST(TunnelWrap, ThreeHundredBytesMakeTwoFullMessagesAndTheRest)
{
  const std::string data = Pattern(300);
  const std::string wrapped =
      CGPS::WrapTunnelData('c', reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  struct Case {
    const char* length;
    std::size_t bytes;
  };
  const Case cases[] = {{"083", 128}, {"083", 128}, {"02F", 44}};
  std::size_t at = 0;
  std::string joined;
  for (const Case& c : cases) {
    ASSERT_LT(at, wrapped.size());
    EXPECT_EQ(wrapped.substr(at + 2, 3), c.length);
    const std::string frame = wrapped.substr(at, 5 + 3 + c.bytes + 1);
    const Frame f = Unwrap(frame);
    EXPECT_EQ(f.Port, 'c');
    EXPECT_EQ(f.Data.size(), c.bytes);
    joined += f.Data;
    at += frame.size();
  }
  EXPECT_EQ(at, wrapped.size());
  EXPECT_EQ(joined, data);
}

TEST(TunnelWrap, DataBeyondOneWrapBufferIsRefusedNotOverflowed)
{
  // One write holds whole messages of at most kTunnelBufferSize bytes: the full ones and a last
  // one with what room remains past its 9 bytes of framing.
  const std::size_t full = CGPS::kTunnelBufferSize / (CGPS::kTunnelChunk + 9);
  const std::size_t room = CGPS::kTunnelBufferSize - full * (CGPS::kTunnelChunk + 9);
  ASSERT_GT(room, 9u);
  const std::size_t fits = full * CGPS::kTunnelChunk + room - 9;
  const std::string data = Pattern(fits + 1);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  const std::string most = CGPS::WrapTunnelData('a', bytes, fits);
  EXPECT_FALSE(most.empty());
  EXPECT_EQ(most.size(), CGPS::kTunnelBufferSize);
  EXPECT_TRUE(CGPS::WrapTunnelData('a', bytes, fits + 1).empty());
  EXPECT_TRUE(CGPS::WrapTunnelData('a', bytes, 0).empty());
}

// A correction radio on port b whose rover side is prepared at once and whose rover shut-downs
// are counted in `shutdowns`.
class ShutdownCountingRadio : public CGNSSRadio {
public:
  explicit ShutdownCountingRadio(int& shutdowns, int type) : m_shutdowns(shutdowns)
  {
    AddCorrectionType(radio_correction::kAll, type);
    AddPort(-1, 1);
    AddBaudrate(38400, 38400);
  }
  CString Identifier() const override { return L"TestRadio"; }
  UINT StringID() const override { return 0; }
  CStringA GRIL_ID() const override { return "test radio"; }
  CString TransportIdentifier() const override { return L"Serial"; }
  bool SetupRTKRover(CGPS*, bool& link, int& portIndex) override
  {
    link = false;
    portIndex = -1;
    return true;
  }
  void ShutdownRTKRover(CGPS*) override { ++m_shutdowns; }

private:
  int& m_shutdowns;
};

// A receiver that reports whether it uses land or satellite corrections as the test says.
class CorrectingGPS : public gnsstest::TestGPS {
public:
  using TestGPS::TestGPS;
  bool UsesDifferentialCorrections() override { return corrections; }
  bool UsesSatelliteBasedDifferentialCorrections() override { return satellite; }
  bool corrections = false;
  bool satellite = false;
};

// A close shuts the radio's rover side down only for a receiver that takes land corrections.
TEST(RoverClose, ARoverWithCorrectionsShutsItsRadioDownOnClose)
{
  struct Case {
    bool corrections, satellite;
    int shutdowns;
  };
  for (const Case c : {Case{true, false, 1}, Case{true, true, 0}, Case{false, false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.corrections << c.satellite);
    int shutdowns = 0;
    auto file = gnsstest::MachineFileWith(XMLGPS{});
    CorrectingGPS gps(L"Body", *file, nullptr);
    gps.SetWaits(gnsstest::FastWaits());
    gps.corrections = c.corrections;
    gps.satellite = c.satellite;
    gps.SetRadio(new ShutdownCountingRadio(shutdowns, GPS_CORRECTION_CMR));
    gps.ForceState(COMMS_CONNECTED);
    gps.CloseComms();
    EXPECT_EQ(shutdowns, c.shutdowns);
    gps.SetRadio(nullptr);
  }
}

class CorrectionLinks : public ReceiverOnTcp {
protected:
  void SetUp() override { Connect(); }
  // Whether `condition` came to hold. The driver asks for the link's state every five seconds of
  // receiver time: each look sends an epoch at once besides those of the running set, so that
  // time passes sooner.
  template <class Condition> bool WithEpochsUntil(Condition condition)
  {
    return testsupport::WaitFor(
        [&] {
          sim->EmitEpoch();
          return condition();
        },
        kPatience, std::chrono::milliseconds(1));
  }
  std::vector<std::string> WaitForFrames(std::size_t count)
  {
    EXPECT_TRUE(testsupport::WaitForQuickly([&] { return sim->Tunnelled().size() >= count; }, kPatience));
    return sim->Tunnelled();
  }
};

TEST_F(CorrectionLinks, TunnelledDataReachesTheReceiverInWrappedMessages)
{
  EXPECT_TRUE(gps->EnableGenericDataTunnelling(2, 38400));
  EXPECT_EQ(sim->CountOf("set,/par/cur/term/nelq/1,{echo,-1,n,/dev/ser/c}"), 1u);
  EXPECT_TRUE(gps->DataTunnellingInUse());
  const std::string data = Pattern(300);
  ASSERT_TRUE(gps->SendDataThroughTunnel(2, reinterpret_cast<const std::uint8_t*>(data.data()), 300));
  const std::vector<std::string> frames = WaitForFrames(3);
  ASSERT_EQ(frames.size(), 3u);
  std::string joined;
  const std::size_t lengths[] = {0x083, 0x083, 0x02F};
  for (std::size_t i = 0; i < 3; ++i) {
    const Frame f = Unwrap(frames[i]);
    EXPECT_EQ(f.Length, lengths[i]);
    EXPECT_EQ(f.Port, 'c');
    joined += f.Data;
  }
  EXPECT_EQ(joined, data);

  // A port the tunnel is not set up for takes nothing; once disabled, neither does this one.
  EXPECT_FALSE(gps->SendDataThroughTunnel(3, reinterpret_cast<const std::uint8_t*>(data.data()), 10));
  EXPECT_TRUE(gps->DisableDataTunnelling(2));
  EXPECT_FALSE(gps->DataTunnellingInUse());
  EXPECT_FALSE(gps->SendDataThroughTunnel(2, reinterpret_cast<const std::uint8_t*>(data.data()), 10));
  EXPECT_EQ(sim->Tunnelled().size(), 3u);
}

TEST_F(CorrectionLinks, AWriteLargerThanTheWrapBufferGoesOutWhole)
{
  // Port 0 is the command port itself, which cannot be a tunnel's end.
  EXPECT_FALSE(gps->EnableGenericDataTunnelling(0, 38400));
  ASSERT_TRUE(gps->EnableGenericDataTunnelling(5, 38400));
  const std::string data = Pattern(3 * CGPS::kTunnelBufferSize + 77);
  ASSERT_TRUE(gps->SendDataThroughTunnel(5, reinterpret_cast<const std::uint8_t*>(data.data()),
                                         static_cast<int>(data.size())));
  const std::size_t expected = (data.size() + CGPS::kTunnelChunk - 1) / CGPS::kTunnelChunk;
  const std::vector<std::string> frames = WaitForFrames(expected);
  ASSERT_EQ(frames.size(), expected);
  std::string joined;
  for (const std::string& frame : frames) {
    const Frame f = Unwrap(frame);
    EXPECT_LE(f.Data.size(), CGPS::kTunnelChunk);
    EXPECT_EQ(f.Port, 'f');
    joined += f.Data;
  }
  EXPECT_EQ(joined, data);
}

TEST_F(CorrectionLinks, CorrectionTunnelSetsTheInputModeOfItsKind)
{
  struct Case {
    int type;
    const char* output;
    const char* mode;
  };
  const Case cases[] = {
      {GPS_CORRECTION_CMR, "set,/par/cur/term/nelq/1,{cmr,-1,y,/dev/ser/b}", "set,/par/dev/ser/b/imode,cmr"},
      {GPS_CORRECTION_RTCM21, "set,/par/cur/term/nelq/1,{rtcm,-1,y,/dev/ser/b}", "set,/par/dev/ser/b/imode,rtcm"},
      {GPS_CORRECTION_RTCM30, "set,/par/cur/term/nelq/1,{rtcm3,-1,y,/dev/ser/b}", "set,/par/dev/ser/b/imode,rtcm3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const size_t outputs = sim->CountOf(c.output), modes = sim->CountOf(c.mode);
    EXPECT_TRUE(gps->EnableCorrectionDataTunnelling(1, 38400, c.type));
    EXPECT_EQ(sim->CountOf(c.output), outputs + 1);
    EXPECT_EQ(sim->CountOf(c.mode), modes + 1);
  }
}

TEST_F(CorrectionLinks, RadioIsWokenThroughAPairOfPipesAndCommandsWorkAgain)
{
  sim->AttachPortPeer("/dev/ser/c", gnsstest::RadioPeer{});
  const size_t offs = sim->CountOf("#OFF#");
  EXPECT_EQ(gps->EnableStandardRadio(2, 38400, L"generic UHF"), 1);
  const std::string heard = sim->PeerInput("/dev/ser/c");
  EXPECT_NE(heard.find("++++"), std::string::npos) << heard;
  EXPECT_NE(heard.find("ATO\r\n"), std::string::npos) << heard;
  // The driver set the radio's port to its rate and both echoes, and took both down again.
  EXPECT_GE(sim->CountOf("set,/par/dev/ser/c/rate,38400"), 1u);
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/c/echo,/dev/ser/a"), 1u);
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/a/echo,/dev/ser/c"), 1u);
  EXPECT_EQ(sim->CountOf("#OFF#"), offs + 1);
  // Each command of the closing went out once: its answer was read.
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/a/echo,/dev/null"), 2u);
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/c/echo,/dev/null"), 2u);
  EXPECT_EQ(sim->CommandPortEcho(), "");
  EXPECT_FALSE(gps->PipePairOpen());
  // Commands work again.
  EXPECT_TRUE(gps->SendGenericCommand("print,/par/pwr/bat/a", nullptr, 0, 0));
}

// The heading pair: the second receiver on port d is set up through a pair of pipes, then port d
// carries the first receiver's heading data as the moving base.
TEST_F(CorrectionLinks, SecondReceiverIsSetUpThroughPipesAndTheLinkBecomesTheMovingBase)
{
  sim->AttachPortPeer("/dev/ser/d", gnsstest::SecondReceiver{});
  const size_t identities = sim->CountOf("print,/par/rcv/id");
  EXPECT_TRUE(gps->SetOstrevelRover(3, 3, 1.0));
  const std::string heard = sim->PeerInput("/dev/ser/d");
  for (const char* row : {"set,hd/len/2,1.000", "em,/dev/ser/d,/msg/nelq/{BL}:0.1", "set,/par/dev/ser/d/imode,nelq"})
    EXPECT_NE(heard.find(row), std::string::npos) << row << " not given to the second receiver";
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/d/echo,/dev/ser/a"), 2u) << "the set-up pipe and the link's";
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/a/echo,/dev/ser/d"), 1u);
  EXPECT_EQ(sim->CountOf("print,/par/rcv/id"), identities + 1);
  for (const char* row : {"set,/par/dev/ser/d/rtscts,off", "set,/par/dev/ser/d/wsize,40", "set,/par/dev/ser/d/ewrap,on",
                          "em,/dev/ser/d,/msg/nelq/{RT,SI,rc,cp,2r,2p,PO,ET}:0.1"})
    EXPECT_EQ(sim->CountOf(row), 1u) << row;
  EXPECT_EQ(sim->CommandPortEcho(), "") << "the command port takes commands again";
  EXPECT_TRUE(gps->SendGenericCommand("print,/par/pwr/bat/a", nullptr, 0, 0));
}

TEST_F(CorrectionLinks, SecondReceiverPipeRefusedSetsUpNothing)
{
  sim->AttachPortPeer("/dev/ser/d", gnsstest::SecondReceiver{});
  sim->FailText("set,/par/dev/ser/d/echo,/dev/ser/a");
  EXPECT_FALSE(gps->SetOstrevelRover(3, 3, 1.0));
  EXPECT_EQ(sim->PeerInput("/dev/ser/d"), "") << "the second receiver was reached";
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/a/echo,/dev/ser/d"), 0u);
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/d/wsize,40"), 0u);
  EXPECT_EQ(sim->CommandPortEcho(), "");
}

TEST_F(CorrectionLinks, RadioThatRefusesIsReported)
{
  gnsstest::RadioPeer refusing;
  refusing.Answer = "ERROR\r\n";
  sim->AttachPortPeer("/dev/ser/b", refusing);
  EXPECT_EQ(gps->EnableStandardRadio(1, 19200, L"generic UHF"), 0);
  const std::string heard = sim->PeerInput("/dev/ser/b");
  // Two wake-ups, then the data mode asked for twice.
  std::size_t wakes = 0;
  for (std::size_t at = heard.find("++++"); at != std::string::npos; at = heard.find("++++", at + 4))
    ++wakes;
  EXPECT_EQ(wakes, 2u);
  EXPECT_EQ(sim->CommandPortEcho(), "");
}

TEST_F(CorrectionLinks, PipeHandlesAreCheckedAndReleased)
{
  int handle = gps->PipeOpen("/dev/ser/c", gps->Port().c_str(), 38400, 0, 8, 1);
  ASSERT_GE(handle, 0);
  EXPECT_FALSE(gps->PipePairOpen()); // one direction only
  // Sending needs a pipe out of the command port; this one leads into it.
  unsigned char buffer[8] = {};
  gps->PipeSend(handle, reinterpret_cast<const unsigned char*>("x"), 1);
  EXPECT_EQ(sim->PeerInput("/dev/ser/c"), "");
  EXPECT_EQ(gps->PipeReceive(7, buffer, 8, 10), 0);
  gps->PipeClose(handle);
  EXPECT_EQ(handle, -1);
  int again = -1;
  gps->PipeClose(again); // closing nothing is harmless
  EXPECT_EQ(gps->PipeOpen(nullptr, "/dev/ser/a", 9600, 0, 8, 1), -1);
  // The port's own input mode comes back.
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/c/imode,cmd"), 1u);
}

TEST_F(CorrectionLinks, NTRIPClientIsSetUpOnTheBestVirtualPort)
{
  int virtualPort = -1;
  ASSERT_TRUE(gps->SetNTRIPConnection(L"caster.test", 2101, L"surveyor", L"caster-secret", L"SITE1", virtualPort, 0,
                                      true, 0));
  // Firmware 3.5 and later without a modem profile: the mobile-data virtual port.
  EXPECT_EQ(virtualPort, 11);
  EXPECT_STREQ(CGPS::VirtualPortPath(virtualPort), "/dev/mvp/a");
  for (const char* line :
       {"set,/par/ntrip/caster/addr,\"caster.test\"", "set,/par/ntrip/caster/port,2101",
        "set,/par/ntrip/caster/user,\"surveyor\"", "set,/par/ntrip/caster/passwd,\"caster-secret\"",
        "set,/par/ntrip/data/port,/dev/mvp/a", "set,/par/pos/pd/netrtk,off", "set,/par/ntrip/caster/mountpt,\"SITE1\"",
        "set,/par/ntrip/caster/nmea,1", "set,/par/ntrip/mode,on"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
}

TEST_F(CorrectionLinks, WithoutAMountPointOnlyTheCasterTableIsPrepared)
{
  sim->SetCasterTable({"STR;SITE1;Yard;RTCM 3.2;;2;GPS+GLO;NET;XYZ;51.20;6.78;1;0;sNTRIP;none;B;N;9600;",
                       "STR;SITE2;Pit;CMR+;;2;GPS;NET;XYZ;51.30;6.80;0;0;sNTRIP;none;N;N;4800;"});
  int virtualPort = -1;
  ASSERT_TRUE(gps->SetNTRIPConnection(L"caster.test", 2101, L"surveyor", L"pw", L"", virtualPort, 0, true, 0));
  EXPECT_EQ(sim->CountOf("set,/par/ntrip/caster/nmea,0"), 1u);
  EXPECT_EQ(sim->CountOf("set,/par/ntrip/mode,on"), 0u);
  std::vector<CGPSNTRIPMountPoint> points;
  ASSERT_TRUE(gps->GetNTRIPMountPoints(points));
  ASSERT_EQ(points.size(), 2u);
}

TEST_F(CorrectionLinks, NTRIPSetUpThatFailsPartWayResetsTheEngine)
{
  sim->FailText("ntrip/caster/user");
  int virtualPort = -1;
  EXPECT_FALSE(gps->SetNTRIPConnection(L"caster.test", 2101, L"surveyor", L"pw", L"SITE1", virtualPort, 0, true, 0));
  EXPECT_EQ(sim->CountOf("set,/par/ntrip/caster/passwd"), 0u);
  EXPECT_EQ(sim->CountOf("set,/par/ntrip/mode,on"), 0u);
}

// A password or user that would end its quoted text early, or its command, is refused before
// anything of it reaches the receiver: the set-up fails and the caster is not switched on.
TEST_F(CorrectionLinks, NTRIPLoginThatWouldBreakItsCommandIsRefused)
{
  const struct {
    const wchar_t* user;
    const wchar_t* password;
  } cases[] = {
      {L"surveyor", L"pa\"ss"},
      {L"surveyor\",/par/ntrip/caster/passwd,\"x", L"pw"},
      {L"surveyor", L"pw\r\n%%set,/par/ntrip/caster/addr,\"elsewhere.test\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.password).GetString());
    int virtualPort = -1;
    EXPECT_FALSE(
        gps->SetNTRIPConnection(L"caster.test", 2101, c.user, c.password, L"SITE1", virtualPort, 0, true, 0));
    EXPECT_EQ(sim->CountOf("elsewhere.test"), 0u);
    EXPECT_EQ(sim->CountOf("set,/par/ntrip/caster/passwd"), 0u);
    EXPECT_EQ(sim->CountOf("set,/par/ntrip/mode,on"), 0u);
  }
}

TEST_F(CorrectionLinks, TCPIPClientNamesAddressPortAndDataPort)
{
  int virtualPort = -1;
  ASSERT_TRUE(gps->SetTCPIPConnection(virtualPort, 0, L"127.0.0.1", 7000, 0));
  EXPECT_EQ(virtualPort, 11);
  for (const char* line : {"set,/par/mobile/service,ip", "set,/par/mobile/ip/addr,127.0.0.1",
                           "set,/par/mobile/ip/port,7000", "set,/par/mobile/data/port,/dev/mvp/a",
                           "set,/par/mobile/mode,on"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
}

// The address goes out as the rest of its command line: one holding a line end would send what
// follows it as a command of its own, so it is refused and nothing of the link is set up.
TEST_F(CorrectionLinks, TCPIPAddressHoldingALineEndIsRefused)
{
  for (const wchar_t* address :
       {L"127.0.0.1\r\n%%set,/par/mobile/ip/port,9999", L"127.0.0.1\n%%set,/par/mobile/ip/port,9999"}) {
    int virtualPort = -1;
    EXPECT_FALSE(gps->SetTCPIPConnection(virtualPort, 0, address, 7000, 0));
    EXPECT_EQ(sim->CountOf("set,/par/mobile/ip/port,9999"), 0u);
    EXPECT_EQ(sim->CountOf("set,/par/mobile/ip/addr"), 0u);
    EXPECT_EQ(sim->CountOf("set,/par/mobile/mode,on"), 0u);
  }
}

// A command goes out from a buffer of its own size: cut to it, the address or password at its
// end would reach the receiver as another, shorter one. Such a value is refused and nothing of
// the link is set up.
TEST_F(CorrectionLinks, AValueTooLongForItsCommandIsRefused)
{
  // The address line holds 255 characters, 26 of them the command's own.
  const std::wstring fits = std::wstring(224, L'h') + L".test";
  const std::wstring tooLong = std::wstring(225, L'h') + L".test";
  int virtualPort = -1;
  EXPECT_FALSE(gps->SetTCPIPConnection(virtualPort, 0, tooLong.c_str(), 7000, 0));
  EXPECT_EQ(sim->CountOf("set,/par/mobile/ip/addr"), 0u);
  EXPECT_EQ(sim->CountOf("set,/par/mobile/mode,on"), 0u);
  ASSERT_TRUE(gps->SetTCPIPConnection(virtualPort, 0, fits.c_str(), 7000, 0));
  EXPECT_EQ(sim->CountOf("set,/par/mobile/ip/addr," + std::string(224, 'h') + ".test"), 1u);
  // A password longer than the receiver command's buffer.
  const std::wstring password(1100, L'p');
  EXPECT_FALSE(gps->SetNTRIPConnection(L"caster.test", 2101, L"surveyor", password.c_str(), L"SITE1",
                                       virtualPort, 0, false, 0));
  EXPECT_EQ(sim->CountOf("set,/par/ntrip/caster/passwd"), 0u);
  EXPECT_EQ(sim->CountOf("set,/par/ntrip/mode,on"), 0u);
}

TEST_F(CorrectionLinks, NoPPPConnectionHasNoStatus)
{
  int status = -5, speed = -5;
  EXPECT_FALSE(gps->GetPPPConnectionStatus(status, speed));
  EXPECT_EQ(status, -5);
  EXPECT_TRUE(gps->ClosePPPConnection());
}

TEST_F(CorrectionLinks, GSMModemIsSetUpAndItsLinkStateFollowsThePolls)
{
  sim->SetQueryAnswer("print,/par/ppp/state", "connecting");
  sim->SetQueryAnswer("print,/par/ppp/speed", "{115200}");
  ASSERT_TRUE(gps->EnablePPPOverGSM(2, L"0123456", L"1234", L""));
  for (const char* line : {"set,/par/modem/c/mode,off", "%%set,/par/modem/c/model,wavecom",
                           "set,/par/modem/c/pin,\"1234\"", "set,/par/modem/c/dial,0123456",
                           "set,/par/modem/c/mode,master"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
  EXPECT_EQ(gps->PPPModemPort(), 2);
  // The driver polls the link's state every 5 s of receiver time once a modem port is set.
  ASSERT_TRUE(WithEpochsUntil([&] { return sim->CountOf("%PPP_STATE%print,/par/ppp/state") >= 1; }));
  ASSERT_TRUE(WithEpochsUntil([&] { return gps->PPPState() == 2; }));
  int status = -1, speed = -1;
  ASSERT_TRUE(gps->GetPPPConnectionStatus(status, speed));
  EXPECT_EQ(status, 2);
  EXPECT_EQ(speed, 115200);
  sim->SetQueryAnswer("print,/par/ppp/state", "connected");
  ASSERT_TRUE(WithEpochsUntil([&] { return gps->PPPState() == 4; }));
  // Without an answer naming a rate the speed is the slowest.
  sim->SetQueryAnswer("print,/par/ppp/speed", "");
  ASSERT_TRUE(gps->GetPPPConnectionStatus(status, speed));
  EXPECT_EQ(status, 4);
  EXPECT_EQ(speed, 9600);
  EXPECT_TRUE(gps->ClosePPPConnection());
  EXPECT_EQ(gps->PPPModemPort(), -1);
  EXPECT_EQ(gps->PPPState(), 0);
  EXPECT_EQ(sim->CountOf("set,/par/modem/c/mode,off"), 3u);
  EXPECT_FALSE(gps->GetPPPConnectionStatus(status, speed));
}

TEST_F(CorrectionLinks, ModemSetUpRefusedLeavesNoModemPort)
{
  sim->FailText("modem/b/dial");
  EXPECT_FALSE(gps->EnablePPPOverGSM(1, L"0123456", L"1234", L"telit"));
  EXPECT_EQ(sim->CountOf("%%set,/par/modem/b/model,telit"), 1u);
  EXPECT_EQ(gps->PPPModemPort(), -1);
  EXPECT_EQ(sim->CountOf("set,/par/modem/b/mode,master"), 0u);
  EXPECT_FALSE(gps->EnablePPPOverGSM(5, L"0", L"1", L""));
  int status = 0, speed = 0;
  EXPECT_FALSE(gps->GetPPPConnectionStatus(status, speed));
}

TEST_F(CorrectionLinks, GPRSOverAnExternalModemDialsUp)
{
  ASSERT_TRUE(gps->EnablePPPOverGPRS(1, 57600, L"*99#", L"4321", L"site.apn", L"op", L"op-secret", L"telit"));
  for (const char* line :
       {"%%set,/par/ppp/modem,telit", "set,/par/modem/b/pin,\"4321\"", "set,/par/ppp/debug,off",
        "set,/par/ppp/speed,57600", "set,/par/ppp/dialup/dial,\"*99#\"", "set,/par/ppp/dialup/user,\"op\"",
        "set,/par/ppp/dialup/passwd,\"op-secret\"", "set,/par/modem/b/mode,dialup"})
    EXPECT_EQ(sim->CountOf(line), 1u) << line;
  EXPECT_EQ(sim->CountOf("ppp/gprs"), 0u);
  EXPECT_EQ(gps->PPPModemPort(), 1);
  EXPECT_FALSE(gps->ModemProfileEnabled());
}

TEST_F(CorrectionLinks, GPRSThroughTheReceiversModemProfile)
{
  ASSERT_TRUE(gps->EnablePPPOverGPRS(2, 115200, L"*99#", L"", L"site.apn", L"op", L"", L"profile"));
  EXPECT_EQ(sim->CountOf("set,/par/com/c/profile,internet"), 1u);
  // The dial number under all three names; of the rest only what was given, then the off mode.
  const std::vector<std::string> commands = sim->Commands();
  std::vector<std::string> names;
  for (const std::string& c : commands)
    if (const std::size_t at = c.find("set,/par/com/c/vname,"); at != std::string::npos)
      names.push_back(c.substr(at + 21));
  const std::vector<std::string> expected{"cell.gprs.dial", "cell.csd.dial", "cell.cdma.dial",
                                          "cell.gprs.apn",  "ppp.name",      "cell.offmode"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(sim->CountOf("set,/par/com/c/vvalue,site.apn"), 1u);
  EXPECT_EQ(sim->CountOf("set,/par/com/c/mode,on"), 1u);
  EXPECT_TRUE(gps->ModemProfileEnabled());
  EXPECT_EQ(gps->PPPModemPort(), 2);
  // With a profile the status needs no speed query.
  int status = -1, speed = -7;
  ASSERT_TRUE(gps->GetPPPConnectionStatus(status, speed));
  EXPECT_EQ(speed, -7);
  EXPECT_EQ(sim->CountOf("ppp/speed"), 0u);
  EXPECT_TRUE(gps->ClosePPPConnection());
  EXPECT_FALSE(gps->ModemProfileEnabled());
  EXPECT_GE(sim->CountOf("set,/par/com/c/mode,off"), 2u); // before the set-up and at the close
}

// The receiver takes a modem profile's variable value and the GSM modem's number to dial as bare
// fields, which end at a ',': an access point name, user name or number holding one would be
// set to its part before the comma, the rest read as further fields. Such a value is refused
// and the link is not set up.
TEST_F(CorrectionLinks, ACommaInABareModemFieldIsRefused)
{
  const struct {
    const wchar_t* apn;
    const wchar_t* user;
    const char* cut; // what the receiver would have been given
    const wchar_t* dial;
  } profile[] = {{L"site,apn", L"op", "vvalue,site", L"*99#"},
                 {L"site.apn", L"op,x", "vvalue,op", L"*99#"},
                 {L"site.apn", L"op", "vvalue,*99,", L"*99,1#"}};
  for (const auto& p : profile) {
    EXPECT_FALSE(gps->EnablePPPOverGPRS(2, 115200, p.dial, L"", p.apn, p.user, L"", L"profile")) << p.cut;
    EXPECT_EQ(sim->CountOf(p.cut), 0u);
    EXPECT_EQ(sim->CountOf("set,/par/com/c/mode,on"), 0u);
    EXPECT_EQ(gps->PPPModemPort(), -1);
  }
  EXPECT_FALSE(gps->EnablePPPOverGSM(1, L"0123,456", L"1234", L""));
  EXPECT_EQ(sim->CountOf("modem/b/dial"), 0u);
  EXPECT_EQ(sim->CountOf("set,/par/modem/b/mode,master"), 0u);
  EXPECT_EQ(gps->PPPModemPort(), -1);
}

TEST_F(CorrectionLinks, CorrectionsDialogShowsTheReceiversNetworkState)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  sim->SetQueryAnswer("print,/par/ppp/state", "down");
  sim->SetQueryAnswer("print,/par/ppp/speed", "38400");
  XMLIPModem record;
  CNetworkCorrectionsDlg dlg(&record, gps.get(), nullptr);
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(SW_SHOW);
  CWnd* status = dlg.GetDlgItem(CNetworkCorrectionsDlg::kStatus);
  ASSERT_NE(status, nullptr);
  auto shows = [&](const wchar_t* expected) {
    return WithEpochsUntil([&] {
      dlgtest::Pump();
      dlg.SendMessage(WM_TIMER, CNetworkCorrectionsDlg::kStatusTimer, 0);
      CString text;
      status->GetWindowText(text);
      return text == expected;
    });
  };
  // No modem link: the receiver gives no state and the status stays empty.
  EXPECT_TRUE(shows(L""));
  ASSERT_TRUE(gps->EnablePPPOverGSM(2, L"0123456", L"1234", L""));
  EXPECT_TRUE(shows(L"Not connected to network !"));
  sim->SetQueryAnswer("print,/par/ppp/state", "connecting");
  EXPECT_TRUE(shows(L"Connecting to network @ 38400..."));
  sim->SetQueryAnswer("print,/par/ppp/state", "connected");
  EXPECT_TRUE(shows(L"Connected to network @ 38400!"));
  dlg.DestroyWindow();
  dlgtest::Pump();
}

} // namespace gps_correction_links_test

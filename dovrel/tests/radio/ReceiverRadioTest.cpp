// The receiver driving its radio, on the real driver against the receiver simulator over
// loopback TCP: the radio the machine file names is made by the receiver, its values answer
// the receiver's questions, the rover set-up runs the radio's side and then the corrections
// port, a base set-up reaches a modem behind a receiver port through the pipes, corrections of
// the controller's own network link pass through the receiver's tunnel, and a receiver without a
// radio sets up no rover.
#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioFactory.h"
#include "dovrel/radio/RadioTypes.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/radio/ReceiverPipeFixture.h"
#include "dovrel/tests/support/CasterPeer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gnsstest::ReceiverSimulator;
using gnsstest::TestGPS;

void NoPause(DWORD) {}

class ReceiverRadio : public ::testing::Test {
protected:
  // The waits are set before the link opens: the read thread reads them.
  void Connect(const XMLGNSSRadio& radio, ReceiverSimulator::Options options = {},
               const GPSWaits& waits = gnsstest::FastWaits())
  {
    sim_ = std::make_unique<ReceiverSimulator>(options);
    XMLGPS record = gnsstest::TcpRecord(sim_->Port(), options.Password);
    record.Radio = radio;
    record.BTTervascBasePin = basePin_;
    file_ = gnsstest::MachineFileWith(record);
    gps_ = std::make_unique<TestGPS>(L"Body", *file_, nullptr);
    gps_->SetWaits(waits);
    gps_->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps_->CommsConnected() && !gps_->Connecting(); },
                                            gnsstest::kPatience));
  }
  void TearDown() override
  {
    gps_.reset();
    sim_.reset();
  }
  static XMLGNSSRadio Radio(const CString& type, int port, DWORD baud, const CString& format)
  {
    XMLGNSSRadio radio;
    radio.RadioType = type;
    radio.ComPortNum = port;
    radio.BaudRate = baud;
    radio.CorrectionType = format;
    return radio;
  }

  CString basePin_; // the machine file's long-link base PIN
  std::unique_ptr<ReceiverSimulator> sim_;
  std::unique_ptr<CXMLMachineFile> file_;
  std::unique_ptr<TestGPS> gps_;
};

} // namespace

TEST_F(ReceiverRadio, TheFilesRadioAnswersForTheReceiverAndSetsUpItsRover)
{
  struct Case {
    const wchar_t* format;
    int type;
    const char* inputMode;
  };
  const Case cases[] = {{L"CMR", 0, "/dev/ser/c/imode,cmr"},
                        {L"RTCM21", 1, "/dev/ser/c/imode,rtcm"},
                        {L"RTCM30", 3, "/dev/ser/c/imode,rtcm3"}};
  for (const Case& c : cases) {
    Connect(Radio(L"Pacific Crest RFM", 2, 19200, c.format));
    ASSERT_NE(gps_->Radio(), nullptr);
    EXPECT_EQ(gps_->Radio()->Identifier(), L"Pacific Crest RFM");
    EXPECT_EQ(gps_->CorrectionType(), c.type) << c.format;
    EXPECT_EQ(gps_->GNSSPort(), 2);
    EXPECT_EQ(gps_->GNSSBaudRate(), 19200);
    // The connection set the rover up once; again now, with the answers counted.
    const std::size_t before = sim_->CountOf(c.inputMode);
    EXPECT_TRUE(gps_->SetRTKRover(2, 19200, c.type, -1, 0)) << c.format;
    EXPECT_GT(sim_->CountOf(c.inputMode), before) << c.format;
    EXPECT_GT(sim_->CountOf("set,/par/dev/ser/c/rate,19200"), 0u);
    EXPECT_GT(sim_->CountOf("set,/par/pos/pd/port,/dev/ser/c"), 0u);
    EXPECT_GT(sim_->CountOf("set,/par/pos/pd/nrs/mode,y"), 0u);
    TearDown();
  }
}

TEST_F(ReceiverRadio, RoverFailsWhenTheRadiosSideOrAnAnswerFails)
{
  Connect(Radio(L"Pacific Crest RFM", 1, 38400, L"RTCM30"));
  EXPECT_TRUE(gps_->SetRTKRover(1, 38400, 3, -1, 0));
  sim_->FailText("pos/pd/port");
  EXPECT_FALSE(gps_->SetRTKRover(1, 38400, 3, -1, 0)) << "the position engine's corrections port was refused";
}

TEST_F(ReceiverRadio, WithoutARadioTheReceiverAnswersNoneAndSetsUpNoRover)
{
  Connect(Radio(L"Pacific Crest RFM", 1, 38400, L"RTCM30"));
  gps_->SetRadio(nullptr);
  EXPECT_EQ(gps_->Radio(), nullptr);
  EXPECT_EQ(gps_->CorrectionType(), 9);
  EXPECT_EQ(gps_->GNSSPort(), -1);
  EXPECT_EQ(gps_->GNSSBaudRate(), -1);
  const std::size_t inputModes = sim_->CountOf("imode,rtcm3");
  EXPECT_FALSE(gps_->SetRTKRover(1, 38400, 3, -1, 0));
  EXPECT_FALSE(gps_->SetRTKBase(1, 38400, 3, false, L"", 0, false));
  EXPECT_EQ(sim_->CountOf("imode,rtcm3"), inputModes) << "no corrections port without a radio";
}

TEST_F(ReceiverRadio, StartRadioAttachesTheRecordAndSetsTheRoverUpWithTheRadiosValues)
{
  Connect(Radio(L"Pacific Crest RFM", 1, 38400, L"RTCM30"));
  const XMLGNSSRadio record = Radio(L"Pacific Crest SS", 3, 9600, L"CMR");
  CGNSSRadio* radio = CRadioFactory::Instance()->CreateRadio(record);
  ASSERT_NE(radio, nullptr);
  EXPECT_TRUE(gps_->StartRadio(radio, nullptr, record));
  EXPECT_EQ(gps_->Radio(), radio);
  XMLGNSSRadio kept;
  gps_->GetRadioData(kept);
  EXPECT_EQ(kept, record);
  EXPECT_GT(sim_->CountOf("set,/par/dev/ser/d/imode,cmr"), 0u);
  EXPECT_GT(sim_->CountOf("set,/par/dev/ser/d/rate,9600"), 0u);
  gps_->StopRadio();
  EXPECT_EQ(gps_->Radio(), nullptr);
}

TEST_F(ReceiverRadio, ModemBaseIsAnsweredThroughThePipesAndSendsItsCorrections)
{
  Connect(Radio(L"AirLink Modem (GPRS)", 1, 38400, L"RTCM30"), {}, radiotest::PipeWaits());
  auto* radio = dynamic_cast<CTabledRadio*>(gps_->Radio());
  ASSERT_NE(radio, nullptr);
  RadioSetupWaits waits;
  waits.ModemGuard = 1;
  waits.ModemReply = 200;
  waits.Pause = &NoPause;
  radio->SetSetupWaits(waits);
  sim_->AttachPortPeer("/dev/ser/b", [](const std::string& bytes) {
    return bytes.find("AT") != std::string::npos ? std::string("OK\r\n") : std::string();
  });
  EXPECT_TRUE(gps_->SetRTKBase(1, 38400, 3, false, L"", 0, false));
  const std::string heard = sim_->PeerInput("/dev/ser/b");
  const std::size_t guard = heard.find("+++");
  ASSERT_NE(guard, std::string::npos) << heard;
  const std::size_t echo = heard.find("ATE0\r", guard);
  const std::size_t auto1 = heard.find("ATS211=1\r", echo);
  const std::size_t answer = heard.find("ATS0=1\r", auto1);
  EXPECT_NE(echo, std::string::npos) << heard;
  EXPECT_NE(auto1, std::string::npos) << heard;
  EXPECT_NE(answer, std::string::npos) << heard;
  EXPECT_EQ(sim_->CommandPortEcho(), "") << "the pipes are closed again";
  EXPECT_GT(sim_->CountOf("set,/par/base/mode/,off"), 0u);
  EXPECT_GT(sim_->CountOf("em,/dev/ser/b,rtcm3"), 0u);
}

TEST_F(ReceiverRadio, LongLinkSearchConnectionAndDisconnectionGoToTheReceiver)
{
  GPSWaits waits = gnsstest::FastWaits();
  waits.BluetoothInquiryPause = 1;
  Connect(Radio(L"Pacific Crest RFM", 1, 38400, L"RTCM30"), {}, waits);
  EXPECT_EQ(gps_->BTTervascStartDeviceDiscovery(), 1);
  EXPECT_GT(sim_->CountOf("set,/par/bt/inquiry/run,y"), 0u);
  EXPECT_GT(sim_->CountOf("em,/dev/ser/a,/msg/nelq/{BD,SD}"), 0u);

  // Nothing found: an empty address goes out, and the link is made with the format's input mode.
  gps_->SetBTTervascClientPincode(L"4711");
  EXPECT_EQ(gps_->BTTervascStartConnection(L""), 1);
  EXPECT_GT(sim_->CountOf("set,/par/bt/client/addr,\"\""), 0u);
  EXPECT_GT(sim_->CountOf("set,/par/dev/btc/a/imode,rtcm3"), 0u);

  EXPECT_EQ(gps_->BTTervascStartConnection(L"00:11:22:33:44:55"), 1);
  EXPECT_EQ(gps_->GetBTBaseAdress(), L"00:11:22:33:44:55");
  sim_->FailText("bt/client/enable,off");
  EXPECT_EQ(gps_->BTTervascStopConnection(), 0);
  EXPECT_EQ(gps_->GetBTBaseAdress(), L"00:11:22:33:44:55") << "a refused stop keeps the base";
}

TEST_F(ReceiverRadio, LongLinkRoverSetUpBaseServiceAndComment)
{
  GPSWaits waits = gnsstest::FastWaits();
  waits.BluetoothRoverSetupPause = 1;
  basePin_ = L"2468";
  Connect(Radio(L"Pacific Crest RFM", 1, 38400, L"RTCM30"), {}, waits);

  // The rover's port is taken and the configured base PIN becomes the client PIN.
  EXPECT_EQ(gps_->BTTervascSetupRover(), 1);
  for (const char* line : {"dm,/dev/btc/a", "set,/par/dev/btc/a/ewrap,off", "set,/par/dev/btc/a/echo,/dev/null",
                           "print,/par/bt/device/pincode"})
    EXPECT_GT(sim_->CountOf(line), 0u) << line;
  EXPECT_EQ(gps_->GetBTTervascClientPincode(), L"2468");

  // The base's service: switched to "sb" unless it already is, the service number kept.
  struct Case {
    const char* type;
    size_t switched;
  };
  for (const Case& c : {Case{"none", 1u}, Case{"sb", 0u}}) {
    SCOPED_TRACE(c.type);
    sim_->SetQueryAnswer("print,/par/bt/svc/a/type", c.type);
    const size_t before = sim_->CountOf("set,/par/bt/svc/a/type,sb");
    EXPECT_EQ(gps_->BTTervascStartBaseService(L"unused", 3), 1);
    EXPECT_EQ(sim_->CountOf("set,/par/bt/svc/a/type,sb") - before, c.switched);
    EXPECT_EQ(gps_->BTTervascBaseService(), 3);
  }
  EXPECT_GE(sim_->CountOf("set,/par/bt/client/enable,off"), 2u);

  // A comment longer than 32 bytes goes out cut to 32 and is kept whole.
  const CString comment(L"Quarry north base, by the weighbridge");
  EXPECT_TRUE(gps_->SetBTTervascBaseComment(comment));
  EXPECT_GT(sim_->CountOf("set,/par/bt/svc/a/comment,Quarry north base, by the weighb"), 0u);
  EXPECT_EQ(sim_->CountOf("set,/par/bt/svc/a/comment,Quarry north base, by the weighbr"), 0u);
  EXPECT_EQ(gps_->BTTervascBaseComment(), comment);
  // The long-range radio type sets the rover and the base up through these.
  bool link = false;
  int port = 0;
  EXPECT_TRUE(CRadioBTTervasc().SetupRTKRover(gps_.get(), link, port));
  EXPECT_TRUE(CRadioBTTervasc().SetupRTKBase(gps_.get()));
  // The search's progress is the device's state.
  sim_->SetQueryAnswer("print,/par/bt/cur/state", "inquiry");
  EXPECT_TRUE(gps_->IsBTDiscoveryInProgress());
  sim_->SetQueryAnswer("print,/par/bt/cur/state", "ready");
  EXPECT_FALSE(gps_->IsBTDiscoveryInProgress());
}

// The controller's own network link: corrections from a caster on loopback TCP go through the
// real driver's tunnel into the receiver, on serial port C up to firmware 3.5 and on the first
// virtual port after it.
TEST_F(ReceiverRadio, DirectNetworkCorrectionsPassThroughTheReceiversTunnel)
{
  const std::string corrections("\xD3\x00\x04\x3E\xD0\x00\x01\x02", 8);
  struct Case {
    const char* firmware;
    int port;
    const char* inputMode;
  };
  const Case cases[] = {{"3.5", 2, "set,/par/dev/ser/c/imode,rtcm3"}, {"3.6", 11, "set,/par/dev/mvp/a/imode,rtcm3"}};
  for (const Case& c : cases) {
    radio_network::ResetStateStamp();
    dovreltest::CasterPeer caster(dovreltest::CasterPeer::Mode::PlainTCP, "", corrections);
    XMLGNSSRadio radio = Radio(L"Halvex Direct Network", 1, 115200, L"RTCM30");
    radio.IPModem.ServerName = L"127.0.0.1";
    radio.IPModem.ServerPort = caster.Port();
    ReceiverSimulator::Options options;
    options.Firmware = c.firmware;
    Connect(Radio(L"Pacific Crest RFM", 1, 38400, L"RTCM30"), options);
    EXPECT_TRUE(gps_->StartRadio(CRadioFactory::Instance()->CreateRadio(radio), nullptr, radio)) << c.firmware;
    ASSERT_NE(gps_->Radio(), nullptr);
    EXPECT_EQ(gps_->Radio()->Identifier(), L"Halvex Direct Network");
    EXPECT_EQ(gps_->GNSSPort(), c.port) << c.firmware;
    EXPECT_GT(sim_->CountOf(c.inputMode), 0u) << c.firmware;
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          for (const std::string& frame : sim_->Tunnelled())
            if (frame.find(corrections) != std::string::npos)
              return true;
          return false;
        },
        gnsstest::kPatience))
        << c.firmware;
    EXPECT_EQ(caster.Connections(), 1);
    gps_->StopRadio();
    TearDown();
  }
}

// A Bluetooth PIN holds at most 16 characters. A longer one, typed or from the machine file, is
// no PIN the base can have: the connection is refused before the receiver is told anything (the
// link it has stays), instead of pairing with the PIN's first 16 characters.
TEST_F(ReceiverRadio, ALongLinkPinLongerThanABluetoothPinIsRefused)
{
  Connect(Radio(L"Halvex Tervasc", 1, 115200, L"RTCM30"));
  struct Case {
    const wchar_t* pin;
    int result;
  } cases[] = {{L"0123456789abcdefg", 0}, {L"0123456789abcdef", 1}};
  for (const Case& c : cases) {
    const std::string pin(CStringA(c.pin).GetString());
    const size_t stops = sim_->CountOf("set,/par/bt/client/enable,off");
    const size_t pins = sim_->CountOf("set,/par/bt/client/pincode,");
    const std::string cut = "set,/par/bt/client/pincode,\"" + pin.substr(0, 16) + "\"";
    const size_t cuts = sim_->CountOf(cut);
    gps_->SetBTTervascClientPincode(c.pin);
    EXPECT_EQ(gps_->BTTervascStartConnection(L"00:11:22:33:44:55"), c.result) << pin;
    EXPECT_EQ(sim_->CountOf("set,/par/bt/client/pincode,") - pins, c.result ? 1u : 0u) << pin;
    EXPECT_EQ(sim_->CountOf(cut) - cuts, c.result ? 1u : 0u) << pin;
    if (!c.result) {
      EXPECT_EQ(sim_->CountOf("set,/par/bt/client/enable,off"), stops) << "the link it has stays";
    }
  }
}

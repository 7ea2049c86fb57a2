// What the tests of the Vodozori dozer's pages share: a receiver whose serial line (a pty under a
// COM name of the test's own) leads to the receiver simulator, which plays the dozer's controller:
// it takes the wear and pitch-rod lengths sent and reports them back as its defaults.
#pragma once

#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <memory>
#include <optional>

namespace vodozoripagestest {

inline constexpr double kUnset = 2e-308;

struct ControllerLink {
  ControllerLink()
  {
    com.emplace(12, line.SlavePath());
    sim = std::make_unique<gnsstest::ReceiverSimulator>(line, gnsstest::ReceiverSimulator::Options{});
    file = gnsstest::MachineFileWith(gnsstest::SerialRecord(12, {115200}));
    gps = std::make_unique<gnsstest::TestGPS>(L"Body", *file, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    gps->OpenComms(true);
  }
  ~ControllerLink()
  {
    gps.reset();
    sim.reset();
    com.reset();
  }
  bool Connected()
  {
    return testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                       gnsstest::kPatience);
  }
  // The controller reports its information (the lengths it took are its defaults in it); true once
  // the receiver holds `expectedLength` as the cutting-edge default.
  bool Report(const gnsstest::SimMachineInfo& info, double expectedLength)
  {
    sim->Send(gnsstest::MachineInfoMessage(info));
    return testsupport::WaitFor(
        [&] {
          double length = kUnset;
          gps->GetVodozoriCuttingEdgeDefaultLength(length);
          return length == expectedLength;
        },
        gnsstest::kPatience);
  }

  testsupport::PtyLine line;
  std::optional<testsupport::ScopedComName> com;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<gnsstest::TestGPS> gps;
};

} // namespace vodozoripagestest

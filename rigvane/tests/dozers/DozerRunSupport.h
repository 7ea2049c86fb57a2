// What the dozers' end-to-end runs share: a subscriber that hands the dozer's site records to its
// site client and keeps them, the site server with the machine's and an office's clients, the
// wait for the office to hold the last record, and the plan drawing's boxes of the tracks' and
// body's colours.
#pragma once

#include "rigvane/machine/Machine.h"
#include "rigvane/machine/VeskMachinePositionSubscriber.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace dozerrun {

// Hands every record the dozer sends to its site client and keeps it.
class RecordForwarder : public VeskMachinePositionSubscriber {
public:
  explicit RecordForwarder(qelv_vesk::CVesk& client) : m_client(client) {}
  void OnVeskMachinePosition(const qelv_vesk::VeskMachinePosition& record, CMachine*) override
  {
    m_client.SetPosition(record);
    std::lock_guard<std::mutex> hold(m_lock);
    m_sent.push_back(record);
  }
  std::vector<qelv_vesk::VeskMachinePosition> Sent()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_sent;
  }

private:
  qelv_vesk::CVesk& m_client;
  std::mutex m_lock;
  std::vector<qelv_vesk::VeskMachinePosition> m_sent;
};

// A site server, the machine's site client and an office client on it (the run connects them),
// with their notification logs.
struct SiteLink {
  // Takes both clients off the server.
  void DisconnectClients()
  {
    if (siteClient)
      siteClient->DisconnectFromServer();
    if (office)
      office->DisconnectFromServer();
  }

  vesk_test::NotificationLog machineLog, officeLog;
  vesk_test::SiteServer server;
  std::unique_ptr<qelv_vesk::CVesk> siteClient, office;
};

// Waits (up to `patience`) until the office's copy of the machine `machineId` holds a record of
// `last`'s time and northing; `held` is what it held last.
inline bool WaitForOfficeRecord(qelv_vesk::CVesk& office, std::uint32_t machineId,
                                const qelv_vesk::VeskMachinePosition& last, qelv_vesk::VeskMachinePosition& held,
                                std::chrono::milliseconds patience)
{
  return testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(&office);
        qelv_vesk::CVeskClient* client = office.GetVeskMachineFromClientId(machineId);
        if (!client)
          return false;
        client->GetPosition(&held);
        return held.timeStamp == last.timeStamp && held.northing == last.northing;
      },
      patience);
}

// The boxes of the tracks' and the body's colours in a plan drawing.
struct Picture {
  drawtest::Box tracks;
  drawtest::Box body;
};

inline Picture DrawPlan(CMachine& machine, drawtest::PlanView& view, COLORREF tracks, COLORREF body,
                        COLORREF background)
{
  drawtest::Canvas canvas(700, 700, background);
  machine.DrawPlanToDC(canvas.Dc(), background, &drawtest::PlanView::Map, &view);
  return Picture{canvas.BoxOf(tracks), canvas.BoxOf(body)};
}

inline void ExpectBoxNear(drawtest::Box drawn, drawtest::Box expected, int tolerance)
{
  ASSERT_FALSE(drawn.Empty());
  EXPECT_NEAR(drawn.left, expected.left, tolerance);
  EXPECT_NEAR(drawn.right, expected.right, tolerance);
  EXPECT_NEAR(drawn.top, expected.top, tolerance);
  EXPECT_NEAR(drawn.bottom, expected.bottom, tolerance);
}

} // namespace dozerrun

#include "lorvik/ChatSession.h"
#include "LorvikTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lorvik;
using VPN = CEnumerations::VPNConnectionStateType;
using Vesk = CEnumerations::VeskConnectionStateType;

namespace {

CSmartPtr<CVPNSession> NewVpnRecord()
{
  CSmartPtr<CChatSession> session = CChatSession::CreateInstance(L"ChatSession");
  EXPECT_TRUE(CVPNSession::InitialiseSession(session, CVPNConnection::CreateVPNConnection(VPNDetails{L"Office", L"me"})));
  return session->GetVPNSession();
}

CSmartPtr<CVeskSession> NewVeskRecord()
{
  CSmartPtr<CChatSession> session = CChatSession::CreateInstance(L"ChatSession");
  EXPECT_TRUE(CVeskSession::InitialiseSession(session, CVeskConnection::CreateVeskConnection(VeskDetails{L"s", 1, 2})));
  return session->GetVeskSession();
}

bool ApplyVpn(CVPNSession& r, VPN event)
{
  switch (event) {
  case VPN::Open:
    return r.Open();
  case VPN::Connected:
    return r.Connected();
  case VPN::Disconnected:
    return r.Disconnected(L"text");
  case VPN::InvalidUserPassword:
    return r.InvalidUserPassword(L"text");
  case VPN::Unavailable:
    return r.Unavailable(L"text");
  case VPN::Unknown:
    return r.Initialise();
  }
  return false;
}

// Brings a new record to `state` through accepted events.
void ReachVpn(CVPNSession& r, VPN state)
{
  switch (state) {
  case VPN::Unknown:
    return;
  case VPN::Open:
    ASSERT_TRUE(r.Open());
    return;
  case VPN::Unavailable:
    ASSERT_TRUE(r.Unavailable(L"x"));
    return;
  default:
    ASSERT_TRUE(r.Open());
    ASSERT_TRUE(ApplyVpn(r, state));
  }
}

} // namespace

TEST(VpnLog, EveryEventIsAcceptedExactlyFromTheStatesOfTheTransitionTable)
{
  lorvik_test::SteppingClock clock(2024, 3, 15, 14, 25, 7);
  const VPN states[] = {VPN::Open, VPN::Connected, VPN::Disconnected, VPN::InvalidUserPassword, VPN::Unavailable,
                        VPN::Unknown};
  const VPN events[] = {VPN::Open, VPN::Connected, VPN::Disconnected, VPN::InvalidUserPassword, VPN::Unavailable};
  // accepted[event][latest state]
  const bool accepted[5][6] = {
      /* Open */ {false, false, true, true, true, true},
      /* Connected */ {true, false, false, false, false, false},
      /* Disconnected */ {true, true, false, false, false, false},
      /* InvalidUserPassword */ {true, false, false, false, false, false},
      /* Unavailable */ {true, false, false, false, false, true},
  };
  for (int e = 0; e < 5; ++e)
    for (int s = 0; s < 6; ++s) {
      CSmartPtr<CVPNSession> record = NewVpnRecord();
      ReachVpn(*record, states[s]);
      const int before = record->GetState()->GetCount();
      EXPECT_EQ(ApplyVpn(*record, events[e]), accepted[e][s]) << "event " << e << " from state " << s;
      EXPECT_EQ(record->GetState()->GetCount(), before + (accepted[e][s] ? 1 : 0));
      if (accepted[e][s]) {
        CSmartPtr<CVPNConnectionState> latest = record->GetState()->Item(before);
        EXPECT_EQ(latest->GetState(), events[e]);
        EXPECT_EQ(latest->GetElementName(), L"State");
        const bool described = events[e] == VPN::Disconnected || events[e] == VPN::InvalidUserPassword ||
                               events[e] == VPN::Unavailable;
        EXPECT_EQ(latest->GetDescription(), described ? L"text" : L"");
      }
    }
}

TEST(VpnLog, NewRecordRejectedDialAndEmptiness)
{
  lorvik_test::SteppingClock clock(2024, 3, 15, 14, 25, 7);
  CSmartPtr<CVPNSession> record = NewVpnRecord();
  EXPECT_EQ(record->GetName(), L"Office");
  ASSERT_EQ(record->GetState()->GetCount(), 1);
  EXPECT_EQ(record->GetState()->Item(0)->GetState(), VPN::Unknown);
  EXPECT_TRUE(record->IsEmptySession());
  EXPECT_FALSE(record->Initialise());

  EXPECT_TRUE(record->Open());
  EXPECT_TRUE(record->InvalidUserPassword(L"bad"));
  EXPECT_FALSE(record->Disconnected(L"giving up"));
  EXPECT_TRUE(record->Open());
  EXPECT_FALSE(record->IsEmptySession());

  CSmartPtr<CVPNSession> bare = CVPNSession::CreateInstance(L"VPNSession");
  for (VPN e : {VPN::Open, VPN::Connected, VPN::Disconnected, VPN::InvalidUserPassword, VPN::Unavailable})
    EXPECT_FALSE(ApplyVpn(*bare, e));
  EXPECT_TRUE(bare->IsEmptySession());
  EXPECT_TRUE(bare->Initialise());

  EXPECT_FALSE(CVPNConnection::CreateVPNConnection(VPNDetails{L"", L"user"}));
  CSmartPtr<CVPNConnection> c = CVPNConnection::CreateVPNConnection(VPNDetails{L"a\r\nb", L"u\rser"});
  EXPECT_EQ(c->GetName(), L"a\nb");
  EXPECT_EQ(c->GetUserName(), L"user");
  CSmartPtr<CVPNConnection> none = CVPNConnection::CreateNoConnectionVPNConnection();
  EXPECT_EQ(none->GetName(), L"**No VPN Connection**");
  EXPECT_EQ(none->GetUserName(), L"**No Name**");
  EXPECT_FALSE(CVPNSession::InitialiseSession(nullptr, none));
}

TEST(VeskLog, EveryEventIsAcceptedExactlyFromTheStatesOfTheTransitionTable)
{
  lorvik_test::SteppingClock clock(2024, 3, 15, 14, 25, 7);
  // Paths to each latest state from a new record, and the events accepted there.
  struct Case {
    std::vector<int> path; // 0 Open, 1 Connect, 2 Close
    bool open, connect, close;
  };
  const Case cases[] = {
      {{}, true, false, true},        // VeskUnknown
      {{0}, false, true, true},       // VeskOpen
      {{0, 1}, false, false, true},   // VeskConnect
      {{0, 1, 2}, true, false, true}, // VeskClose
  };
  for (const Case& c : cases) {
    for (int event = 0; event < 3; ++event) {
      CSmartPtr<CVeskSession> record = NewVeskRecord();
      for (int step : c.path)
        ASSERT_TRUE(step == 0 ? record->Open() : step == 1 ? record->Connect() : record->Close(L"r"));
      const bool expected = event == 0 ? c.open : event == 1 ? c.connect : c.close;
      const int before = record->GetConnectionState()->GetCount();
      const bool got = event == 0 ? record->Open() : event == 1 ? record->Connect() : record->Close(L"why");
      EXPECT_EQ(got, expected) << "event " << event << " after " << c.path.size() << " steps";
      EXPECT_EQ(record->GetConnectionState()->GetCount(), before + (expected ? 1 : 0));
    }
  }
}

TEST(VeskLog, NewRecordClosesTwiceAndReportsItsState)
{
  lorvik_test::SteppingClock clock(2024, 3, 15, 14, 25, 7);
  CSmartPtr<CVeskSession> record = NewVeskRecord();
  EXPECT_EQ(record->GetCurrentState(), Vesk::VeskUnknown);
  EXPECT_TRUE(record->IsEmptySession());
  EXPECT_TRUE(record->GetStartTime()->IsValidTime());
  EXPECT_FALSE(record->GetEndTime());
  EXPECT_FALSE(record->Initialise());
  EXPECT_TRUE(record->Close(L"line\r\nbreak"));
  EXPECT_EQ(record->GetConnectionState()->Item(1)->GetDescription(), L"line\nbreak");
  EXPECT_TRUE(record->Close(L""));
  EXPECT_EQ(record->GetConnectionState()->Item(2)->GetDescription(), L"");
  EXPECT_FALSE(record->IsEmptySession());
  EXPECT_TRUE(record->Open());

  CSmartPtr<CVeskSession> bare = CVeskSession::CreateInstance(L"VeskSession");
  EXPECT_EQ(bare->GetCurrentState(), Vesk::VeskUnknown);
  EXPECT_FALSE(bare->Open());
  EXPECT_FALSE(bare->Connect());
  EXPECT_FALSE(bare->Close(L"x"));
  EXPECT_TRUE(bare->IsEmptySession());
  EXPECT_TRUE(bare->Initialise());

  // A single loaded entry other than VeskUnknown is not empty; one without State throws.
  CSmartPtr<CVeskSession> loaded = CVeskSession::CreateInstance(L"VeskSession");
  CSmartPtr<CVeskConnectionState> entry = loaded->GetConnectionState()->Add();
  EXPECT_THROW(loaded->GetCurrentState(), CLtInvalidStateException);
  entry->SetState(Vesk::VeskOpen);
  EXPECT_FALSE(loaded->IsEmptySession());

  EXPECT_FALSE(CVeskConnection::CreateVeskConnection(VeskDetails{L"", 5, 6}));
  CSmartPtr<CVeskConnection> c = CVeskConnection::CreateVeskConnection(VeskDetails{L"host\r", -5, -6});
  EXPECT_EQ(c->GetId(), L"host");
  EXPECT_EQ(c->GetPortId().ToInt(), -5);
  EXPECT_EQ(c->GetTimeout().ToInt(), -6);
  CSmartPtr<CVeskConnection> none = CVeskConnection::CreateNoConnectionVeskConnection();
  EXPECT_EQ(none->GetId(), L"**No Vesk Connection**");
  EXPECT_EQ(none->GetPortId().ToInt(), -1);
  EXPECT_EQ(none->GetTimeout().ToInt(), 0);
}

TEST(ChatSessionLog, ClosingStampsOneInstantAndAddsTheEndingCloseOnlyWhenOpen)
{
  lorvik_test::SteppingClock clock(2024, 3, 15, 14, 25, 7);
  CSmartPtr<CChatSession> session = CChatSession::CreateChatSession(
      L"p", CVPNConnection::CreateNoConnectionVPNConnection(), CVeskConnection::CreateNoConnectionVeskConnection());
  EXPECT_TRUE(session->IsEmptySession());
  ASSERT_TRUE(session->OpenVeskConnection());
  EXPECT_FALSE(session->IsEmptySession());
  ASSERT_TRUE(session->CloseSession());
  CSmartPtr<CVeskSession> vesk = session->GetVeskSession();
  ASSERT_EQ(vesk->GetConnectionState()->GetCount(), 3);
  EXPECT_EQ(vesk->GetConnectionState()->Item(2)->GetDescription(), L"Ending Session");
  EXPECT_TRUE(*vesk->GetEndTime() == *session->GetEnd());

  CSmartPtr<CChatSession> closed = CChatSession::CreateChatSession(
      L"p", nullptr, CVeskConnection::CreateNoConnectionVeskConnection());
  EXPECT_FALSE(closed->GetVPNSession());
  EXPECT_FALSE(closed->OpenVPNConnection());
  ASSERT_TRUE(closed->DisconnectVeskConnection(L"gone"));
  CSmartPtr<CLogTime> end = closed->GetVeskSession()->GetEndTime();
  ASSERT_TRUE(closed->CloseSession());
  EXPECT_EQ(closed->GetVeskSession()->GetConnectionState()->GetCount(), 2);
  EXPECT_EQ(closed->GetVeskSession()->GetEndTime(), end);

  for (auto add : {&CChatSession::AddInternalError, &CChatSession::AddVPNError, &CChatSession::AddVeskError,
                   &CChatSession::AddChatError, &CChatSession::AddExternalError, &CChatSession::AddOtherError})
    EXPECT_TRUE((session.get()->*add)(L"e", CEnumerations::SessionErrorSeverity::severityWarning));
  ASSERT_EQ(session->GetError()->GetCount(), 6);
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(static_cast<int>(session->GetError()->Item(k)->GetType()), k);
}

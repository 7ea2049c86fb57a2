#include "dovrel/vendrak/Event1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eventtest {

// Records which of its operations ran, in order, into a shared log.
struct Listener {
  std::string name;
  std::vector<std::string>* log = nullptr;
  Event1<int>* event = nullptr;
  void First(int& value) { log->push_back(name + ".first " + std::to_string(value)); }
  void Second(int& value) { log->push_back(name + ".second " + std::to_string(value)); }
  void Online(bool& online) { log->push_back(name + (online ? " online" : " offline")); }
  // Detaches itself while the event is calling it.
  void Leave(int&)
  {
    log->push_back(name + ".leave");
    event->Detach(Observer1<Listener, int>(this, &Listener::Leave));
  }
  // Attaches another operation while the event is calling it.
  void Invite(int&)
  {
    log->push_back(name + ".invite");
    event->Attach(Observer1<Listener, int>(this, &Listener::Second));
  }
};

struct Other {
  void First(int&) {}
};

} // namespace eventtest

using eventtest::Listener;

TEST(HubEvent, AttachKeepsOneOfEachEqualObserver)
{
  std::vector<std::string> log;
  Listener a{"a", &log};
  Listener b{"b", &log};
  Event1<int> event;
  event.Attach(Observer1<Listener, int>(&a, &Listener::First));
  event.Attach(Observer1<Listener, int>(&a, &Listener::First));
  event.Attach(Observer1<Listener, int>(&b, &Listener::First));
  event.Attach(Observer1<Listener, int>(&a, &Listener::Second));
  EXPECT_EQ(event.HandlerCount(), 3u);
  event.Fire(7);
  EXPECT_EQ(log, (std::vector<std::string>{"a.first 7", "b.first 7", "a.second 7"}));

  log.clear();
  event.Detach(Observer1<Listener, int>(&a, &Listener::First));
  event.Fire(8);
  EXPECT_EQ(log, (std::vector<std::string>{"b.first 8", "a.second 8"})) << "the order of the others stays";
  event.Detach(Observer1<Listener, int>(&b, &Listener::Second)); // not attached: nothing changes
  EXPECT_EQ(event.HandlerCount(), 2u);
}

TEST(HubEvent, ObserversCompareByKindObjectAndOperation)
{
  Listener a{"a"};
  Listener b{"b"};
  eventtest::Other other;
  const Observer1<Listener, int> aFirst(&a, &Listener::First);
  const Observer1<Listener, int> aSecond(&a, &Listener::Second);
  const Observer1<Listener, int> bFirst(&b, &Listener::First);
  const Observer1<eventtest::Other, int> otherFirst(&other, &eventtest::Other::First);
  struct Case {
    const char* name;
    const BaseObserver1<int>& left;
    const BaseObserver1<int>* right;
    bool sameObject;
    bool equal;
  };
  const Case cases[] = {
      {"itself", aFirst, &aFirst, true, true},         {"other operation", aFirst, &aSecond, true, false},
      {"other object", aFirst, &bFirst, false, false}, {"other kind", aFirst, &otherFirst, false, false},
      {"none", aFirst, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left.IsSameObject(c.right), c.sameObject);
    EXPECT_EQ(c.left.Equals(c.right), c.equal);
  }
  std::unique_ptr<BaseObserver1<int>> copy(aSecond.Clone());
  EXPECT_TRUE(copy->Equals(&aSecond));
}

TEST(HubEvent, ObserversMayLeaveOrInviteWhileCalled)
{
  std::vector<std::string> log;
  Event1<int> event;
  Listener a{"a", &log, &event};
  Listener b{"b", &log, &event};
  event.Attach(Observer1<Listener, int>(&a, &Listener::Leave));
  event.Attach(Observer1<Listener, int>(&b, &Listener::Invite));
  event.Fire(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a.leave", "b.invite"}))
      << "an observer added while firing waits for the next";
  log.clear();
  event.Fire(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b.invite", "b.second 2"}));
}

TEST(HubEvent, OnlineEventsCarryTheState)
{
  std::vector<std::string> log;
  Listener a{"a", &log};
  Event1<bool> online;
  EXPECT_FALSE(online.HasHandlers());
  online.Attach(Observer1<Listener, bool>(&a, &Listener::Online));
  EXPECT_TRUE(online.HasHandlers());
  online.Fire(true);
  online.Fire(false);
  EXPECT_EQ(log, (std::vector<std::string>{"a online", "a offline"}));
}

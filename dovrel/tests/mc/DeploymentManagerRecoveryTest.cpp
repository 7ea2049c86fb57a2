// The deployment manager's control thread against a runtime that answers with JSON of the wrong
// shape, and against handlers that throw: the thread refuses the reply, keeps running and retries,
// and takes the runtime's next good answer.
#include "dovrel/tests/mc/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using rctest::HttpReply;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

constexpr const char* kHostileLists[] = {
    R"({"mainGps": ["type", 5, null, true]})",
    R"({"mainGps": "halvex_gps"})",
    R"({"mainGps": {"properties": {"system": {"type": 5}}}})",
    R"({"mainGps": {"ports": {"llhPositionOutput": 7}}})",
    R"(["mainGps"])",
};

// The manager's trace lines, read from the test's thread.
class TraceLines {
public:
  void Attach(mc::DeploymentManager& manager)
  {
    manager.SetDebugTrace([this](const std::wstring& line) {
      std::lock_guard<std::mutex> hold(m_lock);
      m_lines.push_back(line);
    });
  }
  bool Holds(const std::wstring& text) const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    for (const std::wstring& line : m_lines)
      if (line.find(text) != std::wstring::npos)
        return true;
    return false;
  }

private:
  mutable std::mutex m_lock;
  std::vector<std::wstring> m_lines;
};

class DeploymentManagerRecovery : public mctest::RuntimeFixture {
protected:
  // The refused replies are asked again after a millisecond: the retries are what these tests
  // count, not how long the manager pauses between them.
  std::unique_ptr<mc::DeploymentManager> Connect() { return mctest::ConnectedManager(runtime, 1); }
  std::size_t ListingsAsked() const
  {
    std::size_t count = 0;
    for (const rctest::HttpRequest& request : runtime.RequestsOf("GET"))
      count += request.target == "all_components";
    return count;
  }
};

TEST_F(DeploymentManagerRecovery, AConnectingManagerRefusesRepliesOfTheWrongShapeAndConnectsOnTheNextGoodOne)
{
  struct Case {
    std::string path;
    std::string reply;
  };
  std::vector<Case> cases;
  for (const char* reply : kHostileLists)
    cases.push_back({"all_components", reply});
  // Texts for numbers and names, arrays for objects in the connection tables.
  cases.push_back(
      {"all_connections", R"([{"input": "a.in", "output": "b.out", "buffers": "three", "type": "Buffer"}])"});
  cases.push_back({"all_connections", R"([{"input": ["a.in"], "output": "b.out"}])"});
  cases.push_back({"all_connections", R"([[1, 2]])"});
  cases.push_back({"peers", R"([5, {"a": "b"}])"});
  runtime.AddComponent("mainGps", "halvex_gps", "serial");
  for (const Case& c : cases) {
    runtime.ClearRequests();
    runtime.Script("GET", c.path, HttpReply{200, c.reply}, 3);
    auto manager = Connect();
    ASSERT_EQ(manager->GetState(), mc::DeploymentManager::Connected) << c.reply;
    EXPECT_GE(ListingsAsked(), 4u) << c.reply;
    EXPECT_EQ(manager->GetComponentInfo("mainGps"), McLib::ComponentInfo("mainGps", "halvex_gps", "serial"))
        << c.reply;
  }
}

TEST_F(DeploymentManagerRecovery, AConnectedManagerKeepsPollingThroughListsOfTheWrongShape)
{
  runtime.AddComponent("mainGps", "halvex_gps", "serial");
  auto manager = Connect();
  ASSERT_TRUE(Described(*manager, "mainGps", "halvex_gps"));
  for (const char* reply : kHostileLists) {
    runtime.Script("GET", "all_components", HttpReply{200, reply});
    runtime.ClearRequests();
    manager->RequestComponentsUpdate();
    ASSERT_TRUE(testsupport::WaitForNotified([&] { return ListingsAsked() >= 3; }, mctest::kPatience))
        << reply;
    EXPECT_EQ(manager->GetState(), mc::DeploymentManager::Connected) << reply;
    runtime.ClearScripts();
    ASSERT_TRUE(testsupport::WaitForNotified(
        [&] { return !manager->GetComponentInfo("mainGps").name.empty(); }, mctest::kPatience))
        << reply;
  }
  runtime.AddComponent("auxGps", "halvex_gps", "serial");
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return !manager->GetComponentInfo("auxGps").name.empty(); },
                                          mctest::kPatience));
}

TEST_F(DeploymentManagerRecovery, WhatEscapesAPassIsTracedAndTheThreadCarriesOn)
{
  runtime.AddComponent("mainGps", "halvex_gps", "serial");
  // Declared before the manager, so they outlive its thread.
  TraceLines trace;
  std::atomic<int> raised{0};
  auto manager = Connect();
  trace.Attach(*manager);
  manager->StatusUpdated.connect([&] {
    if (raised.fetch_add(1) < 2)
      throw std::runtime_error("handler fault");
  });
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return raised.load() > 5; }, mctest::kPatience));
  EXPECT_TRUE(trace.Holds(L"Control pass failed: handler fault"));
  EXPECT_EQ(manager->GetState(), mc::DeploymentManager::Connected);
  runtime.AddComponent("auxGps", "halvex_gps", "serial");
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return !manager->GetComponentInfo("auxGps").name.empty(); },
                                          mctest::kPatience));
}

} // namespace

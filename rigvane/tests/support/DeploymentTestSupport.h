// What the control-box deployment tests share: a deployment manager behind the fake component
// runtime that sends only when the test calls Load (the deployment goes out within that call, so
// nothing waits on the manager's passes), the deployment posts the runtime received, and the
// golden documents of tests/data/.
#pragma once

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "runtime_client/tests/support/FakeRuntime.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rigvanetest {

class OnDemandDeploymentFixture : public mctest::RuntimeFixture {
protected:
  std::unique_ptr<mc::DeploymentManager> OnDemand()
  {
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = 0;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    settings.open = false;
    return std::make_unique<mc::DeploymentManager>(settings, std::make_unique<dovreltest::NullFileTransfer>());
  }

  std::vector<rctest::HttpRequest> DeploymentPosts() const
  {
    std::vector<rctest::HttpRequest> posts;
    for (const rctest::HttpRequest& request : runtime.RequestsOf("POST"))
      if (request.target.rfind("deployment", 0) == 0)
        posts.push_back(request);
    return posts;
  }
};

// A file of tests/data/<folder>/ as text.
inline std::string TestDataText(const std::string& folder, const std::string& name)
{
  std::ifstream in(std::filesystem::path(VELMORA_TEST_DATA) / folder / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace rigvanetest

// Helpers of the control-box sensor tests: JSON compared as JSON (member order free, integers
// and reals apart), records and names in both text widths.
#pragma once

#include "runtime_client/tests/support/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

namespace mctest {

// Equal values write the same styled text: objects are ordered by member name, and an integer
// writes without the decimal point a real carries.
inline ::testing::AssertionResult SameJson(const Json::Value& actual, const std::string& expected)
{
  const Json::Value want = rctest::JsonOf(expected);
  if (actual.toStyledString() == want.toStyledString())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << actual.toStyledString() << "want " << want.toStyledString();
}

} // namespace mctest

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/tests/support/NullFileTransfer.h"
#include "runtime_client/Component.h"
#include "testsupport/FuzzSeeds.h"

#include <memory>

namespace mctest {

// A deployment manager that never connects: its components are filled by the tests, as the
// runtime's descriptions would fill them.
inline std::unique_ptr<mc::DeploymentManager> OfflineManager()
{
  mc::DeploymentManager::Settings settings;
  settings.address = "127.0.0.1";
  settings.open = false;
  return std::make_unique<mc::DeploymentManager>(settings, std::make_unique<dovreltest::NullFileTransfer>());
}

// Gives the manager's component of that name a description: type and connection, properties
// (merged over "system"), run state and status.
inline std::shared_ptr<McLib::Component> Describe(mc::DeploymentManager& manager, const std::string& name,
                                                  const std::string& type, const std::string& connection,
                                                  const std::string& properties = "{}",
                                                  const std::string& state = "Running",
                                                  const std::string& status = R"({"online": true})")
{
  Json::Value description;
  description["properties"] = rctest::JsonOf(properties);
  description["properties"]["system"]["type"] = type;
  description["properties"]["system"]["connection"] = connection;
  description["state"] = state;
  description["status"] = rctest::JsonOf(status);
  testsupport::LeaveFuzzSeed("inclinometer-properties", name + "-" + type,
                             std::string(1, '\0') + std::string(1, '\0') + description.toStyledString());
  auto component = manager.GetComponent(name);
  component->Update(description);
  return component;
}

} // namespace mctest

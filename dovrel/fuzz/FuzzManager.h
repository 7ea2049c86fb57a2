// The deployment manager of the control-box fuzz targets: never connects and never asks the
// runtime, so components are only what the target gives them. Lives for the process, as the
// runtime sensors bound to it do.
#pragma once

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/tests/support/NullFileTransfer.h"

#include <memory>

namespace dovrelfuzz {

inline mc::DeploymentManager& OfflineManager()
{
  static mc::DeploymentManager* const manager = [] {
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = 9; // never asked
    settings.open = false;
    return new mc::DeploymentManager(settings, std::make_unique<dovreltest::NullFileTransfer>());
  }();
  return *manager;
}

} // namespace dovrelfuzz

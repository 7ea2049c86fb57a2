// What the machine file dialog tests share: a data folder of the test's own (with its "Logs" and
// "Inbox" folders), drive U: on a removable disk and drive V: on a fixed one by a fake mount table
// and sysfs tree, machine files and position logs written by their own writers, and the sensor
// dialogs' fixture (headless screen, message boxes answered by the test) with its input helpers.
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "platform/base/Path.h"
#include "rigvane/tests/support/PositionLogFiles.h"
#include "testsupport/FakeSysfs.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace machinedlgtest {

namespace fs = std::filesystem;
using sorviktxtest::ClickRow;
using sorviktxtest::Pick;
using sorviktxtest::Press;
using sorviktxtest::VisibleItem;

// Whole files as bytes.
using logfiletest::MachineXml;
using logfiletest::WriteLog;
using positionlogtest::Bytes;
using positionlogtest::WriteBytes;

class MachineDialogsFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    ASSERT_TRUE(m_temp.Made());
    root = fs::canonical(m_temp.Path());
    for (const char* sub : {"Logs", "Inbox", "usb", "disk"})
      fs::create_directories(root / sub);
    m_previousData = _halvexOrvanPath();
    _setHalvexOrvanPath(root.wstring().c_str());
    for (const char* var : {"VELMORA_DRIVE_U", "VELMORA_DRIVE_V"}) {
      const char* old = std::getenv(var);
      m_savedDrives.emplace_back(var, old ? old : "");
    }
    ::setenv("VELMORA_DRIVE_U", (root / "usb").c_str(), 1);
    ::setenv("VELMORA_DRIVE_V", (root / "disk").c_str(), 1);
    MountDrives(true);
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    platform::SetDriveTables("", "");
    for (const auto& [var, value] : m_savedDrives) {
      if (value.empty())
        ::unsetenv(var.c_str());
      else
        ::setenv(var.c_str(), value.c_str(), 1);
    }
    _setHalvexOrvanPath(m_previousData.c_str());
  }
  // U: on the removable disk sdu (when `usb`), V: on the fixed disk sda.
  void MountDrives(bool usb)
  {
    std::error_code ignored;
    fs::remove(m_sysfs.MountTable(), ignored);
    m_sysfs.Mount("/dev/root", "/", "ext4");
    if (usb)
      m_sysfs.Mount("/dev/sdu1", (root / "usb").string());
    m_sysfs.Mount("/dev/sda1", (root / "disk").string(), "ext4");
    m_sysfs.BlockDevice("sdu", true);
    m_sysfs.BlockDevice("sda", false);
    platform::SetDriveTables(m_sysfs.MountTable().string(), m_sysfs.Root().string());
  }
  fs::path Logs() const { return root / "Logs"; }
  fs::path Inbox() const { return root / "Inbox"; }
  fs::path Usb() const { return root / "usb"; }

  fs::path root;
  testsupport::ModalScript script;

private:
  testsupport::TempFolder m_temp{"rigvane-dialogs"};
  testsupport::FakeSysfs m_sysfs{"rigvane-dialogs"};
  std::wstring m_previousData;
  std::vector<std::pair<std::string, std::string>> m_savedDrives;
};

} // namespace machinedlgtest

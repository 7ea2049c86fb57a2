/*
 * Makes an Irrlicht console device with the software renderer and takes it down again. The signal
 * handlers are read before the device is made, put back straight after, and put back once more
 * when it is gone. The null stream is opened before the device that writes to it and closed after
 * it. Frames can be kept as PNG files named after the running test.
 */
#include "HeadlessDevice.h"

#include <irrlicht/SIrrCreationParameters.h>
#include <irrlicht/irrlicht.h>

#include <filesystem>

namespace render3dtest {

namespace {
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGABRT};
}

HeadlessDevice::HeadlessDevice(unsigned width, unsigned height) : m_size(width, height)
{
  for (int i = 0; i < 3; ++i)
    sigaction(kSignals[i], nullptr, &m_saved[i]);
  m_null = std::fopen("/dev/null", "w");
  irr::SIrrlichtCreationParameters p;
  p.DeviceType = irr::EIDT_CONSOLE;
  p.DriverType = irr::video::EDT_BURNINGSVIDEO;
  p.WindowSize = m_size;
  p.WindowId = m_null;
  p.LoggingLevel = irr::ELL_NONE;
  m_device = irr::createDeviceEx(p);
  for (int i = 0; i < 3; ++i)
    sigaction(kSignals[i], &m_saved[i], nullptr);
  if (!m_device) {
    // The accessors use the pointer unchecked, so the process stops here.
    ADD_FAILURE() << "the headless engine device could not be made";
    std::abort();
  }
}

HeadlessDevice::~HeadlessDevice()
{
  if (m_device) {
    m_device->closeDevice();
    m_device->drop();
  }
  for (int i = 0; i < 3; ++i)
    sigaction(kSignals[i], &m_saved[i], nullptr);
  if (m_null)
    std::fclose(m_null);
}

std::string HeadlessDevice::Keep(irr::video::IImage* image, const std::string& tag) const
{
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "frame";
  // Parameterized tests have slashes in their names, which would be taken as folders.
  for (char& c : name)
    if (c == '/')
      c = '_';
  std::error_code ec;
  std::filesystem::create_directories("render3d-failures", ec);
  const std::string path = "render3d-failures/" + name + "-" + tag + ".png";
  if (!Driver()->writeImageToFile(image, irr::io::path(path.c_str())))
    return {};
  return std::filesystem::absolute(path, ec).string();
}

} // namespace render3dtest

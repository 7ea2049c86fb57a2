// A real engine device for the 3D scene's tests, with no window: the engine's console device and
// its software renderer. The console device draws its frames as text to the stream it is handed
// (its window id); the tests hand it the null device, so nothing reaches the test's output, and
// read each frame back as an image instead.
#pragma once

#include <irrlicht/IImage.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/SColor.h>
#include <irrlicht/dimension2d.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace render3dtest {

// Owns the device (one reference) and the null stream; keeps the process's SIGINT, SIGTERM and
// SIGABRT handlers as they were, which creating a console device replaces with its own.
class HeadlessDevice {
public:
  explicit HeadlessDevice(unsigned width = 320, unsigned height = 240);
  ~HeadlessDevice();
  HeadlessDevice(const HeadlessDevice&) = delete;
  HeadlessDevice& operator=(const HeadlessDevice&) = delete;

  irr::IrrlichtDevice* Device() const { return m_device; }
  irr::video::IVideoDriver* Driver() const { return m_device->getVideoDriver(); }
  irr::core::dimension2du Size() const { return m_size; }

  // The last frame drawn, one reference for the caller (A8R8G8B8, the device's size).
  irr::video::IImage* Grab() const { return Driver()->createScreenShot(); }

  // Writes the image as PNG under render3d-failures/ in the current folder, named after the
  // running test and `tag`; returns the path written, or empty when it could not be.
  std::string Keep(irr::video::IImage* image, const std::string& tag) const;

private:
  struct sigaction m_saved[3];
  std::FILE* m_null = nullptr;
  irr::IrrlichtDevice* m_device = nullptr;
  irr::core::dimension2du m_size;
};

// The colour of a pixel of a screenshot, alpha dropped.
inline irr::u32 Rgb(irr::video::IImage* image, unsigned x, unsigned y)
{
  return image->getPixel(x, y).color & 0x00FFFFFFu;
}

} // namespace render3dtest

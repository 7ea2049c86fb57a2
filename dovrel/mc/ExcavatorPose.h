// The pose of an excavator (a position and eight further values) as a control-box component
// would deliver it. No component delivers it in this system: the pose never reports online and
// ignores updates. It stays part of the library's interface.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>
#include <string>

struct geo_nee;

namespace mc {

class ExcavatorPose {
public:
  explicit ExcavatorPose(const std::string& component);
  virtual ~ExcavatorPose();
  ExcavatorPose(const ExcavatorPose&) = delete;
  ExcavatorPose& operator=(const ExcavatorPose&) = delete;

  bool IsOnline() const { return false; }
  void UpdatePose(const geo_nee& position, float a, float b, float c, float d, float e, float f, float g, float h);

private:
  std::atomic<HANDLE> m_handle{nullptr};
};

} // namespace mc

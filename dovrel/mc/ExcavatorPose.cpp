/*
 * Implements the pose object without a source: construction and updates do nothing, and
 * destruction closes any handle held.
 */
#include "dovrel/mc/ExcavatorPose.h"

#include "platform/base/Handle.h"

namespace mc {

ExcavatorPose::ExcavatorPose(const std::string&) {}

ExcavatorPose::~ExcavatorPose()
{
  if (HANDLE handle = m_handle.exchange(nullptr))
    CloseHandle(handle);
}

void ExcavatorPose::UpdatePose(const geo_nee&, float, float, float, float, float, float, float, float) {}

} // namespace mc

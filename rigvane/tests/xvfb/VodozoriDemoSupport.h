// What the Vodozori menu demos share: a control's box reported when it is shown, and again only
// when it moved.
#pragma once

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <iostream>
#include <map>
#include <string>

namespace vodozoridemo {

// Reports "<name>=<box>" for a shown window whose box is new or moved.
inline void ReportBox(const std::string& name, HWND wnd)
{
  static std::map<std::string, std::string> reported;
  if (!wnd || !::IsWindowVisible(wnd))
    return;
  const std::string box = demo::Box(wnd);
  if (reported[name] == box)
    return;
  reported[name] = box;
  std::cout << name << "=" << box << std::endl;
}

} // namespace vodozoridemo

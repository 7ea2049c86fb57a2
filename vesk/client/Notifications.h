// The site client's notifications: the 37 registered window messages (index 1 to 37), their
// names, and the list of windows that receive them as posted messages.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace qelv_vesk {

constexpr int kNotificationCount = 37;

// The registered string of a notification index ("QelvVeskServerConnected" ...); null outside
// 1 to 37.
const wchar_t* NotificationMessageString(int index);
// The name of a notification index ("SN_VESK_SERVER_CONNECTED" ...); "SN_UNKNOWN" outside 1 to 37.
const char* NotificationName(int index);
// The message id registered for an index at library load; 0 outside 1 to 37.
UINT RegisteredNotificationMessage(int index);

// The notified windows, without duplicates, in registration order. Registration, removal and
// posting run under one recursive lock, so after LoseInterest returns nothing more is posted to
// that window.
class CVeskWindowList {
public:
  // Fills the table from index to registered message for 1 to 37.
  CVeskWindowList();
  // A null handle is ignored; a handle already listed stays once.
  void RegisterInterest(HWND window);
  void LoseInterest(HWND window);
  // Posts the message of the index to every window with the parameters; a failed post is
  // ignored; an index without a message reaches no window.
  void Post(int index, WPARAM wParam, LPARAM lParam);
  std::size_t Count();

private:
  std::recursive_mutex m_lock;
  std::map<int, UINT> m_table;
  std::vector<HWND> m_windows;
};

} // namespace qelv_vesk

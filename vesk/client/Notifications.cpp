#include "vesk/client/Notifications.h"

#include "platform/gui/WinUser.h"

#include <algorithm>

namespace qelv_vesk {

namespace {

struct NotificationRow {
  const wchar_t* message;
  const char* name;
};

constexpr NotificationRow kRows[kNotificationCount] = {
    {L"QelvVeskServerConnected", "SN_VESK_SERVER_CONNECTED"},
    {L"QelvVeskServerDisconnected", "SN_VESK_SERVER_DISCONNECTED"},
    {L"QelvVeskChatLogUpdated", "SN_VESK_CHAT_LOG_UPDATED"},
    {L"QelvVeskClientListUpdated", "SN_VESK_CLIENT_LIST_UPDATED"},
    {L"QelvVeskOperatorListUpdated", "SN_VESK_OPERATOR_LIST_UPDATED"},
    {L"QelvVeskActivityListUpdated", "SN_VESK_ACTIVITY_LIST_UPDATED"},
    {L"QelvVeskDelayListUpdated", "SN_VESK_DELAY_LIST_UPDATED"},
    {L"QelvVeskMachinePositionUpdated", "SN_VESK_MACHINE_POSITION_UPDATED"},
    {L"QelvVeskMachineConfigUpdated", "SN_VESK_MACHINE_CONFIGURATION_UPDATED"},
    {L"QelvVeskFileInboxUpdated", "SN_VESK_FILE_INBOX_UPDATED"},
    {L"QelvVeskSendFileProgress", "SN_VESK_SEND_FILE_PROGRESS"},
    {L"QelvVeskReceiveFileProgress", "SN_VESK_RECEIVE_FILE_PROGRESS"},
    {L"QelvVeskFileTransfersListUpdated", "SN_VESK_FILE_TRANSFERS_LIST_UPDATED"},
    {L"QelvVeskTextNotification", "SN_VESK_TEXT_NOTIFICATION"},
    {L"QelvVeskControlNotification", "SN_VESK_CONTROL_NOTIFICATION"},
    {L"QelvVeskAsBuiltNotification", "SN_VESK_ASBUILT_NOTIFICATION"},
    {L"QelvVeskIpProxyNotification", "SN_VESK_IPPROXY_NOTIFICATION"},
    {L"QelvVeskGpsCorrection", "SN_VESK_GPS_CORRECTION"},
    {L"QelvVeskMachineProjectSettingsUpdated", "SN_VESK_MACHINE_PROJECT_SETTINGS_UPDATED"},
    {L"QelvVeskCameraListUpdated", "SN_VESK_CAMERA_LIST_UPDATED"},
    {L"QelvVeskSiteAuthRequired", "SN_VESK_SITE_AUTH_REQUIRED"},
    {L"QelvVeskSiteAuthResponse", "SN_VESK_SITE_AUTH_RESPONSE"},
    {L"QelvVeskMaterialListUpdated", "SN_VESK_MATERIAL_LIST_UPDATED"},
    {L"QelvVeskAsBuiltData", "SN_VESK_AS_BUILT_DATA"},
    {L"QelvVeskTaskListUpdated", "SN_VESK_TASK_LIST_UPDATED"},
    {L"QelvVeskTaskDetailsRecieved", "SN_VESK_TASK_DETAILS_RECEIVED"},
    {L"QelvVeskTaskAssigned", "SN_VESK_TASK_ASSIGNED"},
    {L"QelvVeskTaskAssignmentHistory", "SN_VESK_TASK_ASSIGNMENT_HISTORY"},
    {L"QelvVeskMachineListUpdated", "SN_VESK_MACHINE_LIST_UPDATED"},
    {L"QelvVeskDataTransferQueued", "SN_VESK_DATA_TRANSFER_QUEUED"},
    {L"QelvVeskDataTransferCompleted", "SN_VESK_DATA_TRANSFER_COMPLETED"},
    {L"QelvVeskMachineSubTypeListUpdated", "SN_VESK_MACHINE_SUB_TYPE_LIST_UPDATED"},
    {L"QelvVeskMaterialFactorsListUpdated", "SN_VESK_MATERIAL_FACTORS_LIST_UPDATED"},
    {L"QelvVeskTransferStatus", "SN_VESK_TRANSFER_STATUS"},
    {L"QelvVeskFileStoreList", "SN_VESK_FILE_STORE_LIST"},
    {L"QelvVeskQueryParametersUpdated", "SN_VESK_QUERY_PARAMETERS_UPDATED"},
    {L"QelvVeskServerConnectionFailed", "SN_VESK_SERVER_CONNECTION_FAILED"},
};

bool InRange(int index)
{
  return index >= 1 && index <= kNotificationCount;
}

} // namespace

const wchar_t* NotificationMessageString(int index)
{
  return InRange(index) ? kRows[index - 1].message : nullptr;
}

const char* NotificationName(int index)
{
  return InRange(index) ? kRows[index - 1].name : "SN_UNKNOWN";
}

UINT RegisteredNotificationMessage(int index)
{
  // Registered once, on first use; the same string gives every process the same id.
  static const std::vector<UINT> ids = [] {
    std::vector<UINT> v;
    for (const NotificationRow& row : kRows)
      v.push_back(RegisterWindowMessageW(row.message));
    return v;
  }();
  return InRange(index) ? ids[static_cast<std::size_t>(index - 1)] : 0;
}

CVeskWindowList::CVeskWindowList()
{
  for (int index = 1; index <= kNotificationCount; ++index)
    m_table[index] = RegisteredNotificationMessage(index);
}

void CVeskWindowList::RegisterInterest(HWND window)
{
  if (!window)
    return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
    m_windows.push_back(window);
}

void CVeskWindowList::LoseInterest(HWND window)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
}

void CVeskWindowList::Post(int index, WPARAM wParam, LPARAM lParam)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  auto it = m_table.find(index);
  if (it == m_table.end() || it->second == 0)
    return;
  for (HWND window : m_windows)
    PostMessageW(window, it->second, wParam, lParam);
}

std::size_t CVeskWindowList::Count()
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_windows.size();
}

} // namespace qelv_vesk

// Routing of received items by type id and of the engine's delivery reports to the behaviour's
// handlers.
#include "vesk/client/ClientBehavior.h"

#include "vesk/protocol/Packet.h"
#include "vesk/protocol/TaskItems.h"
#include "vesk/protocol/TransferItems.h"
#include "vesk/protocol/WorkItemFactory.h"

#include <memory>

namespace qelv_vesk {

void CVeskClientBehavior::OnWorkItem(std::uint16_t type, std::uint16_t length, const std::uint8_t* payload,
                                     CPacket* packet)
{
  m_engineThread = std::this_thread::get_id();
  if (type < 2 || type > 108)
    return;
  std::unique_ptr<CProtoWorkItem> item(CreateReceivedWorkItem(type, length, payload));
  if (!item)
    return;
  Dispatch(type, *item, packet ? packet->GetPeerId() : 0);
}

void CVeskClientBehavior::Dispatch(std::uint16_t type, CProtoWorkItem& item, std::int32_t peer)
{
  switch (type) {
  case 2:
  case 108:
    OnConnectResponse(item, peer);
    break;
  case 5:
    OnListVersions(item);
    break;
  case 6:
  case 100:
    OnPositionUpdate(item);
    break;
  case 8:
  case 81:
  case 78:
  case 86:
  case 90:
  case 94:
    OnTypedAddUpdate(type, item);
    break;
  case 9:
  case 79:
  case 87:
  case 91:
  case 95:
    OnTypedDelete(type, item);
    break;
  case 10:
  case 80:
  case 88:
  case 92:
  case 96:
    OnTypedComplete(type, item);
    break;
  case 12:
    OnGenericAddUpdate(item);
    break;
  case 13:
    OnGenericDelete(item);
    break;
  case 14:
    OnGenericComplete(item);
    break;
  case 16:
    OnTextMessage(item);
    break;
  case 20:
    OnHostObjectInfoRequest();
    break;
  case 21:
    if (peer == -2)
      OnHostObjectInfo(item);
    break;
  case 22:
    if (const auto* data = dynamic_cast<const CWIFileTransferData*>(&item))
      OnFileData(*data);
    break;
  case 30:
  case 49:
    OnFileAdvice(item);
    break;
  case 34:
    OnDataLogAck(item, peer);
    break;
  case 35:
  case 50:
    OnRequestListAddUpdate(item);
    break;
  case 37:
    OnTransferProgress(item);
    break;
  case 39:
  case 62:
    OnSetSelected(item);
    break;
  case 42:
    OnServerVersion(item);
    break;
  case 51:
  case 55:
    OnProjectSettings(item);
    break;
  case 54:
    OnCameraAddUpdate(item);
    break;
  case 56:
    OnClientAuthStatus(item);
    break;
  case 58:
    OnSiteAuthResponse(item);
    break;
  case 98:
    OnListOperation(item);
    break;
  case 32:
    OnGpsCorrection(item);
    break;
  case 45:
    OnAsBuiltCellUpdate(item);
    break;
  case 46:
    OnIpProxy(item);
    break;
  case 53:
    OnSiteName(item);
    break;
  case 61:
  case 102:
    OnQueryParameters(item);
    break;
  case 63:
    OnAsBuiltData(item);
    break;
  case 83:
    OnDataTransferComplete(item);
    break;
  case 66:
  case 67:
  case 69:
  case 70:
  case 103:
  case 105:
  case 106:
    OnTaskItem(type, item);
    break;
  case 72: {
    const auto& assign = static_cast<const CWITaskAssign&>(item);
    m_activeTask = assign.GetTaskId();
    PostNotification(27, assign.GetAssigneeId(), static_cast<std::intptr_t>(assign.GetTaskId()));
    break;
  }
  case 75:
    OnAssignmentHistory(item);
    break;
  default:
    // Keep-alives, file operations and the families whose handlers this client does not have
    // are built and dropped.
    break;
  }
}

void CVeskClientBehavior::OnWorkItemReport(CProtoWorkItem* report)
{
  std::unique_ptr<CProtoWorkItem> item(report);
  if (!item)
    return;
  const bool toServer = item->GetDestination() == -2;
  switch (item->GetType()) {
  case 1:
  case 107:
    OnConnectRequestReport(*item);
    break;
  case 3:
    if (toServer)
      OnDisconnectReport();
    break;
  case 4:
  case 7:
  case 85:
  case 89:
  case 93:
    if (toServer && item->GetStatus() == WorkItem_Failed)
      OnListRequestReport(*item);
    break;
  case 22:
    if (toServer)
      OnFileDataReport(*item);
    break;
  case 23:
    if (toServer && item->GetStatus() == WorkItem_Failed)
      OnReceiveStatusReport(*item);
    break;
  case 21:
    if (toServer)
      OnHostObjectInfoReport(*item);
    break;
  case 29:
    if (toServer)
      OnHostObjectRequestReport(*item);
    break;
  case 28:
  case 48:
    if (toServer)
      OnFileRequestReport(*item);
    break;
  case 31:
    if (toServer)
      OnTransferControlReport(*item);
    break;
  case 33:
    if (toServer)
      OnDataLogItemReport(*item);
    break;
  default:
    break;
  }
}

} // namespace qelv_vesk

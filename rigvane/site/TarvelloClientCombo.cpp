/*
 * Fills a combo with the site's reachable machine-control clients and links its selection to the
 * site client's remembered choice. LoadClients sorts each client into a kind, which decides both
 * whether it is listed and which icon it gets, and restores the remembered client. GetCurClientId
 * writes that memory back, so reading the selection has a side effect.
 */
#include "rigvane/site/TarvelloClientCombo.h"

#include "rigvane/machine/Machine.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "vesk/data/SiteClients.h"

namespace {

enum class ClientKind { Office, Phone, Machine };

// Any subtype not recognised here counts as a machine, so a new kind of client is listed with a
// machine lookup for its icon.
ClientKind KindOf(const std::wstring& subType)
{
  if (subType == L"Velmora" || subType == L"Plenvar")
    return ClientKind::Office;
  if (subType == L"iPhone")
    return ClientKind::Phone;
  return ClientKind::Machine;
}

UINT IconOf(CSiteMachineClient& site, qelv_vesk::CVeskClient& client, ClientKind kind)
{
  if (kind == ClientKind::Office)
    return CTarvelloClientCombo::kOfficeIcon;
  if (kind == ClientKind::Phone)
    return CTarvelloClientCombo::kPhoneIcon;
  // Either the virtual machine or its machine may be absent; the client is then still listed, with
  // icon 0.
  CVirtualMachine* machine = site.GetClientVirtualMachine(&client);
  return machine && machine->Machine() ? machine->Machine()->MenuIconID() : 0;
}

} // namespace

void CTarvelloClientCombo::LoadClients(bool, bool includeOffice, bool includeSelf)
{
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  if (!site)
    return;
  // Keeps the client list locked while its elements are read by raw pointer.
  qelv_vesk::CVeskListsLock lock(site);
  const DWORD last = site->GetLastSelectedClientId();
  const std::uint32_t self = site->ClientId();
  if (qelv_vesk::CVeskClients* clients = site->Clients()) {
    for (auto& [id, element] : *clients) {
      auto* client = dynamic_cast<qelv_vesk::CVeskClient*>(element.get());
      if (!client || (id == self && !includeSelf))
        continue;
      const ClientKind kind = KindOf(client->GetClientSubType());
      if (client->GetClientType() != qelv_vesk::VeskClientType_Machine ||
          (kind == ClientKind::Office && !includeOffice) || client->GetClientAddress() == 0)
        continue;
      const int index = AddString(client->GetName().c_str(), IconOf(*site, *client, kind), id);
      if (index >= 0 && id == last)
        SetCurSel(index);
    }
  }
  // Falls back to the first item only if nothing is selected: with clients 5 and 9 listed and 7
  // remembered, client 5 is chosen.
  if (GetCount() > 0 && GetCurSel() < 0)
    SetCurSel(0);
}

unsigned CTarvelloClientCombo::GetCurClientId()
{
  const int selected = GetCurSel();
  if (selected < 0)
    return 0;
  const auto id = static_cast<unsigned>(GetItemData(selected));
  if (CSiteMachineClient* site = CSiteMachineClient::Instance())
    site->SetLastSelectedClientId(id);
  return id;
}

void CTarvelloClientCombo::SetCurClientId(unsigned clientId)
{
  // Leaves the remembered client untouched; that changes when GetCurClientId is next called with a
  // selection.
  SetCurSelByItemData(clientId);
}

UINT CTarvelloClientCombo::ItemIcon(int index) const
{
  const auto image = m_itemImages.find(index);
  return image == m_itemImages.end() ? 0 : image->second.bitmapId;
}

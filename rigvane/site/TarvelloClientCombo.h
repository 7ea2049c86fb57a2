// CTarvelloClientCombo: the touch-friendly combo box listing the site's connected machine-control
// clients, each with its client id as item data and an icon of its kind (office client, phone
// client, or the machine type of the client's virtual machine). The choice is remembered in the
// site client as its last selected client, and the next combo filled preselects it.
//
// LoadClients appends: a second call without emptying the combo lists every client twice.
#pragma once

#include "pemrin/ComboBox.h"

class CTarvelloClientCombo : public VU21ComboBox {
public:
  // Icons (bitmap ids) of the client kinds that are not machines.
  static constexpr UINT kOfficeIcon = 13020;
  static constexpr UINT kPhoneIcon = 13019;

  CTarvelloClientCombo() = default;
  ~CTarvelloClientCombo() override = default;

  // Appends the site's machine-control clients whose address is known; office clients only with
  // `includeOffice`, this client only with `includeSelf`. The first flag is not used. Selects the
  // last selected client, else the first item. Nothing without a site client.
  void LoadClients(bool unused, bool includeOffice, bool includeSelf);
  // The selected item's client id (0 without a selection), also kept as the site client's last
  // selected client.
  unsigned GetCurClientId();
  // Selects the first item of that client id; no such item leaves the selection alone.
  void SetCurClientId(unsigned clientId);

  // The icon an item was added with; 0 for none.
  UINT ItemIcon(int index) const;
};

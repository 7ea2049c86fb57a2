// CSoftReverseSwitch (type "I2C"): a reverse switch in software, which the operator toggles from
// the cab menu's "Reversing" entry. It starts not reversing.
#pragma once

#include "dovrel/implement/ReverseSwitch.h"

class CSoftReverseSwitch : public CReverseSwitch {
public:
  static constexpr UINT kMenuTextId = 15725;

  // Nothing is read from the file.
  explicit CSoftReverseSwitch(CXMLMachineFile& file);
  CSoftReverseSwitch(const CSoftReverseSwitch& other) = default;
  CSoftReverseSwitch& operator=(const CSoftReverseSwitch& other) = default;
  ~CSoftReverseSwitch() override;

  static CString StaticIdentifier() { return L"I2C"; }
  CString Identifier() const override;
  bool ReverseSwitchInstalled() override;
  bool ReverseSwitchEnabled() override;
  // One "Reversing" entry with id `firstId`, ticked while reversing; returns firstId + 1.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  // The entry's id toggles the state (no dialog opens); any other id is refused.
  bool MenuRequest(UINT command, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT command, int result, bool& changed) override;

private:
  bool m_state = false;
  int m_menuId = 0;
};

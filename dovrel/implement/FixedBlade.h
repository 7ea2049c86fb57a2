// CFixedBlade: a blade that cannot turn against the machine (dozers, compactors, snow ploughs).
// It controls elevation by best fit over its whole cutting edge and offers the blade control
// dialog from the cab menu.
#pragma once

#include "dovrel/implement/Implement.h"

class CFixedBlade : public CImplement {
public:
  CFixedBlade(CString name, CXMLMachineFile& file);
  ~CFixedBlade() override;

  static CString StaticIdentifier() { return L"Fixed Blade"; }
  CString Identifier() const override;
  // One "Blade control..." entry when blade control is possible outside two-dimensional mode;
  // returns firstId + 1 either way.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  bool SlopeFixed() override;
  bool IllustrationLRSwap() override;
};

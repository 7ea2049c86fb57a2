// CCuttingHead: the cutting head of a milling machine, trimmer, surface miner or skid steer. A
// screed in its geometry and control; its cab menu opens the blade control dialog in its
// cutting-head mode and offers "Slope Control...".
#pragma once

#include "dovrel/implement/Screed.h"

class CCuttingHead : public CScreed {
public:
  CCuttingHead(CString name, CXMLMachineFile& file);
  ~CCuttingHead() override;

  static CString StaticIdentifier() { return L"Cutting Head"; }
  CString Identifier() const override;
  bool SlopeFixed() override;
  // "CuttingHead Control..." (not in two-dimensional mode) at firstId and "Slope Control..." at
  // firstId + 1; the next free id is firstId + 3.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
};

// CAgScraper: the bowl of a land-levelling scraper ("Scraper - Front" or "Scraper - Rear").
// Each bowl measures its own elevation and is controlled on elevation only, against the design
// set of its own end of the machine in the site parameters: a Z-grid with a TIN behind it, or a
// list of planes.
#pragma once

#include "dovrel/implement/Implement.h"

#include <vector>

class CAgScraper : public CImplement {
public:
  CAgScraper(CString name, CXMLMachineFile& file, bool front);
  ~CAgScraper() override;

  static CString StaticIdentifier() { return L"Ag Scraper"; }
  CString Identifier() const override;

  // The elevation error of "Implement Middle" against this end's design set of the site
  // parameters (outside the design area when the set has no surface there); the iterator gives
  // only its additional offset, which the set's surfaces take over.
  bool CalcControlData(CGeoSurfaceIterator* iterator) override;
  // The elevation error alone, to position 0 (front) or 1 (rear), inside the design area only.
  bool SendControlData() override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  bool SlopeFixed() override;
  bool SingleEdge() override;
  bool IllustrationLRSwap() override;
  // The sensor stands above the right end: right, middle (primary) and left to its left.
  void SetupPOIs() override;

  bool Front() const { return m_front; }

private:
  bool m_front;
};

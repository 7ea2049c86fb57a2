// CScraper: one bowl of a scraper. The elevating and tow scrapers make one per bowl, "Scraper -
// Front" and "Scraper - Rear". A bowl is controlled in elevation only, the front one at the
// controller's first side and the rear one at its second; a front bowl with a cross-slope
// sensor is controlled as any implement. Its cab menu offers the blade control dialog.
#pragma once

#include "dovrel/implement/Implement.h"

enum ImplementControlPosition : int;

class CScraper : public CImplement {
public:
  CScraper(CString name, CXMLMachineFile& file, bool front);
  ~CScraper() override;

  static CString StaticIdentifier() { return L"Scraper"; }
  CString Identifier() const override;
  // The elevation error (or the depth-control value) at the bowl's side; false when the
  // controller is not connected or the bowl lies outside the design.
  bool SendControlData() override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  bool SlopeFixed() override;
  // A bowl drives no elevation light bars.
  void UpdateElevationLightBars(CGeoSurfaceIterator* iterator, std::set<ILightBar*> bars, double a,
                                double b) override;
  bool IllustrationLRSwap() override;
  // An elevation of 0 at the bowl's side; false unless the controller is connected.
  virtual bool SendZeroData();

  bool Front() const { return m_front; }

private:
  ImplementControlPosition Side() const;

  bool m_front;
};

// CMold: the mold of a curb or slip-form machine, which shapes the concrete. It has one control
// point, the mold's exit point ("Implement Middle"), and sends cross slope, main slope and
// elevation itself to one or both sides of the machine's controller; with a lever arm set, it
// also turns a cross-slope error into an elevation correction at the front of a side. Its cab
// menu offers the slope-control dialog.
#pragma once

#include "dovrel/implement/Implement.h"

#include <functional>

class CAPSInclinometer;

class CMold : public CImplement {
public:
  static constexpr UINT kExitPointStringId = 15551;
  static constexpr UINT kMenuTextId = 15525;
  static constexpr UINT kMenuBitmapId = 15087;
  // Opens the slope-control dialog on a mold; the dialogs lie above the implements, so the
  // program that hosts both hands the mold this maker.
  using DialogMaker = std::function<CWnd*(CMold& mold, CWnd* parent, UINT style)>;

  // `bothSides`: elevation to both sides; else `firstSideOnly`: to the first side only; else to
  // the second side only.
  CMold(CString name, CXMLMachineFile& file, bool bothSides, bool firstSideOnly);
  ~CMold() override;

  static CString StaticIdentifier() { return L"Mold"; }
  CString Identifier() const override;
  // Each returns false and sends nothing unless the controller is connected.
  bool SetCrossSlope(double slope) override;
  bool SetMainSlope(double slope) override;
  bool SetElevation(double elevation) override;
  // Locked slopes first, else the design's; false when a value has no source. The controller's
  // elevation data are sent in any case.
  bool SendControlData() override;
  // The elevation error of the exit point against the design along the machine heading; sends
  // nothing.
  bool CalcControlData(CGeoSurfaceIterator* iterator) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  // Without a dialog maker there is no dialog to open: false.
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  bool SlopeFixed() override;
  // Every edge is the exit point.
  bool MidEdge(CGeoPoint& point, bool transform) override;
  bool LeftEdge(CGeoPoint& point, bool transform, bool fromOther) override;
  bool LeftEdgeFromRight(CGeoPoint& point, bool transform) override;
  bool RightEdge(CGeoPoint& point, bool transform, bool fromOther) override;
  bool RightEdgeFromLeft(CGeoPoint& point, bool transform) override;
  bool SingleEdge() override;
  // Every element named "Mold" sets the sensor offset; the last one wins.
  void SetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  void GetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  void SetupPOIs() override;
  // Stores nothing: a mold reads no inclinometer of its own.
  virtual void SetInclinometer(CAPSInclinometer* inclinometer);
  virtual void SetAdditionalOffsets(double ahead, double right, double above);
  // The lever arm of the cross-slope elevation correction; 0 or unset sends none.
  virtual void SetCrossSlopeDistance(double distance);

  void SetDialogMaker(DialogMaker maker) { m_dialogMaker = std::move(maker); }
  CWnd* OpenDialog() const { return m_slopeControlDialog; }
  double CrossSlopeDistance() const { return m_crossSlopeDistance; }
  bool BothSides() const { return m_bothSides; }
  bool FirstSideOnly() const { return m_firstSideOnly; }

private:
  void SendCorrection(CImplementControlInterface* controller, double v);
  void DeleteDialog();

  bool m_bothSides;
  bool m_firstSideOnly;
  double m_additionalAhead = 0.0;
  double m_additionalRight = 0.0;
  double m_additionalAbove = 0.0;
  double m_crossSlopeDistance = 2e-308;
  DialogMaker m_dialogMaker;
};

// CHydraulicLeg: a single hydraulic leg of a machine -- one control point, no cutting edge --
// whose elevation and slope set-points go to one side (left or right) or to the front and rear
// positions of the implement controller. Its control data come from a single intersection at its
// primary point, extrapolated beyond the surface's extents where needed.
#pragma once

#include "dovrel/implement/Implement.h"

enum ImplementControlPosition : int;

class CHydraulicLeg : public CImplement {
public:
  CHydraulicLeg(CString name, CXMLMachineFile& file);
  ~CHydraulicLeg() override;

  static CString StaticIdentifier() { return L"Hydraulic Leg"; }
  CString Identifier() const override;

  bool CalcControlData(CGeoSurfaceIterator* iterator) override;
  bool SendControlData() override;
  bool SetCrossSlope(double target) override;
  bool SetMainSlope(double target) override;
  bool SetElevation(double error) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  bool SlopeFixed() override;
  bool SingleEdge() override;
  // Only "Body" entries are read: above, ahead and right become the sensor offsets.
  void SetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  void GetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  // One point, "Implement Middle", below the sensor and the additional offsets; primary.
  void SetupPOIs() override;

  virtual void SetAdditionalOffsets(double ahead, double right, double above);
  // `rearNotAllowed` true keeps the rear position out of the elevation sends.
  virtual void SetElevationIsFront(bool front, bool alsoRear, bool rearNotAllowed);
  virtual void SetLegIsOnLeft(bool left);
  virtual void SetSendControlElevation(bool send);
  virtual void SetSendControlSlopes(bool send);

private:
  ImplementControlPosition Side() const;

  bool m_elevationIsFront = false;
  bool m_alsoRear = false;
  bool m_legOnLeft = false;
  bool m_rearAllowed = false;
  bool m_sendElevation = true;
  bool m_sendSlopes = true;
  double m_additionalAhead = 0.0;
  double m_additionalRight = 0.0;
  double m_additionalAbove = 0.0;
};

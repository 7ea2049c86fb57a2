// CAsphaltTable: a paver's extending screed table. A screed whose left and right extensions slide
// out, so that its width, its edge points and the road features of its two edges change while
// paving: it reads the extensions from the implement controller every cycle, moves its edge
// points when they change, sends extension commands (held at a limit the controller reports),
// gives the cross-track of both edges against their road features and offers the screed
// control, slope control and thickness keypad entries of its cab menu.
//
// Threads: as the screed's; the extensions are read and the points moved on the machine's event
// thread.
#pragma once

#include "dovrel/implement/Screed.h"
#include "tessam/road/GeoRoadFeature.h"

#include <functional>
#include <memory>

class CGeoRoadIterator;
class CNumericKeypad;

class CAsphaltTable : public CScreed {
public:
  CAsphaltTable(CString name, CXMLMachineFile& file);
  ~CAsphaltTable() override;

  static CString StaticIdentifier() { return L"AsphaltTable"; }
  CString Identifier() const override;
  bool CalcControlData(CGeoSurfaceIterator* iterator) override;
  // Both give the last main slope sent; true.
  bool GetMainSlope(double& slope) override;
  bool GetMainSlopeRight(double& slope) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // The base id and four entries; the next free id is firstId + 5.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra) override;
  bool EndMenuRequest(UINT id, int result, bool& changed) override;
  CGeoPoint RightControlOffset() override;
  void SetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  void SetupPOIs() override;
  void SetRoadFeatures(std::vector<XMLRoadFeature>& features) override;
  void GetRoadFeatures(std::vector<XMLRoadFeature>& features) override;
  bool AutoSlopeFromDesign() override;
  void DualCalibrationComplete(double lA, double lH, double lR, double rA, double rH, double rR) override;
  void GetDualCalibrationOffsets(double& lA, double& lH, double& lR, double& rA, double& rH, double& rR) override;
  // The points of interest follow a new left width.
  void SetLeftWidth(double width) override;

  // False without a connected controller; a command into a limit the controller reports is 0.
  virtual bool SetTableExtensionOffsetLeft(double offset, bool flag);
  virtual bool SetTableExtensionOffsetRight(double offset, bool flag);
  virtual double LeftExtension();
  virtual double RightExtension();
  // The cross-track of both edges against their road features; false without a road.
  virtual bool CrossTracks(CGeoRoadIterator* road, double unused, double heading, CGeoPoint& point,
                           double& leftOffset, double& rightOffset, double& leftStation, double& rightStation);
  // Moves the edge points by the change of the extensions since the last move.
  virtual void UpdatePOIs();

  // The operator's steering offsets of the left and right edges (metres), taken off each edge's
  // cross-track; moved by the machine's steering bump and set from the steering options.
  double LeftSteeringOffset() const { return m_additionalOffsetLeft; }
  double RightSteeringOffset() const { return m_additionalOffsetRight; }
  void SetSteeringOffsets(double left, double right)
  {
    m_additionalOffsetLeft = left;
    m_additionalOffsetRight = right;
  }
  bool LegacyOffsets() const { return m_legacyOffsets; }
  const geotemp_RoadFeature& LeftRoadFeature() const { return m_leftFeature; }
  const geotemp_RoadFeature& RightRoadFeature() const { return m_rightFeature; }
  // The road features the two edges steer to and the offsets of the edges' steering lines from
  // them, set from the asphalt paver's steering options (on the user-interface thread, while the
  // paver's event processing is held).
  void SetLeftRoadFeature(const geotemp_RoadFeature& feature) { m_leftFeature = feature; }
  void SetRightRoadFeature(const geotemp_RoadFeature& feature) { m_rightFeature = feature; }
  void SetLeftSteeringOffset(double offset) { m_additionalOffsetLeft = offset; }
  void SetRightSteeringOffset(double offset) { m_additionalOffsetRight = offset; }
  double DifferentialCompaction() const { return m_differentialCompaction; }
  void SetDifferentialCompaction(double value) { m_differentialCompaction = value; }
  double SensorAngleCompensation() const { return m_sensorAngleCompensation; }
  void SetSensorAngleCompensation(double value) { m_sensorAngleCompensation = value; }
  // The keypad a thickness entry opened, until its menu request ends.
  CNumericKeypad* Keypad() const { return m_keypad; }
  // The slope dialog lives above the implements: the machine gives the opener for the
  // slope-control entry (parent, style; the dialog opened, or null when it cannot open one).
  // The table owns what it opens until the entry's request ends. Without an opener the entry
  // opens nothing and its request fails.
  using SlopeDialogOpener = std::function<std::unique_ptr<CWnd>(CWnd* parent, UINT style)>;
  void SetSlopeDialogOpener(SlopeDialogOpener opener) { m_openSlopeDialog = std::move(opener); }
  CWnd* SlopeDialog() const { return m_slopeDialog.get(); }

private:
  bool SetExtension(int side, double offset);
  void ReadExtensions();
  void CloseKeypad();
  void SetSingleSensorEdges(double ahead, double right, double up);
  // The offset of one edge from the road's centre line to its road feature.
  bool EdgeCrossTrack(CGeoRoadIterator* road, CGeoPoint& edge, const geotemp_RoadFeature& feature,
                      double& offset, double& station, double& azimuth);

  double m_leftExtension = 1.25;
  double m_rightExtension = 1.25;
  double m_previousLeftExtension = 1.25;
  double m_previousRightExtension = 1.25;
  double m_leftWidth = 1.25;
  // First and second limit of the left side, then of the right side.
  bool m_limits[4] = {false, false, false, false};
  bool m_legacyOffsets = false;
  geotemp_RoadFeature m_leftFeature;
  geotemp_RoadFeature m_rightFeature;
  double m_differentialCompaction = 0.0;
  double m_sensorAngleCompensation = 0.0;
  CNumericKeypad* m_keypad = nullptr;
  UINT m_keypadId = 0;
  SlopeDialogOpener m_openSlopeDialog;
  std::unique_ptr<CWnd> m_slopeDialog;
};

// CSurfaceMiner: a surface miner cutting rock with its drum, a GNSS receiver on each side. It
// keeps the depth of cut at the drum's left, middle and right as its controller reports them.
//
// The answers here are the type's own; its family extends the class with its implement, sensors,
// pages and drawing.
#pragma once

#include "rigvane/machine/Machine.h"

#include <memory>
#include <vector>

class CExternalSurfaceMinerData;
class CGeoPoint;
class CPositionSensor;
class CWirtgenVAra;

class CSurfaceMiner : public CMachine {
public:
  CSurfaceMiner(const CString& name, CXMLMachineFile& file);
  ~CSurfaceMiner() override;

  static CString StaticIdentifier() { return L"SurfaceMiner"; }
  static constexpr UINT kStringId = 14037;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  // The family's setup pages are not part of this build: nothing is appended.
  void GetSetupPages(std::vector<CRigvanePage*>&, const CString&, SensorMountPoint,
                     CMachineOptionsDlg*) override
  {
  }
  // The family's simulator is not part of this build: nothing is simulated; false.
  bool StartSimulator() override { return false; }

  bool CanUseGPS() override { return true; }
  bool SensorLeftAndRightMountOK(const CString&) override { return true; }
  bool UsesSoftwand() override { return true; }
  bool RaiseImplementViewPoint() override { return true; }
  // Topographic points may be taken with the machine.
  virtual bool AllowTopoPoints() { return true; }
  // Tells the machine network what it is controlled from: machine type 4, sensor type 1,
  // mounting 1, track configuration 11, second sensor type 1. Nothing without a network.
  virtual void SetupMachineConfiguration();

  double MidCrossTrack() const { return m_midCrossTrack; }
  // Depth of cut at the drum's left, middle and right as the controller reports it, with its
  // error and mode bytes.
  unsigned short DepthOfCutLeft() const { return m_depthOfCut[0]; }
  unsigned short DepthOfCutMid() const { return m_depthOfCut[1]; }
  unsigned short DepthOfCutRight() const { return m_depthOfCut[2]; }
  BYTE DepthOfCutLeftError() const { return m_depthOfCutError[0]; }
  BYTE DepthOfCutMidError() const { return m_depthOfCutError[1]; }
  BYTE DepthOfCutRightError() const { return m_depthOfCutError[2]; }
  BYTE DepthOfCutLeftMode() const { return m_depthOfCutMode[0]; }
  BYTE DepthOfCutMidMode() const { return m_depthOfCutMode[1]; }
  BYTE DepthOfCutRightMode() const { return m_depthOfCutMode[2]; }

  // The angle between the antenna base line and the machine's heading, from the antennas' ahead
  // offsets on the drum and the drum's width: π/2 when they sit side by side, else
  // atan(width / (right ahead − left ahead)), taken into [0, π).
  static double HeadingOffset(double leftAhead, double rightAhead, double drumWidth);

  // One control pass's depth-of-cut step: for left, right and centre in this order, a depth the
  // controller has newer than the last pass is kept and handed to the outside system's record
  // (when there is one); a side with nothing new keeps both as they are.
  void ReadDepthsOfCut(CWirtgenVAra& controller, CExternalSurfaceMinerData* external);

  // Tells the right receiver whether the drum's right side is in the design, only when that
  // changed since this machine last told it (first report: a change from "not within").
  void ReportWithinDesign(CPositionSensor* right, bool within);

  // One control pass's step for the outside system: the drum middle (its grid position; null
  // when the head has none), with the site's localization attached, goes out as WGS84 latitude,
  // longitude and height when it has a 3D grid position and the site a localization to take it
  // to WGS84; the speed goes out as 0 on every pass.
  void PassDrumMiddle(CGeoPoint* middle, CExternalSurfaceMinerData& external);

  // The profile outlines in the body frame (north ahead, east right, elevation up; metres) from
  // the drum sensor's offsets above and ahead and the body's length: the body from 0.4 m to
  // 1.5 m above its base at −(ahead + length/2), the drum a 2 m by 0.7 m block at −ahead.
  static void ProfileShapes(double sensorAbove, double sensorAhead, double bodyLength,
                            std::vector<CGeoPoint>& body, std::vector<CGeoPoint>& drum);

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CSurfaceMiner();

  // The machine's CAN network; none until the machine builds it.
  std::unique_ptr<CWirtgenVAra> m_controller;

private:
  double m_midCrossTrack = 0.0;
  unsigned short m_depthOfCut[3] = {};
  // What the right receiver was last told of the design area. Each machine keeps its own: two
  // miners in one process do not silence each other's reports.
  bool m_reportedWithinDesign = false;
  BYTE m_depthOfCutError[3] = {};
  BYTE m_depthOfCutMode[3] = {};
};

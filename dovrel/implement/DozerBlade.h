// CDozerBlade: a dozer's rotating blade that also carries the wear of its cutting edge.
// CDozer6WayBlade: a dozer blade whose two corners are measured directly (a receiver or prism at
// each end); its pose, cross slope and width come from the two corner points.
#pragma once

#include "dovrel/implement/RotatingBlade.h"

class CDozerBlade : public CRotatingBlade {
public:
  CDozerBlade(CString name, CXMLMachineFile& file);
  ~CDozerBlade() override;

  // The slope less the slope the worn cutting edge adds.
  double ApplySlopeWearAdjustment(double slope) override;
  virtual void SetLeftRightEdge(CGeoPoint& left, CGeoPoint& right);
  // The horizontal wear values are stored negated.
  virtual void SetBladeWear(double leftZ, double leftN, double rightZ, double rightN);
  // The grade of the cutting edge in the blade's own frame.
  virtual double BladeSlopeWear();
  virtual double BladeWearLeftN();
  virtual double BladeWearLeftZ();
  virtual double BladeWearRightN();
  virtual double BladeWearRightZ();
  virtual double BladeWearAtPOIN(double x);
  virtual double BladeWearAtPOIZ(double x);

protected:
  double m_leftWearN = 0.0;
  double m_leftWearZ = 0.0;
  double m_rightWearN = 0.0;
  double m_rightWearZ = 0.0;
};

class CDozer6WayBlade : public CDozerBlade {
public:
  // Widths closer than this to the last one keep the registered points.
  static constexpr double kWidthChange = 0.001;

  CDozer6WayBlade(CString name, CXMLMachineFile& file);
  ~CDozer6WayBlade() override;

  // Machine heading := h; the blade faces square to its cutting edge; raw cross slope := the
  // grade from the left to the right corner.
  void CalcHeading(double heading) override;
  bool GetCrossSlope(double& slope) override;
  // With `measured` the stored corner or middle (grid); otherwise the registered point.
  bool MidEdge(CGeoPoint& point, bool measured) override;
  bool LeftEdge(CGeoPoint& point, bool measured, bool fromOther) override;
  bool RightEdge(CGeoPoint& point, bool measured, bool fromOther) override;
  // Anchors the frame at the measured middle of the cutting edge; the position is not used.
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag, double c,
                   double d) override;
  void SetupPOIs() override;
  // Width := slope distance of the corners; middle := halfway along them. Each blade keeps the
  // width of its own previous call.
  void SetLeftRightEdge(CGeoPoint& left, CGeoPoint& right) override;
  virtual bool GetRawCrossSlope(double& slope);

private:
  CGeoPoint m_leftCorner;
  CGeoPoint m_middle;
  CGeoPoint m_rightCorner;
  double m_rawCrossSlope = 2e-308;
  double m_previousWidth = 0.0;
};

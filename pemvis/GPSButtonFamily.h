// The GNSS button family: six status tiles built on CGPSElevationControlButton, each for one kind
// of GNSS position source, with its own warnings, texts and values. Everything not said here is
// as the elevation button does it.
//   CAutonomousGPSElevationControlButton  receiver without a correction link (no radio icon)
//   CDGPSElevationControlButton           code-differential corrections
//   CDrillGPSButton                       drill rig: mast inclination, azimuth, drilled depth
//   CDumptruckNMEAButton                  dump truck: haul count
//   CSnowGroomerGPSButton                 snow groomer: heading initialisation, tilt values
//   CpzGPSElevationControlButton          receiver aided by laser beam transmitters
#pragma once

#include "pemvis/GPSElevationControlButton.h"

class CAutonomousGPSElevationControlButton : public CGPSElevationControlButton {
public:
  CAutonomousGPSElevationControlButton(CRedUruvoformation* transformation, CWnd* parent, UINT id);
  // Always the plain receiver icon.
  void Update() override;

protected:
  GPSButtonKind Kind() const override { return GPSButtonKind::Autonomous; }
  void DrawBadge(CDC&, const GPSButtonState&, const SensorButtonState&) override {}
  void DrawWarning(CDC& dc, const CString& text, const GPSButtonState& s) override;
  void DrawNormalPicture(CDC& dc, const GPSButtonState& s, const SensorButtonState& base, DWORD now) override;
  void DrawValues(CDC& dc, const GPSButtonState& s, int x) override;
};

class CDGPSElevationControlButton : public CGPSElevationControlButton {
public:
  CDGPSElevationControlButton(CRedUruvoformation* transformation, CWnd* parent, UINT id);

protected:
  GPSButtonKind Kind() const override { return GPSButtonKind::DGPS; }
  void DrawBadge(CDC& dc, const GPSButtonState& s, const SensorButtonState& base) override;
  void DrawNormalPicture(CDC& dc, const GPSButtonState& s, const SensorButtonState& base, DWORD now) override;
  void DrawValues(CDC& dc, const GPSButtonState& s, int x) override;
};

// The drill and the snow groomer share a gradient face and a value font.
class CGradientGPSButton : public CGPSElevationControlButton {
protected:
  CGradientGPSButton(CRedUruvoformation* transformation, CWnd* parent, UINT id);
  ~CGradientGPSButton() override;
  void DrawFace(CDC& dc, const GPSButtonState& s, COLORREF colour) override;
  void DrawWarning(CDC& dc, const CString& text, const GPSButtonState& s) override;
  void DrawNormalPicture(CDC& dc, const GPSButtonState& s, const SensorButtonState& base, DWORD now) override;
  // A picture's width when it was found, else 0 (the layout stays where it is).
  int DrawValuePicture(CDC& dc, UINT id, int x, int y);

  CFont m_valueFont; // 24 pt, the common default face
  CPen m_whitePen;   // 7 pixels
  CBrush m_hollowBrush;
};

class CDrillGPSButton : public CGradientGPSButton {
public:
  CDrillGPSButton(CRedUruvoformation* transformation, CWnd* parent, UINT id);

protected:
  GPSButtonKind Kind() const override { return GPSButtonKind::Drill; }
  void DrawBadge(CDC&, const GPSButtonState&, const SensorButtonState&) override {}
  void DrawValues(CDC& dc, const GPSButtonState& s, int x) override;
};

class CDumptruckNMEAButton : public CAutonomousGPSElevationControlButton {
public:
  CDumptruckNMEAButton(CRedUruvoformation* transformation, CWnd* parent, UINT id);

protected:
  GPSButtonKind Kind() const override { return GPSButtonKind::DumpTruck; }
  void DrawWarning(CDC& dc, const CString& text, const GPSButtonState& s) override;
  void DrawValues(CDC& dc, const GPSButtonState& s, int x) override;
};

class CSnowGroomerGPSButton : public CGradientGPSButton {
public:
  CSnowGroomerGPSButton(CRedUruvoformation* transformation, CWnd* parent, UINT id);
  // Stored under the lock; no render request.
  void UpdateHeadingInitialising(bool initialising);

protected:
  GPSButtonKind Kind() const override { return GPSButtonKind::SnowGroomer; }
  void DrawBadge(CDC& dc, const GPSButtonState& s, const SensorButtonState& base) override;
  void DrawValues(CDC& dc, const GPSButtonState& s, int x) override;
};

class CpzGPSElevationControlButton : public CGPSElevationControlButton {
public:
  CpzGPSElevationControlButton(CRedUruvoformation* transformation, CWnd* parent, UINT id);
  // Chooses the receiver icon from the transmitter state, then requests a render.
  void Update() override;
  // Blue at a transmitter's corner or in its beam.
  void NormalButtonColor(unsigned char& red, unsigned char& green, unsigned char& blue) override;

  // Each stores under the lock and, where the value changes, requests a render.
  void UpdateSorvikActive(bool active);
  void UpdateCornerOfTx(bool corner);
  // Whether UpdateInsideSorvik is heeded; no render.
  void AllowInsideSorvik(bool allow);
  void UpdateInsideSorvik(bool inside);
  void UpdateSorvikTxID(int id);

private:
  // Under the lock.
  bool m_sorvikActive = false;
  bool m_cornerOfTx = false;
  int m_txID = 0;
};

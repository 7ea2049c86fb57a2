// CConcreteScreedMachine: a concrete screed machine. A dual paver whose implement is a screed in
// single-point control, normally steered by the outside "Zuzizoru" controller. That controller
// reports the direction the screed moves in and the direction the machine drives in; the machine
// takes its heading from the travelled path and holds it still for the first 3 cm after every
// change of either direction (a fresh path gives no bearing worth steering by until then). A
// four-track machine gets fixed leg offsets, the body colour is fixed, and the profile view draws
// the machine's own outline with its two wheels.
//
// The setup pages (ConcreteScreedMachinePages.cpp) start with the screed dimensions page; the
// machine's diagnostics tab replaces the dual paver's.
//
// Threads: the UI thread constructs, reads the file, builds the pages and destroys; the event
// thread runs CalcHeading. The hold state and the last directions are the event thread's alone.
#pragma once

#include "rigvane/pavers/DualPaver.h"
#include "tessam/GeoPoint.h"

#include <memory>
#include <vector>

class CConcreteScreedDimensionsDlg;
class CConcreteScreedMachineDiagnosticsDlg;

class CConcreteScreedMachine : public CDualPaver {
public:
  static CString StaticIdentifier() { return L"Concrete Screed"; }
  static constexpr UINT kStringId = 13270; // "Concrete Screed Machine"
  static constexpr UINT kMenuIconId = 13338;
  // The body colour every file read gives the machine: RGB(240, 175, 0).
  static constexpr COLORREF kBodyColour = 0x0000AFF0;
  // The distance the machine moves from a direction change before its heading follows the path.
  static constexpr double kHoldDistance = 0.03;

  CConcreteScreedMachine(const CString& name, CXMLMachineFile& file);
  ~CConcreteScreedMachine() override;

  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool CanUseLPSAndGPS() override { return false; }
  bool CanUsepzGPSAndGPS() override { return false; }
  bool UsesSoftwand() override { return false; }
  bool NoCalibrateMenu() override { return true; }

  // ---- Setup pages (ConcreteScreedMachinePages.cpp) ----
  // The paver options page without the length edit and the body-colour button, with the
  // "Zuzizoru" and "Hublen" controllers added.
  CMachineOptionsDlg* GetOptionsPage(const CString& positionInput, SensorMountPoint mount) override;
  // The dimensions page first, then the sensor pages of the position input and mount point.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& positionInput, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  CConcreteScreedDimensionsDlg* DimensionsPage() const { return m_dimensionsPage; }

  // ---- Diagnostics ----
  // The machine's own tab (in place of the dual paver's), then the machine-level tabs.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  void EndDiagnostics() override;
  CConcreteScreedMachineDiagnosticsDlg* ScreedDiagnosticsPage() const { return m_screedDiagnosticsPage.get(); }
  void GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next) override;
  bool OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                               MachineShortcutAction& action) override;

  // ---- Heading, drawing and sensor buttons ----
  // On a "Zuzizoru" machine with a side mount: the path's bearing, held after each change of
  // direction; the machine-level heading otherwise.
  void CalcHeading(double minimumMove) override;
  double DrawingBearing() override { return Bearing(); }
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void PopulateSensorButtonList() override;
  void CreateDrawingPolys() override;

  // The hold's state (the event thread's; read by tests between passes).
  bool HoldingHeading() const { return m_holdHeading; }
  double HeldHeading() const { return m_heldHeading; }
  CGeoPoint HoldPoint() const { return m_holdPoint; }
  // Copies of the profile circles: front, rear, front inner, rear inner.
  std::vector<CGeoPoint> ProfileCircle(int index);

protected:
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CConcreteScreedMachine();

private:
  void DropScreedDiagnosticsPage();
  std::unique_ptr<CConcreteScreedMachineDiagnosticsDlg> m_screedDiagnosticsPage;
  CConcreteScreedDimensionsDlg* m_dimensionsPage = nullptr; // the wizard's
  std::vector<CGeoPoint> m_frontCircle, m_rearCircle, m_frontInnerCircle, m_rearInnerCircle; // under m_drawLock
  CGeoPoint m_holdPoint;
  bool m_holdHeading = true;
  double m_heldHeading = 0.0;
  // The controller's directions seen by the last CalcHeading: this machine's own, so that two
  // machines of one process never re-arm or miss each other's changes.
  bool m_directionsSeen = false;
  int m_lastScreedDirection = 0;
  int m_lastDrivingDirection = 0;
};

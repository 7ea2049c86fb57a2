// CConcretePaver: a slipform concrete paver. A dual paver whose implement is a paver screed
// driven by an outside paver controller; on top of the dual paver it names the machine, adjusts
// the screed and the propulsion for some controllers, sends the machine configuration to a
// "VAra" family controller and runs the pzLPS assist.
//
// The pzLPS assist serves the sensor set of two laser-augmented receivers (left and right) and
// the right side's total station. While the station tracks, the paver learns the height of the
// screed's "Left Assist" and "Right Assist" points against the receivers (the last 20 samples of
// each side); when the station loses the prism, the receivers get the learned means as their
// elevation biases, so the screed keeps its level on the receivers alone.
//
// Options, setup pages, cab menus and the "Slope offsets" shortcut: ConcretePaverMenus.cpp.
//
// Threads: the UI thread constructs, builds the menus, pages and dialogs and destroys; the
// machine's event thread runs the control step and the assist event (the histories are touched
// only there). The diagnostics page reads the assist points under the event-processing lock.
#pragma once

#include "rigvane/pavers/DualPaver.h"

#include <deque>
#include <memory>
#include <vector>

class CGPSImplementDlg;
class CInserterDlg;
class CConcretepzLPSDiagnosticsDlg;
class CNumericKeypad;
class CRigvanePage;

class CConcretePaver : public CDualPaver {
public:
  static CString StaticIdentifier() { return L"Concrete Paver"; }
  static constexpr UINT kStringId = 13265;   // "Concrete Paver"
  static constexpr UINT kMenuIconId = 13057;
  // Samples each side's history keeps; a lost prism uses the mean only of a full history.
  static constexpr std::size_t kAssistSamples = 20;
  // Slope-control pictures: two-track colour and grey, four-track colour and grey.
  static constexpr UINT kTwoTrackBitmap = 13051, kTwoTrackGreyBitmap = 13052;
  static constexpr UINT kFourTrackBitmap = 13055, kFourTrackGreyBitmap = 13056;
  // The cab-menu entries: "Working Window" (icon 13320) and "Inserter" (icon 13431).
  static constexpr UINT kWorkingWindowText = 14293, kWorkingWindowIcon = 13320;
  static constexpr UINT kInserterText = 14564, kInserterIcon = 13431;
  // The shortcut button's label "Offset" and its image name.
  static constexpr UINT kSlopeOffsetsText = 13716;
  static constexpr const wchar_t* kSlopeOffsetsImage = L"PAVER_SLOPE_OFFSETS";
  static constexpr const wchar_t* kSlopeOffsetsName = L"Slope offsets";
  // A two-track layout shows each track as two legs this far ahead of and behind its point.
  static constexpr double kTrackHalfLength = 1.25;

  // The factory's prototype: a concrete paver of an empty machine file, with no event, no screed
  // and no file of its own.
  CConcretePaver();
  CConcretePaver(const CString& name, CXMLMachineFile& file);
  ~CConcretePaver() override;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }

  // ---- Control and events ----
  // The dual paver's control step, then the pzLPS assist; the dual paver's result.
  bool CalcControlData() override;
  // The assist event places the screed from the right station; any other event is the dual
  // paver's.
  void EventOccurred(HANDLE event) override;
  // Only for an SNet ("VAra" family) steering controller: the machine type, the sensors of both
  // sides, the mounting and the track configuration.
  void SetupMachineConfiguration() override;
  UINT SlopeControlBitmapID() override;

  // ---- Points of interest ----
  // With the pzLPS set complete: the screed's middle frame; otherwise the screed's frame for the
  // point.
  CGeo7PTrans* GetTransForPOI(CString name) override;
  // With the pzLPS set complete: the right station; otherwise the dual paver's answer.
  CPositionSensor* GetPositionSensorForPOI(const CString& implement, const CString& point) override;
  // With an implement name, on the grid flag false and the pzLPS set complete, the implement's
  // left, right and middle points read the screed's assist points; every other request is the
  // machine's own lookup.
  bool GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point, bool grid) override;
  // The points the assist works with, in this order: both receivers, the screed's left and right
  // implement points, the right station, the screed's two assist points, then the screed's main
  // and cross slope. Nothing is touched unless the pzLPS set is complete; an output whose read
  // fails keeps what the read left in it.
  virtual void GetpzLPSPoints(CGeoPoint& leftpzGPS, CGeoPoint& rightpzGPS, CGeoPoint& implementLeft,
                              CGeoPoint& implementRight, CGeoPoint& lps, CGeoPoint& leftAssist,
                              CGeoPoint& rightAssist, double& mainSlope, double& crossSlope);
  // Both receivers and the right station exist.
  bool HasCompletepzLPSSet() const;

  // ---- Options, setup pages, cab menus and shortcut (ConcretePaverMenus.cpp) ----
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mount) override;
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  void GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next) override;
  bool OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                               MachineShortcutAction& action) override;
  void GetShortcutDialog(VU21BitmapButton* button, VU21GenericDlg** out) override;
  void EndShortcutDialog(VU21GenericDlg* dialog, unsigned result) override;
  // The dual paver's tabs, then the pzLPS tab while the pzLPS set is complete; the paver keeps
  // that tab until EndDiagnostics.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  void EndDiagnostics() override;
  // The dual paver's adjust dialog; while the pzLPS set is complete it also shows the right
  // station's status (on the dialog's info button when free, else on its second one). The paver
  // keeps that view until the dialog showing it ends (EndSensorAdjust), the next adjust dialog
  // replaces it or the paver goes.
  bool GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent, unsigned dialogId) override;
  void EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog) override;

  // ---- Read-only views (pages, diagnostics, tests) ----
  HANDLE AssistEvent() const { return m_assistEvent; }
  // Copies of the histories (event thread writes them; read between two passes).
  std::deque<double> LeftAssistHistory() const { return m_leftAssistHistory; }
  std::deque<double> RightAssistHistory() const { return m_rightAssistHistory; }
  int WorkingWindowMenuID() const { return m_workingWindowMenuID; }
  int InserterMenuBase() const { return m_inserterMenuBase; }
  CInserterDlg* InserterDialog() const { return m_inserterDlg.get(); }
  CNumericKeypad* Keypad() const { return m_keypad.get(); }
  VU21BitmapButton* SlopeOffsetsButton() const { return m_slopeOffsetsButton; }
  CGPSImplementDlg* MiddleImplementPage() const { return m_middleImplementPage; }
  CRigvanePage* pzLPSStationPage() const { return m_pzLPSStationPage; }
  CConcretepzLPSDiagnosticsDlg* pzLPSDiagnosticsPage() const { return m_pzLPSPage.get(); }

protected:
  int GetDualCalibrateSubMenus(int firstId, MenuTree& menu) override;
  // The assist step of one control pass (the end of CalcControlData).
  void RunpzLPSAssist();
  // Clears the slots of `dialog` that hold the right station's status view.
  void ForgetRightStationStatus(CSensorAdjustDlg* dialog);

  // The "Implement Middle" GNSS page and the station page of the receiver-and-station position
  // input (handed to the wizard, not owned).
  CGPSImplementDlg* m_middleImplementPage = nullptr;
  CRigvanePage* m_pzLPSStationPage = nullptr;
  std::unique_ptr<CInserterDlg> m_inserterDlg;
  // Auto-reset; joins the machine's events and is closed with the machine.
  HANDLE m_assistEvent = nullptr;
  VU21BitmapButton* m_slopeOffsetsButton = nullptr; // the cab's, not owned
  std::deque<double> m_leftAssistHistory;  // event thread
  std::deque<double> m_rightAssistHistory; // event thread
  int m_workingWindowMenuID = 0;
  int m_inserterMenuBase = 0;
  std::unique_ptr<CNumericKeypad> m_keypad;
  std::unique_ptr<CConcretepzLPSDiagnosticsDlg> m_pzLPSPage;

private:
  struct PrototypeTag {};
  CConcretePaver(PrototypeTag, CXMLMachineFile& file);
};

// CLPSHandoverTSDlg: the rule-based hand-over page of one machine side, a tab of the long-range
// Bluetooth hand-over dialog. It sets the side's machine instrument (the one the machine was set
// up with) beside an alternate chosen from the hand-over instruments, shows the slope distance
// each measures, the northing, easting, elevation and horizontal differences of their positions
// (machine minus alternate) against the hand-over tolerances, and the distance travelled in a
// running transition; either instrument can be made to take over from the other, and each
// completed hand-over is kept as an entry until the owner takes it.
//
// The owner builds it with the instruments, stores the transition distance before the window is
// made, calls UpdateHandover on every tick of its poll timer while this tab is selected (with the
// rules of the rules tab), takes entries with GetHandoverEntry, and on OK reads the modified
// flag, the alternate instrument and the transition distance field.
//
// In "Hold and Apply" mode every hand-over gives an entry; in "Transition" mode a hand-over that
// starts a transition gives none, and the entry comes with a later hand-over after which the
// instrument that took over is no longer in transition (one program-wide flag remembers whether
// the last hand-over left its instrument in transition).
//
// UI thread only; the instruments are updated by their own threads.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/StringEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/handover/LPSHandoverEntry.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CHalvexRoboticTS;
class CMachine;
class CSensorStatusDlg;

class CLPSHandoverTSDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13201;
  static constexpr UINT kLabels[9] = {14818, 14820, 14819, 14807, 14481, 14307, 14320, 14367, 14423};
  static constexpr UINT kName = 13800;
  static constexpr UINT kCombo = 13310;
  static constexpr UINT kMachineDistance = 14815;
  static constexpr UINT kAlternateDistance = 14816;
  static constexpr UINT kTravelled = 14817;
  static constexpr UINT kNorthing = 13809;
  static constexpr UINT kEasting = 13612;
  static constexpr UINT kElevation = 13626;
  static constexpr UINT kHorizontal = 13709;
  static constexpr UINT kTransitionDistance = 14809;
  static constexpr UINT kProgress = 14808;
  static constexpr UINT kMachineInfo = 14810;
  static constexpr UINT kMachineActivate = 14811;
  static constexpr UINT kAlternateInfo = 14812;
  static constexpr UINT kAlternateActivate = 14813;
  static constexpr double kDefaultTransitionDistance = 2.0;

  // The status dialog an info button runs for an instrument (the caller deletes it); by default
  // the instrument's CLPSStatusDlg with the machine's implement and no parent.
  using StatusDialogMaker = std::function<std::unique_ptr<CSensorStatusDlg>(CHalvexRoboticTS*, CMachine*)>;

  // `instruments` are the hand-over instruments (not owned), entered by name; of two with one
  // name the later is kept. `parent` is the hand-over dialog that hosts the tab.
  CLPSHandoverTSDlg(CMachine* machine, CHalvexRoboticTS* instrument,
                    const std::vector<CHalvexRoboticTS*>& instruments, VU21GenericDlg* parent);
  ~CLPSHandoverTSDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // One tick of the owner's poll timer: tolerances in metres, the hand-over elevation mode (true:
  // "Transition", false: "Hold and Apply"), and where to write whether an entry waits.
  virtual void UpdateHandover(double horizontalTolerance, double elevationTolerance, bool transitionMode,
                              bool* entryPending);
  // Copies the last entry (also when none waits), returns whether one waited and clears that.
  bool GetHandoverEntry(CString& time, CString& from, CString& to, double& northing, double& easting,
                        double& elevation);
  // The same as one record (the side left empty: the owner labels it).
  bool GetHandoverEntry(LPSHandoverEntry& entry);

  // Before the window is made: the distance of travel a transition takes (metres).
  void SetTransitionDistance(double metres) { m_transitionDistance = metres; }
  double TransitionDistance() const { return m_transitionDistance; }
  // What the owner reads on OK.
  bool Modified() const { return m_modified; }
  CHalvexRoboticTS* AlternateInstrument() const { return m_alternate; }
  CHalvexRoboticTS* MachineInstrument() const { return m_instrument; }
  // The transition distance field's value (metres): takes effect the next time the page is made.
  double TransitionDistanceField();

  void SetStatusDialogMaker(StatusDialogMaker maker) { m_makeStatus = std::move(maker); }

  // The instrument map's names in order, and the state the page shows.
  std::vector<CString> InstrumentNames() const;
  const CString& SelectedName() const { return m_selectedName; }
  bool MachineOffline() const { return m_machineOffline; }
  bool AlternateOffline() const { return m_alternateOffline; }
  bool HorizontalHighlighted() const { return m_horizontalHighlight; }
  bool ElevationHighlighted() const { return m_elevationHighlight; }
  VU21BitmapButton* Button(UINT id) const;
  CHorizontalDistanceEdit& NorthingEdit() { return m_northing; }
  CHorizontalDistanceEdit& EastingEdit() { return m_easting; }
  CVerticalDistanceEdit& ElevationEdit() { return m_elevation; }
  CHorizontalDistanceEdit& HorizontalEdit() { return m_horizontal; }
  CHorizontalDistanceEdit& TravelledEdit() { return m_travelled; }
  CHorizontalDistanceEdit& MachineDistanceEdit() { return m_machineDistance; }
  CHorizontalDistanceEdit& AlternateDistanceEdit() { return m_alternateDistance; }
  VU21ProgressCtrl& Progress() { return m_progress; }
  VU21ComboBox& Combo() { return m_combo; }

  // The program-wide flag of whether the last hand-over left its instrument in transition; a
  // test starts from the program's first hand-over again.
  static void ForgetLastTransition();

protected:
  afx_msg void OnDestroy();
  afx_msg void OnSelectAlternate();
  afx_msg void OnMachineInfo();
  afx_msg void OnActivateMachine();
  afx_msg void OnAlternateInfo();
  afx_msg void OnActivateAlternate();
  DECLARE_MESSAGE_MAP()

  void UpdateDifferences(double horizontalTolerance, double elevationTolerance);
  void UpdateTrackingButton(CHalvexRoboticTS* station, VU21BitmapButton* button, bool offline);
  void UpdateActivateButton(CHalvexRoboticTS* station, VU21BitmapButton* button, bool offline);
  void HandOver(CHalvexRoboticTS* from, VU21BitmapButton* fromButton, CHalvexRoboticTS* to,
                VU21BitmapButton* toButton);
  void RunStatus(CHalvexRoboticTS* station);

private:
  enum ButtonIndex {
    kBtnMachineInfo,
    kBtnMachineActivate,
    kBtnAlternateInfo,
    kBtnAlternateActivate,
    kButtonCount
  };
  static void ShowDistance(CHalvexRoboticTS* station, CHorizontalDistanceEdit& edit);
  void Highlight(CDistanceEdit& edit, bool on);
  void RefreshEdits();

  std::array<CStatic, 9> m_labels;
  CNameEdit m_name;
  VU21ComboBox m_combo;
  CHorizontalDistanceEdit m_machineDistance;
  CHorizontalDistanceEdit m_alternateDistance;
  CHorizontalDistanceEdit m_travelled;
  CHorizontalDistanceEdit m_northing;
  CHorizontalDistanceEdit m_easting;
  CVerticalDistanceEdit m_elevation;
  CHorizontalDistanceEdit m_horizontal;
  CHorizontalDistanceEdit m_transitionField;
  VU21ProgressCtrl m_progress;
  bool m_modified = false;
  double m_transitionDistance = kDefaultTransitionDistance;
  CHalvexRoboticTS* m_instrument = nullptr;
  CHalvexRoboticTS* m_alternate = nullptr;
  CMachine* m_machine = nullptr;
  std::map<CString, CHalvexRoboticTS*> m_instruments;
  CString m_selectedName;
  CFont m_font;
  std::array<std::unique_ptr<VU21BitmapButton>, kButtonCount> m_buttons;
  bool m_transitionMode = true;
  bool m_entryPending = false;
  LPSHandoverEntry m_entry;
  bool m_machineOffline = false;
  bool m_alternateOffline = false;
  bool m_horizontalHighlight = false;
  bool m_elevationHighlight = false;
  StatusDialogMaker m_makeStatus;
};

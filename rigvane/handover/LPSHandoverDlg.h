// CLPSHandoverDlg: hands a machine over by hand from one robotic total station to another, for
// one pair of instruments (a one-sided machine) or two (its left and right side). In each pair
// one instrument is in use and the other stands by. Per pair the dialog shows the radio
// channels, an activate button per instrument (the one in use is disabled; during a transition
// the button cancels it), the tracking state on the instrument's info button (which opens its
// status window), a reset button that reconnects the pair's second instrument, a gradual or
// immediate take-over, and either the difference between the two positions (in use minus
// standby) or the amount of the running transition. One transition rate, edited on the numeric
// keypad, applies to every gradual take-over.
//
// The caller runs it modally and then reads which pairs were handed over, the changed flag and
// the rate. A take-over acts on the instruments at once: Cancel does not undo it.
//
// UI thread only; the instruments' states are read as their own threads leave them. The poll
// timer (69) runs from OnInitDialog to OnDestroy; its period is a member a test may set.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/GenericDlg.h"
#include "platform/mfc/GdiObject.h"

#include <array>
#include <memory>

class CHalvexRoboticTS;
class CMachine;
class CSensorStatusDlg;

class CLPSHandoverDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13145;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kTitleStrip = 13199;
  static constexpr UINT kRate = 13200;
  // First pair (A, B) and second pair (C, D).
  static constexpr UINT kFirstTitle = 13018;
  static constexpr UINT kSecondTitle = 13019;
  static constexpr UINT kActivateA = 13125;
  static constexpr UINT kActivateB = 13127;
  static constexpr UINT kActivateC = 13155;
  static constexpr UINT kActivateD = 13157;
  static constexpr UINT kInfoA = 13126;
  static constexpr UINT kInfoB = 13129;
  static constexpr UINT kInfoC = 13156;
  static constexpr UINT kInfoD = 13159;
  static constexpr UINT kResetFirst = 13128;
  static constexpr UINT kResetSecond = 13158;
  static constexpr UINT kFirstDifferenceTitle = 14422;
  static constexpr UINT kSecondDifferenceTitle = 14585;
  static constexpr UINT kFirstNorthingLabel = 14416;
  static constexpr UINT kFirstEastingLabel = 14407;
  static constexpr UINT kFirstElevationLabel = 14410;
  static constexpr UINT kSecondNorthingLabel = 14578;
  static constexpr UINT kSecondEastingLabel = 14569;
  static constexpr UINT kSecondElevationLabel = 14572;
  static constexpr UINT kFirstNorthing = 14415;
  static constexpr UINT kFirstEasting = 14406;
  static constexpr UINT kFirstElevation = 14409;
  static constexpr UINT kSecondNorthing = 14577;
  static constexpr UINT kSecondEasting = 14568;
  static constexpr UINT kSecondElevation = 14571;
  static constexpr UINT kFirstGradual = 13283;
  static constexpr UINT kSecondGradual = 13284;
  static constexpr double kDefaultRate = 2.0;

  // Two pairs: (A, B) on the left and (C, D) on the right. `flags` is the base dialog's centring
  // control.
  CLPSHandoverDlg(CMachine* machine, CHalvexRoboticTS* a, CSensorStatusDlg* statusA, CHalvexRoboticTS* c,
                  CSensorStatusDlg* statusC, CHalvexRoboticTS* b, CSensorStatusDlg* statusB,
                  CHalvexRoboticTS* d, CSensorStatusDlg* statusD, CWnd* parent, UINT flags);
  // One pair (A, B).
  CLPSHandoverDlg(CMachine* machine, CHalvexRoboticTS* a, CSensorStatusDlg* statusA, CHalvexRoboticTS* b,
                  CSensorStatusDlg* statusB, CWnd* parent, UINT flags);
  ~CLPSHandoverDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // A's standby state differs from the one it had when the dialog was initialised.
  bool FirstPairHandedOver() const;
  // There is a second pair and C's standby state differs likewise.
  bool SecondPairHandedOver() const;
  bool TwoPairs() const { return m_c != nullptr; }

  // Set when a pair was handed over or a status window reported a change; read by the caller.
  bool m_changed = false;
  // Metres of travel over which a gradual take-over blends the difference out.
  double m_transitionRate = kDefaultRate;

  // The poll timer's period; set before the window is made.
  void SetPollPeriod(UINT ms) { m_pollPeriod = ms; }
  UINT PollPeriod() const { return m_pollPeriod; }
  VU21BitmapButton* Button(UINT id) const;
  VU21CheckBox& GradualCheck(bool second) { return second ? m_secondGradual : m_firstGradual; }

protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnActivateA();
  afx_msg void OnActivateB();
  afx_msg void OnActivateC();
  afx_msg void OnActivateD();
  afx_msg void OnResetFirst();
  afx_msg void OnResetSecond();
  afx_msg void OnInfoA();
  afx_msg void OnInfoB();
  afx_msg void OnInfoC();
  afx_msg void OnInfoD();
  afx_msg void OnRate();
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

  // On standby: "Activate" in the default colours, enabled; in a transition: "Trans..." on green,
  // enabled; in use: "Active" on red, disabled.
  void UpdateActivateButton(CHalvexRoboticTS* station, VU21BitmapButton* button);
  // "Tracking" on green, "Searching" on red, else "Not Tracking" on red.
  void UpdateTrackingButton(CHalvexRoboticTS* station, VU21BitmapButton* button);
  void UpdateLeftDifference();
  void UpdateRightDifference();
  void ShowDifference(CHalvexRoboticTS* x, CHalvexRoboticTS* y, UINT title, UINT north, UINT east, UINT elev);
  void HandOver(CHalvexRoboticTS* from, VU21BitmapButton* fromButton, CHalvexRoboticTS* to,
                VU21BitmapButton* toButton, bool gradual);
  void RunStatus(CSensorStatusDlg* status);
  void Finish(int result);

private:
  enum ButtonIndex {
    kBtnActA,
    kBtnActB,
    kBtnInfoA,
    kBtnInfoB,
    kBtnReset1,
    kBtnActC,
    kBtnActD,
    kBtnInfoC,
    kBtnInfoD,
    kBtnReset2,
    kButtonCount
  };
  void MakeButtons();
  void RememberStandby();

  CMachine* m_machine = nullptr;
  CHalvexRoboticTS* m_a = nullptr;
  CHalvexRoboticTS* m_b = nullptr;
  CHalvexRoboticTS* m_c = nullptr;
  CHalvexRoboticTS* m_d = nullptr;
  CSensorStatusDlg* m_statusA = nullptr;
  CSensorStatusDlg* m_statusB = nullptr;
  CSensorStatusDlg* m_statusC = nullptr;
  CSensorStatusDlg* m_statusD = nullptr;
  // The negation of A's and C's standby state at initialisation.
  bool m_firstStandbyA = false;
  bool m_firstStandbyC = false;
  std::array<std::unique_ptr<VU21BitmapButton>, kButtonCount> m_buttons;
  std::unique_ptr<VU21BitmapButton> m_rateButton;
  VU21CheckBox m_firstGradual;
  VU21CheckBox m_secondGradual;
  CFont m_font;
  UINT m_pollPeriod = 100;
};

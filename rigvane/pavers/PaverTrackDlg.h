// CPaverTrackDlg: the setup page on which the user places the tracks (legs) of a tracked machine:
// for each of up to four tracks a distance along the machine and one across it, beside a picture.
// The machine that adds the page says which tracks exist and how each is measured (its layout
// code), and gives the distances used while the file has no legs.
//
// Layout codes, per track: 0 no such track; 1 to 8 the words of its two labels and the signs with
// which the leg's values (a ahead positive, b right positive) appear in its edits:
//   1 Ahead/Left (a, -b)    2 Ahead/Right (a, b)    3 Ahead/Inside (a, -b)    4 Ahead/Inside (a, b)
//   5 Behind/Left (-a, -b)  6 Behind/Right (-a, b)  7 Behind/Inside (-a, -b)  8 Behind/Inside (-a, b)
// Any other code leaves the track's edits untouched both ways.
//
// Every activation rebuilds the labels, the visibility and the values from the propulsion record
// of the wizard's file (the machine's default legs when the record holds another number of legs);
// leaving writes the legs back. With fewer than two tracks of codes 1 to 8 leaving leaves the
// record as it is: there are no legs to write.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <optional>
#include <utility>

struct XMLPropulsion;

class CPaverTrackDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CPaverTrackDlg)
public:
  static constexpr UINT IDD = 13159;
  static constexpr UINT kPictureFrame = 14758;
  static constexpr int kTracks = 4;
  static constexpr std::array<UINT, kTracks> kAlongEdits = {13653, 13657, 13861, 13866};
  static constexpr std::array<UINT, kTracks> kSideEdits = {13654, 13658, 13862, 13868};
  static constexpr std::array<UINT, kTracks> kAlongLabels = {14332, 14337, 14551, 14556};
  static constexpr std::array<UINT, kTracks> kSideLabels = {14333, 14338, 14552, 14557};
  static constexpr UINT kIncomplete = 13651; // "Measurement information is not complete !"
  static constexpr double kUnset = 2e-308;

  CPaverTrackDlg();
  ~CPaverTrackDlg() override;

  // ---- Set by the creating machine ----
  UINT m_titleId = 13265;
  UINT m_bitmapId = 13055;
  CString m_implementName;
  void SetTrackLayout(int track1, int track2, int track3, int track4);
  // Ahead and right of track 1, then of tracks 2, 3 and 4.
  void SetDefaultDimensions(double a1, double b1, double a2, double b2, double a3, double b3, double a4,
                            double b4);

  // ---- The layout codes' rules ----
  static bool KnownLayout(int code) { return code >= 1 && code <= 8; }
  static bool AlongNegated(int code) { return code >= 5 && code <= 8; }
  static bool SideNegated(int code) { return KnownLayout(code) && code % 2 == 1; }
  static const wchar_t* AlongWord(int code);
  static const wchar_t* SideWord(int code);
  // "n:Word" for track n (1 to 4).
  static CString Label(int track, const wchar_t* word);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // ---- State, for the tests ----
  const std::array<int, kTracks>& TrackLayout() const { return m_layout; }
  const std::array<double, 2 * kTracks>& DefaultDimensions() const { return m_defaults; }
  int TrackCount() const { return m_trackCount; }
  // The value edit `track` (0 to 3) holds along or across, as the user sees it.
  double EditValue(int track, bool along) const;
  bool PictureLoaded() const { return m_bitmap.m_hObject != nullptr; }
  const RECT& PictureRect() const { return m_pictureRect; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CLengthEdit& Along(int track) { return m_edits[static_cast<size_t>(2 * track)]; }
  CLengthEdit& Side(int track) { return m_edits[static_cast<size_t>(2 * track + 1)]; }
  // The default legs of the track count, in the record's order, when it holds another number.
  void DefaultLegs(XMLPropulsion& propulsion) const;
  // The leg (a, b) that track `track` gives, or none (no known code or an empty along edit).
  std::optional<std::pair<double, double>> TrackValue(int track);
  // The leg of `track`, or that track's default dimensions.
  std::pair<double, double> LegOf(int track);
  void ReleasePicture();

  std::array<int, kTracks> m_layout{};
  std::array<double, 2 * kTracks> m_defaults{2.0, 0.0, 2.0, 0.0, -2.0, 0.0, -2.0, 0.0};
  std::array<CLengthEdit, 2 * kTracks> m_edits;
  int m_trackCount = 0;
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};

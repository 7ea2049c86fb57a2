// C2D3DModesDlg: a two-sided paver's choice of control combination, one control mode per side.
// Each side offers a button per mode that occurs in any allowed combination; the current pair
// is marked, and pressing a mode button or Swap moves to the combination the move table gives.
// The paver reads m_nCombination after OK.
#pragma once

#include "pemrin/GenericDlg.h"

#include <array>
#include <set>
#include <string>
#include <vector>

class C2D3DModesDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13000;
  static constexpr UINT kTitle = 13199, kOk = 13143, kCancel = 13091, kSwap = 13190;

  enum Mode { Elevation3D = 0, Slope3D, Elevation2D, Slope2D, Thickness, Average, kModes };
  enum Side { Left = 0, Right = 1 };
  struct ModeControls {
    UINT button[2];
    UINT label[2];
    const wchar_t* face;
  };
  static const std::array<ModeControls, kModes> kModeControls;

  // A combination id and its pair of modes.
  struct Combination {
    int id;
    Mode left;
    Mode right;
  };
  // The pair of a combination id; false for an id outside the table.
  static bool Modes(int id, Mode& left, Mode& right);
  // Where a button press leads from `from`, by the move table; `allowed` decides the moves taken
  // only to an allowed id. The Swap button is mode kModes on either side.
  static int Move(Side side, int mode, int from, const std::set<int>& allowed);

  C2D3DModesDlg(const std::vector<int>& allowed, int combination, CWnd* parent = nullptr,
                UINT centreControlId = 0);
  ~C2D3DModesDlg() override;

  BOOL OnInitDialog() override;
  // Presses a mode button (only while its label is enabled) or Swap (mode kModes).
  void Press(Side side, int mode);
  void Refresh();
  // The up and down faces a mode button shows now (names of bitmap resources).
  std::wstring UpFace(Side side, Mode mode) const { return m_faces[side][mode][0]; }
  std::wstring DownFace(Side side, Mode mode) const { return m_faces[side][mode][1]; }
  VU21BitmapButton* SwapButton() const { return m_swap; }
  VU21BitmapButton* ModeButton(Side side, Mode mode) const { return m_buttons[side][mode]; }
  bool Shown(Side side, Mode mode) const { return m_shown[side][mode]; }

  int m_nCombination;
  std::set<int> m_AllowedCombinations;
  bool m_bThicknessIsDepth = false;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void DeleteButtons();
  void SetFace(Side side, Mode mode, const std::wstring& up, const std::wstring& down);

  bool m_shown[2][kModes] = {};
  std::wstring m_faces[2][kModes][2];
  VU21BitmapButton* m_swap = nullptr;
  VU21BitmapButton* m_buttons[2][kModes] = {};
};

// CAvoidanceLayersDlg ("Avoidance Data") sets, layer by layer, how the machines use a layer's
// linework for avoidance: the mode (off, 2D, 3D), the proximity at which a machine is warned and
// the surface mode (off, above, below, above and below, outside). Each button changes the
// project at once and marks it modified; OK and Cancel only close the dialog, so Cancel keeps
// what was changed.
#pragma once

#include "pemrin/GenericDlg.h"

#include <cstdint>

class CQJ3File;

class CAvoidanceLayersDlg : public VU21GenericDlg {
public:
  // The surface mode bits of a layer state.
  static constexpr std::uint16_t kAbove = 0x0400;
  static constexpr std::uint16_t kBelow = 0x0800;
  static constexpr std::uint16_t kOutside = 0x1000;
  static constexpr std::uint16_t kSurfaceBits = kAbove | kBelow | kOutside;

  CAvoidanceLayersDlg(CQJ3File* project, CWnd* parent);
  ~CAvoidanceLayersDlg() override;

  // The list's texts for a layer state: "3D", "2D" or "Off"; "Above/Below", "Above", "Below",
  // "Outside" or "Off".
  static CString ModeText(std::uint16_t state);
  static CString SurfaceText(std::uint16_t state);
  // The state after "Surface Mode": off, above, below, above and below, outside, off again; a
  // state that holds outside with above or below goes to off. Only the surface bits change.
  static std::uint16_t NextSurfaceMode(std::uint16_t state);

  CListCtrl m_list;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnMode();
  afx_msg void OnProximity();
  afx_msg void OnSurfaceMode();
  afx_msg void OnOkButton();
  afx_msg void OnCancelButton();
  afx_msg void OnListCustomDraw(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  // The layer of the selected row; false without a selection.
  bool SelectedLayer(std::uint16_t& layer) const;
  // Fills the list again and selects, shows and focuses the row of `layer`.
  void Fill();
  void Reselect(std::uint16_t layer);

  CQJ3File* m_pQJ3File;
};

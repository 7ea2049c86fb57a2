// CFeaturePointLabelsDlg ("Point labels") chooses what the points of a layer are labelled with:
// their names, descriptions, elevations, and at most one cut/fill to the current TIN, alignment
// or plane surface, optionally for every layer. A cut/fill box is enabled only while the project
// has that current surface; a disabled box keeps the value it was given. The opener sets the
// project and the values (SetLabelBits) before DoModal and takes them after OK (ApplyTo).
#pragma once

#include "platform/mfc/Afx.h"

#include <cstdint>

class CQJ3File;

class CFeaturePointLabelsDlg : public CDialog {
public:
  // The label bits of a layer state, the ones of them that label with a cut/fill, and the bits
  // a labelling keeps.
  static constexpr std::uint16_t kLabelBits = 0x00FC;
  static constexpr std::uint16_t kCutFillBits = 0x00E0;
  static constexpr std::uint16_t kKeptBits = 0xFF03;

  explicit CFeaturePointLabelsDlg(CWnd* parent = nullptr);
  ~CFeaturePointLabelsDlg() override;

  // Set by the opener before DoModal: the project whose current surfaces enable the cut/fill
  // boxes (none: all three disabled).
  CQJ3File* m_pQJ3File = nullptr;
  int m_names = 0;
  int m_descriptions = 0;
  int m_elevations = 0;
  int m_tinCut = 0;
  int m_alignmentCut = 0;
  int m_planeCut = 0;
  int m_allLayers = 0;

  // The six boxes from a layer state's label bits ("all layers" unchecked), and back.
  void SetLabelBits(std::uint16_t state);
  std::uint16_t LabelBits() const;

  // The values after OK taken into the project: the label bits of `layer`, or of every layer
  // with "all layers", replaced and their other bits kept; then, when a cut/fill label is on, the
  // points' cut/fill values recomputed against the current surfaces under a wait cursor and the
  // status-bar progress bar. True when they were recomputed.
  bool ApplyTo(CQJ3File& project, std::uint16_t layer) const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnTinCut();
  afx_msg void OnAlignmentCut();
  afx_msg void OnPlaneCut();
  DECLARE_MESSAGE_MAP()

private:
  // A click on a cut/fill box unchecks the other two (those enabled: a disabled box keeps its value).
  void KeepOneCut(int clicked);
};

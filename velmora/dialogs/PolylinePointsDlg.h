// Points along the project's one selected polyline: at its vertices, at every whole multiple of
// an interval along its length, or both; named from a starting name or unnamed. The dialog adds
// the points itself when it closes with OK; its opener records the undo step.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"

#include <cstdint>

class CQJ3File;

class CPolylinePointsDlg : public CDialog {
public:
  CPolylinePointsDlg(CQJ3File* project, CWnd* parent);
  ~CPolylinePointsDlg() override;

  // The polyline worked on: the first entry of the project's polyline selection (0xFFFF each
  // when nothing is selected).
  std::uint16_t Layer() const { return m_layer; }
  std::uint16_t Polyline() const { return m_pline; }

  // Adds the points as the dialog's choices say, along the polyline (layer, pline). Points at
  // stations 0, every multiple of `interval` below the length (when atInterval) and every vertex
  // after the first (when atVertices), in walking order; named from the layer's next point name
  // when `named`, else unnamed coordinate points, the points' cuts worked out again after. The
  // number of points added.
  static int AddPointsAlong(CQJ3File& project, std::uint16_t layer, std::uint16_t pline, bool atVertices,
                            bool atInterval, double interval, bool named);

  BOOL m_atVertices = TRUE;
  BOOL m_atInterval = FALSE;
  BOOL m_numbered = FALSE;
  CHorizontalDistanceEdit m_interval;
  CNameEdit m_startName;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnIntervalCheck();
  void OnNumberCheck();

  DECLARE_MESSAGE_MAP()

private:
  void EnableControls();

  CQJ3File* m_project;
  std::uint16_t m_layer = 0xFFFF;
  std::uint16_t m_pline = 0xFFFF;
};

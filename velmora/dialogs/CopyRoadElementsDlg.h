// Which parts of an alignment to copy (horizontal and vertical alignments, templates left and
// right of the centre line) and over which extent (the whole road or a station range). The
// alignments list opens it on the selected road and builds the copy from the answers
// (RoadCopyOf).
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"

class CGeoRoad;

class CCopyRoadElementsDlg : public CDialog {
public:
  explicit CCopyRoadElementsDlg(CGeoRoad* road, CWnd* parent = nullptr);
  ~CCopyRoadElementsDlg() override;

  // Read by the caller after OK. Extent: 0 the whole road, 1 a station range.
  int m_extent = 0;
  int m_horizontal = 1;
  int m_vertical = 1;
  int m_templatesLeft = 1;
  int m_templatesRight = 1;
  // Metres; 2e-308 for an empty edit.
  CStationingEdit m_startStation;
  CStationingEdit m_endStation;

  CGeoRoad* Road() const { return m_road; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnExtent();
  DECLARE_MESSAGE_MAP()

private:
  // The station labels and edits are enabled exactly for a station range.
  void ApplyExtentRule();

  CGeoRoad* m_road;
};

// A new road holding what the dialog's answers choose of `source`: a segment between the two
// stations for a station range, else the chosen elements of the whole road (all four: a full
// copy). Name and description are empty. The caller owns the result; null when none was made.
CGeoRoad* RoadCopyOf(CGeoRoad& source, const CCopyRoadElementsDlg& choice);

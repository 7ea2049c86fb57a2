// CPlanesDlg ("Planes") manages the project's planes on the working list of the surface list
// dialogs: a list of the plane names above a panel that shows and edits the selected plane's
// name, layer, visibility, point, main-fall direction and grades, with Apply. Layer and
// visibility reach the working entry at once; the name and the plane's geometry through Apply,
// which also runs when another row is clicked (so unapplied changes go into the plane being
// left) and on OK. An empty or repeated name is refused there. The plane selected at OK becomes
// the current one.
//
// The current index here is the project's current plane index as it stands: 0xFFFF for none,
// both when the opener hands it in and when it reads it back after OK.
#pragma once

#include "velmora/dialogs/SurfaceListDlgBase.h"

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/CommonControls.h"
#include "project/LayerCombo.h"
#include "tessam/GeoPoint.h"
#include "tessam/controls/CoordinateEdit.h"

class CGeoPlane;
class CQuantityUnits;

class CPlanesDlg : public CDialog, public CSurfaceListDlgBase {
public:
  static constexpr int kNoPlane = 0xFFFF;

  explicit CPlanesDlg(CQJ3File* project, CWnd* parent = nullptr);
  ~CPlanesDlg() override;

  // The grid interval given to new planes (a distance), set by the opener.
  double m_defaultGridInterval;
  CQuantityUnits* m_pUnits = nullptr;

  // The row the panel shows, -1 for none.
  int ShownRow() const { return m_shownRow; }
  bool LastApplyFailed() const { return m_applyFailed; }
  // The plane of a working-list row, null outside the list.
  CGeoPlane* PlaneOf(int row) const;

  CListCtrl m_list;
  CDescriptionEdit m_name;
  CLayerCombo m_layer;
  CComboBox m_visible;
  CGeoPoint m_point;
  CStatic m_firstLabel, m_secondLabel, m_elevationLabel;
  CHorizontalDistanceEdit m_first, m_second;
  CVerticalDistanceEdit m_elevation;
  CCoordinateEdit m_pointEntry;
  CBearingEdit m_orientation;
  CGradeEdit m_mainfall;
  CGradeEdit m_crossfall;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  afx_msg void OnNew();
  afx_msg void OnCopy();
  afx_msg void OnDelete();
  afx_msg void OnApply();
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
  afx_msg void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
  afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  afx_msg void OnLayerChosen();
  afx_msg void OnVisibilityChosen();
  afx_msg void OnPanelChanged();
  DECLARE_MESSAGE_MAP()

private:
  int RowCount() const { return static_cast<int>(m_surfaces.size()); }
  bool IsRow(int row) const { return row >= 0 && row < RowCount(); }
  int SelectedRow() const { return m_list.GetSelectionMark(); }
  // Rebuilds the rows from the working list; Copy and Delete follow whether it is empty.
  void FillList();
  // Selects a row, makes it the selection mark and gives the list the focus.
  void SelectRow(int row);
  // The panel shows a row's entry, or is emptied and partly disabled for none. With `select`
  // the row is selected too.
  void ShowRow(int row, bool select = true);
  // False (with its message, the name edit focused) for an empty name or one another row has.
  bool CheckName();
  // The row the panel is written into while `selected` is a row: the shown row, whose plane the
  // panel holds (Home, End and the page keys move the selection without the panel following).
  int PanelRow(int selected) const { return IsRow(selected) && IsRow(m_shownRow) ? m_shownRow : selected; }
  // Writes the panel into the Apply target (or, with a row selected, the shown row); the result
  // is kept too.
  bool Apply();
  void EnableApply(bool enable);

  int m_shownRow = -1;
  int m_renamedRow = -1;
  int m_applyTarget = -1;
  bool m_applyFailed = false;
  // The dialog's own filling of the panel, whose change notifications are not the user's.
  bool m_filling = false;
  // Whether the message being dispatched is the user's typing into a panel edit: the edits also
  // change their text when they gain or lose the focus, which is no change of the plane.
  bool m_typing = false;
};

// CFeatureLayersDlg, the property page "Layers" of the "View layers" sheet: the project's layers
// in layer order with a visibility check box each, drawn in their layer colours, renamed in place
// (no two names equal without regard to case), and buttons that add, delete, colour, label, show
// and hide layers and open the avoidance settings. Every button changes the project at once, so
// Cancel keeps what was done. Leaving the page with OK is refused while a layer has no name; the
// page then tells whether anything differs from the layers it opened on (m_bChanged) and rebuilds
// the sorted point list from the visible layers.
#pragma once

#include "platform/mfc/Afx.h"

#include <cstdint>
#include <vector>

class CQJ3File;

class CFeatureLayersDlg : public CPropertyPage {
public:
  CFeatureLayersDlg();
  ~CFeatureLayersDlg() override;

  // Set by the opener before the sheet runs.
  CQJ3File* m_pQJ3File = nullptr;
  // Read by the opener after the sheet ends; only ever set.
  bool m_bChanged = false;

  CListCtrl m_list;

  // The layer a name edit ended on may take `name`: no other layer has it without regard to case.
  static bool NameIsFree(const CQJ3File& project, std::uint16_t layer, const CString& name);
  // A layer list's custom drawing: each row's text in its layer's colour (white as black) on
  // white; the row's layer is its position, or its item data with `layerInItemData`.
  static void DrawRowInLayerColour(NMHDR* header, LRESULT* result, const CQJ3File* project,
                                   bool layerInItemData);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnOK() override;

  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnListCustomDraw(NMHDR* header, LRESULT* result);
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
  afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnEditAgain(WPARAM item, LPARAM);
  afx_msg void OnNewLayer();
  afx_msg void OnDeleteLayer();
  afx_msg void OnSetColor();
  afx_msg void OnPointLabels();
  afx_msg void OnAvoidance();
  afx_msg void OnShowAll();
  afx_msg void OnShowNone();
  DECLARE_MESSAGE_MAP()

private:
  // A layer's name (its first 64 characters) and state as the page opened on them.
  struct OpeningLayer {
    CString name;
    std::uint16_t state = 0;
  };

  void Fill();
  // Selects the row, makes it the selection mark, shows it and gives the list the focus.
  void Select(int row);
  // The highlighted row, -1 with none: the selection mark stays on the row clicked last (a
  // visibility box, or a row since clicked away from), which is not the layer the user sees chosen.
  int SelectedRow() const;
  void EnableLayerButtons();
  void SetAllVisible(bool visible);
  // Starts editing the row's name once the list is done with the current message (a name edit
  // that ends inside the list's own handling cannot start the next one there).
  void EditLater(int row);

  int m_editItem = -1;
  bool m_filling = false;
  // The last name edit was refused ("Name exists already!").
  bool m_refused = false;
  std::vector<OpeningLayer> m_opening;
};

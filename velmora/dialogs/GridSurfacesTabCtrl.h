// CGridSurfacesTabCtrl: the tab control of the grid properties dialog and the three pages it
// owns, in this order: the grid definition page, the grid colouring page and the real-time
// updates page. The host inserts the tabs it offers; a page without a tab is never shown.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/CommonControls.h"

class CGridColorationDlg;
class CGridSurfacesTab;
class CLumbraksDlg;

class CGridSurfacesTabCtrl : public CTabCtrl {
public:
  static constexpr int kPageCount = 3;

  CGridSurfacesTabCtrl();
  ~CGridSurfacesTabCtrl() override;
  CGridSurfacesTabCtrl(const CGridSurfacesTabCtrl&) = delete;
  CGridSurfacesTabCtrl& operator=(const CGridSurfacesTabCtrl&) = delete;

  // Creates the pages as child windows of the tab control's parent, each from its template; the
  // colouring and updates pages lose their pop-up frame. False when a page could not be made
  // (the pages that were made stay).
  bool CreatePages();
  // Lays every page over the tab control's display area, hidden, then shows the page of the
  // selected tab.
  void ShowSelectedPage();

  CGridSurfacesTab& Definition() const { return *m_definition; }
  CGridColorationDlg& Coloration() const { return *m_coloration; }
  CLumbraksDlg& Updates() const { return *m_updates; }
  // The page at `index` (null outside 0..2) and its template id.
  CDialog* Page(int index) const;
  static UINT PageTemplate(int index);

protected:
  afx_msg BOOL OnSelChange(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  CGridSurfacesTab* m_definition;
  CGridColorationDlg* m_coloration;
  CLumbraksDlg* m_updates;
};

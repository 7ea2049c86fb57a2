// VeskConnectionsDlgBar: the main frame's dockable pane that holds the site connections list.
// It keeps in the settings' connections layout whether it is shown, whether it floats and where
// (the floating frame's top-left; both -1 when docked), and its size; the frame makes it when it
// is made, docks it at the bottom or floats it as stored, and saves its state when it closes.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/site/VeskConnectionsListCtrl.h"

class VeskClientManagerBase;

class VeskConnectionsDlgBar : public CDockablePane {
  DECLARE_DYNAMIC(VeskConnectionsDlgBar)
public:
  static constexpr UINT kPaneId = 33106;
  static constexpr DWORD kPaneStyle = 0x56001440;
  static constexpr DWORD kListStyle = 0x50811809;

  // `layout` null: the application settings' connections layout.
  explicit VeskConnectionsDlgBar(VeskConnectionsLayout* layout = nullptr);

  // Makes the pane in the frame at StoredRect with its list, which it initialises with the
  // site-client manager; the pane may dock only at the bottom. False when the pane is not made.
  BOOL Create(CFrameWnd* frame, LPCTSTR caption, VeskClientManagerBase* manager);
  // The rectangle to float at: 0, 0, 200, 200 with the stored top-left and size over it.
  CRect StoredRect() const;
  bool IsStoredDocked() const;
  // Docked at the bottom when the stored state is docked, else floating at StoredRect; hidden
  // when stored hidden.
  void PlaceAsStored();
  // Writes visibility, place and size into the layout (only while the list has a window).
  void SaveState();
  void ShowPane(BOOL bShow, BOOL bDelay, BOOL bActivate) override;

  VeskConnectionsListCtrl& List() { return m_list; }

protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()

  VeskConnectionsListCtrl m_list;
  VeskConnectionsLayout* m_layout;
};

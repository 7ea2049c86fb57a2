// VeskConnectionsListCtrl: the live table, inside the site connections pane, of every other
// client the site server reports: one owner-data row per shown client (identity, type, the
// machine's operator, task, material and activity, project and surfaces, position quality and
// grid position, station and offset on the project's current alignment, the transfer in progress
// and the last chat message). It rebuilds its rows on the site notifications that reach it
// through the site-client manager, filters rows by the three client-type switches, sorts by any
// column and keeps column widths, order and sort in the connections layout of the settings.
//
// Its commands (context menu, double clicks, sending a chosen file to the selected clients) are
// in VeskConnectionsListCommands.cpp.
#pragma once

#include "velmora/site/CustomDrawListCtrlBase.h"
#include "velmora/site/VeskConfigData.h"
#include "velmora/site/VeskSelectFileAttachment.h"
#include "velmora/SettingsRecords.h"
#include "wendlo/CallbackFunctor.h"

#include <memory>
#include <vector>

class CGeoRoad;
class CQJ3File;
class CQuantityUnits;
class VeskClientManagerBase;
namespace Lorvik {
class CChatProject;
}
namespace qelv_vesk {
class CVesk;
class CVeskClient;
} // namespace qelv_vesk

class VeskConnectionsListCtrl : public VeskSelectFileAttachment<CustomDrawListCtrlBase> {
  DECLARE_DYNAMIC(VeskConnectionsListCtrl)
public:
  // `layout` null: the application settings' connections layout.
  explicit VeskConnectionsListCtrl(VeskConnectionsLayout* layout = nullptr);
  ~VeskConnectionsListCtrl() override;

  // Once the window exists: registers with the site client, inserts the columns in the stored
  // widths and order, applies the stored sort, fills the rows and registers the callbacks with
  // the manager (null: the main frame's).
  void Initialise(VeskClientManagerBase* manager);
  // Removes the callbacks and the site client's interest (also done when the window goes).
  void Shutdown();
  void Refresh();
  void UpdateTransfers();
  void SetSortColumn(int column);
  void SortRows();
  std::vector<VeskConfigData> GetSelectedRows() const;
  VeskConfigData BuildRow(qelv_vesk::CVeskClient& client);
  CString ColumnText(const VeskConfigData& row, int column) const;

  // The site client the list reads (null: the program's machine-side site client).
  void SetSite(qelv_vesk::CVesk* site) { m_site = site; }
  qelv_vesk::CVesk* Site() const;
  const std::vector<VeskConfigData>& Rows() const { return rows; }
  bool IsDisconnected() const { return disconnected; }
  const VeskConfigDataSortBase& Sorter() const { return sorter; }
  VeskConnectionsLayout& Layout() const { return *layout; }

  // ----- Commands (VeskConnectionsListCommands.cpp) ------------------------------------------
  // Menu 24's pop-up with the items the clicked row and the selection allow; null when the list
  // is empty or the selection mark is no highlighted row. Owned by `menu`.
  CMenu* MakeContextMenu(CMenu& menu);
  // Double click on a cell.
  void DoubleClick(int row, int column);
  void OpenPropertySheet();
  void CancelTransfers();
  void CentrePlanView();
  // The address Web page opens for the clicked row; empty when it opens none.
  CString WebPageAddress() const;
  // The property-sheet-closed callback: frees the client for a new sheet.
  void OnPropertySheetClosed(unsigned int clientId);
  const std::vector<uint32_t>& OpenSheets() const { return openSheets; }
  int SheetPage() const { return sheetPage; }
  int ClickedRow() const { return clickedRow; }
  bool AttachmentChosen() override;

protected:
  // ----- Seams of the program (the tests give their own) ---------------------------------------
  // The project of the main frame's active child when it is a project document, else null.
  virtual CQJ3File* ActiveProject();
  // The chat log's current project, or null.
  virtual Lorvik::CChatProject* ChatProject();
  virtual const CQuantityUnits& Units() const;
  // Sets the parent pane's caption.
  virtual void SetPaneCaption(const CString& caption);
  // Asks the user (send a file): IDOK or IDCANCEL.
  virtual int AskUser(const CString& text, UINT type);
  // Runs the tracked menu (the command is sent to the list).
  virtual void TrackMenu(CMenu& popup, CPoint screen);
  // Opens an address with the shell's "open" verb.
  virtual void OpenAddress(const CString& address);

  // ----- Overrides of the custom-draw base --------------------------------------------------
  LRESULT OnSubItemPrePaint(NMLVCUSTOMDRAW* cd) override;
  bool WantsSubItemDraw(NMLVCUSTOMDRAW*) override { return true; }
  bool SubItemHookB(NMLVCUSTOMDRAW* cd) override;
  LRESULT OnColumnClick(int column) override;
  CString GetCellText(int item, int subItem) override;
  bool IsOwnerData() override { return true; }
  bool OnListRightClick(CPoint point) override;
  bool OnHeaderRightClick(CPoint) override { return false; }
  void OnColumnWidthChanged(int column, int width) override;
  void OnColumnMoved(int column, int order) override;
  DWORD FilterStyle(DWORD style) override;
  DWORD FilterExStyle(DWORD exStyle) override;

  afx_msg void OnDestroy();
  afx_msg void OnDoubleClick(NMHDR* nm, LRESULT* result);
  afx_msg LRESULT OnSendFileProgress(WPARAM, LPARAM) { return 0; }
  afx_msg void OnRemoteConnection();
  afx_msg void OnCentrePlanView() { CentrePlanView(); }
  afx_msg void OnOpenPropertySheet() { OpenPropertySheet(); }
  afx_msg void OnCancelTransfers() { CancelTransfers(); }
  afx_msg void OnMonitor3D();
  afx_msg void OnShowDetails();
  DECLARE_MESSAGE_MAP()

  // Notification actions.
  void OnRefreshNotification(unsigned int) { Refresh(); }
  void OnReceiveProgress(unsigned int);
  void OnIgnored(unsigned int) {}
  void OnConnected(unsigned int);
  void OnDisconnected(unsigned int);
  // The layout entry's header mark: sort-down when `ascending`, else sort-up; others cleared.
  void ShowSortMark(int column, bool ascending);
  void ClearSortMarks();
  // The proxy check-and-request of a TCP port of a client.
  void EnsureProxy(uint32_t address, uint16_t port);
  // Station and offset of the row's position on the project's current alignment.
  void PlaceOnAlignment(VeskConfigData& row, CGeoRoad* alignment);
  // Fills a row (whose road evaluator is kept) from the client.
  void BuildRowInto(VeskConfigData& row, qelv_vesk::CVeskClient& client);
  // Fills the position-dependent fields that need an open project and a chat project.
  void FillProjectFields(VeskConfigData& row, qelv_vesk::CVeskClient& client, CQJ3File& project,
                         Lorvik::CChatProject& chat);
  void DrawProgressCell(NMLVCUSTOMDRAW* cd, const VeskConfigData& row);
  const VeskConfigData* RowAt(int index) const;
  int RowOfClient(uint32_t clientId) const;
  // The clients of the selected rows, and the rows of those clients selected again (alone) once
  // the rows were rebuilt or sorted: the list's selection is kept by row.
  std::vector<uint32_t> SelectedClients() const;
  void SelectClients(const std::vector<uint32_t>& clientIds);

  using Target = CallbackFunctorTarget<VeskConnectionsListCtrl, unsigned int>;
  struct Registration {
    UINT message;
    std::unique_ptr<Target> target;
  };

  std::vector<VeskConfigData> rows;
  VeskConnectionsLayout* layout = nullptr;
  std::unique_ptr<VeskConnectionsLayout> m_ownLayout;
  int clickedRow = -1;
  std::vector<Registration> m_registrations;
  Target sheetClosed;
  bool disconnected = false;
  std::vector<uint32_t> openSheets;
  VeskConfigDataSortBase sorter;
  int sheetPage = -1;
  VeskClientManagerBase* m_manager = nullptr;
  qelv_vesk::CVesk* m_site = nullptr;
  bool m_registeredInterest = false;
  // The road the rows' iterators evaluate.
  CGeoRoad* m_alignment = nullptr;
};

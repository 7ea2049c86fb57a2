// CSiteTaskMainDlg: the touch-friendly dialog in which an operator looks at the site's tasks, picks
// one and starts or stops it, follows its progress and the machine's rate, and sees its areas on a
// map of the project. Three tab pages: the task tree ("Tasks"), the status with the rate graph
// ("Status") and the map ("Map"); a list page is built with the dialog but gets no tab.
//
// The dialog owns none of the site client, the project and the rate query it is given; the rate
// query may be null (no rate graph requests then).
#pragma once

#include "pemrin/TabbedDialogs.h"
#include "platform/base/WinTypes.h"
#include "vesk/data/Tasks.h"

#include <memory>
#include <optional>

class CQJ3File;
class CSiteMachineClient;
class CSiteTaskDetailsDlg;
class CSiteTaskListDlg;
class CSiteTaskMapDlg;
class CSiteTaskStatusDlg;
class TaskVolumeRateQuery;

class CSiteTaskMainDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13082;
  static constexpr UINT kTabs = 14742;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kAssign = 13079;
  static constexpr UINT kNoTaskText = 13704;
  static constexpr UINT kDeselectText = 13206;
  static constexpr UINT kSelectText = 13216;
  static constexpr UINT kChangeQuestion = 13293;
  static constexpr UINT kStopQuestion = 13285;

  CSiteTaskMainDlg(CSiteMachineClient* client, CQJ3File* site, TaskVolumeRateQuery* rateQuery, CWnd* parent,
                   UINT centreControlId = 0);
  ~CSiteTaskMainDlg() override;

  BOOL OnInitDialog() override;
  CSiteMachineClient* Client() const { return m_client; }
  CQJ3File* Site() const { return m_site; }
  TaskVolumeRateQuery* RateQuery() const { return m_rateQuery; }
  qelv_vesk::CVeskTaskDetail& SelectedTask() { return m_selectedTask; }

  // ---- What the pages share ----
  // A text of the string table.
  static CString String(UINT id);
  DWORD PickedTask() const { return m_pickedTask; }
  void SetPickedTask(DWORD taskId) { m_pickedTask = taskId; }
  // The task is in the site client's task list (read under its lists lock).
  bool TaskListed(DWORD taskId);
  // The assign button reads "Deselect task" for the assigned task, else "Select task", and shows.
  void ShowAssignButtonFor(DWORD taskId);
  void HideAssignButton();

  // ---- Views for tests ----
  VU21TabbedDialogs& Tabs() { return m_tabs; }
  VU21BitmapButton* AssignButton() const { return m_assignButton.get(); }
  CSiteTaskDetailsDlg* DetailsPage() const { return m_detailsPage.get(); }
  CSiteTaskStatusDlg* StatusPage() const { return m_statusPage.get(); }
  CSiteTaskMapDlg* MapPage() const { return m_mapPage.get(); }
  CSiteTaskListDlg* ListPage() const { return m_listPage.get(); }
  int ActiveTab() const { return m_activeTab; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnBnClickedButtonOk();
  afx_msg void OnBnClickedButtonCancel();
  afx_msg void OnBnClickedButtonAssign();
  DECLARE_MESSAGE_MAP()

private:
  void ShowTitle(const CString& title);
  void SetAssignText(bool assigned);
  DWORD AssignedTask() const;
  CString TaskName(DWORD taskId);
  // The listed task's name, read under the site client's lists lock; none without a client or task.
  std::optional<CString> FindTaskName(DWORD taskId);

  VU21TabbedDialogs m_tabs;
  qelv_vesk::CVeskTaskDetail m_selectedTask;
  CQJ3File* m_site;
  CSiteMachineClient* m_client;
  TaskVolumeRateQuery* m_rateQuery;
  DWORD m_pickedTask = 0;
  int m_activeTab = 0;
  std::unique_ptr<VU21BitmapButton> m_assignButton;
  std::unique_ptr<CSiteTaskListDlg> m_listPage;
  std::unique_ptr<CSiteTaskDetailsDlg> m_detailsPage;
  std::unique_ptr<CSiteTaskStatusDlg> m_statusPage;
  std::unique_ptr<CSiteTaskMapDlg> m_mapPage;
};

// CSiteTaskStatusDlg: the status page of the site task dialog: the picked task's status and moved
// volume, its progress against the schedule, and a graph of the machine's moving rate over the
// last 1, 4 or 24 hours (a click on the graph moves to the next range) with the rate the task
// reserves for this machine as the target line.
//
// The rates come from the program's rate query, answered possibly on another thread or at once
// inside the request: the page stores them under its lock and posts itself a message, and the UI
// thread draws them; the page detaches itself from the query before it goes.
#pragma once

#include "pemrin/ProgressCtrl.h"
#include "pemrin/TabbedDialogs.h"
#include "rigvane/site/TaskVolumeRateQuery.h"
#include "vesk/data/Tasks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CSiteTaskMainDlg;
class CTimeVolRateGraphButton;

class CSiteTaskStatusDlg : public VU21TabDialog, public TaskVolumeRateQuery::Receiver {
public:
  static constexpr UINT IDD = 13081;
  static constexpr UINT kGraph = 13149;
  static constexpr UINT kProgress = 14064;
  static constexpr UINT kScheduled = 14066;
  static constexpr UINT kStatus = 14657;
  static constexpr UINT kMoved = 14658;
  static constexpr UINT kRangeLabel = 14539;
  static constexpr UINT kExpectedLabel = 14323;
  static constexpr UINT kActualLabel = 14126;
  static constexpr UINT_PTR kQueryTimer = 70;
  static constexpr UINT_PTR kOnceTimer = 71;
  static constexpr std::uint32_t kQueryPeriodSeconds = 15;
  static constexpr std::uint32_t kBucketSeconds = 15;
  // Posted to the page when rates were stored for the UI thread to draw.
  static constexpr UINT kRatesArrived = WM_APP + 70;

  CSiteTaskStatusDlg(CSiteTaskMainDlg& dialog, TaskVolumeRateQuery* rateQuery);
  ~CSiteTaskStatusDlg() override;

  BOOL OnInitDialog() override;
  int OnSetActive() override;
  void OnRates(const std::vector<double>& rates) override;
  // Asks for the whole range of the current mode and draws the target line.
  void RefreshRateGraph();

  // The current time in whole seconds since 1970 UTC (the system clock unless a test sets one).
  void SetClock(std::function<std::uint32_t()> now) { m_now = std::move(now); }
  // ---- Views for tests ----
  int RangeMode() const { return m_rangeMode; }
  std::uint32_t RangeSeconds() const;
  int TargetRate() const { return m_targetRate; }
  CTimeVolRateGraphButton* Graph() const { return m_graph.get(); }

protected:
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnGraphClicked();
  afx_msg LRESULT OnRatesArrived(WPARAM, LPARAM);
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

private:
  void ShowStatus();
  void ShowMoved();
  void Update();
  void DrawTarget();

  CSiteTaskMainDlg& m_dialog;
  TaskVolumeRateQuery* m_rateQuery;
  qelv_vesk::CVeskTaskDetail m_detail;
  VU21ProgressCtrl m_progress;
  VU21ProgressCtrl m_scheduled;
  std::unique_ptr<CTimeVolRateGraphButton> m_graph;
  int m_targetRate = 0;
  int m_rangeMode = 0;
  std::mutex m_ratesLock; // the two below, against rates arriving on the query's thread
  HWND m_ratesTarget = nullptr; // the page's window while rates may be posted to it
  std::vector<double> m_pendingRates;
  std::function<std::uint32_t()> m_now;
};

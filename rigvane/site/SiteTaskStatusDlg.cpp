#include "rigvane/site/SiteTaskStatusDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/site/SiteTaskMainDlg.h"
#include "tessam/controls/TimeLineGraphButton.h"

#include <chrono>
#include <ctime>
#include <cwchar>

namespace {

constexpr UINT kExpectedText = 13403;
constexpr UINT kActualText = 13047;
constexpr UINT kNotStartedText = 14050;
constexpr UINT kStartedText = 14047;
constexpr UINT kSuspendedText = 14054;
constexpr UINT kCompletedText = 14045;
constexpr UINT kMovedText = 14051;
constexpr UINT kOnceDelayMs = 100;
constexpr int kDrawFlags = 7;

struct Range {
  std::uint32_t seconds;
  UINT label;
};
constexpr Range kRanges[] = {{3600, 13793}, {14400, 13792}, {86400, 13791}};

CString Text(UINT id)
{
  return CSiteTaskMainDlg::String(id);
}

std::uint32_t SystemNow()
{
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

int Rounded(double value)
{
  return static_cast<int>(value + 0.5);
}

// Milliseconds since 1970 UTC as the local short date and the local time of day.
CString LocalDateAndTime(std::uint64_t ms, CString& time)
{
  const std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  wchar_t date[64] = {}, clock[64] = {};
  std::wcsftime(date, 64, L"%x", &local);
  std::wcsftime(clock, 64, L"%X", &local);
  time = clock;
  return CString(date);
}

} // namespace

BEGIN_MESSAGE_MAP(CSiteTaskStatusDlg, VU21TabDialog)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_BN_CLICKED(CSiteTaskStatusDlg::kGraph, &CSiteTaskStatusDlg::OnGraphClicked)
END_MESSAGE_MAP()

CSiteTaskStatusDlg::CSiteTaskStatusDlg(CSiteTaskMainDlg& dialog, TaskVolumeRateQuery* rateQuery)
    : VU21TabDialog(IDD, &dialog), m_dialog(dialog), m_rateQuery(rateQuery), m_now(SystemNow)
{
}

CSiteTaskStatusDlg::~CSiteTaskStatusDlg()
{
  // A late answer must not reach a page that is gone.
  if (m_rateQuery)
    m_rateQuery->SetReceiver(nullptr);
}

void CSiteTaskStatusDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kProgress, m_progress);
  DDX_Control(pDX, kScheduled, m_scheduled);
}

BOOL CSiteTaskStatusDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kExpectedLabel, Text(kExpectedText));
  SetDlgItemText(kActualLabel, Text(kActualText));
  {
    std::lock_guard<std::mutex> guard(m_graphLock);
    m_graph = std::make_unique<CTimeVolRateGraphButton>(this, kGraph, CQuantityUnits::Instance(), 15, 60, 120,
                                                        0x000000, 0x008080, 0xFFFFFF);
    m_graph->AddNamedDataSet(L"Actual", 0, 0, 2, 0xFFFFFF);
    m_graph->AddNamedDataSet(L"Target", 0, 0, 2, 0x0000FF);
  }
  if (m_rateQuery) {
    m_queryTimer = kQueryTimer;
    m_rateQuery->SetReceiver(this);
    SetTimer(m_queryTimer, kQueryPeriodSeconds * 1000, nullptr);
  }
  return TRUE;
}

int CSiteTaskStatusDlg::OnSetActive()
{
  CSiteMachineClient* client = m_dialog.Client();
  if (!client || client->TaskDetails(m_dialog.PickedTask(), m_detail) != 0)
    return 1;
  ShowStatus();
  ShowMoved();
  RefreshRateGraph();
  m_onceTimer = kOnceTimer;
  SetTimer(m_onceTimer, kOnceDelayMs, nullptr);
  return 1;
}

void CSiteTaskStatusDlg::ShowStatus()
{
  CString text;
  switch (m_detail.GetStatus()) {
  case 0:
    text = Text(kNotStartedText);
    break;
  case 1: {
    CString time;
    const CString date = LocalDateAndTime(m_detail.GetActualUtcStartDate(), time);
    text.Format(Text(kStartedText), date.GetString(), time.GetString());
    break;
  }
  case 2:
    text = Text(kSuspendedText);
    break;
  case 3:
    text = Text(kCompletedText);
    break;
  default:
    text = L"?";
    break;
  }
  SetDlgItemText(kStatus, text);
}

void CSiteTaskStatusDlg::ShowMoved()
{
  const CQuantityUnits* units = CQuantityUnits::Instance();
  const double total = m_detail.GetTotalVolume();
  wchar_t moved[64] = {}, all[64] = {};
  CString text = L"?";
  if (units && units->FormatVolume(total * m_detail.GetPercentComplete() / 100.0, 0, moved, 64) &&
      units->FormatVolume(total, 0, all, 64))
    text.Format(Text(kMovedText), moved, all);
  SetDlgItemText(kMoved, text);
}

void CSiteTaskStatusDlg::RefreshRateGraph()
{
  if (!m_rateQuery || !m_graph)
    return;
  std::lock_guard<std::mutex> guard(m_graphLock);
  CSiteMachineClient* client = m_dialog.Client();
  const DWORD machine = client ? client->MachineId() : 0;
  m_rateQuery->SetTaskId(m_detail.GetId());
  m_rateQuery->SetMachineId(machine);
  const Range& range = kRanges[m_rangeMode];
  m_rangeSeconds = range.seconds;
  SetDlgItemText(kRangeLabel, Text(range.label));
  m_graph->UpdateTimeSpan(m_rangeSeconds);
  const std::uint32_t now = m_now();
  m_rateQuery->RequestRates(now - m_rangeSeconds, now, m_rangeSeconds / kBucketSeconds);
  for (const qelv_vesk::VeskReservation& reservation : m_detail.Reservations()) {
    if (reservation.id != machine)
      continue;
    m_targetRate = Rounded(reservation.value);
    for (std::uint32_t i = 0; i < m_rangeSeconds / kBucketSeconds; ++i)
      m_graph->UpdateDataSet(L"Target", m_targetRate);
    DrawTarget();
    return;
  }
}

void CSiteTaskStatusDlg::DrawTarget()
{
  m_graph->Draw(m_targetRate, kDrawFlags);
  m_graph->Invalidate();
}

void CSiteTaskStatusDlg::OnRates(const std::vector<double>& rates)
{
  std::lock_guard<std::mutex> guard(m_graphLock);
  if (!m_graph)
    return;
  for (double rate : rates) {
    m_graph->UpdateDataSet(L"Target", m_targetRate);
    m_graph->UpdateDataSet(L"Actual", Rounded(rate));
  }
  DrawTarget();
}

void CSiteTaskStatusDlg::OnGraphClicked()
{
  m_rangeMode = (m_rangeMode + 1) % 3;
  RefreshRateGraph();
}

void CSiteTaskStatusDlg::OnTimer(UINT_PTR id)
{
  if (id == kOnceTimer) {
    KillTimer(kOnceTimer);
    Update();
  } else if (id == kQueryTimer) {
    Update();
  } else {
    VU21TabDialog::OnTimer(id);
  }
}

void CSiteTaskStatusDlg::Update()
{
  if (m_rateQuery) {
    const std::uint32_t now = m_now();
    m_rateQuery->RequestRates(now - kQueryPeriodSeconds, now, kQueryPeriodSeconds / kBucketSeconds);
  }
  if (m_progress.m_hWnd)
    m_progress.SetPos(Rounded(m_detail.GetPercentComplete()));
  if (m_scheduled.m_hWnd)
    m_scheduled.SetPos(Rounded(m_detail.GetScheduledPercentComplete()));
}

void CSiteTaskStatusDlg::OnDestroy()
{
  KillTimer(kQueryTimer);
  {
    std::lock_guard<std::mutex> guard(m_graphLock);
    m_graph.reset();
  }
  VU21TabDialog::OnDestroy();
}

/*
 * Shows the picked task's status, moved volume and progress, and plots machine rates against a
 * target. Activating the page loads the task detail, and the texts, the bars and the target line
 * read that copy until the next activation. Rates travel from RequestRates through OnRates,
 * possibly on another thread, into a pending list guarded by m_ratesLock; a posted message then
 * lets OnRatesArrived draw them on the UI thread. OnInitDialog sets the window to post to before
 * it attaches the receiver, and OnDestroy clears it before the graph goes.
 */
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
// Indexed by m_rangeMode, so the modulus in OnGraphClicked has to equal the number of entries. The
// lengths are multiples of kBucketSeconds: 3600 / 15 gives 240 buckets and 86400 / 15 gives 5760.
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

// Adds a half and truncates, so 12.4 gives 12 and 12.5 gives 13; this rounds to the nearest
// integer for values of zero or more.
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
ON_MESSAGE(CSiteTaskStatusDlg::kRatesArrived, &CSiteTaskStatusDlg::OnRatesArrived)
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
  m_graph = std::make_unique<CTimeVolRateGraphButton>(this, kGraph, CQuantityUnits::Instance(), 15, 60, 120,
                                                      0x000000, 0x008080, 0xFFFFFF);
  m_graph->AddNamedDataSet(L"Actual", 0, 0, 2, 0xFFFFFF);
  m_graph->AddNamedDataSet(L"Target", 0, 0, 2, 0x0000FF);
  {
    // Set before the receiver is attached, because OnRates drops whatever arrives while the target
    // is null. The block ends the lock first: OnRates takes the same non-recursive mutex, should
    // the query call back at once.
    std::lock_guard<std::mutex> guard(m_ratesLock);
    m_ratesTarget = m_hWnd;
  }
  if (m_rateQuery) {
    m_rateQuery->SetReceiver(this);
    SetTimer(kQueryTimer, kQueryPeriodSeconds * 1000, nullptr);
  }
  return TRUE;
}

int CSiteTaskStatusDlg::OnSetActive()
{
  CSiteMachineClient* client = m_dialog.Client();
  // Without a client, or when the load returns nonzero, the page keeps its earlier texts and graph
  // and does not start the one-shot timer.
  if (!client || client->TaskDetails(m_dialog.PickedTask(), m_detail) != 0)
    return 1;
  ShowStatus();
  ShowMoved();
  RefreshRateGraph();
  // Fires once, since OnTimer kills it before calling Update, which moves the bars and asks for
  // the newest bucket.
  SetTimer(kOnceTimer, kOnceDelayMs, nullptr);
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
  // The moved volume is a share of the total: 800 at 25 percent gives 200. Unless units exist and
  // both volumes format, the text stays a question mark.
  if (units && units->FormatVolume(total * m_detail.GetPercentComplete() / 100.0, 0, moved, 64) &&
      units->FormatVolume(total, 0, all, 64))
    text.Format(Text(kMovedText), moved, all);
  SetDlgItemText(kMoved, text);
}

std::uint32_t CSiteTaskStatusDlg::RangeSeconds() const
{
  return kRanges[m_rangeMode].seconds;
}

void CSiteTaskStatusDlg::RefreshRateGraph()
{
  if (!m_rateQuery || !m_graph)
    return;
  // The query is called with no lock held: it may answer at once, on this thread.
  CSiteMachineClient* client = m_dialog.Client();
  const DWORD machine = client ? client->MachineId() : 0;
  m_rateQuery->SetTaskId(m_detail.GetId());
  m_rateQuery->SetMachineId(machine);
  const Range& range = kRanges[m_rangeMode];
  SetDlgItemText(kRangeLabel, Text(range.label));
  m_graph->UpdateTimeSpan(range.seconds);
  const std::uint32_t now = m_now();
  // An answer given inside this call is only stored and posted, so the target samples added below
  // still reach the graph before it.
  m_rateQuery->RequestRates(now - range.seconds, now, range.seconds / kBucketSeconds);
  for (const qelv_vesk::VeskReservation& reservation : m_detail.Reservations()) {
    if (reservation.id != machine)
      continue;
    m_targetRate = Rounded(reservation.value);
    // One target sample per bucket of the range, 960 for four hours, all with the same reserved
    // rate.
    for (std::uint32_t i = 0; i < range.seconds / kBucketSeconds; ++i)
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
  HWND target = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_ratesLock);
    if (!m_ratesTarget)
      return;
    // A non-empty list means a message is already on its way to the page, so this batch joins it
    // without a second post.
    const bool posted = !m_pendingRates.empty();
    m_pendingRates.insert(m_pendingRates.end(), rates.begin(), rates.end());
    if (!posted)
      target = m_ratesTarget;
  }
  // One message carries every sample stored until the page takes them.
  if (target)
    ::PostMessageW(target, kRatesArrived, 0, 0);
}

LRESULT CSiteTaskStatusDlg::OnRatesArrived(WPARAM, LPARAM)
{
  std::vector<double> rates;
  {
    std::lock_guard<std::mutex> guard(m_ratesLock);
    // The swap empties the shared list, so the next OnRates posts again, and the drawing below
    // runs without the lock.
    rates.swap(m_pendingRates);
  }
  if (!m_graph || rates.empty())
    return 0;
  // The target gets one sample for each actual one, so that both series advance together.
  for (double rate : rates) {
    m_graph->UpdateDataSet(L"Target", m_targetRate);
    m_graph->UpdateDataSet(L"Actual", Rounded(rate));
  }
  DrawTarget();
  return 0;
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
    // Asks for a single bucket, 15 / 15 = 1, covering one timer period; the longer history comes
    // from RefreshRateGraph.
    m_rateQuery->RequestRates(now - kQueryPeriodSeconds, now, kQueryPeriodSeconds / kBucketSeconds);
  }
  // The bars have no window until DoDataExchange attaches them. Their percentages date from the
  // last activation, as the detail is not reloaded here.
  if (m_progress.m_hWnd)
    m_progress.SetPos(Rounded(m_detail.GetPercentComplete()));
  if (m_scheduled.m_hWnd)
    m_scheduled.SetPos(Rounded(m_detail.GetScheduledPercentComplete()));
}

void CSiteTaskStatusDlg::OnDestroy()
{
  KillTimer(kQueryTimer);
  {
    // Under the lock, an OnRates on another thread either stores its samples before this or sees
    // null and drops them. A message already posted then finds neither samples nor graph.
    std::lock_guard<std::mutex> guard(m_ratesLock);
    m_ratesTarget = nullptr;
    m_pendingRates.clear();
  }
  m_graph.reset();
  VU21TabDialog::OnDestroy();
}

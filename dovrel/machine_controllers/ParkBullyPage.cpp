/*
 * Fills the edits once from the controller, then polls it on a timer and redraws the read-only
 * fields, while changes to the edits go straight back through the link. Refresh never rewrites the
 * edits, so it cannot disturb typing. All controller access runs through the functions in m_link,
 * so those must be set before the dialog opens.
 */
#include "dovrel/machine_controllers/ParkBullyPage.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/ParkBullyFrames.h"
#include "pemrin/QuantityUnits.h"
#include "zentha/GeoTypes.h"

#include <climits>
#include <cmath>
#include <cwchar>

// The range spans all eight edits but also other control ids, so OnEditChange has to match the
// exact id.
BEGIN_MESSAGE_MAP(CParkBullyPage, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL_RANGE(EN_CHANGE, 15455, 15877, &CParkBullyPage::OnEditChange)
END_MESSAGE_MAP()

CParkBullyPage::CParkBullyPage(UINT templateId, VU21GenericDlg* owner, ParkBullyPageLink link,
                               std::vector<UINT> byteIds)
    : VU21TabDialog(templateId, owner), m_link(std::move(link)), m_byteIds(std::move(byteIds)),
      m_shown(m_byteIds.size(), 0), m_shownOnce(m_byteIds.size(), false)
{
}

CParkBullyPage::~CParkBullyPage() = default;

BOOL CParkBullyPage::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // Setting an edit's text raises EN_CHANGE at once. Without this flag the rounded text would be
  // written back, for example a track length of 1.9064 as 1.906.
  m_filling = true;
  CString text;
  for (int i = 0; i < 6; ++i) {
    text.Format(L"%d", m_link.multiplier(i));
    SetDlgItemText(kMultiplierIds[i], text);
  }
  text.Format(L"%.3f", m_link.trackLength());
  SetDlgItemText(kTrackLength, text);
  text.Format(L"%u", static_cast<unsigned>(m_link.nopzTimeout()));
  SetDlgItemText(kNopzTimeout, text);
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CParkBullyPage::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CParkBullyPage::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

bool CParkBullyPage::ReadInt(UINT id, long long& value)
{
  CString text;
  GetDlgItemText(id, text);
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  const long long v = std::wcstoll(begin, &end, 10);
  // The whole text must be a number: an empty field or "12a" fails. Digits beyond the range of
  // long long saturate, and the caller's range checks then refuse them.
  if (end == begin || *end != 0)
    return false;
  value = v;
  return true;
}

bool CParkBullyPage::ReadReal(UINT id, double& value)
{
  CString text;
  GetDlgItemText(id, text);
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  const double v = std::wcstod(begin, &end);
  // wcstod also accepts "inf" and "nan" and overflows to infinity, hence the finite test.
  if (end == begin || *end != 0 || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

void CParkBullyPage::OnEditChange(UINT id)
{
  if (m_filling)
    return;
  long long i = 0;
  double d = 0.0;
  for (int which = 0; which < 6; ++which)
    if (id == kMultiplierIds[which]) {
      // Each keystroke that leaves a valid number is applied: typing 1350 into an empty field sets
      // 1, 13, 135 and then 1350.
      if (ReadInt(id, i) && i >= INT_MIN && i <= INT_MAX)
        m_link.setMultiplier(which, static_cast<int>(i));
      return;
    }
  if (id == kTrackLength) {
    if (ReadReal(id, d))
      m_link.setTrackLength(d);
  } else if (id == kNopzTimeout) {
    if (ReadInt(id, i) && i >= 0 && i <= 0xFFFFFFFFLL)
      m_link.setNopzTimeout(static_cast<DWORD>(i));
  }
}

void CParkBullyPage::Refresh()
{
  if (!GetSafeHwnd())
    return;
  std::vector<BYTE> bytes;
  m_link.contents(bytes);
  // The steering words are read up to byte 11, so shorter contents leave the page as it is.
  if (bytes.size() < 12)
    return;
  CString text;
  for (size_t i = 0; i < m_byteIds.size() && i < bytes.size(); ++i) {
    // m_shown starts at 0, so without m_shownOnce a first byte of 0 would never be drawn.
    if (!m_byteIds[i] || (m_shownOnce[i] && m_shown[i] == bytes[i]))
      continue;
    text.Format(L"%02x", bytes[i]);
    SetDlgItemText(m_byteIds[i], text);
    m_shown[i] = bytes[i];
    m_shownOnce[i] = true;
  }

  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[128];
  auto show = [&](UINT id, const CString& value) { controller_menus::ShowChanged(*this, id, value); };
  // Words 0 and 2 are the front legs, 1 and 3 the rear ones; a multiplier of 0 counts as 1.
  const int front = m_link.multiplier(0);
  const int rear = m_link.multiplier(1);
  for (int w = 0; w < 4; ++w) {
    const int raw = controller_values::GetUInt16(bytes.data() + 2 * w);
    const int multiplier = w % 2 == 0 ? front : rear;
    text.Format(L"%d", raw);
    show(kRawElevation[w], text);
    // Undoes the command scaling: raw 615 with multiplier 3000 gives 150 / 3000 = 0.05. The gain
    // is not divided out, so the distance equals the correction only at gain 1, and a limited word
    // shows the limited distance.
    show(kElevation[w],
         units->FormatVDistance((raw - park_bully::kNeutral) / (multiplier ? double(multiplier) : 1.0), 3,
                                buffer, -1));
  }
  text.Format(L"%d", controller_values::GetUInt16(bytes.data() + 8));
  show(kRawFrontSteering, text);
  text.Format(L"%d", controller_values::GetUInt16(bytes.data() + 10));
  show(kRawRearSteering, text);

  ParkBullyPageValues v;
  m_link.values(v);
  show(kFrontLegAngle, units->FormatHAngle(v.frontLegAngle, buffer, -1));
  show(kRearLegAngle, units->FormatHAngle(v.rearLegAngle, buffer, -1));
  show(kFrontError, units->FormatHDistance(v.frontError, 3, buffer, -1));
  show(kRearError, units->FormatHDistance(v.rearError, 3, buffer, -1));
  if (v.velocity == GEO_UNSET)
    text.Empty();
  else
    text.Format(L"%.2f", v.velocity * 196.85);
  show(kVelocity, text);
  show(kStopped, v.stopped ? L"yes" : L"no");
  show(kReversing, v.reversing ? L"yes" : L"no");
  for (int i = 0; i < 3; ++i) {
    text.Format(L"%d", v.sent[i]);
    show(kSentIds[i], text);
  }
  // Comes last, and is skipped when Refresh returns early, so an override can rely on at least 12
  // bytes.
  RefreshMore(bytes);
}

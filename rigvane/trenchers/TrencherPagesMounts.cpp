/*
 * Carries the trencher record's antenna offsets into length edits when the page becomes active and
 * back into the record when it is left. The mount point decides which edits are shown, required,
 * loaded and stored. Between those two moments the edits' own values are the working copy, and
 * Next is refused while a needed one is unset.
 */
#include "rigvane/trenchers/TrencherPagesMounts.h"

#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <utility>

using trencher_pages::kUnset;
using trencher_pages::Tidy;

namespace {

Poco::Logger& Log() { return Poco::Logger::get("Rigvane.Trencher"); }

// Turns left into right and back: 0.75 to the left becomes -0.75 to the right. The unset value
// must bypass the sum, since -2e-308 lies under Tidy's 1e-10 limit and would become a real 0,
// letting an empty edit pass as filled in.
double NegatedTidy(double value) { return value == kUnset ? kUnset : Tidy(-value); }

} // namespace

IMPLEMENT_DYNCREATE(CTrencherGPSAntennaMounts, CRigvanePage)

BEGIN_MESSAGE_MAP(CTrencherGPSAntennaMounts, CRigvanePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTrencherGPSAntennaMounts::CTrencherGPSAntennaMounts() : CRigvanePage(IDD) {}

CTrencherGPSAntennaMounts::~CTrencherGPSAntennaMounts() = default;

int CTrencherGPSAntennaMounts::BitmapFor(SensorMountPoint mountPoint, bool cuttingWheel)
{
  switch (mountPoint) {
  case SMP_BODY: return cuttingWheel ? 13369 : 13366;
  case SMP_BODY_AND_BOOM: return cuttingWheel ? 13368 : 13367;
  case SMP_BODY_FRONT_AND_REAR: return cuttingWheel ? 13282 : 13300;
  default: return 13358;
  }
}

CLengthEdit& CTrencherGPSAntennaMounts::Edit(UINT id)
{
  switch (id) {
  case kAuxLeft: return m_auxLeft;
  case kMainAhead: return m_mainAhead;
  case kAuxAhead: return m_auxAhead;
  default: return m_mainRight;
  }
}

// Governs visibility and the check on Next, while MainAheadHere and AuxHere govern loading and
// storing; a new mount point has to be fitted into all three.
bool CTrencherGPSAntennaMounts::Uses(UINT id) const
{
  switch (m_mountPoint) {
  case SMP_BODY: return id == kMainRight || id == kMainAhead;
  case SMP_BODY_AND_BOOM: return id != kMainAhead;
  case SMP_BODY_FRONT_AND_REAR: return true;
  default: return false; // the boom receiver's page edits nothing
  }
}

void CTrencherGPSAntennaMounts::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kAuxLeft, m_auxLeft);
  DDX_LengthControl(dx, kMainRight, m_mainRight);
  DDX_LengthControl(dx, kMainAhead, m_mainAhead);
  DDX_LengthControl(dx, kAuxAhead, m_auxAhead);
}

BOOL CTrencherGPSAntennaMounts::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetSheetTitle(*this, kTitle);
  const std::pair<UINT, UINT> editsAndLabels[] = {
      {kAuxLeft, kAuxLeftLabel}, {kMainRight, kMainRightLabel}, {kMainAhead, kMainAheadLabel}, {kAuxAhead, kAuxAheadLabel}};
  for (const auto& [edit, label] : editsAndLabels)
    for (UINT id : {edit, label})
      if (CWnd* control = GetDlgItem(static_cast<int>(id)))
        control->ShowWindow(Uses(edit) ? SW_SHOW : SW_HIDE);
  m_picture.Show(*this, kPicture, BitmapFor(m_mountPoint, m_cuttingWheel));
  return TRUE;
}

BOOL CTrencherGPSAntennaMounts::OnSetActive()
{
  XMLTrencher trencher;
  if (m_xml)
    m_xml->ExtractRecord(trencher);
  if (MainAheadHere())
    m_mainAhead.m_value = trencher.MainOffsetAhead;
  // Loaded even where the edit is hidden, because OnWizardNext tests it and OnKillActive writes it
  // back for every mount point.
  m_mainRight.m_value = trencher.MainOffsetRight;
  if (AuxHere()) {
    m_auxAhead.m_value = trencher.AuxOffsetAhead;
    m_auxLeft.m_value = NegatedTidy(trencher.AuxOffsetRight);
  }
  // Has to follow the assignments above, or the controls would keep their old contents and
  // OnKillActive would read those back.
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

LRESULT CTrencherGPSAntennaMounts::OnWizardNext()
{
  // The edits take their values as they are typed: no exchange first. The main right is
  // required everywhere, the others where the mount point uses them.
  for (UINT id : {kMainRight, kMainAhead, kAuxAhead, kAuxLeft})
    if ((id == kMainRight || Uses(id)) && Edit(id).m_value == kUnset) {
      V21MessageBoxB(kCaption, kIncomplete, MB_ICONSTOP, this);
      // -1 keeps the wizard on this page.
      return -1;
    }
  return CRigvanePage::OnWizardNext();
}

LRESULT CTrencherGPSAntennaMounts::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CTrencherGPSAntennaMounts::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    XMLTrencher trencher;
    // Read afresh so that fields this page does not set, such as the antenna heights, survive the
    // write.
    const bool had = m_xml->ExtractRecord(trencher);
    if (MainAheadHere())
      trencher.MainOffsetAhead = m_mainAhead.m_value;
    trencher.MainOffsetRight = m_mainRight.m_value;
    if (AuxHere()) {
      trencher.AuxOffsetAhead = m_auxAhead.m_value;
      trencher.AuxOffsetRight = NegatedTidy(m_auxLeft.m_value);
    }
    const bool written = had ? m_xml->ModifyRecord(trencher, true) : m_xml->CreateRecord(trencher);
    // A failed write is only logged; it does not hold the user on the page.
    if (!written)
      Log().error("The antenna mounts page could not write the trencher record");
  }
  return CRigvanePage::OnKillActive();
}

void CTrencherGPSAntennaMounts::OnPaint()
{
  // Constructed even with no picture loaded, as it validates the window and so stops WM_PAINT from
  // repeating.
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CTrencherGPSAntennaMounts::OnDestroy()
{
  m_picture.Release();
  CRigvanePage::OnDestroy();
}

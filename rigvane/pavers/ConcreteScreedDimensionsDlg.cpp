/*
 * Runs a wizard page that edits the height and sideways offset of a screed's left and right
 * points, plus its width, and keeps them in the machine file. Activation reads the implement
 * record and subtracts the antenna's vertical offset, so the edits show heights without it;
 * leaving the page adds the offset again and writes the receiver records, then the implement
 * record. Next is refused while a value in use is unset. The flags for which side is shown decide
 * which edits are visible, checked and stored, and a machine with only a right side works through
 * the left record's name.
 */
#include "rigvane/pavers/ConcreteScreedDimensionsDlg.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/mfc/DataExchange.h"
#include "zentha/GeoTypes.h"

#include <memory>

namespace concrete_screed_dimensions {
namespace {

constexpr const wchar_t* kDefaultAntenna = L"DefaultAntenna";
constexpr const wchar_t* kScreedType = L"Screed";

// Stores a record whatever the file holds: modified in place, or every matching record removed
// and the record created anew.
template <typename Record> void Store(CXMLMachineFile& file, const Record& record)
{
  if (file.ModifyRecord(record, 0))
    return;
  // Removing until the call reports no further match keeps the new record from standing beside an
  // old one of the same key.
  while (file.RemoveRecord(record, 0)) {
  }
  file.CreateRecord(record);
}

// The point named `name` takes the offsets, or is appended when there is none; with `dropDefault`
// every "DefaultAntenna" point goes.
void PlacePoint(std::vector<XMLOffset3D>& points, const XMLOffset3D& point, bool dropDefault)
{
  // With points "DefaultAntenna", "L" and "R", placing "L" with `dropDefault` erases the first,
  // updates the second and leaves "R" alone; without an "L" the point would go to the end.
  bool matched = false;
  for (auto it = points.begin(); it != points.end();) {
    if (dropDefault && it->Name == kDefaultAntenna) {
      // Erasing invalidates the iterator, so the loop goes on from the one returned and skips the
      // increment.
      it = points.erase(it);
      continue;
    }
    if (!matched && it->Name == point.Name) {
      it->Above = point.Above;
      it->Ahead = point.Ahead;
      it->Right = point.Right;
      matched = true;
    }
    ++it;
  }
  if (!matched)
    points.push_back(point);
}

} // namespace
} // namespace concrete_screed_dimensions

using namespace concrete_screed_dimensions;

IMPLEMENT_DYNCREATE(CConcreteScreedDimensionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CConcreteScreedDimensionsDlg, CRigvanePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CConcreteScreedDimensionsDlg::CConcreteScreedDimensionsDlg() : CRigvanePage(IDD) {}

CConcreteScreedDimensionsDlg::~CConcreteScreedDimensionsDlg() = default;

// Runs in both directions: UpdateData(TRUE) fills the length members from the edits,
// UpdateData(FALSE) shows the members in them.
void CConcreteScreedDimensionsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kLeftHeight, m_leftHeight);
  DDX_LengthControl(dx, kLeftOffset, m_leftOffset);
  DDX_LengthControl(dx, kRightHeight, m_rightHeight);
  DDX_LengthControl(dx, kRightOffset, m_rightOffset);
  DDX_LengthControl(dx, kWidth, m_width);
}

BOOL CConcreteScreedDimensionsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  if (m_wizardSheet) {
    CString title;
    if (!title.LoadString(kSheetTitle) || title.IsEmpty())
      title = L"Concrete Screed Offsets";
    m_wizardSheet->SetTitle(title);
  }
  SetupPagePicture(*this, static_cast<int>(kPicture), static_cast<int>(kBitmap), m_memDC, m_bitmap, m_oldBitmap,
                   m_pictureRect);
  return TRUE;
}

void CConcreteScreedDimensionsDlg::OnPaint()
{
  // The paint context is built even when there is no picture to draw, because it validates the
  // window; without it Windows would keep sending paint messages.
  CPaintDC dc(this);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CConcreteScreedDimensionsDlg::OnDestroy()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}

double CConcreteScreedDimensionsDlg::AntennaOffset(const CString& name, const CString& mountedOn)
{
  // A total station has no antenna to allow for, so its heights pass through unchanged.
  if (m_totalStation || !m_xml)
    return 0.0;
  XMLGPS gps;
  gps.Name = name;
  gps.MountedOn = mountedOn;
  m_xml->ExtractRecord(gps, 0);
  std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(gps.Antenna));
  return antenna ? antenna->VOffset() : 0.0;
}

BOOL CConcreteScreedDimensionsDlg::OnSetActive()
{
  for (UINT id : {kLeftHeight, kLeftOffset})
    if (CWnd* edit = GetDlgItem(static_cast<int>(id)))
      edit->ShowWindow(m_leftShown ? SW_SHOW : SW_HIDE);
  for (UINT id : {kRightHeight, kRightOffset})
    if (CWnd* edit = GetDlgItem(static_cast<int>(id)))
      edit->ShowWindow(m_rightShown ? SW_SHOW : SW_HIDE);

  XMLImplement implement;
  implement.Name = m_implementName;
  if (m_xml)
    m_xml->ExtractRecord(implement, 0);
  for (const XMLOffset3D& point : implement.PointsOfInterest) {
    // A point named after the implement itself also counts as the left one. A side with no
    // matching point keeps the values its members already had.
    if (point.Name == m_leftRecord || point.Name == m_implementName) {
      m_leftAbove = point.Above;
      m_leftRight = point.Right;
    } else if (point.Name == m_rightRecord) {
      m_rightAbove = point.Above;
      m_rightRight = point.Right;
    }
  }
  // The offset leaving the page adds back: the side's own receiver record, as it stores it.
  const double a = AntennaOffset(m_leftRecord, CString());
  m_width.m_value = implement.Width;
  if (m_leftShown) {
    // With a point stored at 2.10 and an antenna offset of 0.10 the edit shows 2.00; OnKillActive
    // turns 2.00 back into 2.10.
    m_leftHeight.m_value = m_leftAbove - a;
    m_leftOffset.m_value = m_leftRight;
    if (m_rightShown) {
      m_rightHeight.m_value = m_rightAbove - a;
      m_rightOffset.m_value = m_rightRight;
    }
  } else if (m_rightShown) {
    // A right-only machine passes the right record as its left one.
    m_rightHeight.m_value = m_leftAbove - a;
    m_rightOffset.m_value = m_leftRight;
  }
  // Has to follow the assignments above, as it copies them into the edits.
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

bool CConcreteScreedDimensionsDlg::Missing(const CLengthEdit& edit) const
{
  return edit.m_value == GEO_UNSET;
}

LRESULT CConcreteScreedDimensionsDlg::OnWizardNext()
{
  // Fetches the typed values first, so the checks below judge what is on the screen.
  UpdateData(TRUE);
  bool missing = false;
  // A hidden side may stay unset without blocking the wizard; the width is required as soon as
  // either side is shown.
  if (m_leftShown)
    missing = missing || Missing(m_leftHeight) || Missing(m_leftOffset);
  if (m_rightShown)
    missing = missing || Missing(m_rightHeight) || Missing(m_rightOffset);
  if (m_leftShown || m_rightShown)
    missing = missing || Missing(m_width);
  if (missing) {
    V21MessageBoxB(0, kIncomplete, MB_ICONSTOP, this);
    // Returning -1 keeps the wizard on this page.
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CConcreteScreedDimensionsDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

void CConcreteScreedDimensionsDlg::StoreReceiver(const CString& record, bool secondary)
{
  XMLGPS gps;
  gps.Name = record;
  // A receiver already in the file keeps its communication settings; a new one starts from a blank
  // record with the defaults for its side.
  if (!m_xml->ExtractRecord(gps, 0)) {
    gps = XMLGPS();
    gps.Comms = secondary ? m_secondaryCommsDefault : m_primaryCommsDefault;
  }
  // Set again because the reset above may have cleared it, and the record is stored under this
  // name.
  gps.Name = record;
  gps.MountedOn = record;
  gps.Antenna.Name = record;
  gps.SecondAntenna.Type.Empty();
  gps.SecondAntenna.Name.Empty();
  Store(*m_xml, gps);
}

BOOL CConcreteScreedDimensionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (!m_xml)
    return CRigvanePage::OnKillActive();
  // Both sides' receiver records, whatever is shown: a later page or the machine may take either.
  StoreReceiver(m_leftRecord, false);
  StoreReceiver(m_rightRecord, true);
  const double v = AntennaOffset(m_leftRecord, CString());

  XMLImplement implement;
  implement.Name = m_implementName;
  // Reading the existing record first preserves the fields and points this page does not edit.
  m_xml->ExtractRecord(implement, 0);
  implement.Name = m_implementName;
  implement.Width = m_width.m_value;
  implement.Type = kScreedType;
  XMLOffset3D first;
  first.Name = m_leftRecord;
  if (m_leftShown) {
    first.Above = m_leftHeight.m_value + v;
    first.Right = m_leftOffset.m_value;
  } else if (m_rightShown) {
    // Mirrors OnSetActive: with only the right side shown, its edits are stored under the left
    // record's name, where the next activation looks for them.
    first.Above = m_rightHeight.m_value + v;
    first.Right = m_rightOffset.m_value;
  }
  PlacePoint(implement.PointsOfInterest, first, true);
  // With a single side shown, no second point is written. The default antenna points went with the
  // first call, so this one need not drop them.
  if (m_leftShown && m_rightShown) {
    XMLOffset3D second;
    second.Name = m_rightRecord;
    second.Above = m_rightHeight.m_value + v;
    second.Right = m_rightOffset.m_value;
    PlacePoint(implement.PointsOfInterest, second, false);
  }
  Store(*m_xml, implement);
  return CRigvanePage::OnKillActive();
}

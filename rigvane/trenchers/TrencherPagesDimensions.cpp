/*
 * Translates between what the user measures (track length, track to track, boom offset, cutting
 * width) and what the file stores, which is each leg's position relative to the boom. OnSetActive
 * derives the edits from the two legs and the first implement; OnKillActive reverses that through
 * StorePropulsion and StoreImplementWidth. The legs' Ahead values are not shown, but travel from
 * one to the other in m_leftAhead and m_rightAhead. StorePropulsion replaces the whole leg list,
 * so OnSetActive must have run first or those values would be lost.
 */
#include "rigvane/trenchers/TrencherPagesDimensions.h"

#include "dovrel/implement/TrencherAttachment.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/trenchers/TrencherPagesSupport.h"

#include <Poco/Logger.h>

namespace {

using trencher_pages::kMaxRecordsOfAKind;
using trencher_pages::kUnset;
using trencher_pages::ReadFirstImplement;

// What the page shows for a leg the file does not have.
constexpr double kLeftRight = -1.0, kRightRight = 0.5;
constexpr double kDefaultTrackWidth = 0.5;
const wchar_t* const kLeftLeg = L"Left Leg";
const wchar_t* const kRightLeg = L"Right Leg";

Poco::Logger& Log() { return Poco::Logger::get("Rigvane.Trencher"); }

// Whether the record was found is not reported; callers work with whatever the structure then
// holds.
XMLPropulsion ReadPropulsion(CXMLMachineFile& file)
{
  XMLPropulsion propulsion;
  file.ExtractRecord(propulsion);
  return propulsion;
}

} // namespace

IMPLEMENT_DYNCREATE(CTrencherDimensionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CTrencherDimensionsDlg, CRigvanePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTrencherDimensionsDlg::CTrencherDimensionsDlg() : CRigvanePage(IDD) {}

CTrencherDimensionsDlg::~CTrencherDimensionsDlg() = default;

// An id that is not one of the named cases yields the track length edit.
CLengthEdit& CTrencherDimensionsDlg::Edit(UINT id)
{
  switch (id) {
  case kTrackToTrack: return m_trackToTrack;
  case kBoomOffset: return m_boomOffset;
  case kCuttingWidth: return m_cuttingWidth;
  default: return m_trackLength;
  }
}

void CTrencherDimensionsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kTrackLength, m_trackLength);
  DDX_LengthControl(dx, kTrackToTrack, m_trackToTrack);
  DDX_LengthControl(dx, kBoomOffset, m_boomOffset);
  DDX_LengthControl(dx, kCuttingWidth, m_cuttingWidth);
  DDX_Control(dx, kTabs, m_tabs);
}

BOOL CTrencherDimensionsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kTrackLengthLabel, kTrackLengthText},
                               {kTrackToTrackLabel, kTrackToTrackText},
                               {kBoomOffsetLabel, kBoomOffsetText},
                               {kCuttingWidthLabel, kCuttingWidthText}});
  m_picture.Show(*this, kPicture, kTrencherBitmap);
  if (m_tabs.GetSafeHwnd()) {
    // Emptied first, so that initialising again does not add the two tabs twice.
    m_tabs.DeleteAllItems();
    m_tabs.InsertItem(0, gnss_page::Text(kDimensionsTab));
    m_tabs.InsertItem(1, gnss_page::Text(kImageTab));
  }
  return TRUE;
}

BOOL CTrencherDimensionsDlg::OnSetActive()
{
  XMLPropulsion propulsion;
  XMLImplement implement;
  bool hasImplement = false;
  if (m_xml) {
    propulsion = ReadPropulsion(*m_xml);
    hasImplement = ReadFirstImplement(*m_xml, implement);
  }
  m_trackLength.m_value = propulsion.TrackLength;
  // Without legs in the file the page shows 0.5 - (-1) = 1.5 from track to track and a boom offset
  // of 1.
  double leftRight = kLeftRight, rightRight = kRightRight;
  // A leg the file lacks keeps an unset Ahead, which StorePropulsion then writes for it.
  m_leftAhead = m_rightAhead = kUnset;
  // A later entry of a leg's name overrides an earlier one.
  for (const XMLOffset2D& leg : propulsion.Offsets) {
    if (leg.Name == kLeftLeg) {
      leftRight = leg.Right;
      m_leftAhead = leg.Ahead;
    } else if (leg.Name == kRightLeg) {
      rightRight = leg.Right;
      m_rightAhead = leg.Ahead;
    }
  }
  // The boom is the zero of the legs' Right values. A left leg at -1.2 and a right leg at 0.8 show
  // 2.0 from track to track and a boom offset of 1.2.
  m_trackToTrack.m_value = rightRight - leftRight;
  m_boomOffset.m_value = -leftRight;
  // Without an implement record the edit starts from the width a new record would have.
  m_cuttingWidth.m_value = hasImplement ? implement.Width : XMLImplement{}.Width;
  if (m_tabs.GetSafeHwnd())
    m_tabs.SetCurSel(0);
  gnss_page::SetSheetTitle(*this, kTitle);
  const int bitmap =
      hasImplement && implement.Type == CuttingWheel::StaticIdentifier() ? kCuttingWheelBitmap : kTrencherBitmap;
  m_picture.Show(*this, kPicture, bitmap);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

LRESULT CTrencherDimensionsDlg::OnWizardNext()
{
  // The edits take their values as they are typed: no exchange first.
  for (const CLengthEdit* edit : {&m_trackLength, &m_trackToTrack, &m_cuttingWidth, &m_boomOffset})
    if (edit->m_value == kUnset) {
      V21MessageBoxB(kCaption, kIncomplete, MB_ICONSTOP, this);
      // Returning -1 keeps the wizard on this page.
      return -1;
    }
  return CRigvanePage::OnWizardNext();
}

LRESULT CTrencherDimensionsDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CTrencherDimensionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    // The two stores touch different records and do not depend on each other; both read the file
    // again, so they add to its current content.
    StorePropulsion();
    StoreImplementWidth();
  }
  m_picture.Release();
  return CRigvanePage::OnKillActive();
}

void CTrencherDimensionsDlg::StorePropulsion()
{
  // Starting from the record in the file preserves the propulsion fields that this page does not
  // set.
  XMLPropulsion propulsion = ReadPropulsion(*m_xml);
  propulsion.TrackLength = m_trackLength.m_value;
  const double boomOffset = m_boomOffset.m_value;
  // The unset mark is tested before the arithmetic, which would turn it into an ordinary number.
  // With both edits filled this undoes OnSetActive: 2.0 and 1.2 give legs at -1.2 and 0.8.
  const double leftRight = boomOffset == kUnset ? kUnset : -boomOffset;
  const double rightRight =
      boomOffset == kUnset || m_trackToTrack.m_value == kUnset ? kUnset : m_trackToTrack.m_value - boomOffset;
  // Each entry is name, Ahead, Right. Replacing the list also reduces repeated entries of a leg to
  // one, holding the values of the last one read.
  propulsion.Offsets = {{kLeftLeg, m_leftAhead, leftRight}, {kRightLeg, m_rightAhead, rightRight}};
  XMLTrencher trencher;
  m_xml->ExtractRecord(trencher);
  if (trencher.Model.IsEmpty() || propulsion.TrackWidth == kUnset)
    propulsion.TrackWidth = kDefaultTrackWidth;
  if (!trencher_pages::StoreRecord(*m_xml, propulsion))
    Log().error("The dimensions page could not write the propulsion record");
}

void CTrencherDimensionsDlg::StoreImplementWidth()
{
  XMLImplement implement;
  // An existing implement keeps its name and type; only its width changes.
  if (ReadFirstImplement(*m_xml, implement)) {
    implement.Width = m_cuttingWidth.m_value;
    if (!m_xml->ModifyRecord(implement, false))
      Log().error("The dimensions page could not write the implement width");
    return;
  }
  // An implement is found by its name when it has one: remove by position.
  XMLImplement any;
  any.Name = L"";
  // The condition does the removing, one record a turn, until none is left to remove. The count
  // bounds the loop should removal go on reporting success.
  for (int i = 0; i < kMaxRecordsOfAKind && m_xml->RemoveRecord(any); ++i) {
  }
  XMLImplement made;
  made.Name = L"";
  made.Type = L"";
  made.Width = m_cuttingWidth.m_value;
  if (!m_xml->CreateRecord(made))
    Log().error("The dimensions page could not create the implement record");
}

void CTrencherDimensionsDlg::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

void CTrencherDimensionsDlg::OnDestroy()
{
  // The picture is released here as well as in OnKillActive, which covers a window destroyed while
  // its page is still active.
  m_picture.Release();
  CRigvanePage::OnDestroy();
}

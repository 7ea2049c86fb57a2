/*
 * Asks which elements of a road to copy and over what extent, then builds the copy from the
 * answers. The dialog only collects and checks values: OnOK lets a station range through when its
 * stations are usable, and RoadCopyOf later reads the public members of the closed dialog. The
 * source road is not changed by the dialog, which just keeps the pointer it was given.
 */
#include "velmora/dialogs/CopyRoadElementsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "tessam/GeoDefs.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/StringManager.h"
#include "velmora/resources/SurfaceListsResource.h"
#include "zentha/GeoTypes.h"

#include <limits>

BEGIN_MESSAGE_MAP(CCopyRoadElementsDlg, CDialog)
ON_BN_CLICKED(IDC_CR_ENTIRE, &CCopyRoadElementsDlg::OnExtent)
ON_BN_CLICKED(IDC_CR_RANGE, &CCopyRoadElementsDlg::OnExtent)
END_MESSAGE_MAP()

CCopyRoadElementsDlg::CCopyRoadElementsDlg(CGeoRoad* road, CWnd* parent)
    : CDialog(IDD_COPY_ROAD_ELEMENTS, parent), m_road(road)
{
  // Unset stations make both edits open empty.
  m_startStation.m_value = GEO_UNSET;
  m_endStation.m_value = GEO_UNSET;
}

CCopyRoadElementsDlg::~CCopyRoadElementsDlg() = default;

void CCopyRoadElementsDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_StationingControl(pDX, IDC_CR_START, m_startStation);
  DDX_StationingControl(pDX, IDC_CR_END, m_endStation);
  // The exchange numbers the buttons of the group from this one, so the entire road is 0 and the
  // range is 1.
  DDX_Radio(pDX, IDC_CR_ENTIRE, m_extent);
  DDX_Check(pDX, IDC_CR_HORIZONTAL, m_horizontal);
  DDX_Check(pDX, IDC_CR_VERTICAL, m_vertical);
  DDX_Check(pDX, IDC_CR_TEMPLATES_LEFT, m_templatesLeft);
  DDX_Check(pDX, IDC_CR_TEMPLATES_RIGHT, m_templatesRight);
}

BOOL CCopyRoadElementsDlg::OnInitDialog()
{
  // The units have to be in place before the base call, whose data exchange already fills the
  // station edits.
  m_startStation.SetUnits(CQuantityUnits::Instance());
  m_endStation.SetUnits(CQuantityUnits::Instance());
  const BOOL result = CDialog::OnInitDialog();
  // Runs after the base call because it reads the radio buttons, which that exchange has just set.
  ApplyExtentRule();
  return result;
}

void CCopyRoadElementsDlg::OnExtent()
{
  ApplyExtentRule();
}

void CCopyRoadElementsDlg::ApplyExtentRule()
{
  // Only the radio group is read: the station edits keep what is typed in them.
  m_extent = IsDlgButtonChecked(IDC_CR_RANGE) == BST_CHECKED ? 1 : 0;
  const BOOL range = m_extent == 1;
  for (int id : {IDC_CR_START_LABEL, IDC_CR_START, IDC_CR_END_LABEL, IDC_CR_END})
    if (CWnd* control = GetDlgItem(id))
      control->EnableWindow(range);
}

void CCopyRoadElementsDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  // An unset end passes this test, since GEO_UNSET is a hair above zero, while a typed end of 0 or
  // less is refused. The start has no such default and must be given.
  if (m_extent == 1 && (m_startStation.m_value == GEO_UNSET || !(m_endStation.m_value > 0.0))) {
    AfxMessageBox(velmora::ResourceString(IDS_SL_NULL_VALUE), MB_ICONSTOP);
    return;
  }
  // A typed end before the start names no part of the road (an empty end runs to its end).
  if (m_extent == 1 && m_endStation.m_value != GEO_UNSET && m_endStation.m_value < m_startStation.m_value) {
    AfxMessageBox(velmora::ResourceString(IDS_SL_END_BEFORE_START), MB_ICONSTOP);
    return;
  }
  CDialog::OnOK();
}

CGeoRoad* RoadCopyOf(CGeoRoad& source, const CCopyRoadElementsDlg& choice)
{
  const bool horizontal = choice.m_horizontal != 0;
  const bool vertical = choice.m_vertical != 0;
  const bool left = choice.m_templatesLeft != 0;
  const bool right = choice.m_templatesRight != 0;
  // Stays 0 only when neither template side is chosen, which later skips the template copy.
  const int side =
      left && right ? geodef_BothSides : (left ? geodef_LeftSide : (right ? geodef_RightSide : 0));
  CGeoRoad* copy = nullptr;
  if (choice.m_extent == 1) {
    // An empty end station (unset, a hair above zero) runs the segment to the road's end.
    const double end = choice.m_endStation.m_value == GEO_UNSET ? std::numeric_limits<double>::infinity()
                                                                : choice.m_endStation.m_value;
    copy = CGeoRoad::CreateRoadSegment(&source, CString(), choice.m_startStation.m_value, end, horizontal,
                                       vertical, left || right, side);
  } else {
    copy = new CGeoRoad();
    if (horizontal && vertical && left && right) {
      *copy = source;
    } else {
      if (horizontal)
        copy->CopyHorizontal(&source);
      if (vertical)
        copy->CopyVertical(&source);
      if (side != 0) {
        copy->CopyTemplates(&source, side);
        copy->CopyTemplateApplications(&source, side);
      }
    }
  }
  // The segment call may give null. A full copy has taken over the source's name and description,
  // so both are cleared here for every kind of copy.
  if (copy) {
    copy->SetName(L"");
    copy->SetDescription(L"");
  }
  return copy;
}

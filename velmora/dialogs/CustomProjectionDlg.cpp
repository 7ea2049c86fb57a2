#include "velmora/dialogs/CustomProjectionDlg.h"

#include "morvath/ProjectionFactory.h"
#include "pemrin/QuantityUnits.h"
#include "velmora/resources/CustomProjectionResource.h"

CCustomDatumDlg::CCustomDatumDlg(CWnd* parent) : CDialog(IDD_CUSTOM_DATUM, parent), m_ellipsoid(L"WGS84") {}

CCustomDatumDlg::~CCustomDatumDlg() = default;

void CCustomDatumDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CDAT_ELLIPSOID, m_ellipsoids);
}

BOOL CCustomDatumDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  return TRUE;
}

void CCustomDatumDlg::OnOK()
{
  CDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CCustomProjectionDlg, CDialog)
END_MESSAGE_MAP()

CCustomProjectionDlg::CCustomProjectionDlg(CWnd* parent)
    : CDialog(IDD_CUSTOM_PROJECTION, parent), m_northParallel(0.0349065850437651),
      m_southParallel(-0.0349065850437651), m_datumEllipsoid(L"WGS84")
{
}

CCustomProjectionDlg::~CCustomProjectionDlg() = default;

void CCustomProjectionDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CPRJ_TYPE, m_type);
  DDX_Control(pDX, IDC_CPRJ_PARAMETERS, m_parameters);
  DDX_Control(pDX, IDC_CPRJ_DATUM, m_datums);
}

BOOL CCustomProjectionDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  return TRUE;
}

void CCustomProjectionDlg::OnOK()
{
  CDialog::OnOK();
}

BOOL CCustomProjectionDlg::PreTranslateMessage(MSG* pMsg)
{
  return CDialog::PreTranslateMessage(pMsg);
}

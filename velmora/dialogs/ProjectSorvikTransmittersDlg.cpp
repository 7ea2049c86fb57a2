#include "velmora/dialogs/ProjectSorvikTransmittersDlg.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "velmora/resources/CustomProjectionResource.h"

BEGIN_MESSAGE_MAP(CProjectSorvikTransmittersDlg, CPropertyPage)
END_MESSAGE_MAP()

CProjectSorvikTransmittersDlg::CProjectSorvikTransmittersDlg(CQJ3File& project, const CQuantityUnits& units)
    : CPropertyPage(IDD_PROJECT_SORVIK_TRANSMITTERS), m_pProject(&project), m_pUnits(&units)
{
}

CProjectSorvikTransmittersDlg::~CProjectSorvikTransmittersDlg() = default;

void CProjectSorvikTransmittersDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LTX_LIST, m_list);
  DDX_Control(pDX, IDC_LTX_PORT, m_ports);
}

BOOL CProjectSorvikTransmittersDlg::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  return TRUE;
}

void CProjectSorvikTransmittersDlg::FillList() {}

void CProjectSorvikTransmittersDlg::FillPortList() {}

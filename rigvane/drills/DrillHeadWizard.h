// CDrillHeadWizard: the three-page wizard that edits one drill head (feeder) record: the feeder
// dimensions page (name, tilting and extending, the two lengths, the head's tilt and extension
// sensors on the sensor bus), the tilt-pivot offsets page (only for a tilting head) and the shaft
// offsets page. The pages edit the wizard's copy of the record in place; the wizard never writes
// the machine file: after IDOK the caller takes `Head()` and stores it in the drill record.
//
// Page flow: dimensions -> pivot offsets (tilting heads) -> shaft offsets, Finish on the shaft
// page; Back from the shaft page returns to the pivot page of a tilting head, else to the
// dimensions page; Back does nothing on the dimensions page.
//
// A copy of a wizard is a wizard of its own over the same file: the record and the name copied,
// a new sheet and new pages (the pages and sheet are never shared between two wizards).
//
// UI thread only.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/WizardSheet.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/mfc/Controls.h"

#include <memory>

class CDrillHeadWizard;
class CXMLMachineFile;
class VU21BitmapButton;
namespace vendrak {
class CSensorFactory;
}

class CDrillFeederDimensionsDlg : public CWizardPage {
public:
  static constexpr UINT IDD = 13091;
  static constexpr UINT kTilting = 13273, kExtending = 13249, kName = 13698, kTiltList = 13400,
                        kExtensionList = 13322, kTipLength = 13843, kTopLength = 13844,
                        kTiltConfigure = 13198, kExtensionConfigure = 13113;
  static constexpr UINT kNameLabel = 14359, kTiltLabel = 14686, kExtensionLabel = 14324,
                        kSecondLengthLabel = 14524, kFirstLengthLabel = 14525;
  // Both lists record their choice under this placement key (the last one run wins).
  static constexpr UINT kPlacementKey = 14068;

  CDrillFeederDimensionsDlg(const CString& sensorInput, const CString& controlType);
  ~CDrillFeederDimensionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  virtual void OnTiltSelected();
  virtual void OnExtensionSelected();
  virtual void FillExtensionSensorList(bool initial);
  virtual void FillTiltSensorList(bool initial);

  CDrillHeadWizard* m_wizard = nullptr; // not owned
  CString m_sensorInput, m_controlType;

  VU21ComboBox& TiltList() { return m_tiltList; }
  VU21ComboBox& ExtensionList() { return m_extensionList; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTiltingClicked();
  afx_msg void OnExtendingClicked();
  afx_msg void OnTiltConfigure();
  afx_msg void OnExtensionConfigure();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // Fills `list` from the bus's sensors of one kind and the recorded node (see the .cpp).
  void FillList(VU21ComboBox& list, bool attitude, long recorded, bool initial, UINT configure);

  CButton m_tilting, m_extending;
  VU21ComboBox m_tiltList, m_extensionList;
  CString m_name;
  CLengthEdit m_tipLength, m_topLength;
  VU21BitmapButton* m_tiltConfigure = nullptr;
  VU21BitmapButton* m_extensionConfigure = nullptr;
};

// The tilt-pivot offsets (13093) and the shaft offsets (13094) of the head: two lengths each.
class CDrillOffsetsPage : public CWizardPage {
public:
  static constexpr UINT kFirst = 13821, kSecond = 13822, kFirstLabel = 14504, kSecondLabel = 14505;

  CDrillOffsetsPage(UINT templateId, const wchar_t* title);
  ~CDrillOffsetsPage() override;

  BOOL OnInitDialog() override;

  CDrillHeadWizard* m_wizard = nullptr; // not owned

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // The record's two fields of the page.
  virtual double& First() = 0;
  virtual double& Second() = 0;
  // Saves the controls; false, with the message shown, when an edit is empty; else stores them.
  bool Store();

  CLengthEdit m_first, m_second;
  const wchar_t* m_title;
};

class CDrillPivotOffsetsDlg : public CDrillOffsetsPage {
public:
  static constexpr UINT IDD = 13093;
  CDrillPivotOffsetsDlg();
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

protected:
  double& First() override;
  double& Second() override;
};

class CDrillShaftOffsetsDlg : public CDrillOffsetsPage {
public:
  static constexpr UINT IDD = 13094;
  CDrillShaftOffsetsDlg();
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

protected:
  double& First() override;
  double& Second() override;
};

class CDrillHeadWizard {
public:
  enum Page { kDimensions = 0, kPivotOffsets = 1, kShaftOffsets = 2 };

  // `headName` empty: a new head record; else a copy of the drill record's first head of that
  // name (a new record when there is none). The file is not owned and only read.
  CDrillHeadWizard(CXMLMachineFile& file, const CString& headName, CWnd* parent = nullptr);
  CDrillHeadWizard(const CDrillHeadWizard& other);
  CDrillHeadWizard& operator=(const CDrillHeadWizard& other);
  virtual ~CDrillHeadWizard();

  // Runs the sheet modally; IDOK when the wizard finished (the record then holds the result).
  INT_PTR RunWizard();

  XMLDrillHead& Head() { return m_head; }
  const CString& HeadName() const { return m_headName; }
  CXMLMachineFile& File() const { return *m_file; }
  void GoToPage(int index);
  // Back 1, Next 2, Finish 4.
  void SetWizardButtons(DWORD flags);

  // The bus the dimensions page lists; the process's unless a test gives its own.
  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }
  vendrak::CSensorFactory& Factory() const;

  CWizardSheet& Sheet() { return *m_sheet; }
  CDrillFeederDimensionsDlg& Dimensions() { return *m_dimensions; }
  CDrillPivotOffsetsDlg& PivotOffsets() { return *m_pivot; }
  CDrillShaftOffsetsDlg& ShaftOffsets() { return *m_shaft; }

private:
  void BuildSheet();

  CXMLMachineFile* m_file;
  CWnd* m_parent;
  XMLDrillHead m_head;
  CString m_headName;
  vendrak::CSensorFactory* m_factory = nullptr;
  std::unique_ptr<CWizardSheet> m_sheet;
  std::unique_ptr<CDrillFeederDimensionsDlg> m_dimensions;
  std::unique_ptr<CDrillPivotOffsetsDlg> m_pivot;
  std::unique_ptr<CDrillShaftOffsetsDlg> m_shaft;
};

// CRigvanePage: the base of every machine setup page, and the state one wizard run shares.
//
// A setup page is a wizard page with three more questions (which wizard buttons it wants, whether
// the machine must be rebuilt from the file, whether its geometry changed). The statics hold the
// running wizard (sheet, page list, flipper, completed page), the machine file being edited and
// the choices made so far, so that pages built by unrelated machine families read the earlier
// pages' choices and write into the same file. Pages never change pages through the sheet: Next
// and Back go through the flipper (m_wizard) and answer 1; a page that must not be left shows its
// message and answers -1. Pages read their records on every activation and write them on every
// exit, Back included; nothing here saves the file.
//
// CRigvanePageBase is the base of pages that show a picture beside measurement fields and follow
// a load / check / store cycle. The sensor-placement registry lets pages see which sensor has
// already taken which port or address.
#pragma once

#include "pemrin/SensorMountPoint.h"
#include "pemrin/WizardSheet.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/mfc/Afx.h"

#include <map>
#include <vector>

class CCompletedDlg;
class CDataExchange;
class CPageFlipper;
class CXMLMachineFile;

class CRigvanePage : public CWizardPage {
  DECLARE_DYNAMIC(CRigvanePage)
public:
  CRigvanePage(UINT templateId, CWnd* parent = nullptr);
  ~CRigvanePage() override;

  // The wizard buttons this page wants: 1 Back, 2 Next, 4 Finish.
  virtual DWORD WizardButtons();
  // True when the page changed something that needs the machine rebuilt from the file.
  virtual bool ReloadRequired();
  // True when the page changed the machine's geometry.
  virtual bool GeometryChanged();

  // The registry of sensor placements: label string id -> chosen placement (port, address...).
  static void SetSensorPlacement(UINT labelId, DWORD value);
  // The labels of every key placed at `value`, in key order: the first label, then " + " and each
  // further one when `combine`, else "Multiple" for two or more; empty when none.
  static CString SensorPlacements(DWORD value, bool combine);
  static void ClearSensorPlacements();

  // Shown instead of the file's values when the wizard runs for a new machine (m_newMachine).
  bool m_keepDefaults = false;

  // ---- The running wizard ----
  static CXMLMachineFile* m_xml;          // not owned
  static CWizardSheet* m_wizardSheet;     // owned by the wizard
  static CPageFlipper* m_wizard;          // owned by the wizard
  static CCompletedDlg* m_completedDlg;   // owned by the wizard
  static std::vector<CRigvanePage*> m_pages; // sheet order; index i here is index i in the sheet
  static bool m_newMachine;               // initially true
  static CString m_machineName;
  // ---- Choices made so far ----
  static CString m_positionInput;
  static CString m_controlType;
  static CString m_sensorInput;
  static XMLComms m_primaryCommsDefault;
  static XMLComms m_secondaryCommsDefault;
  // When not empty, the only connection type the GNSS connection pages offer (e.g. "UDP").
  static CString m_onlyCommsAllowed;
  static CString m_currentXMLPath;

  // Every static back to its state at library load (one wizard's choices never reach the next).
  static void ResetSharedState();

protected:
  // Moves through the flipper; answers 1 (no page change by the sheet).
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  static CString m_machineType;
  static CString m_sensorType;
  static SensorMountPoint m_sensorMountPoint; // initially SMP_IMPLEMENT_MIDDLE
  static std::map<UINT, DWORD> m_sensorPlacements;
};

// A setup page's picture: a memory context compatible with the page's, the rectangle of the
// placeholder control (in page coordinates; left as it is without the control) and the bitmap
// resource selected into the context (nothing selected when it cannot be loaded).
void SetupPagePicture(CWnd& page, int placeholderId, int bitmapId, CDC& memDC, CBitmap& bitmap,
                      CBitmap*& oldBitmap, RECT& pictureRect);
// Deselects and deletes what SetupPagePicture made.
void ReleaseSetupPagePicture(CDC& memDC, CBitmap& bitmap, CBitmap*& oldBitmap);
// The colour a page picture leaves unpainted unless its page names another: pure blue.
inline constexpr COLORREF kPictureTransparent = RGB(0, 0, 255);
// Draws `bitmap`, selected into `memDC`, on `dc` at the top left of `pictureRect` at its own size,
// leaving the pixels of `transparent` unpainted; nothing when the bitmap holds no image.
void PaintSetupPagePicture(CDC& dc, CDC& memDC, CBitmap& bitmap, const RECT& pictureRect,
                           COLORREF transparent = kPictureTransparent);

class CRigvanePageBase : public CRigvanePage {
public:
  CRigvanePageBase();
  CRigvanePageBase(UINT templateId, int titleId, int placeholderId, int bitmapId);
  ~CRigvanePageBase() override;

  virtual void DoPageDataExchange(CDataExchange* dx);
  virtual void LoadPage();
  virtual void SavePage();
  // True while a required measurement is missing; the default keeps the page from being left.
  virtual bool IsIncomplete();
  virtual void InitPage();
  virtual void AfterDataExchange();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  const RECT& PictureRect() const { return m_pictureRect; }


protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr; // set while the picture is selected into m_memDC
  RECT m_pictureRect{};
  int m_titleId = -1;
  int m_placeholderId = -1;
  int m_bitmapId = -1;
};

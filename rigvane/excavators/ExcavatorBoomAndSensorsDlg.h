// CExcavatorBoomAndSensorsDlg ("Excavator Frame/Sensors"): the setup page of the boom length,
// the optional secondary boom and the body, boom and secondary-boom inclinometers on the control
// box's sensor hub. The sensor lists offer the hub's selectable inclinometers (and the one a role
// already stores), each shown with its node id and the roles that use it; a stored node the hub
// does not offer keeps an entry of its own, so that the stored choice survives. The page reads
// the excavator record on activation and writes it when left; each choice is also recorded in
// the wizard's sensor placement map.
//
// The Configure buttons (the sensor configuration) are shown for a chosen sensor and stay
// disabled: that configuration is not part of this library yet.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/mfc/Controls.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>

namespace vendrak {
class CInclinometerSensor;
class CSensorFactory;
} // namespace vendrak
class VU21BitmapButton;

namespace excavator_sensors {

// Placement ids (string ids of the role names) of the wizard's sensor placement map.
inline constexpr UINT kBody = 13169, kBoom = 13176, kSecondary = 13894, kStick = 14030, kAttachment = 13183,
                      kTiltBucket = 14068;
// The mark of a stored node that the hub does not offer.
inline constexpr DWORD kNotOnHub = 0x40000000;
inline constexpr DWORD kDataMask = 0xBFFFFFFF;

// Clears `combo` to its "?" entry (no sensor).
void ClearToNone(VU21ComboBox& combo);
// Adds the entry of a hub sensor with node id `node`; true when it was selected.
void AddHubEntry(VU21ComboBox& combo, int node, bool select);
// Adds the entry of a stored node the hub did not offer (none for 0 and -1), selected when the
// combo has no selection yet.
void AddStoredEntry(VU21ComboBox& combo, long node);
// The selected entry's node id with the mark cleared; 0 without a selection.
DWORD SelectedNode(VU21ComboBox& combo);
// An inclinometer record taken from the hub's sensor at `nodeId`: node 0 clears the record's node;
// with the hub as sensor input, a node the hub knows gives its name, type, node, serial number,
// filter level and orientation; any other node is kept as the record's node.
void FillFromHub(vendrak::CSensorFactory& factory, const CString& sensorInput, DWORD nodeId,
                 XMLInclinometer& record);
// An inclinometer record from a hub sensor: its name, type, node, serial number, filter level and
// orientation (read from the hub first), no termination.
void FillFromSensor(vendrak::CInclinometerSensor& sensor, XMLInclinometer& record);
// A "CONFIGURE" touch button over control `id` (the control hidden and disabled); the caller owns
// it.
VU21BitmapButton* ConfigureButtonOver(CWnd* parent, UINT id);

} // namespace excavator_sensors

class CExcavatorBoomAndSensorsDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13108;
  static constexpr UINT kBoomLength = 13515, kSecondaryLength = 13919, kSecondaryBoom = 13268;
  static constexpr UINT kBodyCombo = 13382, kBoomCombo = 13383, kSecondaryCombo = 13384;
  static constexpr UINT kBodyConfigure = 13169, kBoomConfigure = 13170, kSecondaryConfigure = 13172;
  static constexpr UINT kTitle = 14147;
  static constexpr int kPicture = 14026, kBitmap = 13167, kSecondaryBitmap = 13180;
  static constexpr UINT kCaption = 13616, kIncomplete = 13651;
  // Secondary boom present.
  static constexpr WORD kSecondaryFlag = 0x0002;

  CExcavatorBoomAndSensorsDlg();
  ~CExcavatorBoomAndSensorsDlg() override;

  // The hub the sensor lists come from; the process's factory unless a test gives its own.
  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  virtual void FillSensorCombos(bool fromRecord);
  virtual void StoreInclinometer(const CString& role, DWORD nodeId, XMLInclinometer& record);

  // For the tests.
  VU21ComboBox& Combo(UINT id);
  VU21BitmapButton* ConfigureButton(UINT id) const;
  int BitmapShown() const { return m_bitmapId; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSecondaryBoom();
  afx_msg void OnBodySelected();
  afx_msg void OnBoomSelected();
  afx_msg void OnSecondarySelected();
  afx_msg void OnDropDown();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  vendrak::CSensorFactory& Factory() const;
  void ApplySecondaryBoom();
  void Selected(UINT comboId, UINT placement);
  void ShowConfigureButtons();
  void LoadPicture(int bitmapId);
  void DeleteButtons();

  XMLExcavator m_excavator;
  vendrak::CSensorFactory* m_factory = nullptr;
  CLengthEdit m_boomLength, m_secondaryLength;
  CButton m_secondaryCheck;
  VU21ComboBox m_body, m_boom, m_secondary;
  std::array<VU21BitmapButton*, 3> m_configure{};
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
  int m_bitmapId = kBitmap;
};

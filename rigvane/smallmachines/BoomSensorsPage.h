// CBoomSensorsPage: what the boom and sensors pages of the boom machines (snow groomer, wheel
// loader) share. Three tilt sensor lists (body, boom, and the tool on the boom: blade or bucket)
// chosen from the inclinometers the control box's sensor hub reports, each list starting with "?"
// (no sensor) and refilled by one routine; a hub sensor's entry carries its node with the hub
// mark, a stored node the hub does not report keeps an entry of its own so the stored choice
// survives. Each choice is recorded in the wizard's sensor placement map, so every list names the
// placement that holds a node ("Multiple" for two or more). Beside each list a configure button,
// shown while a sensor is chosen; above them a machine picture with numbered measurements, whose
// length fields the machine's page binds. The machine's page says which record it edits: the
// base reloads it before every refill, reads the three stored sensors from it and hands it back
// to be written when the page is left.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/mfc/Controls.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <vector>

namespace vendrak {
class CSensorFactory;
}
class VU21BitmapButton;

namespace boom_sensors {

// Marks of a list entry's data: a sensor the hub reports, a stored node the hub does not.
inline constexpr DWORD kOnHub = 0x20000000;
inline constexpr DWORD kNotOnHub = 0x40000000;
// The node an entry's data names, its marks cleared.
inline constexpr DWORD PlainNode(DWORD data) { return data & ~(kOnHub | kNotOnHub); }

} // namespace boom_sensors

class CBoomSensorsPage : public CRigvanePage {
public:
  // The three lists, in the order the page walks them.
  enum Slot : int { kBodySlot = 0, kBoomSlot = 1, kToolSlot = 2 };
  static constexpr UINT kBodyList = 13305, kBoomList = 13306, kToolList = 13308;
  static constexpr UINT kBodyConfigure = 13169, kBoomConfigure = 13170, kToolConfigure = 13171;
  static constexpr UINT kBodyLabel = 14183, kBoomLabel = 14194, kToolLabel = 14213;
  static constexpr UINT kCaption = 13616, kIncomplete = 13651;
  static constexpr int kPicture = 13007;

  ~CBoomSensorsPage() override;

  // The hub the sensor lists come from; the process's factory unless a test gives its own.
  void SetSensorFactory(vendrak::CSensorFactory* factory) { m_factory = factory; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  virtual void ConfigureBodySensor();
  virtual void ConfigureBoomSensor();
  virtual void ConfigureToolSensor();
  virtual void OnBodySensorSelected();
  virtual void OnBoomSensorSelected();
  virtual void OnToolSensorSelected();
  // Refills the three lists: `fromRecord` selects the stored nodes, else the selections are kept.
  virtual void FillSensorLists(bool fromRecord);
  // Writes the sensor of list data `data` into `record`; `name` names the placement.
  virtual void ReadSensorConfig(const CString& name, DWORD data, XMLInclinometer& record);

  // For the tests.
  VU21ComboBox& List(UINT id);
  const RECT& PictureRect() const { return m_pictureRect; }

protected:
  // A machine's page: its dialog template, the sheet's title, its picture, the placements (string
  // ids of the placement names) of its three lists and the name of its tool ("blade", "bucket").
  CBoomSensorsPage(UINT templateId, UINT titleId, int bitmapId, std::array<UINT, 3> placements,
                   const wchar_t* toolName);

  // A length field the page binds and the record value it shows and takes.
  struct Measure {
    CLengthEdit* field;
    double* value;
  };
  // Reads the machine's record from the wizard's machine file (its defaults without one).
  virtual void ReloadRecord() = 0;
  // The record's inclinometer of a list.
  virtual XMLInclinometer& SensorRecord(Slot slot) = 0;
  // The bound length fields, each with the record value it stands for.
  virtual std::vector<Measure> Measures() = 0;
  // Writes the record back to the machine file (modified, else created). `anySensor` is what
  // the lists say of the record's sensor-output flag.
  virtual void WriteRecord(bool anySensor) = 0;
  // After activation placed the three stored sensors: further placements of the machine.
  virtual void PlaceMore() {}

  vendrak::CSensorFactory& Factory() const;
  // One list during a refill: the data noted of its selection (bit 30 cleared), the node its
  // record stores, whether the hub reported that node, and the entry to select.
  struct Refill {
    VU21ComboBox* list;
    Slot slot;
    DWORD noted = 0;
    DWORD stored = 0;
    bool found = false;
    int chosen = 0;
  };
  // The first steps of every refill: the selections noted, each list emptied to its "?" entry,
  // the record reloaded and its stored nodes read.
  std::array<Refill, 3> StartRefill();
  // Offers a hub sensor to the three lists: the lists storing `node` note it found, and each
  // list takes the entry when the sensor is `listed` or stores it; it is chosen by the record
  // (`fromRecord`) or by the noted selection's low byte.
  static void Offer(std::array<Refill, 3>& lists, DWORD node, bool listed, const CString& text, DWORD data,
                    bool fromRecord);
  UINT Placement(Slot slot) const { return m_placements[slot]; }
  static UINT ConfigureButton(Slot slot) { return kBodyConfigure + static_cast<UINT>(slot); }
  // The plain handling of a choice: the placement takes the chosen node, the configure button
  // shows while a sensor is chosen.
  void PlaceChoice(Slot slot);
  // Shows or hides one of the page's controls.
  void ShowControl(UINT id, bool show);

  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnDropDown();
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  VU21ComboBox m_body, m_boom, m_tool;

private:
  void Configure(VU21ComboBox& list);
  void DeleteButtons();

  UINT m_titleId;
  int m_bitmapId;
  std::array<UINT, 3> m_placements;
  const wchar_t* m_toolName;
  vendrak::CSensorFactory* m_factory = nullptr;
  std::array<VU21BitmapButton*, 3> m_configure{};
  CDC m_memDC;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  RECT m_pictureRect{};
};

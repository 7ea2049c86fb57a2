// CLPSCommsLRBtDlg: the setup page of a machine tracked by several robotic total stations over
// the long-range Bluetooth link. It lists the machine file's instruments (its total stations that
// are not on a serial link) with their device address, passkey, tracking role and in-use state,
// and edits, adds, deletes and imports them; every change is written to the machine file at once.
// The machine file's primary and secondary instrument names give the tracking roles.
//
// ReloadRequired tells the wizard whether the instruments or their roles changed since the page
// first read them.
#pragma once

#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/mfc/CommonControls.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <functional>
#include <map>

class VU21BitmapButton;

class CLPSCommsLRBtDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13194;
  static constexpr UINT kList = 14805;
  static constexpr UINT kEdit = 13112;
  static constexpr UINT kNew = 13138;
  static constexpr UINT kDelete = 13102;
  static constexpr UINT kImport = 13103;
  static constexpr int kColumns = 5;

  // One instrument as the instrument dialog edits it. Role: 0 none, 1 primary, 2 secondary.
  struct Instrument {
    CString name;
    CString address;
    CString passkey;
    int role = 0;
    bool inUse = false;
  };

  CLPSCommsLRBtDlg();
  ~CLPSCommsLRBtDlg() override;

  bool ReloadRequired() override;
  // Rereads the instruments and rebuilds the list.
  void RefreshList();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // ---- What the buttons do once their dialog answered ----
  // The instrument `name` takes the edited values and moves to the end of the file's records;
  // role 1 or 2 makes it the primary or secondary instrument. Nothing when none has that name.
  void ChangeInstrument(const CString& name, const Instrument& edited);
  // A new instrument made from the file's first total station (or the record defaults).
  void AddInstrument(const Instrument& added);
  // The total stations of the machine file at `path` not on a serial link, appended as instruments
  // not in use; a name already listed gets "_" appended until it is free.
  void ImportInstruments(const CString& path);

  // The role labels: "Primary" and "Idle", or "Main" and "Aux", else "Left" and "Right".
  bool m_primaryIdle = false;
  bool m_mainAux = false;

  // The two dialogs the buttons open, which stand in the machine library's dialogs folder above
  // this page's: the instrument entry dialog (true on OK with its values in the instrument; the
  // page's role labels given) and the machine list (the file chosen, empty when none). Defined
  // with the dialogs they open, in the factory folder.
  using InstrumentDialog =
      std::function<bool(Instrument& instrument, bool primaryIdle, bool mainAux, CWnd* parent)>;
  using MachineFileDialog = std::function<CString(const CString& machineName, CWnd* parent)>;
  static InstrumentDialog s_instrumentDialog;
  static MachineFileDialog s_machineFileDialog;

  CListCtrl& List() { return m_list; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnButtonEdit();
  afx_msg void OnButtonNew();
  afx_msg void OnButtonDelete();
  afx_msg void OnButtonImport();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  using Instruments = std::map<CString, XMLTotalStation>;

  XMLTervascLPS ReadNames();
  CString RoleText(const XMLTervascLPS& names, const CString& name) const;
  CString SelectedName();
  bool AskInstrument(Instrument& instrument);
  // The first total station of that name, serial or not.
  bool FindInstrument(const CString& name, XMLTotalStation& record);
  // Role 1 or 2 names the instrument primary or secondary; true when a name changed.
  static bool TakeRole(XMLTervascLPS& names, int role, const CString& name);

  CListCtrl m_list;
  CFont m_listFont;
  std::array<VU21BitmapButton*, 4> m_buttons{};
  Instruments m_firstInstruments;
  Instruments m_currentInstruments;
  CString m_firstPrimary;
  CString m_firstSecondary;
  CString m_currentPrimary;
  CString m_currentSecondary;
  bool m_firstReadingPending = true;
};

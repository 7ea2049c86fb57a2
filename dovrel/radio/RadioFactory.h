// CRadioFactory: the process-wide catalogue of the radio types a receiver can be fitted with.
//
// Each registered type is known by its identifier, the text the machine file's radio record
// holds, and created by its creator; an identifier that is not registered yields the default
// radio ("Halvex Digital UHF") rather than an error. Around the catalogue: creation from an
// identifier, a radio record or a machine file; the transfer of the record's modem settings
// into a new radio; the radio-type combo and its three dependent combos; and the reverse
// look-ups from a combo's string id. Radios it returns belong to the caller.
//
// Created on first use, destroyed by the main program at shutdown; used from one thread.
#pragma once

#include "platform/base/String.h"

#include <vector>

class CGNSSRadio;
class CGNSSAntenna;
class CXMLMachineFile;
class VU21ComboBox;
struct XMLComms;
struct XMLGNSSRadio;
struct XMLIPModem;

class CRadioFactory {
public:
  using Creator = CGNSSRadio* (*)(const XMLGNSSRadio& record, CXMLMachineFile* file, const CString& name,
                                  const CString& type);
  struct Entry {
    CString identifier;
    Creator creator;
  };

  static CRadioFactory* Instance();
  static void DestroyInstance();

  CGNSSRadio* CreateRadio(const CString& identifier) const;
  CGNSSRadio* CreateRadio(const XMLGNSSRadio& record) const;
  CGNSSRadio* CreateRadio(CXMLMachineFile* file, const CString& receiverName, const CString& receiverType) const;

  // Fills the radio-type combo with the types that suit the antennas and the platform and
  // selects the record's own, else the default, else the first.
  void PopulateCombo(VU21ComboBox& combo, CGNSSAntenna* first, CGNSSAntenna* second, XMLGNSSRadio& record) const;
  // Fills the port, baud-rate and correction-format combos for the record's radio type.
  void PopulateOtherCombos(XMLGNSSRadio& record, const XMLComms& comms, VU21ComboBox& ports, VU21ComboBox& bauds,
                           VU21ComboBox& formats, const std::vector<CString>& antennas, bool withMSM) const;
  static void PopulateVRSNetworkTypeCombo(const XMLIPModem& modem, VU21ComboBox& combo);

  // The identifier of the type whose display string id is `stringId`, with its flags; "Unknown"
  // (and only the UDP-serial output cleared) when no type has it.
  CString RadioIdentifier(UINT stringId, bool& udpSerial, bool& dialup, bool& network, bool& network2,
                          bool& configurable, CString& transport, bool& showCombos) const;
  CString TransportIdentifier(UINT stringId) const;
  // Reverse look-ups of a list entry's string id: port (1 when unknown), baud rate (0), and
  // correction format name (empty, with `multiBase` false).
  static int PortIdentifier(UINT stringId);
  static DWORD BaudrateIdentifier(UINT stringId);
  static CString CorrectionIdentifier(UINT stringId, bool& multiBase);

  const std::vector<Entry>& Catalogue() const { return m_catalogue; }
  const CString& DefaultIdentifier() const { return m_defaultIdentifier; }

  // The record's modem settings into the radio (dial-up: PIN and number; network: the IP modem
  // block); returns the radio.
  static CGNSSRadio* LoadModemData(CGNSSRadio* radio, const XMLGNSSRadio& record);

  // Creators that exist but are not registered.
  static CGNSSRadio* CreateRadioNULL(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateBTTervasc(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateSatelM3UHF(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateAlincoAnalog(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateAlincoDigital(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateAlinco2(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateAlincoAnalogExternal(const XMLGNSSRadio&, CXMLMachineFile*, const CString&,
                                                const CString&);
  static CGNSSRadio* CreateAlincoExternal(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateHalvexKesmund(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateSatelM3TR49(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateMabrose(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateCinterionGPRS(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  // The control box's radios are created by the control box's drivers: these give null.
  static CGNSSRadio* CreateFarnookUHF(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateFarnookUHFExt(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateFarnookUHFVantrel(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateFarnookFH915(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateFarnookFH915Ext(const XMLGNSSRadio&, CXMLMachineFile*, const CString&, const CString&);
  static CGNSSRadio* CreateFarnookFH915Vantrel(const XMLGNSSRadio&, CXMLMachineFile*, const CString&,
                                               const CString&);

protected:
  CRadioFactory();
  virtual ~CRadioFactory() = default;

private:
  Creator Find(const CString& identifier) const;

  std::vector<Entry> m_catalogue;
  CString m_defaultIdentifier;
  Creator m_defaultCreator;
  static CRadioFactory* m_singleton;
};

// Record equality as the set-up code decides with it whether a radio must be rebuilt: blind to
// the order of the server and mount-point lists and to the mount points' VRS and GGA flags, and
// comparing the serial baud-rate lists up to their first zero.
bool RadioRecordsEqual(const XMLGNSSRadio& a, const XMLGNSSRadio& b);

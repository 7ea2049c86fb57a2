// The control box's UHF radio, the runtime component "uhf": its protocol, forward error
// correction, scrambler, channel, receive addressing and correction type are read with the
// component's operation "LoadConfigurations" and written with "SaveConfigurations" and
// "SaveCorrectionType", after which the component's property "update_trigger" is toggled so that
// the box applies them. "LoadChannelList" gives the radio's channels. Binding and the correction
// feed are those of the box's other radios (McRadioLink.h).
#pragma once

#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/McRadioLink.h"

#include <cstdint>
#include <map>
#include <string>

namespace Json {
class Value;
}

namespace mc {

// The receive-address filter: enabled flag and two addresses (four zero digits by default).
struct UhfRxAddress {
  static constexpr const char* kDefaultAddress = "0000";
  bool enabled = false;
  std::string address1 = kDefaultAddress;
  std::string address2 = kDefaultAddress;
  bool operator==(const UhfRxAddress&) const = default;
};

// A channel's frequency in MHz and spacing in kHz, as the box writes them ("450.125", "12.5").
struct ChannelEntry {
  std::string frequency;
  std::string spacing;
  bool operator==(const ChannelEntry&) const = default;
};
using ChannelList = std::map<std::int32_t, ChannelEntry>;

struct UhfSettings {
  std::int32_t protocol = 1;
  bool fec = true;
  bool scrambler = false;
  std::int32_t channel = 1;
  UhfRxAddress rxAddress;
  std::string correctionType = "none";
};

// The receive addressing text "flag,address1[,address2]": at least two fields replace `address`
// (a missing second address is the default one, a flag above 0 enables it); fewer change
// nothing and are false.
bool ParseRxAddress(const std::string& text, UhfRxAddress& address);

// Takes a "LoadConfigurations" reply: each member goes to the first key its name contains, in
// the order "protocol", "fec", "scram", "current_channel", "rx_addressing", "correction_type".
// A reply that is not an object, or a matched member of a type that does not convert, changes
// nothing and is false.
bool ReadUhfConfiguration(const Json::Value& reply, UhfSettings& settings);

// Adds the channels of a "LoadChannelList" reply to `channels`: member name the channel number,
// value [frequency, spacing(, listed)]. Members of another form are skipped. False when the reply
// is not an object.
bool ReadChannelList(const Json::Value& reply, ChannelList& channels);

class CUhf : public CGNSSRadio {
public:
  CUhf();
  CUhf(const CString& correctionType, int port, DWORD baudRate, const CString& gnssType, bool variant);
  CUhf(const CUhf&) = delete;
  CUhf& operator=(const CUhf&) = delete;
  ~CUhf() override;

  static CString StaticIdentifier() { return L"Farnook UHF"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 16084; }
  CStringA GRIL_ID() const override { return "satel"; }
  CString TransportIdentifier() const override { return L"UHF"; }
  bool IsConfigurable() const override { return true; }
  // The box's UHF radio dialog on this driver (the caller runs and deletes it).
  CDialog* GetConfigurationDlg(CGPS* receiver, CWnd* parent, CProgressCtrl* progress, bool flag) override;
  bool SetupRTKRover(CGPS* receiver, bool& link, int& portIndex) override;

  bool IsVariant() const { return m_variant; }

  // Binds the component "uhf"; true when it exists and is Running.
  bool Connect();
  bool GetConfigurations(int& protocol, bool& fec, bool& scrambler, int& channel, UhfRxAddress& rxAddress);
  bool SetProtocol(int protocol);
  bool SetFEC(bool fec);
  bool SetScrambler(bool scrambler);
  bool SetCurrentChannel(int channel);
  bool SetRxAddress(const UhfRxAddress& rxAddress);
  using CGNSSRadio::SetCorrectionType;
  bool SetCorrectionType(const std::string& text);
  int GetCurrentChannel() const { return m_settings.channel; }
  const UhfSettings& Settings() const { return m_settings; }
  bool SaveConfigurations();
  bool GetChannelList(ChannelList& channels);

  RadioComponentLink& Link() { return m_link; }

protected:
  bool RefreshConfigurations();
  bool OpenComponents();

private:
  RadioComponentLink m_link{"uhf"};
  UhfSettings m_settings;
  bool m_variant = false;
};

class CUhfExt : public CUhf {
public:
  CUhfExt();
  CUhfExt(const CString& correctionType, int port, DWORD baudRate, const CString& gnssType);
  ~CUhfExt() override;
  static CString StaticIdentifier() { return L"MC UHF external"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 16119; }
  WORD Restrictions(const CString& receiverIdentifier, XMLGNSSRadio& preferences) override;
};

class CUhfVantrel : public CUhf {
public:
  CUhfVantrel();
  CUhfVantrel(const CString& correctionType, int port, DWORD baudRate, const CString& gnssType);
  ~CUhfVantrel() override;
  static CString StaticIdentifier() { return L"MC Vantrel UHF"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 16486; }
  CStringA GRIL_ID() const override { return "halvex"; }
  WORD Restrictions(const CString& receiverIdentifier, XMLGNSSRadio& preferences) override;
};

} // namespace mc

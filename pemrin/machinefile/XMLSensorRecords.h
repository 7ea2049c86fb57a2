// Machine-file records of device connections and position sensors: a device's connection
// settings (XMLComms, XMLSerialConnection, XMLIPModem), the generic position sensor, the GNSS
// antenna, the precision-GPS gains (XMLpzGPS), the laser-transmitter receiver settings
// (XMLSorvik) and the position-update overrides for the site-connectivity service (XMLTarvello).
//
// Members bear the names of their XML elements. IPv4 addresses are held in network byte order.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <vector>

// The connection password new connection records start with (a setting; changed by the connection
// set-up of a site).
CString DefaultConnectionPassword();
void SetDefaultConnectionPassword(const CString& password);

// The connection of one device. It has no element of its own: its children stand in the element
// of the record that holds it (a position sensor, a receiver ...).
struct XMLComms {
  XMLComms();

  CString ConnectionType = L"Undefined";
  BYTE ComPortNum = 1;
  BYTE BaudRateIndex = 0;
  BYTE DataBits = 8;
  BYTE StopBits = 0;
  BYTE Parity = 0;
  bool UseRTS = false;
  // The leading valid baud rates are stored; the list ends at the first rate that is not valid.
  std::array<DWORD, 10> BaudRate{};
  BYTE DaisyPort = 3;
  DWORD IPAddress = 0;
  WORD Port = 8002;
  CString Password;
  DWORD ListenIPAddress = 0;
  WORD ListenPort = 423;
  DWORD DestinationIPAddress = 0;
  WORD DestinationPort = 423;
  // The UDP kinds' copy of the password; read from the one "Password" element, never written.
  CString UdpPassword;
  // The RS-485 port's hardware address and interrupt line, filled by the module that makes the
  // RS-485 transport; never written.
  WORD RS485Address = 0;
  WORD RS485Interrupt = 0;
  CString LRBluetoothMACAddress;
  CString LRBluetoothPIN;
  bool operator==(const XMLComms&) const = default;
};

// A serial link (element "Serial"), held by a correction radio.
struct XMLSerialConnection {
  BYTE ComPortNum = 1;
  BYTE BaudRateIndex = 0;
  BYTE DataBits = 8;
  BYTE StopBits = 0;
  BYTE Parity = 0;
  bool UseRTS = false;
  std::array<DWORD, 10> BaudRate{};
  BYTE DaisyPort = 3;
  bool operator==(const XMLSerialConnection&) const = default;
};

// A network modem (element "IPModem"), held by a correction radio.
struct XMLIPModem {
  struct Server {
    CString Name;
    int Port = 0;
    bool operator==(const Server&) const = default;
  };
  struct NTRIPMountPoint {
    CString Name;
    int Port = 0;
    bool IsVRS = false;
    bool NeedsGGA = false;
    bool operator==(const NTRIPMountPoint&) const = default;
  };

  CString ServerName;
  int ServerPort = 0;
  std::vector<Server> Servers;
  int SerialPort = 0;
  CString NetworkID;
  CString NetworkPassword;
  CString NetworkAPN;
  int NetworkType = 0;
  CString DialupNumber;
  CString SimPin;
  CString NTRIPUsername;
  CString NTRIPPassword;
  CString CurrentNTRIPMountPoint;
  std::vector<NTRIPMountPoint> MountPoints;
  bool operator==(const XMLIPModem&) const = default;
};

// A position sensor (element "PositionSensor"), told apart from others by its name and type.
struct XMLPositionSensor {
  CString Name;
  CString Type;
  CString MountedOn; // a mount point identifier text
  XMLComms Comms;
  bool operator==(const XMLPositionSensor&) const = default;
};

// A GNSS antenna (element "GNSSAntenna"), held by a receiver.
struct XMLGNSSAntenna {
  CString Type;
  CString Name;
  double EbriskOrientationOffset = 0.0;
  double EbriskPitchOffset = 0.0;
  bool operator==(const XMLGNSSAntenna&) const = default;
};

// Precision-GPS gains; the children stand in a "PositionSensor" element of type "pzGPS".
struct XMLpzGPS {
  bool GainVariable = false;
  int GainAtZeroVelocity = 2;
  int GainStep = 2;
  double VelocityStep = 0.5;
  int LastpzGPSTransmitterPort = 1;
  bool operator==(const XMLpzGPS&) const = default;
};

// Laser-transmitter receiver settings (element "Sorvik" inside a "pzGPS" position sensor).
struct XMLSorvik {
  BYTE Port = 2;
  BYTE Gain = 9; // 0-8, or 9 for "Auto"
  WORD TXCompatibility = 65535;
  WORD Conservatism = 50;
  WORD Flags = 0;
  float COR = 0.2f;
  float FilterBias = 0.999f;
  CString HeightCompensation;
  CString LossStrategy;
  double SearchTime = 4.0;
  double HoldTime = 60.0;
  bool SynchronizeGPSClock = true;
  bool operator==(const XMLSorvik&) const = default;
};

// The texts of the Sorvik gain values 0-9 ("0" ... "8", "Auto"); empty outside that range.
CString SorvikGainText(int gain);

// Overrides of the site-connectivity service's position-update settings (element "Tarvello").
struct XMLTarvello {
  double PosUpdateTriggerDistanceOverride = -1.0;
  int PosUpdateMaxTimeIntervalOverride = -1;
  bool operator==(const XMLTarvello&) const = default;
};

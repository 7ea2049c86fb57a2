// CAsciiIO: the machine's position and state sent to an outside device (a data logger, a mapping
// system) as one line of plain text over any transport. The line is a template of the machine
// file's record in which data identifiers ("EASTING", "TIMESTAMP", ...) stand; each setter
// replaces its identifiers in a working copy of the template, and once no identifier of the
// device's list is left the filled line becomes the next packet. A send thread writes a packet
// every send period (the template with its identifiers removed while no new line is ready), or
// only once per standstill period while the machine stands still.
//
// The record stores the second point's identifiers as "EASTING2", "NORTHING2" and "ELEVATION2";
// the device works with "E2ASTING", "N2ORTHING" and "E2LEVATION" so that filling "EASTING"
// cannot touch them, and writes the stored names back when it saves. CR and LF are stored as
// "<<CR>>" and "<<LF>>".
//
// Threads: the machine's threads call the setters and SendPacket; the send thread takes the
// packets. One lock guards the template, the working record, the packets and the last position;
// the transport lock guards the transport against a settings change while the send thread
// writes. A line longer than the packet space (1024 bytes) is never sent, neither cut nor
// overrun: the working record starts again and the idle text goes on.
#pragma once

#include "dovrel/sensor/ControlInterface.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CCommsAbstractionLayer;
class CGeo7PTrans;
class CGeoPoint;
class CSensorClock;
class CXMLMachineFile;

class CAsciiIO : public virtual CControlInterface {
public:
  static constexpr std::size_t kPacketSpace = 1024;
  static constexpr UINT kStringID = 15050;

  // Reads the device's record from `file`. `clock` (null: the system's) gives the time stamps,
  // the tick count and the send thread's waits.
  explicit CAsciiIO(CXMLMachineFile& file, const CSensorClock* clock = nullptr);
  ~CAsciiIO() override;
  CAsciiIO(const CAsciiIO&) = delete;
  CAsciiIO& operator=(const CAsciiIO&) = delete;

  static CString StaticIdentifier() { return L"ASCIIIO"; }

  // Opens the transport and starts the send thread; true in every case (a failed open leaves
  // the device closed).
  bool OpenComms() override;
  // Stops the send thread and closes the transport; true.
  bool CloseComms() override;
  CString Identifier() const override;
  UINT StringID() const override;
  // Writes the record (only when there is a transport).
  void BuildXML(CXMLMachineFile& file) override;
  // Takes the record's transport, template, identifiers, periods and roll sign; nothing changes
  // without a record or with a connection type no transport has.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // Fills the time, the second cut/fill and both points in metres, the quality, the as-built
  // flag and the correction link, then makes the packet whether or not the line is complete.
  virtual void SetPowerGISData(double cutFill, double cutFill2, double northing, double easting, double elevation,
                               double northing2, double easting2, double elevation2, char quality,
                               bool withinAsBuilt, int correctionAge, double correctionQuality);
  virtual void SetPowerGISData(double cutFill, double northing, double easting, double elevation, char quality,
                               bool withinAsBuilt, int correctionAge, double correctionQuality);
  // Replaces every occurrence of `identifier` by `value`; makes the packet when the line is
  // complete.
  virtual void SetData(const CString& identifier, const CString& value);
  // Makes the packet when the line is complete (true); false otherwise.
  virtual bool SendPacket();

  // Replaces the template and the identifier list, and the idle text with them; the working
  // record is left as it is.
  void SetFormatString(const CString& format, const std::vector<CString>& identifiers);
  // As SetFormatString, only while there is no template yet.
  void SetDefaultFormatString(const CString& format, const std::vector<CString>& identifiers);
  CString FormatString();
  std::vector<CString> GetDataIdentifiers();
  void SetSendRate(DWORD ms);
  // 0 ms: send every period whether the machine moves or not.
  void SetSlowRate(DWORD ms, double metres);

  void SetPosition(CGeoPoint& point, double horizontalPrecision, double verticalPrecision, char quality,
                   char propel);
  void SetPosition2(CGeoPoint& point);
  void SetTarget(const wchar_t* point, const wchar_t* surface, const wchar_t* alignment, const wchar_t* pattern,
                 double depth);
  void SetBodyAttitude(CGeo7PTrans& attitude, double slew);
  void SetImplementAttitude(CGeo7PTrans& attitude);
  void SetImplementOffsets(double dx, double dy, double dz);
  void SetRadioLinkInfo(int age, double quality);
  void SetComponentArmAttitude(std::vector<CGeo7PTrans> arms);
  // The device reads nothing back.
  void NewRxPacket(const unsigned char* bytes, int count);

  // The working record as the setters have filled it so far.
  CString WorkingRecord();
  // The text sent while no filled line is ready.
  std::string IdleText();
  DWORD SendRate() const { return m_sendRate.load(); }
  DWORD SlowRate() const { return m_slowRate.load(); }
  double SlowDistance() const { return m_slowDistance.load(); }
  bool InvertRoll() const { return m_invertRoll.load(); }
  CCommsAbstractionLayer* Comms() { return m_pComms; }

private:
  // Replaces each (identifier, value) in the working record, in order.
  void Fill(std::initializer_list<std::pair<const wchar_t*, CString>> values);
  bool AllFilledLocked() const;
  // The first place from `start` on where `identifier` stands in the template's own text of the
  // working record, or -1: text a value put there is never searched.
  int FindUnfilledLocked(const CString& identifier, int start) const;
  // Replaces every place FindUnfilledLocked finds by `value`, so a value holding an identifier
  // (a surface named "ELEVATION 2") reaches the device as it came and never holds the line back.
  void ReplaceLocked(const CString& identifier, const CString& value);
  void MakePacketLocked();
  void SetIdleLocked();
  // The next bytes to send: the ready packet, else the idle text.
  std::string TakePacket();
  void KeepLastPosition(double easting, double northing, double elevation);
  void KeepLastPositionLocked(double easting, double northing, double elevation);
  // Fills a line of the mapping system, keeps its position and makes the packet, filled or not.
  void FillPowerGISLine(double cutFill, double northing, double easting, double elevation, char quality,
                        bool withinAsBuilt, int correctionAge, double correctionQuality);
  void SendThread();
  void StopSendThread();
  CString Timestamp() const;
  void Attitude(CGeo7PTrans& attitude, const wchar_t* heading, const wchar_t* pitch, const wchar_t* roll);

  const CSensorClock* m_clock;
  // Owned; changed only under m_transportLock.
  CCommsAbstractionLayer* m_pComms = nullptr;
  std::mutex m_transportLock;
  std::atomic<bool> m_stop{false};

  // Guards everything below up to the send settings.
  mutable std::mutex m_lock;
  CString m_format;
  CString m_record;
  // One flag per character of m_record: true where a value put it.
  std::vector<bool> m_filled;
  std::vector<CString> m_identifiers;
  std::string m_packet;
  bool m_packetReady = false;
  std::string m_idle;
  double m_lastPosition[3] = {0.0, 0.0, 0.0};

  std::atomic<bool> m_invertRoll{false};
  std::atomic<DWORD> m_sendRate{1000};
  std::atomic<DWORD> m_slowRate{0};
  std::atomic<double> m_slowDistance{0.0};

  // Serialises OpenComms and CloseComms: the open step and the send thread's lifetime.
  std::mutex m_openLock;
  bool m_open = false;
  HANDLE m_stopEvent = nullptr;
  std::thread m_sendThread;
};

// The versioned settings records the application keeps in the registry.
//
// A record is stored as one REG_BINARY value: an unsigned 32-bit version, an unsigned 32-bit
// size in bytes, then its fields, little-endian and without gaps. A stored record is taken
// only when its version is the record's version and the value's length equals both its size
// field and the record's size; a refused record keeps its contents.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>
#include <vector>

class SettingsRecord {
public:
  virtual ~SettingsRecord() = default;
  virtual DWORD Version() const = 0;
  virtual DWORD Size() const = 0;
  // The record as stored: header and fields.
  virtual std::vector<BYTE> Bytes() const = 0;
  // Takes a stored record when it passes the rule above; false (unchanged) otherwise.
  virtual bool Validate(const BYTE* data, DWORD length);

protected:
  // Reads the fields from a complete stored image (header included).
  virtual void Decode(const BYTE* data) = 0;
  // Called after a record was taken.
  virtual void AfterAccept() {}
};

// Column widths of a list (point list, alignment table, profile table). A stored record
// whose widths are all 0 gives the defaults back.
template <int N, int Bytes_> class ColumnWidthLayout : public SettingsRecord {
public:
  static constexpr int kColumns = N;
  explicit ColumnWidthLayout(const std::array<int32_t, N>& defaults) : m_defaults(defaults), m_widths(defaults) {}
  DWORD Version() const override { return 6; }
  DWORD Size() const override { return Bytes_; }
  std::vector<BYTE> Bytes() const override;
  // The width of a column, or of column 0 for an index outside the record.
  int32_t& GetColumnWidth(int column);
  void RestoreDefaults() { m_widths = m_defaults; }

protected:
  void Decode(const BYTE* data) override;
  void AfterAccept() override;

private:
  std::array<int32_t, N> m_defaults;
  std::array<int32_t, N> m_widths;
};

class PointListLayout : public ColumnWidthLayout<14, 64> {
public:
  PointListLayout();
};
class AlignmentTableLayout : public ColumnWidthLayout<10, 48> {
public:
  AlignmentTableLayout();
};
class ProfileTableLayout : public ColumnWidthLayout<7, 36> {
public:
  ProfileTableLayout();
};

// The text-file export format; the fixed-width flag starts at byte 21.
class TextFileFormat : public SettingsRecord {
public:
  DWORD Version() const override { return 6; }
  DWORD Size() const override { return 25; }
  std::vector<BYTE> Bytes() const override;

  int32_t justification = 0;
  int32_t fieldWidth = -1;
  int32_t precision = 10;
  char delimiter = ',';
  int32_t fixedWidth = 0;

protected:
  void Decode(const BYTE* data) override;
};

// The site-connections list: 23 column entries (each itself versioned: 6, 26 bytes) and a
// tail holding the pane's stored place (top, left: both -1 when docked; width, height: 0
// when not stored), its visibility and the three client-type switches (software, machine,
// hardware clients shown).
class VeskConnectionsLayout : public SettingsRecord {
public:
  static constexpr int kColumns = 23;
  struct Column {
    uint32_t version = 6;
    uint32_t size = 26;
    int32_t width = 100;
    int32_t order = 0;
    int32_t columnIndex = 0;
    int32_t sortMark = -1;
    uint8_t shown = 1;
    uint8_t direction = 1;
  };

  VeskConnectionsLayout();
  DWORD Version() const override { return 8; }
  DWORD Size() const override { return 626; }
  std::vector<BYTE> Bytes() const override;
  // Versions 1 and 2 are taken too and upgraded.
  bool Validate(const BYTE* data, DWORD length) override;
  // The entry, or entry 0 for an index outside 0 to 22.
  Column& GetColumn(int index);
  static Column DefaultColumn(int index);
  void ResetTail();

  std::array<Column, kColumns> columns;
  int32_t paneTop = -1;
  int32_t paneLeft = -1;
  int32_t paneWidth = 0;
  int32_t paneHeight = 0;
  uint8_t paneVisible = 1;
  uint8_t showSoftwareClients = 1;
  uint8_t showMachineClients = 1;
  uint8_t showHardwareClients = 1;

protected:
  void Decode(const BYTE* data) override;
};

// One dozer of the dozer-production tools: its registry sub-key name, description and a
// 61-byte block (version 6, size 61, active flag, number, six dimensions).
class DozerDimensions : public SettingsRecord {
public:
  static constexpr double kUnset = 2e-308;
  DWORD Version() const override { return 6; }
  DWORD Size() const override { return 61; }
  std::vector<BYTE> Bytes() const override;

  CString keyName;
  CString description;
  uint8_t active = 0;
  int32_t number = -1;
  std::array<double, 6> dimensions{kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};

protected:
  void Decode(const BYTE* data) override;
};

// The colour legends and colouring values of grid surfaces (not stored as one block).
class GridSurfaceSettings {
public:
  static constexpr int kColors = 13;
  GridSurfaceSettings();

  // The entry of a list, or the spare slot for an index outside it.
  COLORREF& CutFillColor(int index);
  COLORREF& PassColor(int index);
  COLORREF& PassDeltaColor(int index);

  // Reads and writes the values under the sub-key "GridSurfaceSettings" of `gridKey`.
  void Read(HKEY gridKey);
  void Write(HKEY gridKey) const;

  std::array<COLORREF, kColors> passColors;
  std::array<COLORREF, kColors> passDeltaColors;
  std::array<COLORREF, kColors> cutFillColors;
  double colorInterval = 0.03048;
  double colorOffset = 0.0;
  double passVariation = 0.0;
  int32_t gridType = 0;
  COLORREF spare = 0;
};

namespace velmora::bytes {
void PutU32(std::vector<BYTE>& out, uint32_t v);
void PutI32(std::vector<BYTE>& out, int32_t v);
void PutF64(std::vector<BYTE>& out, double v);
uint32_t GetU32(const BYTE* p);
int32_t GetI32(const BYTE* p);
double GetF64(const BYTE* p);
} // namespace velmora::bytes

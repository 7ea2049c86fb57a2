// The compactor quantity stores: one object per quantity the asphalt compactor's button shows. A
// store keeps the last value the compactor machine pushed with its flags, a copy of the
// quantity's display settings from the machine file, draws the value into a rectangle of the
// button's face and names the quantity's out-of-limits text.
//
// Stores have no lock of their own: the button reads and writes their fields and renders them
// under its compactor lock. The unit font and the direction pictures are made on the first render
// that needs them and kept.
#pragma once

#include "pemrin/XMLAsphaltCompactorFile.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CDC;
class CFont;
class CRect;

class StorageBase {
public:
  virtual ~StorageBase() = default;
  // Draws the value into `rect` of `dc`; the caller has selected the value font.
  virtual void Render(CDC& dc, const CRect& rect) = 0;
  // The string id of the quantity's out-of-limits text; 0 for none.
  virtual UINT OutOfBoundsMessageID() const = 0;
  bool InBounds() const { return inBounds; }

  bool valid = false;      // the last value came while data-valid and supported were both set
  bool inBounds = true;    // the machine's limits verdict for the last value
  bool errorShown = false; // this quantity's out-of-limits text is the one the button shows
};

// The value type of quantity N: a double in the source unit for 1 to 5, the direction (true
// forward) for 6, the pass count for 7.
template <int N> struct StorageValueType {
  using type = double;
};
template <> struct StorageValueType<6> {
  using type = bool;
};
template <> struct StorageValueType<7> {
  using type = std::uint32_t;
};

// The out-of-limits text id of quantity N (0 for direction, pass count and none).
constexpr UINT StorageOutOfBoundsMessageID(int quantity)
{
  return quantity >= 1 && quantity <= 5 ? 19602u + static_cast<UINT>(quantity) : 0u;
}

template <int N> class StorageBaseValue : public StorageBase {
public:
  using Value = typename StorageValueType<N>::type;

  UINT OutOfBoundsMessageID() const override { return StorageOutOfBoundsMessageID(N); }
  // A value from the machine with its limits verdict: valid only when the sensor marked the
  // reading valid and supports the quantity at the time of this value.
  void Store(Value v, bool verdict)
  {
    valid = supported && dataValid;
    value = v;
    inBounds = verdict;
  }

  Value value{};
  bool dataValid = false; // the sensor marks the reading as valid
  bool supported = false; // the sensor provides this quantity at all
};

template <int N, int HasUnits, int HasRecord> class StorageBaseQuantity;

// Quantities 1 to 5: the value converted to the display unit, the unit drawn at the right edge
// in half the point size.
template <int N> class StorageBaseQuantity<N, 1, 1> : public StorageBaseValue<N> {
public:
  explicit StorageBaseQuantity(const XMLAsphaltCompactor& record);
  ~StorageBaseQuantity() override;
  StorageBaseQuantity(const StorageBaseQuantity&) = delete;
  StorageBaseQuantity& operator=(const StorageBaseQuantity&) = delete;

  void Render(CDC& dc, const CRect& rect) override;
  // "?" until a valid value, or when the units do not convert; else the value with the unit's
  // symbol after one space (two decimals for amplitude, one for the others).
  CString Text() const;
  const XMLAsphaltCompactorQuantity& DisplayRecord() const { return m_display; }
  // Pixels the unit is lowered by (known after the first render that drew a unit).
  int UnitOffset() const { return m_unitOffset; }

private:
  XMLAsphaltCompactorQuantity m_display;
  std::unique_ptr<CFont> m_unitFont; // made on the first render whose text has a unit
  int m_unitOffset = 0;
};

// Direction: a picture for forward, another for reverse.
template <> class StorageBaseQuantity<6, 0, 0> : public StorageBaseValue<6> {
public:
  // The record is not read: direction has no settings.
  explicit StorageBaseQuantity(const XMLAsphaltCompactor& record);
  ~StorageBaseQuantity() override;
  StorageBaseQuantity(const StorageBaseQuantity&) = delete;
  StorageBaseQuantity& operator=(const StorageBaseQuantity&) = delete;

  void Render(CDC& dc, const CRect& rect) override;
  // The picture a render draws; 0 while the value is not valid ("?" is drawn).
  UINT PictureID() const;

private:
  struct Pictures;
  std::unique_ptr<Pictures> m_pictures; // made on the first render
};

// Pass count: the count as text.
template <> class StorageBaseQuantity<7, 0, 0> : public StorageBaseValue<7> {
public:
  // The record is not read: the pass count has no settings.
  explicit StorageBaseQuantity(const XMLAsphaltCompactor&) {}
  void Render(CDC& dc, const CRect& rect) override;
  CString Text() const;
};

template <int N> using StorageBaseQuantityOf = StorageBaseQuantity<N, (N <= 5 ? 1 : 0), (N <= 5 ? 1 : 0)>;

// The store the button makes for quantity N from the compactor's machine-file record (read for
// 1 to 5 only).
template <int N> class Storage : public StorageBaseQuantityOf<N> {
public:
  explicit Storage(const XMLAsphaltCompactor& record) : StorageBaseQuantityOf<N>(record) {}
  ~Storage() override = default;
};

extern template class StorageBaseQuantity<1, 1, 1>;
extern template class StorageBaseQuantity<2, 1, 1>;
extern template class StorageBaseQuantity<3, 1, 1>;
extern template class StorageBaseQuantity<4, 1, 1>;
extern template class StorageBaseQuantity<5, 1, 1>;

// The stores of the shown quantities, ascending by quantity.
using CompactorStorageMap = std::map<AsphaltCompactorQuantity, std::unique_ptr<StorageBase>>;

// The store of quantity `q` (1 to 7); null for any other.
std::unique_ptr<StorageBase> MakeCompactorStorage(AsphaltCompactorQuantity q,
                                                  const XMLAsphaltCompactor& record);
// The text a store draws (direction: empty; its picture is PictureID).
CString CompactorStorageText(AsphaltCompactorQuantity q, const StorageBase& store);

// The error display across the stores.
// True when every store is within its limits (also for none).
bool CompactorAllInBounds(const CompactorStorageMap& stores);
// The smallest quantity whose out-of-limits text is shown; ACQ_NONE when none is.
AsphaltCompactorQuantity CompactorLastErrorDisplayed(const CompactorStorageMap& stores);
// Moves the shown out-of-limits text on: the first out-of-limits quantity when none is shown; a
// lone shown quantity stays while out of limits and is cleared once back within them; else the
// next candidate after the shown one, in ascending order, wrapping.
void CompactorCycleErrorMessage(CompactorStorageMap& stores);

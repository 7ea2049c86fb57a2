// One-dimensional arrays of plain values. Each array is a block that holds its element type in
// front of the descriptor the callers see, and its elements in a buffer of their own.
#include "platform/com/Variant.h"

#include "platform/com/ComError.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Callers hold a pointer to `array` alone; the element type stays in front of it, where BlockOf
// finds it again.
struct Block {
  VARTYPE vt;
  SAFEARRAY array;
};

// The size of an element of a plain type, 0 for any other.
ULONG ElementSize(VARTYPE vt)
{
  switch (vt) {
  case VT_I1:
  case VT_UI1:
    return 1;
  case VT_I2:
  case VT_UI2:
  case VT_BOOL:
    return 2;
  case VT_I4:
  case VT_UI4:
  case VT_INT:
  case VT_UINT:
  case VT_R4:
  case VT_ERROR:
    return 4;
  case VT_I8:
  case VT_UI8:
  case VT_R8:
  case VT_DATE:
  case VT_CY:
    return 8;
  default:
    return 0;
  }
}

// Steps back from the descriptor to the block around it. The pointer must come from
// SafeArrayCreateVector: for a descriptor built elsewhere this would read, and SafeArrayDestroy
// would free, memory that is no Block.
Block* BlockOf(SAFEARRAY* array)
{
  return reinterpret_cast<Block*>(reinterpret_cast<char*>(array) - offsetof(Block, array));
}

// The element an index names, or null outside the bounds.
void* ElementAt(SAFEARRAY* array, const LONG* indices)
{
  if (!array || !indices)
    return nullptr;
  const SAFEARRAYBOUND& b = array->rgsabound[0];
  // Taken in 64 bits, as the difference may not fit a LONG: index 2147483647 with lower bound -1
  // gives 2147483648.
  const long long offset = static_cast<long long>(indices[0]) - b.lLbound;
  if (offset < 0 || offset >= static_cast<long long>(b.cElements))
    return nullptr;
  return static_cast<char*>(array->pvData) + offset * array->cbElements;
}

} // namespace

// Makes a zero-filled array with no locks, which the caller frees with SafeArrayDestroy. Null
// stands for an element type without a plain size, bounds that do not fit, or no memory.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
  const ULONG size = ElementSize(vt);
  if (size == 0)
    return nullptr;
  // The upper bound, lowerBound + elements - 1, must be a LONG as well.
  if (static_cast<long long>(lowerBound) + elements - 1 > std::numeric_limits<LONG>::max())
    return nullptr;
  // Keeps elements * size within size_t; SafeArrayCopy relies on this when it multiplies them for
  // its memcpy.
  if (elements > std::numeric_limits<std::size_t>::max() / size)
    return nullptr;
  auto* block = new (std::nothrow) Block{};
  if (!block)
    return nullptr;
  // A buffer even for no elements, so that access always gives a pointer.
  void* data = std::calloc(elements ? elements : 1, size);
  if (!data) {
    delete block;
    return nullptr;
  }
  block->vt = vt;
  SAFEARRAY& a = block->array;
  a.cDims = 1;
  a.fFeatures = FADF_HAVEVARTYPE;
  a.cbElements = size;
  a.cLocks = 0;
  a.pvData = data;
  a.rgsabound[0] = {elements, lowerBound};
  return &a;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds)
{
  if (dims != 1 || !bounds)
    return nullptr;
  return SafeArrayCreateVector(vt, bounds[0].lLbound, bounds[0].cElements);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
  if (!array)
    return S_OK;
  // A lock means that someone may still use the pointer from SafeArrayAccessData, so the buffer
  // must stay. VariantClear passes this failure on and keeps the array in its variant.
  if (array->cLocks > 0)
    return DISP_E_ARRAYISLOCKED;
  std::free(array->pvData);
  delete BlockOf(array);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
  if (!array)
    return E_INVALIDARG;
  // The count stops at 65535 and the call fails, so a refused lock must not be matched by an
  // unlock.
  if (array->cLocks >= 65535)
    return E_UNEXPECTED;
  ++array->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
  if (!array)
    return E_INVALIDARG;
  if (array->cLocks == 0)
    return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
  if (!array || !data)
    return E_INVALIDARG;
  // The lock stays after the return. Each success needs one SafeArrayUnaccessData, or
  // SafeArrayDestroy goes on refusing the array.
  const HRESULT hr = SafeArrayLock(array);
  *data = SUCCEEDED(hr) ? array->pvData : nullptr;
  return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
  return SafeArrayUnlock(array);
}

UINT SafeArrayGetDim(SAFEARRAY* array)
{
  return array ? array->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
  return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt)
{
  if (!array || !vt)
    return E_INVALIDARG;
  *vt = BlockOf(array)->vt;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
  if (!array || !bound)
    return E_INVALIDARG;
  if (dim != 1)
    return DISP_E_BADINDEX;
  *bound = array->rgsabound[0].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
  if (!array || !bound)
    return E_INVALIDARG;
  if (dim != 1)
    return DISP_E_BADINDEX;
  // Lower bound 1 with 3 elements gives 3. An empty array ends one below its start: lower bound 0
  // gives -1.
  const SAFEARRAYBOUND& b = array->rgsabound[0];
  *bound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value)
{
  if (!array || !indices || !value)
    return E_INVALIDARG;
  const void* at = ElementAt(array, indices);
  if (!at)
    return DISP_E_BADINDEX;
  // The bytes are copied as they are, so `value` must have room for one element of the array's own
  // type; nothing is converted.
  std::memcpy(value, at, array->cbElements);
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value)
{
  if (!array || !indices || !value)
    return E_INVALIDARG;
  void* at = ElementAt(array, indices);
  if (!at)
    return DISP_E_BADINDEX;
  std::memcpy(at, value, array->cbElements);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy)
{
  if (!copy)
    return E_INVALIDARG;
  *copy = nullptr;
  // A null array copies to null with success, so that a variant holding one can be copied as well.
  if (!array)
    return S_OK;
  const SAFEARRAYBOUND& b = array->rgsabound[0];
  // The copy gets the same type and bounds but a lock count of 0, even when the source is locked.
  // The source's type and bounds passed these checks when it was made, so null is reported as lack
  // of memory.
  SAFEARRAY* made = SafeArrayCreateVector(BlockOf(array)->vt, b.lLbound, b.cElements);
  if (!made)
    return E_OUTOFMEMORY;
  std::memcpy(made->pvData, array->pvData, static_cast<std::size_t>(b.cElements) * array->cbElements);
  *copy = made;
  return S_OK;
}

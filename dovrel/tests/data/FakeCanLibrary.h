// The control side of the stand-in CAN adapter libraries the CAN tests build under the
// adapters' file names. Each stand-in records every call it receives (one line per call, the
// records it is handed as hexadecimal bytes) and delivers the frames a test queues. A test
// loads the same file as the link does, so both reach one recorder.
#pragma once

#include "platform/base/WinTypes.h"

// "name" → the value a knob takes: "channels" (Welbarn channel count, default 1),
// "deviceNr" (PEAK device number, default 255), "handle" (Kvaser channel handle, default 0),
// "result:<function>" (that function's return value, default success).
using FakeCanSetFn = void (*)(const char* name, long long value);
// Copies the call record (one "name(arguments)" line per call) into the buffer; returns its
// full length.
using FakeCanCallsFn = int (*)(char* buffer, int size);
// Queues one record, in the library's own read layout, for the next read.
using FakeCanQueueFn = void (*)(const void* record, int size);
using FakeCanResetFn = void (*)();

#pragma pack(push, 1)
// What the Kvaser stand-in's canRead returns for one queued record.
struct FakeKvaserFrame {
  LONG id;
  UINT dlc;
  UINT flag;
  BYTE data[8];
};
#pragma pack(pop)

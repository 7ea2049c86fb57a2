// Everything of the base layer in one include, for code written against the Windows
// headers as a whole. Parts of the layer join as they are written.
#pragma once

#include "platform/base/WinTypes.h"
#if __has_include("platform/base/WinError.h")
#include "platform/base/WinError.h"
#endif
#if __has_include("platform/base/String.h")
#include "platform/base/String.h"
#endif
#if __has_include("platform/base/CodePage.h")
#include "platform/base/CodePage.h"
#endif
#if __has_include("platform/base/Collections.h")
#include "platform/base/Collections.h"
#endif
#include "platform/base/Handle.h"
#if __has_include("platform/base/WinTime.h")
#include "platform/base/WinTime.h"
#endif
#if __has_include("platform/base/Sync.h")
#include "platform/base/Sync.h"
#endif
#if __has_include("platform/base/Thread.h")
#include "platform/base/Thread.h"
#endif
#if __has_include("platform/base/Path.h")
#include "platform/base/Path.h"
#endif
#if __has_include("platform/base/Exception.h")
#include "platform/base/Exception.h"
#endif
#if __has_include("platform/base/File.h")
#include "platform/base/File.h"
#endif
#if __has_include("platform/base/FileMapping.h")
#include "platform/base/FileMapping.h"
#endif
#if __has_include("platform/base/Heap.h")
#include "platform/base/Heap.h"
#endif
#if __has_include("platform/base/Process.h")
#include "platform/base/Process.h"
#endif
#if __has_include("platform/base/Module.h")
#include "platform/base/Module.h"
#endif
#if __has_include("platform/base/Shell.h")
#include "platform/base/Shell.h"
#endif
#if __has_include("platform/base/Registry.h")
#include "platform/base/Registry.h"
#endif
#if __has_include("platform/base/VersionInfo.h")
#include "platform/base/VersionInfo.h"
#endif

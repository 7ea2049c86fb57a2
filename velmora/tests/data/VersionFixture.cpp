// A library whose only content is version information, read by the version tests.
#include "platform/base/VersionInfo.h"

VELMORA_VERSION_INFO(VELMORA_VERSION(3, 4, 5, 6), VELMORA_VERSION(3, 4, 5, 6),
                     VELMORA_VERSION_STRING("ProductName", "Fixture")
                     VELMORA_VERSION_STRING("LegalCopyright", "Copyright fixture")
                     VELMORA_VERSION_STRING("FileVersion", "3.4.5.6")
                     VELMORA_VERSION_STRING("BuildDate", "1615000000")
                     VELMORA_VERSION_STRING("GitBranch", "release/3.4")
                     VELMORA_VERSION_STRING("GitCommitSHA1", "0123456789abcdef")
                     VELMORA_VERSION_STRING("ReleaseLine", "3.4"));

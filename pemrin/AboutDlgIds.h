// Template and control ids of the about box and the open-source notices (Pemrin's resource
// script includes this).
#pragma once

#define IDD_V21_ABOUT 10000
#define IDC_ABOUT_PRODUCT 10081
#define IDC_ABOUT_DESCRIPTION 10068
#define IDC_ABOUT_FIRMWARE 10069
#define IDC_ABOUT_EXTRA 10075
#define IDC_ABOUT_ICON 10070
#define IDC_ABOUT_OK 10050
#define IDC_ABOUT_CANCEL 10040
#define IDC_ABOUT_CUSTOM 10043
#define IDC_ABOUT_INFO 10044

#define IDD_OSS_INFO 10019
#define IDC_OSS_TEXT 10056
#define IDC_OSS_OK 10050
#define IDC_OSS_CANCEL 10040

// The notices file the build writes beside the library.
#define OSS_NOTICES_FILE L"PemrinNotices.txt"

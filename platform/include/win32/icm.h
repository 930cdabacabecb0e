// Colour profiles: the profiles associated with a device, and their enumeration on a device
// context.
#pragma once

#include "win32/base.h"

// Installed profiles live in the colour directory, C:\WINDOWS\system32\spool\drivers\color. A
// printer keeps the names of its associated profiles in its printer data (key "CopyFiles\ICM",
// value "Files", a multi-string), as the print system copies them to clients; the display
// (device "DISPLAY") keeps them in the value "ICMProfile" of its device class key.

// Calls `proc` with the full path of each profile associated with the device of `hdc` (a
// printer device context, or any other for the display), oldest association first. Answers
// the callback's last answer (0 when it stopped the walk), or -1 when there is no profile.
using ICMENUMPROCW = int(CALLBACK*)(LPWSTR lpszFilename, LPARAM lParam);
LUMO_API int WINAPI EnumICMProfilesW(HDC hdc, ICMENUMPROCW proc, LPARAM lParam);

// The profile (a file name, or a path whose file name is used) must be installed in the colour
// directory (ERROR_FILE_NOT_FOUND otherwise); the device is a printer's name (ERROR_INVALID_PRINTER_NAME
// when there is none) or "DISPLAY". pMachineName must be null. Associating twice keeps one entry.
LUMO_API BOOL WINAPI AssociateColorProfileWithDeviceW(LPCWSTR pMachineName, LPCWSTR pProfileName,
                                                      LPCWSTR pDeviceName);
LUMO_API BOOL WINAPI DisassociateColorProfileFromDeviceW(LPCWSTR pMachineName, LPCWSTR pProfileName,
                                                         LPCWSTR pDeviceName);
// The colour directory. *pdwSize: the room in bytes on entry, the bytes written (or, with
// ERROR_INSUFFICIENT_BUFFER, needed), terminator included, on return.
LUMO_API BOOL WINAPI GetColorDirectoryW(LPCWSTR pMachineName, LPWSTR pBuffer, LPDWORD pdwSize);

// Conversion of a DEVMODE between the public part's versions and between driver-part sizes.
#pragma once

#include "win32/base.h"
#include "win32/spooler.h"

namespace lumo::ui {

// The conversion modes the spooler asks for.
inline constexpr DWORD kConvertDevmode = 1;        // CDM_CONVERT
inline constexpr DWORD kConvert351 = 2;            // CDM_CONVERT351
inline constexpr DWORD kConvertDriverDefault = 4;  // CDM_DRIVER_DEFAULT

struct DriverVersionRecord {
  WORD driverVersion;
  WORD privateSize;
};

// The public part's version as its size tells it (188, 212, 220), else the stored one.
WORD SpecVersionFromSize(const DEVMODEW* devmode);
// Copies the public and private parts up to the smaller sizes; the target keeps its sizes and
// driver version. Bytes copied, or -1 when a version is 0.
LONG CopyDevmodeParts(const DEVMODEW* source, DEVMODEW* target);
// 1 converted, 2 the caller builds the default into the target, 0 failed (last error set).
int ConvertDevmodeVersion(const WCHAR* printerName, const DEVMODEW* source, DEVMODEW* target, LONG* size,
                          DWORD mode, const DriverVersionRecord& driver);

}  // namespace lumo::ui

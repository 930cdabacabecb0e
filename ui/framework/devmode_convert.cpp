// DEVMODE version conversion behind DrvConvertDevMode.
#include "devmode_convert.h"

#include <algorithm>
#include <cstring>

#include "lumo/core/devmode.h"
#include "win32/kernel.h"

namespace lumo::ui {
namespace {

constexpr WORD kPublicSize31 = 188;
constexpr WORD kPublicSize40 = 212;
constexpr WORD kPublicSize401 = 220;

}  // namespace

WORD SpecVersionFromSize(const DEVMODEW* devmode) {
  switch (devmode->dmSize) {
    case kPublicSize31: return 0x320;
    case kPublicSize40: return 0x400;
    case kPublicSize401: return 0x401;
    default: return devmode->dmSpecVersion;
  }
}

LONG CopyDevmodeParts(const DEVMODEW* source, DEVMODEW* target) {
  if (source == nullptr || target == nullptr) return -1;
  if (SpecVersionFromSize(source) == 0 || SpecVersionFromSize(target) == 0) return -1;
  const WORD targetSize = target->dmSize;
  const WORD targetExtra = target->dmDriverExtra;
  const WORD targetDriverVersion = target->dmDriverVersion;
  const std::size_t publicBytes = std::min(source->dmSize, targetSize);
  const std::size_t privateBytes = std::min(source->dmDriverExtra, targetExtra);
  // The private parts first: the public copy rewrites the target's sizes until they are restored.
  std::memmove(reinterpret_cast<BYTE*>(target) + targetSize, reinterpret_cast<const BYTE*>(source) + source->dmSize,
               privateBytes);
  std::memmove(target, source, publicBytes);
  target->dmSize = targetSize;
  target->dmDriverExtra = targetExtra;
  target->dmDriverVersion = targetDriverVersion;
  target->dmSpecVersion = SpecVersionFromSize(target);
  return static_cast<LONG>(publicBytes + privateBytes);
}

int ConvertDevmodeVersion(const WCHAR* /*printerName*/, const DEVMODEW* source, DEVMODEW* target, LONG* size,
                          DWORD mode, const DriverVersionRecord& driver) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (mode == kConvertDevmode) {
    if (source == nullptr || target == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const LONG full = static_cast<LONG>(target->dmSize) + target->dmDriverExtra;
    if (full > *size || CopyDevmodeParts(source, target) <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    *size = full;
    return 1;
  }
  if (mode == kConvertDriverDefault) {
    const LONG needed = static_cast<LONG>(core::kPublicDevmodeSize) + driver.privateSize;
    const bool fits = *size >= needed && target != nullptr;
    *size = needed;
    if (fits) return 2;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return 2;
}

}  // namespace lumo::ui

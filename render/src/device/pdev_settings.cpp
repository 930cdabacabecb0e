// Settings of a device, read and written by id over its DEVMODE and PrinterData, and the
// renderer's length conversions.
#include "device/pdev_access.h"

#include <cmath>

namespace lumo::render {
namespace {

// Reads a setting into a pointer-sized slot (a text answers its address); the status.
WORD ReadSetting(RenderPdev* pdev, core::SettingId id, ULONG_PTR* value, LONG* size) {
  WORD type = 0;
  *value = 0;
  *size = 0;
  return core::GetSetting(id, pdev->Devmode(), pdev->printerData, &type, size, value);
}

}  // namespace

DWORD GetPdevSetting(RenderPdev* pdev, core::SettingId id) {
  ULONG_PTR value = 0;
  LONG size = 0;
  ReadSetting(pdev, id, &value, &size);
  // A 16-bit value is sign-extended as the field it came from was signed or not: callers that
  // need 16 bits take the low word.
  return static_cast<DWORD>(value);
}

WORD GetPdevSettingWord(RenderPdev* pdev, core::SettingId id) { return static_cast<WORD>(GetPdevSetting(pdev, id)); }

ULONG_PTR GetPdevSettingChecked(RenderPdev* pdev, core::SettingId id) {
  ULONG_PTR value = 0;
  LONG size = 0;
  return ReadSetting(pdev, id, &value, &size) == core::kSettingOk ? value : 0;
}

WORD GetPdevSetting16(RenderPdev* pdev, core::SettingId id) {
  ULONG_PTR value = 0;
  LONG size = 0;
  if (ReadSetting(pdev, id, &value, &size) != core::kSettingOk || size != 2) return 0;
  return static_cast<WORD>(value);
}

DWORD GetPdevSetting32(RenderPdev* pdev, core::SettingId id) {
  ULONG_PTR value = 0;
  LONG size = 0;
  if (ReadSetting(pdev, id, &value, &size) != core::kSettingOk || size != 4) return 0;
  return static_cast<DWORD>(value);
}

WORD SetPdevSettingShort(RenderPdev* pdev, core::SettingId id, SHORT value) {
  return core::SetSetting(id, pdev->Devmode(), pdev->printerData, core::kSettingInt16, 2, &value);
}

WORD SetPdevSettingWord(RenderPdev* pdev, core::SettingId id, WORD value) {
  return core::SetSetting(id, pdev->Devmode(), pdev->printerData, core::kSettingUInt16, 2, &value);
}

namespace {

// The single-precision factor nearest above 1/d, so that exact multiples convert exactly after
// truncation; products are formed in double so that large lengths keep every digit.
double FactorAbove(double d) {
  float f = static_cast<float>(1.0 / d);
  if (static_cast<double>(f) < 1.0 / d) f = std::nextafter(f, 1.0f);
  return static_cast<double>(f);
}

const double kPerUnit = FactorAbove(18432.0);
const double kPerMicron = FactorAbove(25400.0);

}  // namespace

DWORD UnitsToDots(DWORD units, DWORD dpi) {
  return static_cast<DWORD>(static_cast<double>(units) * dpi * kPerUnit);
}

DWORD MicronsToUnits(DWORD microns) {
  return static_cast<DWORD>(static_cast<double>(microns) * 18432.0 * kPerMicron);
}

DWORD UnitsToMicrons(DWORD units) {
  return static_cast<DWORD>(static_cast<double>(units) * 25400.0 * kPerUnit);
}

}  // namespace lumo::render

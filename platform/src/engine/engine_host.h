// The engine's side of a printer graphics driver: the loaded driver with its function table,
// and one enabled device (PDEV and surface) of it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "win32/ddi.h"

namespace lumo::platform::detail {

// Converts between function pointer types; the detour through void (*)() is the form the
// compiler accepts for a deliberate conversion.
template <typename To, typename From>
To FunctionCast(From function) {
  return reinterpret_cast<To>(reinterpret_cast<void (*)()>(function));
}

// One loaded driver file, enabled once and shared by every device made from it.
class DriverLibrary {
 public:
  ~DriverLibrary();  // DrvDisableDriver, then the module is unloaded

  // Loads the file, runs DrvEnableDriver and keeps the table; null with the last error set.
  static std::shared_ptr<DriverLibrary> Load(const std::u16string& path);

  // The driver's function for an INDEX_Drv* number, or null when it gave none.
  PFN Function(ULONG index) const { return index < functions_.size() ? functions_[index] : nullptr; }
  template <typename Fn>
  Fn Get(ULONG index) const {
    return FunctionCast<Fn>(Function(index));
  }
  HMODULE module() const { return module_; }

 private:
  HMODULE module_ = nullptr;
  bool enabled_ = false;
  std::array<PFN, INDEX_LAST> functions_{};
};

// One device of a driver: its PDEV, its surface and the description it gave.
struct EngineDevice {
  std::shared_ptr<DriverLibrary> driver;
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  std::array<HSURF, 6> patterns{};  // the hatch patterns the driver may supply
  bool surfaceEnabled = false;

  // The SURFOBJ handed to the document and drawing calls.
  SURFOBJ* SurfaceObject() const;
};

// DrvEnablePDEV, DrvCompletePDEV and DrvEnableSurface; false (the device left disabled) when one
// fails.
bool EnableDevice(EngineDevice& device, const DEVMODEW* devMode, const std::u16string& deviceName,
                  HANDLE printer);
// DrvDisableSurface and DrvDisablePDEV; safe on a device that was never enabled.
void DisableDevice(EngineDevice& device);

}  // namespace lumo::platform::detail

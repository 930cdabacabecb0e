// Loading and enabling a printer graphics driver, and the life of its devices.
#include "engine/engine_host.h"

#include <map>
#include <mutex>
#include <vector>

#include "engine/surfaces.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {

namespace {

// Drivers in use, so that a second device of a loaded driver shares its enabled table.
struct LoadedDrivers {
  std::mutex mutex;
  std::map<HMODULE, std::weak_ptr<DriverLibrary>> drivers;
};

LoadedDrivers& Drivers() {
  static LoadedDrivers drivers;
  return drivers;
}

}  // namespace

std::shared_ptr<DriverLibrary> DriverLibrary::Load(const std::u16string& path) {
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) return nullptr;
  LoadedDrivers& loaded = Drivers();
  std::lock_guard lock(loaded.mutex);
  if (auto it = loaded.drivers.find(module); it != loaded.drivers.end()) {
    if (auto existing = it->second.lock()) {
      FreeLibrary(module);  // the shared library keeps its own reference
      return existing;
    }
  }
  auto library = std::shared_ptr<DriverLibrary>(new DriverLibrary);
  library->module_ = module;  // from here the destructor unloads it
  auto enable = FunctionCast<PFN_DrvEnableDriver>(GetProcAddress(module, "DrvEnableDriver"));
  if (enable == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  DRVENABLEDATA data{};
  SetLastError(0);
  if (!enable(LUMO_ENGINE_VERSION, sizeof(data), &data)) {
    if (GetLastError() == 0) SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return nullptr;
  }
  library->enabled_ = true;
  if (data.c > 0 && data.pdrvfn == nullptr) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  for (ULONG i = 0; i < data.c; ++i) {
    const DRVFN& entry = data.pdrvfn[i];
    if (entry.iFunc < library->functions_.size()) library->functions_[entry.iFunc] = entry.pfn;
  }
  loaded.drivers[module] = library;
  return library;
}

DriverLibrary::~DriverLibrary() {
  if (module_ == nullptr) return;
  if (enabled_) {
    auto disable = FunctionCast<PFN_DrvDisableDriver>(GetProcAddress(module_, "DrvDisableDriver"));
    if (disable == nullptr) disable = FunctionCast<PFN_DrvDisableDriver>(functions_[INDEX_DrvDisableDriver]);
    if (disable != nullptr) disable();
  }
  FreeLibrary(module_);
}

SURFOBJ* EngineDevice::SurfaceObject() const { return surface == nullptr ? nullptr : FindSurface(surface); }

bool EnableDevice(EngineDevice& device, const DEVMODEW* devMode, const std::u16string& deviceName,
                  HANDLE printer) {
  auto enablePdev = device.driver->Get<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  auto completePdev = device.driver->Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
  auto enableSurface = device.driver->Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  if (enablePdev == nullptr || completePdev == nullptr || enableSurface == nullptr) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  // The driver reads the DEVMODE and may keep the pointer only for the call: hand it a copy.
  std::vector<BYTE> devModeCopy;
  DEVMODEW* devModeArg = nullptr;
  if (devMode != nullptr) {
    const std::size_t size = static_cast<std::size_t>(devMode->dmSize) + devMode->dmDriverExtra;
    devModeCopy.assign(reinterpret_cast<const BYTE*>(devMode), reinterpret_cast<const BYTE*>(devMode) + size);
    devModeArg = reinterpret_cast<DEVMODEW*>(devModeCopy.data());
  }
  std::u16string name = deviceName;
  device.gdiInfo = GDIINFO{};
  device.devInfo = DEVINFO{};
  device.patterns.fill(nullptr);
  SetLastError(0);
  HDEV hdev = reinterpret_cast<HDEV>(&device);
  device.pdev = enablePdev(devModeArg, nullptr, static_cast<ULONG>(device.patterns.size()), device.patterns.data(),
                           sizeof(GDIINFO), reinterpret_cast<ULONG*>(&device.gdiInfo), sizeof(DEVINFO),
                           &device.devInfo, hdev, name.data(), printer);
  if (device.pdev == nullptr) {
    if (GetLastError() == 0) SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  completePdev(device.pdev, hdev);
  device.surface = enableSurface(device.pdev);
  if (device.surface == nullptr) {
    if (auto disablePdev = device.driver->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disablePdev(device.pdev);
    device.pdev = nullptr;
    if (GetLastError() == 0) SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  device.surfaceEnabled = true;
  // The SURFOBJ of the calls names the device it belongs to.
  if (SURFOBJ* object = FindSurface(device.surface)) object->dhpdev = device.pdev;
  return true;
}

void DisableDevice(EngineDevice& device) {
  if (device.pdev == nullptr) return;
  if (device.surfaceEnabled) {
    if (auto disableSurface = device.driver->Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) {
      disableSurface(device.pdev);
    }
    device.surfaceEnabled = false;
  }
  device.surface = nullptr;
  if (auto disablePdev = device.driver->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) disablePdev(device.pdev);
  device.pdev = nullptr;
}

}  // namespace lumo::platform::detail

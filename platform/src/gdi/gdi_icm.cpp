// EnumICMProfilesW: the colour profiles associated with a device context's device.
#include <string>
#include <vector>

#include "gdi/gdi_dc.h"
#include "spooler/color_profiles.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

using namespace lumo::platform::detail;

LUMO_API int WINAPI EnumICMProfilesW(HDC hdc, ICMENUMPROCW proc, LPARAM lParam) {
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::vector<std::u16string> paths;
  try {
    const std::shared_ptr<Dc> dc = FindDc(hdc);
    if (dc == nullptr) return -1;  // FindDc set ERROR_INVALID_HANDLE
    // Memory and window device contexts draw for the display.
    paths = AssociatedProfilePaths(dc->printer != nullptr ? std::u16string_view(dc->printer->printerName)
                                                          : kDisplayDevice);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  int answer = -1;
  for (std::u16string& path : paths) {
    // The callback gets its own copy; it may write into it.
    answer = proc(path.data(), lParam);
    if (answer == 0) break;
  }
  return answer;
}

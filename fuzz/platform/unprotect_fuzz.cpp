// Protected values come back from the registry and the stored PrinterData: any bytes at all.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_root.h"
#include "win32/security.h"
#include "win32/testing.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumo::fuzz::UseCorpusMachineKey(lumo::fuzz::UseTemporaryRoot());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // As a blob for CryptUnprotectData.
  std::vector<BYTE> bytes(data, data + size);
  DATA_BLOB in{static_cast<DWORD>(bytes.size()), bytes.data()};
  DATA_BLOB out{};
  if (CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out)) LocalFree(out.pbData);

  // As a text field for the protected-text form.
  std::vector<WCHAR> text(size / 2 + 1, 0);
  if (size >= 2) std::memcpy(text.data(), data, size / 2 * 2);
  WCHAR clear[64];
  DWORD written = 0;
  LumoIsProtectedText(text.data(), static_cast<DWORD>(text.size()));
  LumoUnprotectText(text.data(), static_cast<DWORD>(text.size()), clear, 64, &written);
  return 0;
}

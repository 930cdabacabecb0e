// Chunked printer data blobs ("<name>Size" and "<name>1", "<name>2" ... of 768 bytes) and the
// printer's PrinterData, read from them or built from the model's defaults.
#include <cstring>
#include <string>

#include "lumo/core/setting_table.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "setting_password.h"
#include "win32/kernel.h"

namespace lumo::core {
namespace {

const char16_t* BlobName(int blobId) {
  switch (blobId) {
    case kBlobFontSubTable:
      return u"FontSubTable";
    case kBlobSysTTFontList:
      return u"SysTTFontList";
    case kBlobPrinterData:
      return u"PrinterData";
    default:
      return nullptr;
  }
}

std::u16string ValueName(const char16_t* blob, const std::u16string& suffix) { return std::u16string(blob) + suffix; }

std::u16string Decimal(DWORD n) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n != 0);
  return text;
}

// Reads one printer data value of exactly `size` bytes.
bool ReadExactValue(HANDLE printer, std::u16string name, BYTE* destination, DWORD size) {
  DWORD type = 0;
  DWORD needed = 0;
  const DWORD result = GetPrinterDataW(printer, name.data(), &type, destination, size, &needed);
  // A chunk that reads short would leave part of the blob unwritten.
  return result == ERROR_SUCCESS && needed == size;
}

}  // namespace

int ReadPrinterDataBlob(HANDLE printer, DWORD* byteCount, int blobId, DWORD unused, BYTE** buffer,
                        int callerBuffer) {
  (void)unused;
  const char16_t* blob = BlobName(blobId);
  if (printer == nullptr || byteCount == nullptr || buffer == nullptr || blob == nullptr) return 0;
  const DWORD capacity = *byteCount;
  BYTE* callerBlock = callerBuffer ? *buffer : nullptr;
  if (!callerBuffer) *buffer = nullptr;

  DWORD count = 0;
  if (!ReadExactValue(printer, ValueName(blob, u"Size"), reinterpret_cast<BYTE*>(&count), sizeof count) ||
      count == 0) {
    return 0;
  }
  // Rounded up without adding to the count, which may be near 2^32 in a damaged store.
  const DWORD chunks = count / kBlobChunkSize + (count % kBlobChunkSize != 0 ? 1 : 0);
  if (chunks > kBlobMaxChunks) return 0;
  // A stored count larger than the caller's buffer would overrun it.
  if (callerBuffer && (callerBlock == nullptr || count > capacity)) return 0;

  BYTE* data = callerBuffer ? callerBlock : static_cast<BYTE*>(TrackedAlloc(count));
  if (data == nullptr) return 0;
  DWORD done = 0;
  for (DWORD k = 1; k <= chunks; ++k) {
    const DWORD part = count - done < kBlobChunkSize ? count - done : kBlobChunkSize;
    if (!ReadExactValue(printer, ValueName(blob, Decimal(k)), data + done, part)) {
      if (!callerBuffer) TrackedFree(data);
      return 0;
    }
    done += part;
  }
  *byteCount = count;
  *buffer = data;
  return 1;
}

int LoadPrinterData(HANDLE printer, PrinterData* buffer, ModelDatabase* database) {
  if (printer == nullptr || buffer == nullptr) return 0;
  std::memset(buffer, 0, kPrinterDataSize);
  DWORD count = 0;
  BYTE* blob = nullptr;
  if (ReadPrinterDataBlob(printer, &count, kBlobPrinterData, 0, &blob, 0)) {
    std::memcpy(buffer, blob, count < kPrinterDataSize ? count : kPrinterDataSize);
    TrackedFree(blob);
    // A block written by an earlier version may hold the password in clear: protect it in
    // memory at once, so that no writer of this block ever stores the clear text again.
    BYTE* field = reinterpret_cast<BYTE*>(buffer) + offsetof(PrinterData, accountPassword);
    if (detail::IsPasswordFieldClear(field, sizeof buffer->accountPassword)) {
      WCHAR* address = nullptr;
      WORD type = 0;
      LONG size = 0;
      bool protectedNow = false;
      if (GetSetting(1096, nullptr, buffer, &type, &size, &address) == kSettingOk) {
        const WCHAR* clear = address;
        protectedNow = SetSetting(1096, nullptr, buffer, kSettingText, size, &clear) == kSettingOk;
      }
      // One that cannot be protected (longer than a password may be) is dropped, not kept.
      if (!protectedNow) std::memset(field, 0, sizeof buffer->accountPassword);
    }
    return 1;
  }
  if (database == nullptr) return 0;
  alignas(8) BYTE scratch[kDriverDevmodeSize];
  return BuildDefaultSettings(database, reinterpret_cast<DEVMODEW*>(scratch), buffer, u"dummy");
}

}  // namespace lumo::core

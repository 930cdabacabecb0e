// Chunked printer data blobs, the PrinterData and the user-mode driver marker.
#include "printer_data_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "lumores_ids.h"
#include "win32/kernel.h"
#include "win32/security.h"
#include "win32/spooler.h"
#include "win32/user.h"

namespace lumo::ui {
namespace {

constexpr WORD kUserModeDriverString = 3501;
constexpr char16_t kUserModeValue[] = u"SPLUserModePrinterDriver";

struct BlobNames {
  const char16_t* size;
  const char16_t* chunk;
};
constexpr BlobNames kBlobNames[] = {
    {u"FontSubTableSize", u"FontSubTable"},
    {u"SysTTFontListSize", u"SysTTFontList"},
    {u"PrinterDataSize", u"PrinterData"},
};

std::u16string Decimal(DWORD n) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n != 0);
  return text;
}

struct PrinterCloser {
  void operator()(HANDLE printer) const { ClosePrinter(printer); }
};
using PrinterHandle = std::unique_ptr<void, PrinterCloser>;

PrinterHandle OpenWithFullAccess(const WCHAR* name) {
  PRINTER_DEFAULTSW defaults{};
  defaults.DesiredAccess = PRINTER_ALL_ACCESS;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &printer, &defaults)) return nullptr;
  return PrinterHandle(printer);
}

struct TrackedBlock {
  void operator()(void* block) const { core::TrackedFree(block); }
};

std::size_t MultiStringChars(const WCHAR* list) {
  const WCHAR* p = list;
  while (*p != 0) p += lstrlenW(p) + 1;
  return static_cast<std::size_t>(p - list) + 1;
}

}  // namespace

int WritePrinterDataBlob(HANDLE printer, const BYTE* data, DWORD byteCount, int blobIndex) {
  if (printer == nullptr || blobIndex < 0 || blobIndex > 2 || (data == nullptr && byteCount != 0)) return 0;
  const DWORD chunks = byteCount / core::kBlobChunkSize + (byteCount % core::kBlobChunkSize != 0 ? 1 : 0);
  // The reader takes at most 99 chunks: a longer blob could never be read back.
  if (chunks > core::kBlobMaxChunks) return 0;
  std::unique_ptr<void, TrackedBlock> info(core::GetPrinterInfo(printer, 2));
  if (info == nullptr) return 0;
  const WCHAR* name = static_cast<PRINTER_INFO_2W*>(info.get())->pPrinterName;
  if (name == nullptr) return 0;
  if (blobIndex == core::kBlobPrinterData && byteCount >= core::kPrinterDataSize) {
    WriteAccountValues(name, reinterpret_cast<const core::PrinterData*>(data));
  }
  PrinterHandle full = OpenWithFullAccess(name);
  if (full == nullptr) return 0;
  const BlobNames& names = kBlobNames[blobIndex];
  std::u16string sizeName = names.size;
  DWORD size = byteCount;
  if (SetPrinterDataW(full.get(), sizeName.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&size), sizeof size) !=
      ERROR_SUCCESS) {
    return 0;
  }
  for (DWORD k = 1; k <= chunks; ++k) {
    const DWORD offset = (k - 1) * core::kBlobChunkSize;
    const DWORD length = std::min(core::kBlobChunkSize, byteCount - offset);
    std::u16string chunkName = names.chunk + Decimal(k);
    if (SetPrinterDataW(full.get(), chunkName.data(), REG_BINARY, const_cast<LPBYTE>(data + offset), length) !=
        ERROR_SUCCESS) {
      return 0;
    }
  }
  return 1;
}

int SavePrinterData(HANDLE printer, const core::PrinterData* printerData) {
  if (printer == nullptr || printerData == nullptr) return 0;
  RegisterUserModeDriver(printer);
  return WritePrinterDataBlob(printer, reinterpret_cast<const BYTE*>(printerData),
                              static_cast<DWORD>(core::kPrinterDataSize), core::kBlobPrinterData);
}

int WriteMultiStringBlob(HANDLE printer, const WCHAR* multiString) {
  if (printer == nullptr || multiString == nullptr) return 0;
  const std::size_t chars = MultiStringChars(multiString);
  return WritePrinterDataBlob(printer, reinterpret_cast<const BYTE*>(multiString),
                              static_cast<DWORD>(chars * sizeof(WCHAR)), core::kBlobFontSubTable);
}

WCHAR* EditPairList(const WCHAR* list, const WCHAR* name, const WCHAR* value) {
  if (list == nullptr || name == nullptr) return nullptr;
  std::u16string result;
  bool found = false;
  for (const WCHAR* p = list; *p != 0;) {
    const WCHAR* pairName = p;
    p += lstrlenW(p) + 1;
    const WCHAR* pairValue = p;
    // A list that ends after a name has no value for it; it reads as empty.
    if (*p != 0) p += lstrlenW(p) + 1;
    if (!found && lstrcmpW(pairName, name) == 0) {
      found = true;
      if (value == nullptr) continue;
      pairValue = value;
    }
    result.append(pairName).push_back(u'\0');
    result.append(pairValue).push_back(u'\0');
  }
  if (!found && value != nullptr) {
    result.append(name).push_back(u'\0');
    result.append(value).push_back(u'\0');
  }
  result.push_back(u'\0');
  const std::size_t bytes = result.size() * sizeof(WCHAR);
  auto* block = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes));
  if (block == nullptr) return nullptr;
  std::memcpy(block, result.data(), bytes);
  return block;
}

int RegisterUserModeDriver(HANDLE printer) {
  if (printer == nullptr) return 0;
  core::ModelDatabase* database = core::OpenModelDatabase(printer);
  if (database == nullptr) return 0;
  WCHAR* text = nullptr;
  const bool found = core::GetModelString(&database->main, &database->linked, kUserModeDriverString, &text) ==
                     core::kModelDbOk;
  core::CloseAllocatedModelDatabase(database);
  if (!found || text == nullptr) return 0;
  std::unique_ptr<void, TrackedBlock> owner(text);
  int result = 0;
  std::unique_ptr<void, TrackedBlock> info(core::GetPrinterInfo(printer, 2));
  const WCHAR* name = info != nullptr ? static_cast<PRINTER_INFO_2W*>(info.get())->pPrinterName : nullptr;
  if (PrinterHandle full = name != nullptr ? OpenWithFullAccess(name) : nullptr) {
    std::u16string valueName = kUserModeValue;
    const DWORD bytes = static_cast<DWORD>(lstrlenW(text)) * sizeof(WCHAR);
    result = SetPrinterDataW(full.get(), valueName.data(), REG_SZ, reinterpret_cast<LPBYTE>(text), bytes) ==
             ERROR_SUCCESS;
  }
  return result;
}

int RegisterUserModeDriverIf(HANDLE printer, DWORD flags) {
  return (flags & kUserModeCheck) != 0 ? RegisterUserModeDriver(printer) : 0;
}

int CheckUserModeDriver(HANDLE printer, HINSTANCE resources, DWORD flags) {
  if ((flags & kUserModeCheck) == 0 || printer == nullptr) return 0;
  std::u16string valueName = kUserModeValue;
  DWORD type = 0;
  DWORD needed = 0;
  GetPrinterDataW(printer, valueName.data(), &type, nullptr, 0, &needed);
  if (needed >= sizeof(WCHAR)) {
    std::u16string data(needed / sizeof(WCHAR) + 1, u'\0');
    if (GetPrinterDataW(printer, valueName.data(), &type, reinterpret_cast<LPBYTE>(data.data()), needed, &needed) ==
            ERROR_SUCCESS &&
        data[0] != 0) {
      return 0;
    }
  }
  // The platform keeps no active window of its own: the boxes are owned by the desktop.
  WCHAR caption[128] = {};
  WCHAR first[512] = {};
  WCHAR second[512] = {};
  const bool admin = IsUserAdministrator() != 0;
  LoadStringW(resources, IDS_CAPTION_DRIVER, caption, 128);
  LoadStringW(resources, admin ? IDS_USERMODE_MISSING_ADMIN : IDS_USERMODE_MISSING_USER, first, 512);
  LoadStringW(resources, admin ? IDS_USERMODE_REPAIRED_ADMIN : IDS_USERMODE_ASK_ADMIN, second, 512);
  MessageBoxW(nullptr, first, caption, MB_OK | MB_ICONWARNING);
  MessageBoxW(nullptr, second, caption, MB_OK | MB_ICONWARNING);
  return 8;
}

int IsUserAdministrator() { return IsUserAnAdmin() ? 1 : 0; }

}  // namespace lumo::ui

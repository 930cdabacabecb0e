// The metafile handle calls: reading a file or a block of bytes into a checked metafile, its
// header and bytes, and deleting it.
#include "emf/emf_handles.h"

#include <algorithm>
#include <cstring>

#include "gdi/gdi_objects.h"
#include "win32/kernel.h"

namespace lumo::platform::emf {
namespace {

struct GdiMetafile : detail::GdiObject {
  std::shared_ptr<const Metafile> file;
};

thread_local std::string t_lastError;
thread_local std::string t_lastSkipped;


HENHMETAFILE Adopt(std::vector<BYTE> bytes) {
  std::string error;
  std::unique_ptr<Metafile> file = ReadMetafile(std::move(bytes), &error);
  if (file == nullptr) {
    SetLastMetafileError(error);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  SetLastMetafileError("");
  auto object = std::make_shared<GdiMetafile>();
  object->file = std::move(file);
  return static_cast<HENHMETAFILE>(detail::InsertObject(OBJ_ENHMETAFILE, object));
}

UINT CopyText(const std::string& text, LPSTR buffer, UINT size) {
  if (buffer != nullptr && size > 0) {
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<UINT>(text.size());
}

}  // namespace

std::shared_ptr<const Metafile> FindMetafile(HENHMETAFILE handle) {
  auto object = detail::Find<GdiMetafile>(handle, {OBJ_ENHMETAFILE});
  return object == nullptr ? nullptr : object->file;
}

void SetLastMetafileError(std::string text) { t_lastError = std::move(text); }
void SetLastSkippedRecords(std::string text) { t_lastSkipped = std::move(text); }

}  // namespace lumo::platform::emf

using namespace lumo::platform::emf;

LUMO_API HENHMETAFILE WINAPI GetEnhMetaFileW(LPCWSTR lpName) {
  if (lpName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE file = CreateFileW(lpName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  if (high != 0 || low == INVALID_FILE_SIZE) {
    CloseHandle(file);
    SetLastMetafileError("the file is too large for a metafile");
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  std::vector<BYTE> bytes(low);
  DWORD read = 0;
  const BOOL ok = low == 0 || ReadFile(file, bytes.data(), low, &read, nullptr);
  CloseHandle(file);
  if (!ok) return nullptr;
  bytes.resize(read);
  return Adopt(std::move(bytes));
}

LUMO_API HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT nSize, const BYTE* pb) {
  if (pb == nullptr && nSize != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Adopt(std::vector<BYTE>(pb, pb + nSize));
}

LUMO_API UINT WINAPI GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize, ENHMETAHEADER* lpEMH) {
  auto file = FindMetafile(hemf);
  if (file == nullptr) return 0;
  const UINT size = std::min<UINT>(file->records.front().size, sizeof(ENHMETAHEADER));
  if (lpEMH == nullptr) return size;
  const UINT n = std::min(size, nSize);
  std::memcpy(lpEMH, &file->header, n);
  return n;
}

LUMO_API UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE hEMF, UINT nSize, LPBYTE lpData) {
  auto file = FindMetafile(hEMF);
  if (file == nullptr) return 0;
  const UINT size = file->header.nBytes;
  if (lpData == nullptr) return size;
  if (nSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpData, file->bytes.data(), size);
  return size;
}

LUMO_API BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hmf) {
  return lumo::platform::detail::RemoveObject(hmf, {OBJ_ENHMETAFILE}) != nullptr;
}

LUMO_API UINT WINAPI LumoGetEnhMetaFileError(LPSTR buffer, UINT size) { return CopyText(t_lastError, buffer, size); }

LUMO_API UINT WINAPI LumoGetEnhMetaFileSkipped(LPSTR buffer, UINT size) {
  return CopyText(t_lastSkipped, buffer, size);
}

// Forms: the built-in forms in paper-code order, then the added forms in the order they were added.
#include <algorithm>
#include <cstring>

#include "internal/text.h"
#include "spooler/builtin_forms.h"
#include "spooler/info_buffer.h"
#include "spooler/spooler_registry.h"
#include "spooler/spooler_state.h"

using namespace lumo::platform::detail;

namespace {

// An added form as stored in the forms key: the value's name is the form's name.
struct StoredForm {
  LONG width;
  LONG length;
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
  DWORD order;  // enumeration order among the added forms
  DWORD flags;
};
static_assert(sizeof(StoredForm) == 32);
static_assert(offsetof(StoredForm, width) == 0);
static_assert(offsetof(StoredForm, length) == 4);
static_assert(offsetof(StoredForm, left) == 8);
static_assert(offsetof(StoredForm, top) == 12);
static_assert(offsetof(StoredForm, right) == 16);
static_assert(offsetof(StoredForm, bottom) == 20);
static_assert(offsetof(StoredForm, order) == 24);
static_assert(offsetof(StoredForm, flags) == 28);

struct Form {
  std::u16string name;
  FORM_INFO_1W info{};
  DWORD order = 0;
};

Form FromBuiltin(const BuiltinForm& builtin) {
  Form form;
  form.name = std::u16string(builtin.name);
  form.info.Flags = FORM_BUILTIN;
  form.info.Size = {builtin.width, builtin.length};
  form.info.ImageableArea = {0, 0, builtin.width, builtin.length};
  return form;
}

const BuiltinForm* FindBuiltin(std::u16string_view name) {
  const std::u16string folded = FoldCase(name);
  for (const auto& builtin : kBuiltinForms) {
    if (FoldCase(builtin.name) == folded) return &builtin;
  }
  return nullptr;
}

std::optional<Form> ParseStored(const std::u16string& name, const std::vector<BYTE>& bytes) {
  // A value of another size is not one of ours; it is skipped rather than misread.
  if (bytes.size() != sizeof(StoredForm)) return std::nullopt;
  StoredForm stored;
  std::memcpy(&stored, bytes.data(), sizeof(stored));
  Form form;
  form.name = name;
  form.info.Flags = stored.flags == FORM_PRINTER ? FORM_PRINTER : FORM_USER;
  form.info.Size = {stored.width, stored.length};
  form.info.ImageableArea = {stored.left, stored.top, stored.right, stored.bottom};
  form.order = stored.order;
  return form;
}

std::vector<Form> AddedForms() {
  std::vector<Form> forms;
  RegKey key = OpenMachineKey(kFormsKey, false, nullptr);
  if (!key) return forms;
  for (const auto& name : ValueNames(key.get())) {
    auto bytes = ReadBinary(key.get(), name);
    if (!bytes) continue;
    if (auto form = ParseStored(name, *bytes)) forms.push_back(std::move(*form));
  }
  std::stable_sort(forms.begin(), forms.end(), [](const Form& a, const Form& b) { return a.order < b.order; });
  return forms;
}

std::optional<Form> FindAdded(std::u16string_view name) {
  RegKey key = OpenMachineKey(kFormsKey, false, nullptr);
  if (!key) return std::nullopt;
  // The registry matches the name case-insensitively; the stored spelling is the enumerated one.
  for (const auto& stored : ValueNames(key.get())) {
    if (FoldCase(stored) != FoldCase(name)) continue;
    auto bytes = ReadBinary(key.get(), stored);
    if (!bytes) return std::nullopt;
    return ParseStored(stored, *bytes);
  }
  return std::nullopt;
}

void AddFormRecord(InfoBuffer& info, const Form& form) {
  info.BeginRecord(&form.info);
  info.AddString(offsetof(FORM_INFO_1W, pName), form.name);
}

// Checks the handle; with `write` it must carry administration rights. The Win32 error.
DWORD CheckFormHandle(HANDLE hPrinter, bool write) {
  std::lock_guard lock(Spooler().mutex);
  const auto& handles = Spooler().handles;
  auto it = handles.find(reinterpret_cast<std::uintptr_t>(hPrinter));
  if (it == handles.end()) return ERROR_INVALID_HANDLE;
  const ACCESS_MASK admin = it->second.server ? SERVER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER;
  if (write && (it->second.access & admin) == 0) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

bool ValidFormName(const WCHAR* name) {
  if (name == nullptr) return false;
  const std::size_t length = Length16(name);
  return length > 0 && length < CCHFORMNAME;
}

DWORD CheckFormInfo(const FORM_INFO_1W& info) {
  if (!ValidFormName(info.pName)) return ERROR_INVALID_FORM_NAME;
  if (info.Flags != FORM_USER && info.Flags != FORM_PRINTER) return ERROR_INVALID_PARAMETER;
  const RECTL& area = info.ImageableArea;
  if (info.Size.cx <= 0 || info.Size.cy <= 0 || area.left < 0 || area.top < 0 || area.right <= area.left ||
      area.bottom <= area.top) {
    return ERROR_INVALID_FORM_SIZE;
  }
  return ERROR_SUCCESS;
}

DWORD StoreForm(const FORM_INFO_1W& info, DWORD order) {
  StoredForm stored{info.Size.cx,          info.Size.cy,         info.ImageableArea.left,
                    info.ImageableArea.top, info.ImageableArea.right, info.ImageableArea.bottom,
                    order,                 info.Flags};
  LONG error = ERROR_SUCCESS;
  RegKey key = OpenMachineKey(kFormsKey, true, &error);
  if (!key) return static_cast<DWORD>(error);
  return static_cast<DWORD>(WriteBinary(key.get(), info.pName, &stored, sizeof(stored)));
}

DWORD DeleteStoredForm(std::u16string_view name) {
  LONG error = ERROR_SUCCESS;
  RegKey key = OpenMachineKey(kFormsKey, true, &error);
  if (!key) return static_cast<DWORD>(error);
  const std::u16string valueName(name);
  return static_cast<DWORD>(RegDeleteValueW(key.get(), valueName.c_str()));
}

}  // namespace

LUMO_API BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                                LPDWORD pcReturned) {
  const DWORD status = CheckFormHandle(hPrinter, false);
  if (status != ERROR_SUCCESS) return Fail(status);
  if (pcbNeeded == nullptr || pcReturned == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *pcReturned = 0;
  if (pForm == nullptr && cbBuf != 0) return Fail(ERROR_INVALID_USER_BUFFER);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  InfoBuffer info(sizeof(FORM_INFO_1W));
  for (const auto& builtin : kBuiltinForms) AddFormRecord(info, FromBuiltin(builtin));
  for (const auto& form : AddedForms()) AddFormRecord(info, form);
  if (!AnswerWithInfo(info, pForm, cbBuf, pcbNeeded)) return FALSE;
  *pcReturned = static_cast<DWORD>(info.RecordCount());
  return TRUE;
}

LUMO_API BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                              LPDWORD pcbNeeded) {
  const DWORD status = CheckFormHandle(hPrinter, false);
  if (status != ERROR_SUCCESS) return Fail(status);
  if (pcbNeeded == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (pForm == nullptr && cbBuf != 0) return Fail(ERROR_INVALID_USER_BUFFER);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (!ValidFormName(pFormName)) return Fail(ERROR_INVALID_FORM_NAME);
  std::optional<Form> form;
  if (const BuiltinForm* builtin = FindBuiltin(pFormName)) {
    form = FromBuiltin(*builtin);
  } else {
    form = FindAdded(pFormName);
  }
  if (!form) return Fail(ERROR_INVALID_FORM_NAME);
  InfoBuffer info(sizeof(FORM_INFO_1W));
  AddFormRecord(info, *form);
  return AnswerWithInfo(info, pForm, cbBuf, pcbNeeded);
}

LUMO_API BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
  DWORD status = CheckFormHandle(hPrinter, true);
  if (status != ERROR_SUCCESS) return Fail(status);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (pForm == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const auto& info = *reinterpret_cast<const FORM_INFO_1W*>(pForm);
  status = CheckFormInfo(info);
  if (status != ERROR_SUCCESS) return Fail(status);
  if (FindBuiltin(info.pName) != nullptr || FindAdded(info.pName)) return Fail(ERROR_FILE_EXISTS);
  DWORD order = 1;
  for (const auto& form : AddedForms()) order = std::max(order, form.order + 1);
  status = StoreForm(info, order);
  return status == ERROR_SUCCESS ? TRUE : Fail(status);
}

LUMO_API BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) {
  DWORD status = CheckFormHandle(hPrinter, true);
  if (status != ERROR_SUCCESS) return Fail(status);
  if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
  if (pForm == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (!ValidFormName(pFormName)) return Fail(ERROR_INVALID_FORM_NAME);
  // The built-in forms are fixed.
  if (FindBuiltin(pFormName) != nullptr) return Fail(ERROR_INVALID_PARAMETER);
  auto existing = FindAdded(pFormName);
  if (!existing) return Fail(ERROR_INVALID_FORM_NAME);
  const auto& info = *reinterpret_cast<const FORM_INFO_1W*>(pForm);
  status = CheckFormInfo(info);
  if (status != ERROR_SUCCESS) return Fail(status);
  const bool renamed = FoldCase(std::u16string(info.pName)) != FoldCase(existing->name);
  if (renamed && (FindBuiltin(info.pName) != nullptr || FindAdded(info.pName))) return Fail(ERROR_FILE_EXISTS);
  status = StoreForm(info, existing->order);
  if (status == ERROR_SUCCESS && renamed) status = DeleteStoredForm(existing->name);
  return status == ERROR_SUCCESS ? TRUE : Fail(status);
}

LUMO_API BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
  DWORD status = CheckFormHandle(hPrinter, true);
  if (status != ERROR_SUCCESS) return Fail(status);
  if (!ValidFormName(pFormName)) return Fail(ERROR_INVALID_FORM_NAME);
  if (FindBuiltin(pFormName) != nullptr) return Fail(ERROR_INVALID_PARAMETER);
  auto existing = FindAdded(pFormName);
  if (!existing) return Fail(ERROR_INVALID_FORM_NAME);
  status = DeleteStoredForm(existing->name);
  return status == ERROR_SUCCESS ? TRUE : Fail(status);
}

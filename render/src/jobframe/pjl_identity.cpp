// The identity texts of a job header (user, host, user id, output tray, document monitor client
// id) and the per-user account values the header carries.
#include <cstring>

#include "lumo/core/doc_monitor.h"
#include "lumo/core/model_db.h"
#include "lumo/core/model_db_nodes.h"
#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "sink/output_sink.h"
#include "device/pdev_access.h"
#include "jobframe/pjl_frame.h"
#include "win32/kernel.h"
#include "win32/registry.h"
#include "win32/security.h"
#include "win32/spooler.h"
#include "win32/user.h"

namespace lumo::render {
namespace {

// String table ids of the fallback texts. LoadDefault writes one of them before a source is asked,
// so it stays in place when no source answers.
constexpr UINT kStringUnknownUser = 1010;
constexpr UINT kStringDefaultHost = 1011;
constexpr UINT kStringUnknownTray = 1012;
constexpr UINT kStringUnknownUserId = 1013;

constexpr WORD kListOutputTrays = 0x8003;
// Account values of the per-user store: at most 66 bytes of UTF-16 with the terminator.
constexpr DWORD kAccountValueChars = 33;
// Three tries mean at most two sleeps of 1 ms between them.
constexpr DWORD kGetUserNameTries = 3;

// The volatile pointer keeps the compiler from dropping writes to a buffer that is about to go out
// of scope. The length counts characters, not bytes.
void WipeWide(WCHAR* text, std::size_t chars) {
  volatile WCHAR* wipe = text;
  for (std::size_t i = 0; i < chars; ++i) wipe[i] = 0;
}

// The default text of the driver's string table, in ANSI.
void LoadDefault(UINT id, char* text, std::size_t capacity) {
  WCHAR wide[kPjlIdentitySize] = {};
  // A missing string leaves an empty text rather than an error, so the callers still get a
  // terminated result.
  if (LoadStringW(RenderModule(), id, wide, static_cast<int>(kPjlIdentitySize)) <= 0) wide[0] = 0;
  detail::WideToAnsi(wide, text, capacity);
}

// The size is in bytes and includes the terminator: "AB" gives 2 * 2 + 2 = 6. SetSetting takes the
// address of the text pointer, not the text itself.
void SetTextSetting(RenderPdev* pdev, core::SettingId id, const WCHAR* text) {
  const LONG size = 2 * lstrlenW(text) + 2;
  core::SetSetting(id, pdev->Devmode(), pdev->printerData, core::kSettingText, size, &text);
}

// The per-user account value "Printers\<printer>\<name>" (key and value share the path), read
// into value (kAccountValueChars characters); false when there is none.
bool ReadAccountValue(RenderPdev* pdev, const char16_t* name, WCHAR* value) {
  WCHAR path[MAX_PATH + 32] = u"Printers\\";
  const std::size_t printerChars = static_cast<std::size_t>(lstrlenW(pdev->printerName));
  // The first 10 is the 9 characters of "Printers\" plus the second backslash. The other 10
  // reserves room for the name with its terminator, which takes 9 for PASSWORD and USERNAME. With
  // 292 characters in path, a printer name of 271 characters still passes and one of 272 is
  // refused. A longer value name needs this sum raised.
  if (printerChars + 10 + 10 >= MAX_PATH + 32) return false;
  std::memcpy(path + 9, pdev->printerName, printerChars * sizeof(WCHAR));
  path[9 + printerChars] = u'\\';
  const std::size_t nameChars = static_cast<std::size_t>(lstrlenW(name));
  std::memcpy(path + 10 + printerChars, name, (nameChars + 1) * sizeof(WCHAR));

  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  // One character more than the value may hold, so a stored value without its terminator
  // still ends inside the buffer.
  WCHAR stored[kAccountValueChars + 1] = {};
  // The size is in bytes, 33 * 2 = 66. A longer stored value makes the query fail, so it counts as
  // absent instead of being cut.
  DWORD size = kAccountValueChars * sizeof(WCHAR);
  const LONG status = RegQueryValueExW(key, path, nullptr, &type, reinterpret_cast<BYTE*>(stored), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    // The query may have filled the buffer before the type is rejected, so the failure path wipes
    // it too. The caller's value is left untouched.
    WipeWide(stored, kAccountValueChars + 1);
    return false;
  }
  stored[kAccountValueChars] = 0;
  std::memcpy(value, stored, kAccountValueChars * sizeof(WCHAR));
  // A stored value that fills all 33 characters without a terminator loses its last one here.
  value[kAccountValueChars - 1] = 0;
  WipeWide(stored, kAccountValueChars + 1);
  return true;
}

// Loads the account password of the per-user store into the job's PrinterData (setting 1096
// keeps it protected there). The store holds the protected text; an earlier version stored it
// in clear, which is taken as it is.
void LoadAccountPassword(RenderPdev* pdev) {
  WCHAR stored[kAccountValueChars] = {};
  // Leaving early needs no wipe, because ReadAccountValue copies nothing into stored when it
  // returns false.
  if (!ReadAccountValue(pdev, u"PASSWORD", stored)) return;
  WCHAR clear[kAccountValueChars] = {};
  bool ok = true;
  if (LumoIsProtectedText(stored, kAccountValueChars)) {
    DWORD written = 0;
    ok = LumoUnprotectText(stored, kAccountValueChars, clear, kAccountValueChars, &written) != FALSE;
  } else {
    std::memcpy(clear, stored, sizeof clear);
  }
  clear[kAccountValueChars - 1] = 0;
  // If the protected text can't be decoded, setting 1096 keeps what it had. Both buffers are wiped
  // either way, after SetSetting has taken the text.
  if (ok) SetTextSetting(pdev, 1096, clear);
  WipeWide(clear, kAccountValueChars);
  WipeWide(stored, kAccountValueChars);
}

// Without a stored name, setting 1027 keeps its present value, and GetJobUserName then uses that
// one.
void LoadAccountUserName(RenderPdev* pdev) {
  WCHAR name[kAccountValueChars] = {};
  if (ReadAccountValue(pdev, u"USERNAME", name)) SetTextSetting(pdev, 1027, name);
}

// A null text matches nothing. The comparison is case-sensitive, so "Unknown" is not taken for
// "UNKNOWN".
bool IsText(const WCHAR* text, const char16_t* expected) { return text != nullptr && lstrcmpW(text, expected) == 0; }

// pUserName of the spooler job, unless the spooler does not know it.
bool SpoolerJobUser(RenderPdev* pdev, char* text, std::size_t capacity) {
  DWORD needed = 0;
  // This first call has no buffer and is made only to learn the size. If it fails for another
  // reason, needed stays below the structure size and the next line gives up.
  GetJobW(pdev->printer, pdev->jobId, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W) || needed > 64 * 1024) return false;
  auto* block = static_cast<BYTE*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, needed));
  if (block == nullptr) return false;
  bool found = false;
  // If the job's data has grown since the size was asked, this call fails and the job counts as
  // having no user.
  if (GetJobW(pdev->printer, pdev->jobId, 1, block, needed, &needed)) {
    const auto* job = reinterpret_cast<const JOB_INFO_1W*>(block);
    if (job->pUserName != nullptr && job->pUserName[0] != 0 && !IsText(job->pUserName, u"UNKNOWN")) {
      // pUserName points into block, so it has to be converted before the block is freed.
      found = detail::WideToAnsi(job->pUserName, text, capacity) > 0;
    }
  }
  HeapFree(pdev->heap, 0, block);
  return found;
}

// This value belongs to the machine and not to the job, and GetWindowsUserName asks for it only
// after SpoolerJobUser has found nothing.
bool WinlogonDefaultUser(char* text, std::size_t capacity) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0, KEY_READ,
                    &key) != ERROR_SUCCESS) {
    return false;
  }
  // The extra character stays outside the size given to the query, so a value stored without a
  // terminator still ends inside the buffer.
  WCHAR name[kPjlIdentitySize + 1] = {};
  DWORD type = 0;
  DWORD size = kPjlIdentitySize * sizeof(WCHAR);
  const LONG status = RegQueryValueExW(key, u"DefaultUserName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  name[kPjlIdentitySize] = 0;
  if (status != ERROR_SUCCESS || type != REG_SZ || name[0] == 0) return false;
  return detail::WideToAnsi(name, text, capacity) > 0;
}

bool LogonUser(char* text, std::size_t capacity) {
  WCHAR name[UNLEN + 2] = {};
  bool ok = false;
  // Right after logon the service account may still answer; ask again briefly.
  for (DWORD attempt = 0; attempt < kGetUserNameTries; ++attempt) {
    // GetUserNameW overwrites the count with the length it wrote, so it is set again for each
    // attempt.
    DWORD chars = UNLEN + 1;
    ok = GetUserNameW(name, &chars) != FALSE;
    name[UNLEN + 1] = 0;
    // A failure or any name other than SYSTEM ends the loop at once. If all three attempts answer
    // SYSTEM, that name is the result.
    if (!ok || !IsText(name, u"SYSTEM")) break;
    if (attempt + 1 < kGetUserNameTries) Sleep(1);
  }
  return ok && name[0] != 0 && detail::WideToAnsi(name, text, capacity) > 0;
}

}  // namespace

void GetWindowsUserName(RenderPdev* pdev, char* text, std::size_t capacity) {
  if (pdev == nullptr || text == nullptr || capacity == 0) return;
  // The sources write to a local buffer, so when all three fail the caller's text, usually a
  // default loaded before, is unchanged. The first source that succeeds stops the search.
  char found[kPjlIdentitySize] = {};
  if (SpoolerJobUser(pdev, found, sizeof found) || WinlogonDefaultUser(found, sizeof found) ||
      LogonUser(found, sizeof found)) {
    detail::CopyAnsi(found, text, capacity);
  }
}

void GetJobUserName(RenderPdev* pdev, char* text, std::size_t capacity) {
  if (text == nullptr || capacity == 0) return;
  LoadDefault(kStringUnknownUser, text, capacity);
  if (pdev == nullptr) return;
  // Setting 1051 chooses the source: 0 takes the Windows user, 1 the account name. Other values
  // empty the text, replacing the default loaded above.
  switch (GetPdevSetting(pdev, 1051)) {
    case 0:
      GetWindowsUserName(pdev, text, capacity);
      LoadAccountPassword(pdev);
      break;
    case 1: {
      // This must come before setting 1027 is read below, since it puts the per-user name there.
      LoadAccountUserName(pdev);
      LoadAccountPassword(pdev);
      const auto name = reinterpret_cast<const WCHAR*>(GetPdevSettingChecked(pdev, 1027));
      if (name != nullptr) detail::WideToAnsi(name, text, capacity);
      break;
    }
    default:
      text[0] = '\0';
      break;
  }
}

void GetJobHostName(RenderPdev* pdev, char* text, std::size_t capacity) {
  if (text == nullptr || capacity == 0) return;
  LoadDefault(kStringDefaultHost, text, capacity);
  if (pdev == nullptr) return;
  // Setting 1067 chooses the source: 0 is the computer name, 1 the text in setting 1068. Any other
  // value gives an empty host, not the default.
  switch (GetPdevSetting(pdev, 1067)) {
    case 0: {
      WCHAR name[kPjlIdentitySize] = {};
      // The count is in characters and includes the terminator. If the call fails, the default
      // host text remains.
      DWORD chars = kPjlIdentitySize;
      if (GetComputerNameW(name, &chars)) {
        name[kPjlIdentitySize - 1] = 0;
        detail::WideToAnsi(name, text, capacity);
      }
      break;
    }
    case 1: {
      const auto name = reinterpret_cast<const WCHAR*>(GetPdevSettingChecked(pdev, 1068));
      if (name != nullptr) detail::WideToAnsi(name, text, capacity);
      break;
    }
    default:
      text[0] = '\0';
      break;
  }
}

void GetJobUserId(RenderPdev* pdev, char* text, std::size_t capacity) {
  if (text == nullptr || capacity == 0) return;
  LoadDefault(kStringUnknownUserId, text, capacity);
  // The user id ignores setting 1051 and loads no account values. A null pdev is handled inside
  // the call and leaves the default.
  GetWindowsUserName(pdev, text, capacity);
}

void GetJobTrayName(RenderPdev* pdev, char* text, std::size_t capacity) {
  if (text == nullptr || capacity == 0) return;
  LoadDefault(kStringUnknownTray, text, capacity);
  if (pdev == nullptr) return;
  core::ModelDatabase* database = core::OpenModelDatabase(pdev->printer);
  if (database == nullptr) return;
  const WORD tray = GetPdevSettingWord(pdev, 265);
  WORD kind = 0;
  core::ModelDbNode* node = nullptr;
  // The value of setting 265 is the item looked up in the tray list. A failed lookup or a node
  // without a name keeps the default text.
  if (core::ReadSettingItem(1, &database->main, &database->linked, kListOutputTrays, &tray, &kind, &node) ==
          core::kModelDbOk &&
      node != nullptr && node->name != nullptr) {
    detail::WideToAnsi(node->name, text, capacity);
  }
  // The node is checked apart from the status, so one handed back by a failed read is freed as
  // well. Its name must be converted before this, and the database is closed last.
  if (node != nullptr) core::FreeModelDbNode(&node, -1);
  core::CloseAllocatedModelDatabase(database);
}

void GetJobClientId(RenderPdev* pdev, const char* portName, const char* documentName, const char* trayName,
                    const char* printerName, const char* userName, char* clientId, std::size_t capacity) {
  if (clientId == nullptr || capacity == 0) return;
  clientId[0] = '\0';
  if (pdev == nullptr) return;
  // A monitor job left by an earlier job of this device is never handed on.
  if (pdev->monitorJob != nullptr) {
    core::ReleaseVigil(pdev->monitorJob);
    pdev->monitorJob = nullptr;
  }
  // Setting 331 decides between two exclusive sources. When it is set, the id can come only from
  // the monitor, and the result is empty if setting 1025 is not 1 or the monitor is unavailable.
  // When it is 0, the application's text in setting 357 is used.
  const bool jobAsks = GetPdevSetting(pdev, 331) != 0;
  if (GetPdevSetting(pdev, 1025) == 1 && jobAsks && core::IsVigilAvailable()) {
    // The monitor's records hold shorter texts than the header: cut to what they take.
    char printer[256], user[64];
    detail::CopyAnsi(printerName, printer, sizeof printer);
    detail::CopyAnsi(userName, user, sizeof user);
    char jobId[core::kVigilJobIdSize] = {};
    HANDLE handle = nullptr;
    if (core::CreateVigilJobId(&handle, jobId, portName != nullptr ? portName : "",
                               documentName != nullptr ? documentName : "", trayName != nullptr ? trayName : "",
                               printer, user) == core::kVigilOk) {
      // The device now owns the handle, and the next call of this method releases it. On failure
      // the handle is released here and the client id stays empty, without falling back to setting
      // 357.
      pdev->monitorJob = handle;
      detail::CopyAnsi(jobId, clientId, capacity);
    } else if (handle != nullptr) {
      core::ReleaseVigil(handle);
    }
    return;
  }
  if (jobAsks) return;
  // The application's client id is used once.
  const auto text = reinterpret_cast<const char*>(GetPdevSettingChecked(pdev, 357));
  if (text == nullptr || text[0] == '\0') return;
  detail::CopyAnsi(text, clientId, capacity);
  const WCHAR* empty = u"";
  // The text is cleared after the copy, so a later job does not find the same id. Size 2 is the
  // UTF-16 terminator alone.
  core::SetSetting(357, pdev->Devmode(), pdev->printerData, core::kSettingText, 2, &empty);
}

}  // namespace lumo::render

// The registry database: one SQLite connection per process, following the machine root,
// and the key and value records the registry functions work on.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "win32/registry.h"

struct sqlite3;

namespace lumo::platform::detail::registry {

using KeyId = std::int64_t;
// Rows of the two stored roots; every other key hangs below one of them.
inline constexpr KeyId kMachineRoot = 1;
inline constexpr KeyId kUsersRoot = 2;

inline constexpr std::size_t kMaxKeyNameChars = 255;
inline constexpr std::size_t kMaxValueNameChars = 16383;
inline constexpr DWORD kMaxValueBytes = 64u * 1024u * 1024u;

// Holds the registry lock for one call and an open connection for the current machine root.
class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ERROR_SUCCESS, or why the database cannot be used (ERROR_BADDB, ERROR_CANTOPEN ...).
  LONG status() const { return status_; }
  sqlite3* db() const;
  // Changes whenever the connection is opened on another root or closed, so that key
  // handles of an earlier database are recognised.
  std::uint64_t generation() const;

  // Runs fn inside BEGIN IMMEDIATE ... COMMIT (fn's error rolls back; nothing is written).
  // A transaction that changed nothing (opening an existing key) counts as a read.
  LONG Write(const std::function<LONG()>& fn);
  // Runs fn inside a read transaction, so that its statements see one state.
  LONG Read(const std::function<LONG()>& fn);

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  LONG status_;
  int changesBefore_ = 0;
};

// Closes the connection (reset, tests).
void CloseDatabase();
void SetBusyTimeout(DWORD milliseconds);
// Write failure injection (tests): after `allowed` more writes, writes fail with `error`.
void InjectWriteFailure(DWORD allowed, LONG error);

// A key's stored name and its folded form, the one used for lookups.
struct Name {
  std::string original;  // UTF-8
  std::string folded;    // UTF-8 of the case-folded name
};
// Checks a key or value name (no lone surrogate, not too long) and builds its two forms.
LONG MakeName(std::u16string_view name, std::size_t maxChars, Name* out);

// Key records. Each answers ERROR_SUCCESS or a mapped database error.
LONG FindChild(sqlite3* db, KeyId parent, const Name& name, KeyId* child);  // ERROR_FILE_NOT_FOUND when absent
LONG CreateChild(sqlite3* db, KeyId parent, const Name& name, KeyId* child);
LONG KeyExists(sqlite3* db, KeyId key);  // ERROR_KEY_DELETED when gone
LONG CountChildren(sqlite3* db, KeyId key, std::int64_t* count);
LONG DeleteKeyRecord(sqlite3* db, KeyId key);
LONG TouchKey(sqlite3* db, KeyId key);
LONG KeyWriteTime(sqlite3* db, KeyId key, std::int64_t* fileTime);
// The index-th child in sorted (folded) order; ERROR_NO_MORE_ITEMS past the end.
LONG ChildAt(sqlite3* db, KeyId parent, DWORD index, std::u16string* name, std::int64_t* fileTime);

struct StoredValue {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};
// Value records; lookups by folded name.
LONG GetValue(sqlite3* db, KeyId key, const Name& name, StoredValue* value);  // ERROR_FILE_NOT_FOUND when absent
LONG PutValue(sqlite3* db, KeyId key, const Name& name, DWORD type, const BYTE* data, DWORD size);
LONG RemoveValue(sqlite3* db, KeyId key, const Name& name);             // ERROR_FILE_NOT_FOUND when absent
LONG ValueAt(sqlite3* db, KeyId key, DWORD index, StoredValue* value);  // ERROR_NO_MORE_ITEMS past the end

struct KeyInfo {
  DWORD subKeys = 0;
  DWORD maxSubKeyChars = 0;
  DWORD values = 0;
  DWORD maxValueNameChars = 0;
  DWORD maxValueBytes = 0;
  std::int64_t writeTime = 0;
};
LONG QueryKeyInfo(sqlite3* db, KeyId key, KeyInfo* info);

// Checkpoints the write-ahead log into the database file.
LONG Flush(sqlite3* db);

}  // namespace lumo::platform::detail::registry

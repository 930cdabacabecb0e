// Key and value records of the registry database: lookups by folded name, sorted enumeration.
#include <algorithm>
#include <chrono>

#include "internal/text.h"
#include "registry/registry_sql.h"
#include "registry/registry_store.h"

namespace lumo::platform::detail::registry {
namespace {

// Now as a FILETIME count (100 ns since 1601).
std::int64_t NowFileTime() {
  using namespace std::chrono;
  constexpr std::int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100 ns
  auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return since1970 + kEpochDifference;
}

// The end of a statement that changes rows: ERROR_SUCCESS or the mapped write error.
LONG Done(int rc) { return rc == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(rc, true); }

bool HasLoneSurrogate(std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return true;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

void ReadValueRow(const Statement& s, int firstCol, StoredValue* value) {
  value->name = FromUtf8(s.Text(firstCol));
  value->type = static_cast<DWORD>(s.Int(firstCol + 1));
  std::size_t size = 0;
  const unsigned char* p = s.Blob(firstCol + 2, &size);
  value->data.assign(p, p + (p != nullptr ? size : 0));
}

}  // namespace

LONG MakeName(std::u16string_view name, std::size_t maxChars, Name* out) {
  // The stored text is UTF-8; a lone surrogate has no exact form there.
  if (name.size() > maxChars || HasLoneSurrogate(name)) return ERROR_INVALID_PARAMETER;
  out->original = ToUtf8(name);
  out->folded = ToUtf8(FoldCase(name));
  return ERROR_SUCCESS;
}

LONG FindChild(sqlite3* db, KeyId parent, const Name& name, KeyId* child) {
  Statement s(db, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
  s.Bind(1, parent);
  s.Bind(2, name.folded);
  int rc = s.Step();
  if (rc == SQLITE_ROW) {
    *child = s.Int(0);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : MapSqlite(rc, false);
}

LONG CreateChild(sqlite3* db, KeyId parent, const Name& name, KeyId* child) {
  Statement s(db, "INSERT INTO keys(parent, name, folded, written) VALUES(?1, ?2, ?3, ?4)");
  s.Bind(1, parent);
  s.Bind(2, name.original);
  s.Bind(3, name.folded);
  s.Bind(4, NowFileTime());
  LONG status = Done(s.Step());
  if (status == ERROR_SUCCESS) *child = sqlite3_last_insert_rowid(db);
  return status;
}

LONG KeyExists(sqlite3* db, KeyId key) {
  Statement s(db, "SELECT 1 FROM keys WHERE id = ?1");
  s.Bind(1, key);
  int rc = s.Step();
  if (rc == SQLITE_ROW) return ERROR_SUCCESS;
  return rc == SQLITE_DONE ? ERROR_KEY_DELETED : MapSqlite(rc, false);
}

LONG CountChildren(sqlite3* db, KeyId key, std::int64_t* count) {
  Statement s(db, "SELECT count(*) FROM keys WHERE parent = ?1");
  s.Bind(1, key);
  int rc = s.Step();
  if (rc != SQLITE_ROW) return MapSqlite(rc, false);
  *count = s.Int(0);
  return ERROR_SUCCESS;
}

LONG DeleteKeyRecord(sqlite3* db, KeyId key) {
  Statement values(db, "DELETE FROM vals WHERE key = ?1");
  values.Bind(1, key);
  LONG status = Done(values.Step());
  if (status != ERROR_SUCCESS) return status;
  Statement k(db, "DELETE FROM keys WHERE id = ?1");
  k.Bind(1, key);
  return Done(k.Step());
}

LONG TouchKey(sqlite3* db, KeyId key) {
  Statement s(db, "UPDATE keys SET written = ?2 WHERE id = ?1");
  s.Bind(1, key);
  s.Bind(2, NowFileTime());
  return Done(s.Step());
}

LONG KeyWriteTime(sqlite3* db, KeyId key, std::int64_t* fileTime) {
  Statement s(db, "SELECT written FROM keys WHERE id = ?1");
  s.Bind(1, key);
  int rc = s.Step();
  if (rc == SQLITE_ROW) {
    *fileTime = s.Int(0);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_KEY_DELETED : MapSqlite(rc, false);
}

LONG ChildAt(sqlite3* db, KeyId parent, DWORD index, std::u16string* name, std::int64_t* fileTime) {
  Statement s(db, "SELECT name, written FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
  s.Bind(1, parent);
  s.Bind(2, static_cast<std::int64_t>(index));
  int rc = s.Step();
  if (rc == SQLITE_ROW) {
    *name = FromUtf8(s.Text(0));
    *fileTime = s.Int(1);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_NO_MORE_ITEMS : MapSqlite(rc, false);
}

LONG GetValue(sqlite3* db, KeyId key, const Name& name, StoredValue* value) {
  Statement s(db, "SELECT name, type, data FROM vals WHERE key = ?1 AND folded = ?2");
  s.Bind(1, key);
  s.Bind(2, name.folded);
  int rc = s.Step();
  if (rc == SQLITE_ROW) {
    ReadValueRow(s, 0, value);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : MapSqlite(rc, false);
}

LONG PutValue(sqlite3* db, KeyId key, const Name& name, DWORD type, const BYTE* data, DWORD size) {
  // An existing value keeps the spelling it was created with, as the system's registry does.
  Statement s(db,
              "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
              " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
  s.Bind(1, key);
  s.Bind(2, name.original);
  s.Bind(3, name.folded);
  s.Bind(4, static_cast<std::int64_t>(type));
  s.BindBlob(5, data, size);
  LONG status = Done(s.Step());
  return status == ERROR_SUCCESS ? TouchKey(db, key) : status;
}

LONG RemoveValue(sqlite3* db, KeyId key, const Name& name) {
  Statement s(db, "DELETE FROM vals WHERE key = ?1 AND folded = ?2");
  s.Bind(1, key);
  s.Bind(2, name.folded);
  LONG status = Done(s.Step());
  if (status != ERROR_SUCCESS) return status;
  if (sqlite3_changes(db) == 0) return ERROR_FILE_NOT_FOUND;
  return TouchKey(db, key);
}

LONG ValueAt(sqlite3* db, KeyId key, DWORD index, StoredValue* value) {
  Statement s(db, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY folded LIMIT 1 OFFSET ?2");
  s.Bind(1, key);
  s.Bind(2, static_cast<std::int64_t>(index));
  int rc = s.Step();
  if (rc == SQLITE_ROW) {
    ReadValueRow(s, 0, value);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_NO_MORE_ITEMS : MapSqlite(rc, false);
}

LONG QueryKeyInfo(sqlite3* db, KeyId key, KeyInfo* info) {
  LONG status = KeyWriteTime(db, key, &info->writeTime);
  if (status != ERROR_SUCCESS) return status;
  {
    Statement s(db, "SELECT name FROM keys WHERE parent = ?1");
    s.Bind(1, key);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
      ++info->subKeys;
      info->maxSubKeyChars = std::max(info->maxSubKeyChars, static_cast<DWORD>(FromUtf8(s.Text(0)).size()));
    }
    if (rc != SQLITE_DONE) return MapSqlite(rc, false);
  }
  Statement s(db, "SELECT name, length(data) FROM vals WHERE key = ?1");
  s.Bind(1, key);
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    ++info->values;
    info->maxValueNameChars = std::max(info->maxValueNameChars, static_cast<DWORD>(FromUtf8(s.Text(0)).size()));
    info->maxValueBytes = std::max(info->maxValueBytes, static_cast<DWORD>(s.Int(1)));
  }
  return rc == SQLITE_DONE ? ERROR_SUCCESS : MapSqlite(rc, false);
}

LONG Flush(sqlite3* db) {
  int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return rc == SQLITE_OK ? ERROR_SUCCESS : MapSqlite(rc, true);
}

}  // namespace lumo::platform::detail::registry

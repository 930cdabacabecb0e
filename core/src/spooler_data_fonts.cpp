// The font substitution table: pairs of (TrueType family, device font) UTF-16 strings ended by
// an empty string, stored by the user interface or built from the model's device fonts.
#include <cstring>

#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"

namespace lumo::core {
namespace {

constexpr std::size_t kInitialTableBytes = 1279;
constexpr std::size_t kTableGrowth = 1280;

std::size_t Length(const WCHAR* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// A growing zero-filled block of UTF-16 strings.
class TableBuilder {
 public:
  ~TableBuilder() { TrackedFree(block_); }
  bool Init() {
    block_ = static_cast<BYTE*>(TrackedAlloc(kInitialTableBytes));
    capacity_ = kInitialTableBytes;
    return block_ != nullptr;
  }
  // Appends a string with its terminator, keeping at least two zero bytes free behind it.
  bool Append(const WCHAR* text) {
    const std::size_t bytes = 2 * Length(text) + 2;
    while (capacity_ - used_ < bytes + 2) {
      auto* grown = static_cast<BYTE*>(TrackedAlloc(capacity_ + kTableGrowth));
      if (grown == nullptr) return false;
      std::memcpy(grown, block_, used_);
      TrackedFree(block_);
      block_ = grown;
      capacity_ += kTableGrowth;
    }
    std::memcpy(block_ + used_, text, bytes);
    used_ += bytes;
    return true;
  }
  WCHAR* Release() {
    BYTE* block = block_;
    block_ = nullptr;
    return reinterpret_cast<WCHAR*>(block);  // the empty string after the pairs is zero fill
  }

 private:
  BYTE* block_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

}  // namespace

bool IsFontSubstitutionTableWhole(const BYTE* table, DWORD byteCount) {
  if (table == nullptr || byteCount < 2 || byteCount % 2 != 0) return false;
  // Walk the strings; the table is whole when an empty string starts inside it.
  const DWORD chars = byteCount / 2;
  DWORD at = 0;
  while (at < chars) {
    WCHAR c;
    std::memcpy(&c, table + 2 * at, 2);
    if (c == 0) return true;  // the empty string that ends the table
    // Skip this string, which must end inside the table.
    while (at < chars) {
      std::memcpy(&c, table + 2 * at, 2);
      ++at;
      if (c == 0) break;
      if (at == chars) return false;
    }
  }
  return false;
}

WCHAR* BuildFontSubstitutionTable(ModelDatabase* database) {
  if (database == nullptr) return nullptr;
  TableBuilder table;
  if (!table.Init()) return nullptr;
  for (WORD n = 1;; ++n) {
    WORD kind = 0;
    ModelDbNode* choice = nullptr;
    const ModelDbStatus read =
        ReadSettingChoiceByIndex(1, &database->main, &database->linked, kListDeviceFonts, n, &kind, &choice);
    if (read == kModelDbNotFound) break;  // past the last choice
    if (read != kModelDbOk || choice == nullptr) return nullptr;
    ModelDbNode* font = nullptr;
    WORD fontKind = 0;
    const ModelDbStatus target = ReadChoiceTarget(0, &database->main, &database->linked, choice, &fontKind, &font);
    FreeModelDbNode(&choice, -1);
    if (target == kModelDbNotFound || (target == kModelDbOk && font == nullptr)) continue;  // no target: skipped
    if (target != kModelDbOk || fontKind != 11 || font->name == nullptr) {
      FreeModelDbNode(&font, -1);
      return nullptr;
    }
    const auto* device = reinterpret_cast<const DeviceFontNode*>(font);
    bool ok = true;
    for (WORD f = 0; ok && f < device->families.count; ++f) {
      const WCHAR* family = device->families.items[f];
      if (family == nullptr) continue;
      ok = table.Append(family) && table.Append(font->name);
    }
    FreeModelDbNode(&font, -1);
    if (!ok) return nullptr;
  }
  return table.Release();
}

WCHAR* LoadFontSubstitutionTable(HANDLE printer, DWORD unused) {
  DWORD count = 0;
  BYTE* blob = nullptr;
  if (ReadPrinterDataBlob(printer, &count, kBlobFontSubTable, unused, &blob, 0)) {
    // A stored table of odd length or without its closing empty string would be walked past
    // its end: the model's table is used instead.
    if (IsFontSubstitutionTableWhole(blob, count) && !(count >= 2 && blob[0] == 0 && blob[1] == 0)) {
      return reinterpret_cast<WCHAR*>(blob);
    }
    TrackedFree(blob);
  }
  ModelDatabase* database = OpenModelDatabase(printer);
  if (database == nullptr) return nullptr;
  WCHAR* table = BuildFontSubstitutionTable(database);
  CloseAllocatedModelDatabase(database);
  return table;
}

const WCHAR* FindSubstituteFont(const WCHAR* table, const WCHAR* name) {
  if (table == nullptr || name == nullptr) return nullptr;
  const WCHAR* at = table;
  while (*at != 0) {
    const WCHAR* family = at;
    at += Length(at) + 1;
    const WCHAR* device = at;
    if (*device == 0) return nullptr;  // a family without its device font ends the table
    at += Length(at) + 1;
    std::size_t i = 0;
    while (family[i] != 0 && family[i] == name[i]) ++i;
    if (family[i] == 0 && name[i] == 0) return device;
  }
  return nullptr;
}

}  // namespace lumo::core

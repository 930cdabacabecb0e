// The spooler's paper forms as the driver sees them: the model's custom paper names, kept in
// a process-wide cache, are registered with the model's form-name prefix and shown without it.
#include <cstring>
#include <mutex>

#include "lumo/core/spooler_data.h"
#include "lumo/core/text_convert.h"
#include "lumo/core/tracked_memory.h"
#include "win32/kernel.h"

namespace lumo::core {
namespace {

// Translates between the form names an application uses and the names under which the spooler
// holds a model's custom papers. A lookup adds the model's prefix to a custom paper name before
// asking the spooler, and names coming back at level 1 lose it. Custom paper names come from the
// model database into one cache, refreshed under a lock when another model image is passed in. On
// top of the two mapped calls sit helpers that run the size query, allocate the block and hand it
// over, to be released with TrackedFree.
constexpr WCHAR kHiddenMark = 0x81;
constexpr WORD kFirstCustomPaper = 262;
constexpr int kCustomPapers = 5;

struct CustomPaperCache {
  WCHAR names[kCustomPapers][kCustomPaperNameChars] = {
      u"Custom Size 1", u"Custom Size 2", u"Custom Size 3", u"Custom Size 4", u"Custom Size 5"};
  const BYTE* image = nullptr;  // identity of the model file image the names were read from
  // A null image with size 0 means no model has been read yet and the built-in names still stand.
  DWORD imageSize = 0;
  // The first number repeats the paper ids 262-266 in the order of the names array. The name
  // pointers stay null until RefreshLocked sets them.
  CustomPaperSlot slots[kCustomPapers] = {
      {262, nullptr, 1043, 1038, 1033}, {263, nullptr, 1044, 1039, 1034}, {264, nullptr, 1045, 1040, 1035},
      {265, nullptr, 1046, 1041, 1036}, {266, nullptr, 1047, 1042, 1037}};
};

// Process-wide, as the names of the model last used; refreshes are serialised.
CustomPaperCache g_papers;
std::mutex g_papersLock;

std::size_t Length(const WCHAR* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Compares character by character, so that a name shorter than the prefix is not read past.
bool StartsWith(const WCHAR* text, const WCHAR* prefix) {
  // An empty prefix matches nothing, so names pass through unchanged for a model without one.
  if (prefix[0] == 0) return false;
  for (std::size_t i = 0; prefix[i] != 0; ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

// Reads the display names of the custom papers 262-266 from the choices of setting 8.
void ReadCustomPaperNames(ModelDbReader* main, ModelDbReader* linked) {
  WORD kind = 0;
  ModelDbNode* node = nullptr;
  if (ReadSettingItem(1, main, linked, 8, nullptr, &kind, &node) != kModelDbOk || node == nullptr) return;
  const auto* list = reinterpret_cast<const ChoiceListNode*>(node);
  int found = 0;
  // The list's choices are numbered from 1. The loop ends early once five custom papers are found.
  for (WORD n = 1; n <= list->choices.count && found < kCustomPapers; ++n) {
    ModelDbNode* choice = nullptr;
    WORD choiceKind = 0;
    if (ReadListChoice(1, 0, main, linked, node, n, &choiceKind, &choice) != kModelDbOk || choice == nullptr) break;
    ModelDbNode* target = nullptr;
    WORD targetKind = 0;
    const bool read = ReadChoiceTarget(0, main, linked, choice, &targetKind, &target) == kModelDbOk;
    // Other papers of the list are skipped. The id picks the entry: 264 - 262 = 2, the third name.
    if (read && target != nullptr && targetKind == 10 && target->id >= kFirstCustomPaper &&
        target->id < kFirstCustomPaper + kCustomPapers) {
      WCHAR* entry = g_papers.names[target->id - kFirstCustomPaper];
      std::memset(entry, 0, sizeof g_papers.names[0]);
      // At most 63 characters are copied, as the bound of 64 includes the terminator. A choice
      // without a name leaves the entry empty.
      if (choice->name != nullptr) CopyWideBounded(entry, choice->name, 64);
      ++found;
    }
    FreeModelDbNode(&target, -1);
    FreeModelDbNode(&choice, -1);
    // The check comes after both frees, so a failed target read still releases the nodes of this
    // round.
    if (!read) break;
  }
  FreeModelDbNode(&node, -1);
}

// The caller must hold g_papersLock. This function must not take it itself, because std::mutex is
// not recursive.
void RefreshLocked(ModelDbReader* main, ModelDbReader* linked) {
  // Done before the early returns, so the slots point at usable names even when no model is given.
  for (int i = 0; i < kCustomPapers; ++i) g_papers.slots[i].name = g_papers.names[i];
  if (main == nullptr || main->image == nullptr) return;
  // Pointer and size identify the image, so the database is read again only when the model
  // changes.
  if (main->image == g_papers.image && main->size == g_papers.imageSize) return;
  ReadCustomPaperNames(main, linked);
  g_papers.image = main->image;
  g_papers.imageSize = main->size;
}

// The custom paper stem: the first custom paper name without its last character.
bool IsCustomPaperName(const WCHAR* name, ModelDbReader* main, ModelDbReader* linked) {
  WCHAR stem[kCustomPaperNameChars];
  {
    // The stem is copied out under the lock, so the comparison below works on its own copy and
    // needs no lock.
    std::lock_guard<std::mutex> lock(g_papersLock);
    RefreshLocked(main, linked);
    CopyWideBounded(stem, g_papers.names[0], kCustomPaperNameChars);
  }
  const std::size_t n = Length(stem);
  if (n == 0) return false;
  // With "Custom Size 1" n is 13 and the stem becomes "Custom Size " of 12 characters. "Custom
  // Size 3" then matches by its last digit, while "Custom Size 6" and "Custom Size 12" do not.
  stem[n - 1] = 0;
  const std::size_t stemChars = n - 1;
  return Length(name) == stemChars + 1 && std::memcmp(name, stem, 2 * stemChars) == 0 && name[stemChars] >= u'1' &&
         name[stemChars] <= u'5';  // the lengths are equal before the comparison reads
}

// Removes the prefix from a name inside a spooler buffer, in place.
void StripPrefix(WCHAR* name, std::size_t prefixChars) {
  const std::size_t n = Length(name);
  // Source and target overlap, hence memmove. The + 1 carries the terminator along, and the name
  // must be at least prefixChars long, which StartsWith has established for both callers.
  std::memmove(name, name + prefixChars, 2 * (n - prefixChars + 1));
}

}  // namespace

// Slots count from 1 to 5. The result points into the cache: the caller must not free it, and a
// refresh for another model rewrites the text behind it.
const WCHAR* GetCustomPaperName(ModelDbReader* main, ModelDbReader* linked, int slot) {
  if (slot < 1 || slot > kCustomPapers) return nullptr;
  std::lock_guard<std::mutex> lock(g_papersLock);
  RefreshLocked(main, linked);
  return g_papers.names[slot - 1];
}

int RefreshCustomPaperNames(ModelDbReader* main, ModelDbReader* linked) {
  std::lock_guard<std::mutex> lock(g_papersLock);
  RefreshLocked(main, linked);
  return 1;
}

// Takes no lock and does no refresh, so RefreshCustomPaperNames has to run first for the name
// pointers to be set.
const CustomPaperSlot* GetCustomPaperSlots() { return g_papers.slots; }

void GetModelFormPrefix(ModelDbReader* main, ModelDbReader* linked, WCHAR prefix[10]) {
  (void)linked;
  std::memset(prefix, 0, 10 * sizeof(WCHAR));
  char ansi[10] = {};
  // The prefix is already zeroed here, so a missing model or a failed read yields the empty
  // prefix.
  if (main == nullptr || ReadModelFormPrefix(main, ansi) != kModelDbOk) return;
  ansi[9] = '\0';
  AnsiToWideFixed(prefix, 10, ansi, 0);
}

BOOL GetFormMapped(HANDLE printer, const WCHAR* formName, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed,
                   ModelDbReader* main, ModelDbReader* linked) {
  if (formName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WCHAR prefix[10];
  GetModelFormPrefix(main, linked, prefix);
  const std::size_t prefixChars = Length(prefix);
  const std::size_t nameChars = Length(formName);
  WCHAR* lookup = static_cast<WCHAR*>(TrackedAlloc(2 * (prefixChars + nameChars + 1)));
  if (lookup == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  std::size_t at = 0;
  // Only custom paper names get the prefix; a standard form's name is looked up as given.
  if (prefixChars > 0 && IsCustomPaperName(formName, main, linked)) {
    std::memcpy(lookup, prefix, 2 * prefixChars);
    at = prefixChars;
  }
  // The terminator is not copied: TrackedAlloc returns zeroed memory, and the extra character
  // allocated above stays 0.
  std::memcpy(lookup + at, formName, 2 * nameChars);
  const BOOL ok = GetFormW(printer, lookup, level, buffer, bufferSize, needed);
  // Saved at once because the calls that follow may change it, and GetFormAlloc depends on seeing
  // ERROR_INSUFFICIENT_BUFFER.
  const DWORD error = GetLastError();
  TrackedFree(lookup);
  // Level 1 is the layout the cast assumes, so buffers of other levels go back untouched.
  if (ok && buffer != nullptr && level == 1) {
    auto* form = reinterpret_cast<FORM_INFO_1W*>(buffer);
    if (form->pName != nullptr && StartsWith(form->pName, prefix)) StripPrefix(form->pName, prefixChars);
  }
  SetLastError(error);
  return ok;
}

BOOL EnumFormsMapped(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed, DWORD* count,
                     ModelDbReader* main, ModelDbReader* linked) {
  const BOOL ok = EnumFormsW(printer, level, buffer, bufferSize, needed, count);
  // A size query or a failure returns before any other call, which leaves the spooler's last error
  // in place for EnumFormsAlloc.
  if (!ok || buffer == nullptr || level != 1 || count == nullptr) return ok;
  const DWORD error = GetLastError();
  WCHAR prefix[10];
  GetModelFormPrefix(main, linked, prefix);
  const std::size_t prefixChars = Length(prefix);
  auto* forms = reinterpret_cast<FORM_INFO_1W*>(buffer);
  for (DWORD i = 0; i < *count; ++i) {
    WCHAR* name = forms[i].pName;
    if (name == nullptr || name[0] == 0) continue;
    // A form named like a custom paper but without the prefix is not one of the model's: it
    // is marked so that it never matches one.
    if (IsCustomPaperName(name, main, linked)) {
      name[0] = kHiddenMark;
    } else if (StartsWith(name, prefix)) {
      StripPrefix(name, prefixChars);
    }
  }
  SetLastError(error);
  return ok;
}

int EnumFormsAlloc(HANDLE printer, FORM_INFO_1W** forms, DWORD* needed, DWORD* count, ModelDbReader* main,
                   ModelDbReader* linked) {
  if (forms == nullptr || needed == nullptr || count == nullptr) return kFormNoMemory;
  *forms = nullptr;
  *needed = 0;
  *count = 0;
  // The first call has no buffer and must fail with ERROR_INSUFFICIENT_BUFFER. Success here would
  // mean there is nothing to list, and it is reported as kFormFailed.
  if (EnumFormsMapped(printer, 1, nullptr, 0, needed, count, main, linked) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || *needed == 0) {
    return kFormFailed;
  }
  auto* block = static_cast<BYTE*>(TrackedAlloc(*needed));
  if (block == nullptr) return kFormNoMemory;
  if (!EnumFormsMapped(printer, 1, block, *needed, needed, count, main, linked)) {
    TrackedFree(block);
    *count = 0;
    return kFormFailed;
  }
  *forms = reinterpret_cast<FORM_INFO_1W*>(block);
  return kFormOk;
}

int GetFormAlloc(HANDLE printer, const WCHAR* name, FORM_INFO_1W** form, ModelDbReader* main, ModelDbReader* linked) {
  if (form == nullptr) return kFormNoMemory;
  *form = nullptr;
  DWORD needed = 0;
  if (GetFormMapped(printer, name, 1, nullptr, 0, &needed, main, linked)) return kFormFailed;
  // Any other error, including a null name, comes back as kFormNotFound.
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return kFormNotFound;
  auto* block = static_cast<BYTE*>(TrackedAlloc(needed));
  if (block == nullptr) return kFormNoMemory;
  if (!GetFormMapped(printer, name, 1, block, needed, &needed, main, linked)) {
    TrackedFree(block);
    return kFormFailed;
  }
  *form = reinterpret_cast<FORM_INFO_1W*>(block);
  return kFormOk;
}

int GetFormByIndex(HANDLE printer, DWORD index, FORM_INFO_1W** form, ModelDbReader* main, ModelDbReader* linked) {
  if (form == nullptr || index == 0) return kFormNoMemory;
  *form = nullptr;
  FORM_INFO_1W* forms = nullptr;
  DWORD needed = 0;
  DWORD count = 0;
  const int listed = EnumFormsAlloc(printer, &forms, &needed, &count, main, linked);
  if (listed != kFormOk) return listed == kFormNoMemory ? kFormNoMemory : kFormFailed;
  if (count == 0) {
    TrackedFree(forms);
    return kFormFailed;
  }
  if (index > count) {
    TrackedFree(forms);
    return kFormNotFound;
  }
  // A reference into the list, so forms may be freed only after the structure and its name are
  // copied.
  const FORM_INFO_1W& chosen = forms[index - 1];
  const std::size_t nameChars = chosen.pName != nullptr ? Length(chosen.pName) : 0;
  // One block holds the structure, then the name and its terminator, so a single TrackedFree
  // releases all of it. A form without a name gets an empty string.
  auto* block = static_cast<BYTE*>(TrackedAlloc(sizeof(FORM_INFO_1W) + 2 * nameChars + 2));
  if (block == nullptr) {
    TrackedFree(forms);
    return kFormNoMemory;
  }
  auto* copy = reinterpret_cast<FORM_INFO_1W*>(block);
  *copy = chosen;
  copy->pName = reinterpret_cast<WCHAR*>(block + sizeof(FORM_INFO_1W));
  if (nameChars > 0) std::memcpy(copy->pName, chosen.pName, 2 * nameChars);
  TrackedFree(forms);
  *form = copy;
  return kFormOk;
}

int GetFormSize(HANDLE printer, const WCHAR* formName, DWORD index, WORD sizes[6], ModelDbReader* main,
                ModelDbReader* linked) {
  // The name takes precedence; the index, counted from 1, is used only when formName is null.
  if (sizes == nullptr || (formName == nullptr && index == 0)) return kFormNoMemory;
  FORM_INFO_1W* form = nullptr;
  const int found = formName != nullptr ? GetFormAlloc(printer, formName, &form, main, linked)
                                        : GetFormByIndex(printer, index, &form, main, linked);
  if (found != kFormOk) return found;
  const LONG values[6] = {form->Size.cx, form->Size.cy, form->ImageableArea.left, form->ImageableArea.top,
                          form->ImageableArea.right, form->ImageableArea.bottom};
  // The spooler gives thousandths of a millimetre and the result is in tenths: A4's 210000 by
  // 297000 becomes 2100 by 2970.
  for (int i = 0; i < 6; ++i) sizes[i] = static_cast<WORD>(values[i] / 100);
  TrackedFree(form);
  return kFormOk;
}

}  // namespace lumo::core

// Opening the file pair of a model, the model-wide values of the information block,
// the item kind behind each setting id, and the country rule of the paper default.
#include <atomic>
#include <cstring>

#include "lumo/core/model_db.h"
#include "lumo/core/tracked_memory.h"
#include "model_db_internal.h"
#include "win32/kernel.h"

namespace lumo::core {

using namespace detail;

namespace {

// Both ends belong to the range, so a single id is written as a pair of equal numbers.
struct IdRange {
  WORD first;
  WORD last;
};

// Settings whose item is the choice list of the same id.
constexpr IdRange kChoiceListIds[] = {
    {7, 8},       {11, 14},     {16, 16},     {18, 18},     {23, 23},     {259, 271},   {273, 279},
    {294, 310},   {316, 329},   {331, 335},   {337, 337},   {341, 345},   {352, 356},   {359, 367},
    {369, 371},   {373, 373},   {375, 383},   {396, 397},   {400, 401},   {404, 423},   {426, 437},
    {512, 544},   {1025, 1025}, {1028, 1032}, {1051, 1051}, {1061, 1061}, {1063, 1063}, {1065, 1067},
    {1069, 1070}, {1093, 1094}, {1097, 1097}, {0x8004, 0x800A},
};
// Groups of four settings that share the list of their last id.
constexpr IdRange kSharedListGroups[] = {{281, 284}, {285, 288}, {289, 292}, {384, 387}, {388, 391}, {392, 395}};

// Country code of the user; -1 until first read.
std::atomic<long long> countryCode{-1};

bool InRanges(WORD id, const IdRange* ranges, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (ranges[i].first <= id && id <= ranges[i].last) return true;
  }
  return false;
}

// Position of a field of the information block (B-relative) after checking that its
// `width` bytes lie inside the block and the image.
ModelDbStatus SeekInfoField(ModelDbReader* main, DWORD fromB, DWORD width) {
  DWORD length = 0;
  WORD n = 0;
  // The block starts with a variable part: a u16 count n at 234, then n two-byte entries from 236.
  // The fixed fields follow, so their place has to be worked out from n on each call.
  if (SeekTo(main, kInfoLengthOffset) != kModelDbOk || ReadU32(main, &length) != kModelDbOk ||
      SeekTo(main, 234) != kModelDbOk || ReadU16(main, &n) != kModelDbOk) {
    return kModelDbFailure;
  }
  // With n = 3, the four bytes at fromB = 59 start at 236 + 6 + 59 = 301 and end at 305, so the
  // block length must be at least 305 - 228 = 77. The 64-bit sum cannot wrap for a large fromB.
  unsigned long long field = 236ull + 2ull * n + fromB;
  if (field + width > static_cast<unsigned long long>(kInfoOffset) + length) return kModelDbFailure;
  // The first seek only proves that the end of the field lies in the image; the second one sets
  // the position the caller reads from.
  return SeekTo(main, field + width) == kModelDbOk ? SeekTo(main, field) : kModelDbFailure;
}

ModelDbStatus ReadInfoBytes(ModelDbReader* main, DWORD fromB, DWORD width, void* out) {
  if (main == nullptr || out == nullptr || SeekInfoField(main, fromB, width) != kModelDbOk) return kModelDbFailure;
  return ReadModelDbBytes(main, out, width);
}

// Separators and colons are refused, so the name cannot bring in a directory, a drive or a stream.
// An empty name passes; the caller tests for that itself.
bool IsPlainFileName(const WCHAR* name) {
  for (const WCHAR* p = name; *p != 0; ++p) {
    if (*p == u'\\' || *p == u'/' || *p == u':') return false;
  }
  return true;
}

}  // namespace

// Meant for failed calls only: kModelDbOk has no case of its own and would come out as
// kQueryFailure.
int MapModelDbStatus(ModelDbStatus status) {
  if (status == kModelDbNotFound) return kQueryNotFound;
  if (status == kModelDbNoMemory) return kQueryNoMemory;
  return kQueryFailure;
}

// Returns the section kind that answers a setting and, through itemId, the id to look up there. An
// unknown setting gives 0 for both, which callers take as "no item".
WORD GetSettingItemKind(WORD settingId, WORD* itemId) {
  WORD id = settingId;
  WORD kind = 0;
  if (settingId == 1 || settingId == 258) {
    kind = kNodeHeader;
  } else if (InRanges(settingId, kChoiceListIds, std::size(kChoiceListIds))) {
    kind = kNodeChoiceList;
  } else if (InRanges(settingId, kSharedListGroups, std::size(kSharedListGroups))) {
    kind = kNodeChoiceList;
    // The group's last id replaces the setting's own: 282 falls in {281, 284}, so its list is
    // looked up as 284.
    for (const IdRange& group : kSharedListGroups) {
      if (group.first <= settingId && settingId <= group.last) id = group.last;
    }
  } else if ((settingId >= 769 && settingId <= 798) || settingId == 800 || settingId == 801) {
    kind = kNodeOptionList;
  } else if (settingId == kListPapers) {
    kind = kNodePaper;
  } else if (settingId == kListInputSources) {
    kind = kNodeInputSource;
  } else if (settingId == kListOutputBins) {
    kind = kNodeOutputBin;
  }
  if (itemId != nullptr) *itemId = kind == 0 ? 0 : id;
  return kind;
}

// ---- Country rule ----

DWORD LoadModelDbCountryCode() {
  WCHAR text[16] = {};
  DWORD code = 0;
  int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16);
  // Parsing stops at the first non-digit, the terminator included. A failed locale call returns
  // length 0, so code 0 is stored and the call is not repeated by GetModelDbCountryCode.
  for (int i = 0; i < length && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    code = code * 10 + static_cast<DWORD>(text[i] - u'0');
    // Stopping here keeps the next multiplication by ten inside 32 bits.
    if (code > 0xFFFFFF) break;
  }
  countryCode.store(code);
  return code;
}

// The cache is wider than a DWORD, so no country code can be mistaken for the -1 that means "not
// read yet". Threads that race on the first call merely read the locale twice.
DWORD GetModelDbCountryCode() {
  long long code = countryCode.load();
  return code < 0 ? LoadModelDbCountryCode() : static_cast<DWORD>(code);
}

void SetModelDbCountryCode(DWORD country) { countryCode.store(country); }

// For example, 52 and 502 give 1, while 49 and the failure code 0 give 9.
WORD CountryDefaultPaper(DWORD country) {
  bool letter = country == 1 || country == 2 || (country >= 50 && country <= 59) || (country >= 500 && country <= 599);
  return letter ? 1 : 9;
}

// ---- Opening ----

ModelDbStatus OpenModelDbFiles(const WCHAR* path, ModelDbReader* main, ModelDbReader* linked) {
  if (path == nullptr || main == nullptr || linked == nullptr) return kModelDbFailure;
  *main = ModelDbReader{};
  *linked = ModelDbReader{};
  // Set before the early returns below, so the linked reader carries its selector even when the
  // path is refused.
  linked->selector = kSelectorLinked;
  const WCHAR* dot = nullptr;
  const WCHAR* slash = nullptr;
  for (const WCHAR* p = path; *p != 0; ++p) {
    if (*p == u'.') dot = p;
    if (*p == u'\\') slash = p;
  }
  // The comparison is case-sensitive and runs to the end of the path, so a dot in a directory name
  // cannot pass for the extension: in "a.DDD\file" the text after the dot is "DDD\file".
  if (dot == nullptr || lstrcmpW(dot + 1, u"DDD") != 0) return kModelDbFailure;

  ModelDbStatus status = OpenModelDbReader(main, path);
  main->selector = kSelectorMain;
  if (status == kModelDbOk) status = CheckModelDbVersion(main);
  WCHAR* linkedName = nullptr;
  // The name field is read straight through the image pointer, so this step must wait until the
  // open and the version check have succeeded.
  if (status == kModelDbOk) status = AnsiBytesToText(main->image + kLinkedNameOffset, kHeaderTextWidth, &linkedName, nullptr);
  // An empty name means a model with one file: the linked reader stays in its reset state and the
  // open still succeeds.
  if (status == kModelDbOk && linkedName[0] != 0) {
    // The linked file lives beside the main file: a name that walks elsewhere is refused.
    if (!IsPlainFileName(linkedName)) {
      status = kModelDbFailure;
    } else {
      // The slash is kept: for "C:\db\A.DDD" it is at index 5, so six characters are copied.
      // Without a slash the linked name is used as it stands.
      SIZE_T dirLength = slash == nullptr ? 0 : static_cast<SIZE_T>(slash - path) + 1;
      SIZE_T nameLength = static_cast<SIZE_T>(lstrlenW(linkedName));
      auto* linkedPath = static_cast<WCHAR*>(TrackedAlloc((dirLength + nameLength + 1) * sizeof(WCHAR)));
      if (linkedPath == nullptr) {
        status = kModelDbNoMemory;
      } else {
        std::memcpy(linkedPath, path, dirLength * sizeof(WCHAR));
        // No terminator is stored, so the path depends on TrackedAlloc returning zeroed memory for
        // the extra character.
        std::memcpy(linkedPath + dirLength, linkedName, nameLength * sizeof(WCHAR));
        status = OpenModelDbReader(linked, linkedPath);
        linked->selector = kSelectorLinked;
        if (status == kModelDbOk) status = CheckModelDbVersion(linked);
        TrackedFree(linkedPath);
      }
    }
  }
  TrackedFree(linkedName);
  // Every failure after the first open ends here, so callers get either a usable pair or two
  // closed readers.
  if (status != kModelDbOk) CloseModelDbFiles(main, linked);
  return status;
}

void CloseModelDbFiles(ModelDbReader* main, ModelDbReader* linked) {
  CloseModelDbReader(main);
  CloseModelDbReader(linked);
  // The selectors are put back after closing because node queries use them to tell the two files
  // apart.
  if (main != nullptr) main->selector = kSelectorMain;
  if (linked != nullptr) linked->selector = kSelectorLinked;
}

ModelDbStatus OpenModelDatabase(ModelDatabase* database, const WCHAR* path) {
  if (database == nullptr) return kModelDbFailure;
  return OpenModelDbFiles(path, &database->main, &database->linked);
}

void CloseModelDatabase(ModelDatabase* database) {
  if (database != nullptr) CloseModelDbFiles(&database->main, &database->linked);
}

// ---- Model-wide values ----

WORD GetModelMaxCopies(ModelDbReader* main) {
  // Zero stands for both a stored zero and a failed read; the colour class and memory limit
  // getters below share this rule.
  BYTE bytes[2] = {};
  if (ReadInfoBytes(main, 0, 2, bytes) != kModelDbOk) return 0;
  return static_cast<WORD>(bytes[0] | (bytes[1] << 8));
}

BYTE GetModelColorClass(ModelDbReader* main) {
  BYTE value = 0;
  return ReadInfoBytes(main, 2, 1, &value) == kModelDbOk ? value : 0;
}

DWORD GetModelJobMemoryLimit(ModelDbReader* main) {
  BYTE bytes[4] = {};
  if (ReadInfoBytes(main, 3, 4, bytes) != kModelDbOk) return 0;
  return static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) | (static_cast<DWORD>(bytes[2]) << 16) |
         (static_cast<DWORD>(bytes[3]) << 24);
}

ModelDbStatus GetModelExtendedFieldsFlag(ModelDbReader* main, BYTE* flag) {
  if (flag == nullptr) return kModelDbFailure;
  return ReadInfoBytes(main, 7, 1, flag);
}

ModelDbStatus ReadModelFormPrefix(ModelDbReader* main, char prefix[10]) {
  if (prefix == nullptr) return kModelDbFailure;
  // Nine bytes are read into ten, so the prefix stays terminated even when it fills its field. The
  // banner font name does the same with 16 of 17.
  std::memset(prefix, 0, 10);
  return ReadInfoBytes(main, 22, 9, prefix);
}

ModelDbStatus GetModelBannerFontName(ModelDbReader* main, char name[17]) {
  if (name == nullptr) return kModelDbFailure;
  std::memset(name, 0, 17);
  return ReadInfoBytes(main, 31, 16, name);
}

ModelDbStatus GetModelPrintRates(ModelDbReader* main, WORD* first, WORD* second) {
  BYTE bytes[4] = {};
  if (first == nullptr || second == nullptr) return kModelDbFailure;
  // Both rates come from one four-byte read, so on failure neither output is touched.
  ModelDbStatus status = ReadInfoBytes(main, 59, 4, bytes);
  if (status != kModelDbOk) return status;
  *first = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
  *second = static_cast<WORD>(bytes[2] | (bytes[3] << 8));
  return kModelDbOk;
}

}  // namespace lumo::core

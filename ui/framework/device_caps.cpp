// Answers to the spooler's device capability queries, worked from the model database.
#include "device_caps.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lumo/core/devmode.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/text_convert.h"
#include "lumo/core/tracked_memory.h"
#include "lumores_ids.h"
#include "ui_module.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/user.h"

namespace lumo::ui {
namespace {

constexpr WORD kSettingPaper = 8;
constexpr WORD kSettingResolution = 14;
constexpr WORD kSettingPaperSource = 264;
constexpr WORD kSettingDuplexUnit = 775;
constexpr WORD kSettingStapler = 773;
constexpr WORD kFirstCustomPaper = 262;
constexpr WORD kLastCustomPaper = 266;
constexpr int kCustomSlots = 5;
// The node of a paper source that stands for no bin of its own.
constexpr WORD kNoBinNode = 258;
constexpr DWORD kFailed = static_cast<DWORD>(-1);

struct TrackedBlock {
  void operator()(void* block) const { core::TrackedFree(block); }
};
struct NodeFree {
  void operator()(core::ModelDbNode* node) const { core::FreeModelDbNode(&node, -1); }
};
using Node = std::unique_ptr<core::ModelDbNode, NodeFree>;

int ChoiceCount(core::ModelDatabase* database, WORD setting) {
  BYTE listKind = 0;
  WORD count = 0;
  core::ModelDbNode* list = nullptr;
  int error = 0;
  if (!core::OpenChoiceList(database, setting, &listKind, &count, nullptr, &list, &error)) return -1;
  core::CloseChoiceList(list);
  return count;
}

// The n-th choice's value (widened to 32 bits) and a copy of its display name.
bool Choice(core::ModelDatabase* database, WORD setting, WORD n, DWORD* value, std::u16string* name) {
  WORD type = 0;
  void* data = nullptr;
  WCHAR* text = nullptr;
  int error = 0;
  if (!core::QuerySettingChoice(database, setting, n, &type, &data, &text, &error)) return false;
  *value = 0;
  if (data != nullptr && type != core::kValueText) {
    const std::size_t bytes = (type == core::kValueI16 || type == core::kValueU16) ? 2 : 4;
    std::memcpy(value, data, bytes);
  }
  name->assign(text != nullptr ? text : u"");
  core::FreeSettingChoice(text, data);
  return true;
}

// The node a choice stands for; a paper is also looked up among the model's papers by id.
Node ChoiceNode(core::ModelDatabase* database, WORD setting, DWORD value) {
  WORD kind = 0;
  int error = 0;
  Node node(core::QueryChoiceTarget(database, setting, &value, &kind, &error));
  if (node == nullptr && setting == kSettingPaper && error == core::kQueryNotFound) {
    core::ModelDbNode* paper = nullptr;
    WORD id = static_cast<WORD>(value);
    if (core::ReadSettingItem(1, &database->main, &database->linked, core::kListPapers, &id, &kind, &paper) ==
        core::kModelDbOk) {
      node.reset(paper);
    }
  }
  return node;
}

void CopyName(WCHAR* slot, const std::u16string& name, std::size_t chars) {
  core::CopyWideBounded(slot, name.c_str(), chars);
}

std::u16string Decimal(LONG n) {
  const bool negative = n < 0;
  unsigned long v = negative ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v != 0);
  if (negative) text.insert(text.begin(), u'-');
  return text;
}

bool StoredOption(HANDLE printer, core::ModelDatabase* database, WORD setting) {
  core::PrinterData data{};
  if (!core::LoadPrinterData(printer, &data, database)) return false;
  DWORD value = 0;
  WORD type = 0;
  LONG size = 0;
  return core::GetSetting(setting, nullptr, &data, &type, &size, &value) == core::kSettingOk && value != 0;
}

// The collation test: Windows XP (5.1) or later.
bool CollationSupported() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) return false;
  return version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion >= 1);
}

}  // namespace

int QueryPapers(HANDLE printer, core::ModelDatabase* database, PaperCapsEntry* entries, int capacity) {
  if (database == nullptr) return entries == nullptr ? -1 : 0;
  const int count = ChoiceCount(database, kSettingPaper);
  if (entries == nullptr) return count;
  if (count < 0 || capacity < 0) return 0;
  FORM_INFO_1W* forms = nullptr;
  DWORD needed = 0, formCount = 0;
  if (core::EnumFormsAlloc(printer, &forms, &needed, &formCount, &database->main, &database->linked) !=
      core::kFormOk) {
    return 0;
  }
  std::unique_ptr<void, TrackedBlock> formsOwner(forms);
  int filled = 0;
  // The caller sized its buffer from an earlier count; the spooler's forms may have changed
  // since, so every entry is checked against the capacity it was given.
  for (WORD n = 1; n <= count && filled < capacity; ++n) {
    DWORD value = 0;
    std::u16string name;
    if (!Choice(database, kSettingPaper, n, &value, &name)) return 0;
    Node paper = ChoiceNode(database, kSettingPaper, value);
    if (paper == nullptr) return 0;
    if (paper->id >= kFirstCustomPaper && paper->id <= kLastCustomPaper) continue;
    PaperCapsEntry& entry = entries[filled++];
    WORD width = 0, length = 0;
    core::GetPaperSizeMin(paper.get(), &width, &length);
    entry.width = width;
    entry.length = length;
    CopyName(entry.name, name, kPaperNameChars);
    const WCHAR* paperName = nullptr;
    entry.paperNumber = 0;
    if (core::GetModelDbNodeName(paper.get(), &paperName) == core::kModelDbOk && paperName != nullptr) {
      for (DWORD i = 0; i < formCount; ++i) {
        if (forms[i].pName != nullptr && lstrcmpW(forms[i].pName, paperName) == 0) {
          entry.paperNumber = static_cast<WORD>(i + 1);
          break;
        }
      }
    }
  }
  core::PrinterData data{};
  if (!core::LoadPrinterData(printer, &data, database)) return 0;
  WCHAR unit[17] = {};
  LoadStringW(ResourceModule(), IDS_CUSTOM_SIZE_UNIT, unit, 17);
  bool matched[kCustomSlots] = {};
  for (DWORD i = 0; i < formCount && filled < capacity; ++i) {
    if (forms[i].pName == nullptr) continue;
    for (int k = 1; k <= kCustomSlots && filled < capacity; ++k) {
      const WCHAR* custom = core::GetCustomPaperName(&database->main, &database->linked, k);
      if (matched[k - 1] || custom == nullptr || custom[0] == 0 || lstrcmpW(forms[i].pName, custom) != 0) continue;
      matched[k - 1] = true;
      PaperCapsEntry& entry = entries[filled++];
      entry.width = forms[i].Size.cx / 100;
      entry.length = forms[i].Size.cy / 100;
      entry.paperNumber = static_cast<WORD>(i + 1);
      const std::u16string display(data.customSizeName[k - 1],
                                   std::find(data.customSizeName[k - 1], data.customSizeName[k - 1] + 15, u'\0'));
      CopyName(entry.name,
               display + u" (" + Decimal(entry.width / 10) + u"x" + Decimal(entry.length / 10) + unit + u")",
               kPaperNameChars);
    }
  }
  return 1;
}

int QueryBins(core::ModelDatabase* database, BinCapsEntry* entries, int capacity) {
  if (database == nullptr) return entries == nullptr ? -1 : 0;
  const int count = ChoiceCount(database, kSettingPaperSource);
  if (count < 0) return entries == nullptr ? -1 : 0;
  // The count and the filling skip the same nodes, so that a buffer sized from the count is
  // exactly filled.
  int listed = 0;
  for (WORD n = 1; n <= count; ++n) {
    DWORD value = 0;
    std::u16string choiceName;
    if (!Choice(database, kSettingPaperSource, n, &value, &choiceName)) return entries == nullptr ? -1 : 0;
    Node node = ChoiceNode(database, kSettingPaperSource, value);
    if (node == nullptr) return entries == nullptr ? -1 : 0;
    if (node->id == kNoBinNode) continue;
    if (entries != nullptr) {
      if (listed >= capacity) break;
      const WCHAR* name = nullptr;
      core::GetModelDbNodeName(node.get(), &name);
      entries[listed].bin = node->id;
      CopyName(entries[listed].name, name != nullptr ? name : u"", kBinNameChars);
    }
    ++listed;
  }
  return entries == nullptr ? listed : 1;
}

int QueryResolutions(core::ModelDatabase* database, LONG* pairs, int capacity) {
  if (database == nullptr) return pairs == nullptr ? -1 : 0;
  const int count = ChoiceCount(database, kSettingResolution);
  if (pairs == nullptr) return count;
  if (count < 0) return 0;
  for (WORD n = 1; n <= count && n <= capacity; ++n) {
    DWORD value = 0;
    std::u16string name;
    if (!Choice(database, kSettingResolution, n, &value, &name)) return 0;
    // The setting holds the print quality in its high half and the y resolution in its low.
    pairs[2 * (n - 1)] = static_cast<LONG>(value & 0xFFFF);
    pairs[2 * (n - 1) + 1] = static_cast<LONG>(value >> 16);
  }
  return 1;
}

DWORD DeviceCapabilities(HANDLE printer, WORD capability, void* output) {
  core::ModelDatabase* database = core::OpenModelDatabase(printer);
  if (database == nullptr) return kFailed;
  std::unique_ptr<core::ModelDatabase, int (*)(core::ModelDatabase*)> owner(database,
                                                                             core::CloseAllocatedModelDatabase);
  alignas(8) BYTE devmodeBytes[core::kDriverDevmodeSize] = {};
  core::PrinterData printerData{};
  auto* devmode = reinterpret_cast<DEVMODEW*>(devmodeBytes);
  bool haveDefaults = false;
  if (std::unique_ptr<void, TrackedBlock> info{core::GetPrinterDriverInfo(printer, 2)}) {
    haveDefaults =
        core::BuildDefaultSettings(database, devmode, &printerData, static_cast<DRIVER_INFO_2W*>(info.get())->pName) !=
        0;
  }

  auto papers = [&](std::vector<PaperCapsEntry>* list) -> int {
    const int count = QueryPapers(printer, database, nullptr, 0);
    if (count < 0) return -1;
    list->assign(static_cast<std::size_t>(count), PaperCapsEntry{});
    return QueryPapers(printer, database, list->data(), count) ? count : -1;
  };

  switch (capability) {
    case DC_FIELDS: return haveDefaults ? devmode->dmFields : 0x1FF03;
    case DC_SIZE: return haveDefaults ? devmode->dmSize : 220;
    case DC_EXTRA: return haveDefaults ? devmode->dmDriverExtra : 1820;
    case DC_VERSION: return haveDefaults ? devmode->dmSpecVersion : 0x500;
    case DC_DRIVER: return haveDefaults ? devmode->dmDriverVersion : 0x1102;
    case DC_TRUETYPE: return haveDefaults ? ((devmode->dmFields & DM_TTOPTION) != 0 ? 6 : 0) : 5;
    case DC_ORIENTATION: return 90;
    case DC_COPIES: return core::GetModelMaxCopies(&database->main);
    case DC_COLLATE: return CollationSupported() ? 1 : kFailed;
    case DC_PRINTRATEUNIT:
    case DC_COLORDEVICE: return 1;
    case DC_DUPLEX: return StoredOption(printer, database, kSettingDuplexUnit) ? 1 : 0;
    case DC_STAPLE: return StoredOption(printer, database, kSettingStapler) ? 1 : 0;
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM: {
      WORD first = 0, second = 0;
      if (core::GetModelPrintRates(&database->main, &first, &second) != core::kModelDbOk) return kFailed;
      return second != 0 ? second : first;
    }
    case DC_FILEDEPENDENCIES:
      if (output != nullptr) *static_cast<WCHAR*>(output) = 0;
      return 0;
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES: {
      if (output == nullptr) return static_cast<DWORD>(QueryPapers(printer, database, nullptr, 0));
      std::vector<PaperCapsEntry> list;
      const int count = papers(&list);
      if (count < 0) return kFailed;
      for (int i = 0; i < count; ++i) {
        if (capability == DC_PAPERS) {
          static_cast<WORD*>(output)[i] = list[i].paperNumber;
        } else if (capability == DC_PAPERSIZE) {
          static_cast<LONG*>(output)[2 * i] = list[i].width;
          static_cast<LONG*>(output)[2 * i + 1] = list[i].length;
        } else {
          core::CopyWideBounded(static_cast<WCHAR*>(output) + i * kPaperNameChars, list[i].name, kPaperNameChars);
        }
      }
      return static_cast<DWORD>(count);
    }
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
      std::vector<PaperCapsEntry> list;
      if (papers(&list) < 0) return kFailed;
      LONG width = 0, length = 0;
      bool first = true;
      for (const PaperCapsEntry& entry : list) {
        if (entry.width == 0 && entry.length == 0) continue;  // a slot no paper filled
        const bool smallest = capability == DC_MINEXTENT;
        width = first ? entry.width : (smallest ? std::min(width, entry.width) : std::max(width, entry.width));
        length = first ? entry.length : (smallest ? std::min(length, entry.length) : std::max(length, entry.length));
        first = false;
      }
      return (static_cast<DWORD>(length & 0xFFFF) << 16) | static_cast<DWORD>(width & 0xFFFF);
    }
    case DC_BINS:
    case DC_BINNAMES: {
      const int count = QueryBins(database, nullptr, 0);
      if (count < 0) return kFailed;
      if (output == nullptr) return static_cast<DWORD>(count);
      std::vector<BinCapsEntry> list(static_cast<std::size_t>(count));
      if (!QueryBins(database, list.data(), count)) return kFailed;
      for (int i = 0; i < count; ++i) {
        if (capability == DC_BINS) {
          static_cast<WORD*>(output)[i] = list[i].bin;
        } else {
          core::CopyWideBounded(static_cast<WCHAR*>(output) + i * kBinNameChars, list[i].name, kBinNameChars);
        }
      }
      return static_cast<DWORD>(count);
    }
    case DC_ENUMRESOLUTIONS: {
      const int count = QueryResolutions(database, nullptr, 0);
      if (count < 0) return kFailed;
      if (output != nullptr && !QueryResolutions(database, static_cast<LONG*>(output), count)) return kFailed;
      return static_cast<DWORD>(count);
    }
    case DC_MEDIAREADY: {
      const int count = ChoiceCount(database, kSettingPaper);
      if (count < 0) return kFailed;
      for (WORD n = 1; output != nullptr && n <= count; ++n) {
        DWORD value = 0;
        std::u16string name;
        if (!Choice(database, kSettingPaper, n, &value, &name)) return kFailed;
        CopyName(static_cast<WCHAR*>(output) + (n - 1) * kPaperNameChars, name, kPaperNameChars);
      }
      return static_cast<DWORD>(count);
    }
    default: return kFailed;
  }
}

}  // namespace lumo::ui

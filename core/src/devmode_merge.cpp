// Merging an application's DEVMODE into one of this driver's, then validating the result and
// making paper size, dimensions and form name agree with a spooler form.
#include "lumo/core/devmode_merge.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lumo/core/setting_table.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "win32/kernel.h"

namespace lumo::core {
namespace detail {
// The accessors are defined in devmode_rules.cpp over its static field map and index it without a
// bounds check, so i must stay below DevmodeFieldMapSize().
std::size_t DevmodeFieldMapSize();
DWORD DevmodeFieldBits(std::size_t i);
SettingId DevmodeFieldSetting(std::size_t i);
}  // namespace detail

namespace {

// Receives one setting of up to eight bytes. A number lies in bytes as itself, a text as the
// address of its characters, so a text read this way is usable only while the storage it points to
// lives and is unchanged.
struct ReadValue {
  WORD type = 0;
  LONG size = 0;
  alignas(8) BYTE bytes[8] = {};
};

bool Read(SettingId id, DEVMODEW* devmode, PrinterData* printerData, ReadValue& out) {
  return GetSetting(id, devmode, printerData, &out.type, &out.size, out.bytes) == kSettingOk;
}

// Valid only after a successful Read of a text setting, since the bytes of a number would be taken
// for an address.
const WCHAR* TextOf(const ReadValue& value) {
  const WCHAR* text;
  std::memcpy(&text, value.bytes, sizeof text);
  return text;
}

std::size_t Length(const WCHAR* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Compares code unit by code unit, so case matters, and a null text equals nothing, not even
// another null. The loop stops at a difference or at the end of a, and the last comparison tells
// these apart: "A4" against "A4 " stops at index 2 with 0 against a space and gives false.
bool SameText(const WCHAR* a, const WCHAR* b) {
  if (a == nullptr || b == nullptr) return false;
  std::size_t i = 0;
  while (a[i] != 0 && a[i] == b[i]) ++i;
  return a[i] == b[i];
}

// A null text yields an empty copy, so a null result means only that the allocation failed. The
// caller owns the copy and gives it back with TrackedFree.
WCHAR* CopyText(const WCHAR* text) {
  const std::size_t n = text != nullptr ? Length(text) : 0;
  auto* copy = static_cast<WCHAR*>(TrackedAlloc(2 * n + 2));
  if (copy != nullptr && n > 0) std::memcpy(copy, text, 2 * n);
  return copy;
}

// Spooler forms are measured in thousandths of a millimetre, a DEVMODE in tenths. The division
// drops the remainder: 210000 gives 2100, and 215999 gives 2159. Sizes are compared after this
// conversion, so forms that differ by less than a tenth can count as equal.
WORD TenthsOfMillimetre(LONG thousandths) { return static_cast<WORD>(thousandths / 100); }

// True when the UTF-16 text field at `offset` of `chars` characters holds a terminator.
bool TextFieldTerminated(const BYTE* devmode, std::size_t offset, std::size_t chars) {
  for (std::size_t i = 0; i < chars; ++i) {
    // Both bytes must be zero, because one zero byte is normal inside UTF-16 text: the letter A is
    // stored as 0x41 0x00. Reading bytes also makes no demand on the alignment of the field.
    if (devmode[offset + 2 * i] == 0 && devmode[offset + 2 * i + 1] == 0) return true;
  }
  return false;
}

// The private texts of a DEVMODE: id, offset, characters.
struct PrivateText {
  SettingId id;
  std::size_t offset;
  // Counts the terminator too, so a field of 32 characters holds a text of at most 31.
  std::size_t chars;
};
const PrivateText kPrivateTexts[] = {
    {258, LUMO_PRIVATE_OFFSET(modelName), 32},        {315, LUMO_PRIVATE_OFFSET(iccProfilePath1), 129},
    {314, LUMO_PRIVATE_OFFSET(iccProfilePath2), 129}, {358, LUMO_PRIVATE_OFFSET(stampText), 65},
    {360, LUMO_PRIVATE_OFFSET(stampFace), 64},        {372, LUMO_PRIVATE_OFFSET(stamp2Text), 65},
    {374, LUMO_PRIVATE_OFFSET(stamp2Face), 64},       {415, LUMO_PRIVATE_OFFSET(privateText415), 33},
    {428, LUMO_PRIVATE_OFFSET(holdUserName), 25},     {430, LUMO_PRIVATE_OFFSET(holdJobName), 33},
    {431, LUMO_PRIVATE_OFFSET(holdPasscode), 5},
};

// An unterminated private text is invalid like any other invalid value: it gets its default,
// or, when that cannot be written, is cut at its last character.
void RepairPrivateTexts(ModelDatabase* database, DEVMODEW* target, PrinterData* printerData) {
  auto* bytes = reinterpret_cast<BYTE*>(target);
  for (const PrivateText& text : kPrivateTexts) {
    if (TextFieldTerminated(bytes, text.offset, text.chars)) continue;
    // The cut comes before the default, so the text is terminated even if ApplySettingDefault
    // fails, which is why its result can be ignored. For a field of 5 characters these are bytes 8
    // and 9 of the field.
    bytes[text.offset + 2 * text.chars - 2] = 0;
    bytes[text.offset + 2 * text.chars - 1] = 0;
    ApplySettingDefault(database, target, text.id, printerData);
  }
  // This field is searched byte by byte, unlike the UTF-16 texts above, and without a terminator
  // it is emptied as a whole rather than cut.
  const std::size_t clientId = LUMO_PRIVATE_OFFSET(jobClientId);
  if (std::memchr(bytes + clientId, 0, sizeof(PrivateDevmode::jobClientId)) == nullptr) {
    std::memset(bytes + clientId, 0, sizeof(PrivateDevmode::jobClientId));
  }
}

// Reads the spooler's forms (mapped) into a new block; null on failure.
FORM_INFO_1W* ReadForms(HANDLE printer, ModelDatabase* database, DWORD* count) {
  ModelDbReader* main = database != nullptr ? &database->main : nullptr;
  ModelDbReader* linked = database != nullptr ? &database->linked : nullptr;
  DWORD needed = 0;
  *count = 0;
  // The first call passes no buffer and is expected to fail while reporting the bytes needed.
  // Success here means there was nothing to return, so it ends in null just like a failure that
  // reports no size.
  if (EnumFormsMapped(printer, 1, nullptr, 0, &needed, count, main, linked) || needed == 0) return nullptr;
  auto* block = static_cast<BYTE*>(TrackedAlloc(needed));
  if (block == nullptr) return nullptr;
  // The second call can still fail, for instance when the forms have grown in between, and the
  // block is then freed here. On success the caller owns it and must use TrackedFree.
  if (!EnumFormsMapped(printer, 1, block, needed, &needed, count, main, linked)) {
    TrackedFree(block);
    return nullptr;
  }
  return reinterpret_cast<FORM_INFO_1W*>(block);
}

// The name is copied because the forms block is freed before the caller sees the answer. The copy
// is made first, so a failed allocation leaves the answer untouched. Paper numbers are the form's
// position plus one: index 8 becomes paper size 9, which is DMPAPER_A4.
bool Answer(const FORM_INFO_1W& form, DWORD index, PaperMatch* answer) {
  WCHAR* name = CopyText(form.pName);
  if (name == nullptr) return false;
  answer->paperSize = static_cast<WORD>(index + 1);
  answer->width = TenthsOfMillimetre(form.Size.cx);
  answer->length = TenthsOfMillimetre(form.Size.cy);
  answer->zero = 0;
  answer->formName = name;
  return true;
}

// Chooses among forms of one size: by name, by index, by the model's paper of that size,
// by the custom paper names, and last the first.
bool ChooseBySize(ModelDatabase* database, const FORM_INFO_1W* forms, const std::vector<DWORD>& listed,
                  const PaperMatch* match, PaperMatch* answer) {
  if (match->formName != nullptr &&
      PickFormMatch(forms, listed.data(), static_cast<DWORD>(listed.size()), kMatchByName, match, answer)) {
    return true;
  }
  // A paper size of 0 means none was given. Index 5 in the list is accepted here only when the
  // caller asked for paper size 6.
  if (match->paperSize != 0 &&
      PickFormMatch(forms, listed.data(), static_cast<DWORD>(listed.size()), kMatchByIndex, match, answer)) {
    return true;
  }
  if (database != nullptr) {
    for (DWORD index : listed) {
      PaperChoice bySize{0, TenthsOfMillimetre(forms[index].Size.cx), TenthsOfMillimetre(forms[index].Size.cy),
                         nullptr};
      PaperChoice paper{};
      int error = 0;
      // Asks the model which paper has this width and length, then looks for a listed form that
      // bears the name of that paper.
      if (!FindPaperChoice(database, 8, kPaperBySize, &bySize, &paper, &error)) continue;
      PaperMatch byName{0, 0, 0, 0, paper.name};
      const bool picked =
          PickFormMatch(forms, listed.data(), static_cast<DWORD>(listed.size()), kMatchByName, &byName, answer);
      // The paper's name is borrowed by byName, so it may be freed only after the pick. The answer
      // stays valid because it holds its own copy of the form's name.
      FreePaperChoice(&paper);
      if (picked) return true;
      // The listed forms share one size in tenths of a millimetre, so another lookup would ask the
      // model for the same width and length.
      break;
    }
    RefreshCustomPaperNames(&database->main, &database->linked);
    for (const CustomPaperSlot* slot = GetCustomPaperSlots(); slot != GetCustomPaperSlots() + 5; ++slot) {
      WCHAR name[kCustomPaperNameChars] = {};
      // Paper ids of the custom slots start at 261, and the name lookup counts from 0: id 263 asks
      // for name 2.
      const WCHAR* cached = GetCustomPaperName(&database->main, &database->linked, static_cast<int>(slot->paperId - 261));
      if (cached == nullptr) continue;
      // Copies all but the last character of the buffer, which stays zero from its initialisation
      // and so ends even a name that fills the cache entry.
      std::memcpy(name, cached, sizeof name - 2);
      PaperMatch byName{0, 0, 0, 0, name};
      if (PickFormMatch(forms, listed.data(), static_cast<DWORD>(listed.size()), kMatchByName, &byName, answer)) {
        return true;
      }
    }
  }
  // Needs a non-empty list, which MatchSpoolerForm checks before it calls.
  return Answer(forms[listed.front()], listed.front(), answer);
}

}  // namespace

// Looks only at the forms whose positions are in indexes, in that order, and the first hit
// decides. The result is 0 both when nothing matches and when the name of the matching form could
// not be copied. Positions are not checked against the size of the block. When it returns 1, the
// caller must free answer->formName.
int PickFormMatch(const void* formsBlock, const DWORD* indexes, DWORD count, int mode, const PaperMatch* match,
                  PaperMatch* answer) {
  if (formsBlock == nullptr || indexes == nullptr || match == nullptr || answer == nullptr) return 0;
  const auto* forms = static_cast<const FORM_INFO_1W*>(formsBlock);
  for (DWORD i = 0; i < count; ++i) {
    const DWORD index = indexes[i];
    const bool hit = mode == kMatchByName ? SameText(forms[index].pName, match->formName)
                                          : (mode == kMatchByIndex && index + 1 == match->paperSize);
    if (hit) return Answer(forms[index], index, answer) ? 1 : 0;
  }
  return 0;
}

// On a result of 1 the caller owns answer->formName and frees it with TrackedFree. A result of 0
// covers invalid arguments, unreadable forms and no match alike.
int MatchSpoolerForm(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData, HANDLE printer, int mode,
                     const PaperMatch* match, PaperMatch* answer) {
  (void)devmode;
  (void)printerData;
  if (printer == nullptr || match == nullptr || answer == nullptr) return 0;
  if (mode != kMatchByName && mode != kMatchBySize && mode != kMatchByIndex) return 0;
  if (mode == kMatchByName && match->formName == nullptr) return 0;
  DWORD count = 0;
  FORM_INFO_1W* forms = ReadForms(printer, database, &count);
  if (forms == nullptr) return 0;
  int matched = 0;
  std::vector<DWORD> listed;
  // A name or an index settles the search at the first hit, while a size may belong to several
  // forms, so those are collected and ChooseBySize decides among them.
  for (DWORD i = 0; i < count && !matched; ++i) {
    if (mode == kMatchByName && SameText(forms[i].pName, match->formName)) {
      matched = Answer(forms[i], i, answer) ? 1 : 0;
      break;
    }
    if (mode == kMatchByIndex && i + 1 == match->paperSize) {
      matched = Answer(forms[i], i, answer) ? 1 : 0;
      break;
    }
    if (mode == kMatchBySize && TenthsOfMillimetre(forms[i].Size.cx) == match->width &&
        TenthsOfMillimetre(forms[i].Size.cy) == match->length) {
      listed.push_back(i);
    }
  }
  if (mode == kMatchBySize && !listed.empty()) matched = ChooseBySize(database, forms, listed, match, answer) ? 1 : 0;
  TrackedFree(forms);
  return matched;
}

// Tries the paper index first, then the form name, then the size, and the first match wins: with
// DM_PAPERSIZE and DM_FORMNAME both set, the name is tried only if no form has that index. Returns
// 0 when a setting cannot be read or written.
int ResolvePaperAndForm(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData, HANDLE printer,
                        DWORD fieldBits) {
  ReadValue length;
  ReadValue width;
  ReadValue paper;
  ReadValue form;
  if (!Read(9, devmode, printerData, length) || !Read(10, devmode, printerData, width) ||
      !Read(8, devmode, printerData, paper) || !Read(19, devmode, printerData, form)) {
    return 0;
  }
  const LONG lengthValue = ReadSettingValue(length.type, length.bytes);
  const LONG widthValue = ReadSettingValue(width.type, width.bytes);
  const LONG paperValue = ReadSettingValue(paper.type, paper.bytes);
  WCHAR formName[CCHFORMNAME] = {};
  // The form's size is in bytes. The copy stops two bytes short of the buffer, so the last
  // character stays zero and the name is terminated.
  std::memcpy(formName, TextOf(form), static_cast<std::size_t>(std::min<LONG>(form.size, sizeof formName - 2)));

  const bool byIndex = (fieldBits & DM_PAPERSIZE) != 0;
  const bool byName = (fieldBits & DM_FORMNAME) != 0;
  // One of the two bits is enough, but both values must be nonzero, as a form cannot be matched by
  // one side alone.
  const bool bySize = (fieldBits & (DM_PAPERLENGTH | DM_PAPERWIDTH)) != 0 && lengthValue != 0 && widthValue != 0;
  // Only what the application gave goes into the match: a paper size or form name left in the
  // DEVMODE from before must not choose among the forms of a given size.
  PaperMatch match{};
  if (byIndex) match.paperSize = static_cast<WORD>(paperValue);
  if (byName) match.formName = formName;
  if (bySize) {
    match.width = static_cast<WORD>(widthValue);
    match.length = static_cast<WORD>(lengthValue);
  }
  PaperMatch answer{};
  const bool matched = (byIndex && MatchSpoolerForm(database, devmode, printerData, printer, kMatchByIndex, &match,
                                                    &answer)) ||
                       (byName && MatchSpoolerForm(database, devmode, printerData, printer, kMatchByName, &match,
                                                   &answer)) ||
                       (bySize && MatchSpoolerForm(database, devmode, printerData, printer, kMatchBySize, &match,
                                                   &answer));
  if (matched) {
    const WCHAR* name = answer.formName;
    const SHORT newLength = static_cast<SHORT>(answer.length);
    const SHORT newWidth = static_cast<SHORT>(answer.width);
    // The chain stops at the first setting that is refused, and those written before it stay
    // changed.
    const bool ok = SetSettingChecked(19, devmode, printerData, -1, kSettingText, &name) &&
                    SetSettingChecked(9, devmode, printerData, 2, kSettingInt16, &newLength) &&
                    SetSettingChecked(10, devmode, printerData, 2, kSettingInt16, &newWidth) &&
                    SetSettingChecked(8, devmode, printerData, paper.size, paper.type, paper.bytes);
    // Freed only now because name points to this string, and freed whether or not the settings
    // were accepted.
    TrackedFree(answer.formName);
    return ok ? 1 : 0;
  }
  if (bySize) return 1;  // a custom size: kept as given
  // Reached when nothing matched and no full size was given, which includes field bits without any
  // paper bit. All four settings get their defaults together, so that none of them remains from a
  // different paper.
  for (SettingId id : {9, 10, 19, 8}) {
    if (!ApplySettingDefault(database, devmode, id, printerData)) return 0;
  }
  return 1;
}

// Takes the field bits as a typed value and returns 1 even when the paper could not be resolved,
// so a paper failure does not stop validation.
int ResolvePaperFromFields(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData, HANDLE printer,
                           const void* inputFields, WORD type) {
  ResolvePaperAndForm(database, devmode, printerData, printer, static_cast<DWORD>(ReadSettingValue(type, inputFields)));
  return 1;
}

// An invalid value is replaced by its default and is not an error. The result is 0 if setting 476
// or 15 cannot be read, and otherwise that of CollateRule.
int ValidateMergedDevmode(ModelDatabase* database, DEVMODEW* devmode, PrinterData* printerData, HANDLE printer,
                          const void* inputFields, WORD type) {
  for (SettingId id : {12, 14, 13, 16, 7, 17, 22}) {
    if (!ValidateSetting(database, id, devmode, printerData)) ApplySettingDefault(database, devmode, id, printerData);
  }
  ReadValue fromApplication;
  if (!Read(476, devmode, printerData, fromApplication)) return 0;
  ReadValue color;
  if (!Read(15, devmode, printerData, color)) return 0;
  const LONG colorValue = ReadSettingValue(color.type, color.bytes);
  // When setting 476 is nonzero, either DEVMODE colour value, 1 for monochrome or 2 for colour, is
  // accepted without asking the model. Otherwise the model database decides.
  const bool valid = ReadSettingValue(fromApplication.type, fromApplication.bytes) != 0
                         ? (colorValue == 1 || colorValue == 2)
                         : ValidateSetting(database, 15, devmode, printerData) != 0;
  if (!valid) ApplySettingDefault(database, devmode, 15, printerData);
  ResolvePaperFromFields(database, devmode, printerData, printer, inputFields, type);
  // The coupled settings come last, so that they follow from the final value: setting 17 may have
  // been replaced by its default in the loop above.
  TrueTypeOptionRule(devmode, printerData, 17);
  return CollateRule(devmode, printerData, 18);
}

// Changes target in place. A return of 0 after the first field has been copied leaves target
// partly merged, so a caller that needs the old state must keep its own copy.
int MergeDevmode(ModelDatabase* database, DEVMODEW* target, const DEVMODEW* input, PrinterData* printerData,
                 HANDLE printer, DWORD flags) {
  if (target == nullptr || input == nullptr || !CheckDevmodeHeader(database, target, printerData)) return 0;

  // Work on a copy of the input of at most this driver's size, taken no further than the
  // input's own sizes say it reaches; the rest stays zero.
  alignas(8) BYTE copy[kDriverDevmodeSize] = {};
  const auto* source = reinterpret_cast<const BYTE*>(input);
  WORD inputSize = 0;
  WORD inputExtra = 0;
  std::memcpy(&inputSize, source + offsetof(DEVMODEW, dmSize), 2);
  // A part too short to reach dmFields names no field: nothing of it is merged, and the target
  // is still validated.
  if (inputSize < kPublicDevmodeSize) {
    std::memcpy(copy, source, inputSize);
    flags &= ~kMergePrivate;
  } else {
    std::memcpy(&inputExtra, source + offsetof(DEVMODEW, dmDriverExtra), 2);
    // The sum is formed in size_t because two WORD values can exceed 16 bits: 65535 plus 1 would
    // wrap to 0 in a WORD.
    const std::size_t whole = std::min<std::size_t>(std::size_t{inputSize} + inputExtra, kDriverDevmodeSize);
    std::memcpy(copy, source, std::max<std::size_t>(whole, kPublicDevmodeSize));
  }
  auto* work = reinterpret_cast<DEVMODEW*>(copy);

  ReadValue inputFields;
  ReadValue targetFields;
  if (!Read(6, work, printerData, inputFields) || !Read(6, target, printerData, targetFields)) return 0;
  const DWORD given = static_cast<DWORD>(ReadSettingValue(inputFields.type, inputFields.bytes));
  // Starts from the bits target already has and only gains bits, so fields the application did not
  // name stay marked as set.
  DWORD fields = static_cast<DWORD>(ReadSettingValue(targetFields.type, targetFields.bytes));
  DWORD effective = given;

  // An application's unterminated form name is invalid: it is not merged and not matched.
  if ((effective & DM_FORMNAME) != 0 &&
      !TextFieldTerminated(copy, offsetof(DEVMODEW, dmFormName), CCHFORMNAME)) {
    // Clearing the bit in effective is enough for both: the field loop skips the name, and the
    // paper matching later receives the same bits.
    effective &= ~static_cast<DWORD>(DM_FORMNAME);
  }

  if (flags & kMergePublic) {
    DWORD supported = 0;
    if (!GetSupportedDevmodeFields(database, &supported, kFieldsFromInput)) return 0;
    for (std::size_t i = 0; i < detail::DevmodeFieldMapSize(); ++i) {
      const DWORD bits = detail::DevmodeFieldBits(i) & effective;
      // A field the platform or model does not support is passed over silently and its bit is not
      // added to the target.
      if (bits == 0 || (bits & supported) == 0) continue;
      const SettingId id = detail::DevmodeFieldSetting(i);
      ReadValue value;
      if (!Read(id, work, printerData, value)) return 0;
      if (!SetSettingChecked(id, target, printerData, value.size, value.type, value.bytes)) return 0;
      // Length and width travel together: either bit copies both, and both are then set.
      fields |= detail::DevmodeFieldBits(i);
    }
    // Written once after the loop, so dmFields does not name a field before its value has been
    // copied.
    if (!SetSettingChecked(6, target, printerData, 4, kSettingUInt32, &fields)) return 0;
  }
  // An input whose header does not pass the check is not an error: its public fields stay merged
  // and its private part is left out.
  if ((flags & kMergePrivate) && CheckDevmodeHeader(database, work, printerData)) {
    // Replaces the whole private part of target, including what the application never touched. The
    // texts are repaired straight afterwards, before validation reads settings from it.
    std::memcpy(GetPrivateDevmode(target), GetPrivateDevmode(work), kPrivateDevmodeSize);
    RepairPrivateTexts(database, target, printerData);
  }
  if (flags & kMergeValidate) {
    // Passes the application's bits rather than the merged ones, so a paper size or form name that
    // was already in target takes no part in the matching.
    return ValidateMergedDevmode(database, target, printerData, printer, &effective, kSettingUInt32);
  }
  return 1;
}

}  // namespace lumo::core

// The handlers of the SettingTable: defaults that come from the record header, the model's
// papers, values and texts, fixed values and empty texts; validity; and choice descriptions.
#include "setting_handlers.h"

#include <algorithm>
#include <cstring>

#include "lumo/core/devmode_merge.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "win32/user.h"

namespace lumo::core {
namespace {

constexpr std::size_t kReplyTextChars = 512;

// Request-8 answers stay valid until the next request 8 of the same thread.
thread_local BYTE t_valueCell[sizeof(ULONG_PTR)];
thread_local WCHAR t_replyText[kReplyTextChars];
// Texts that request 8 hands out by address (model texts, first stamp face).
thread_local WCHAR t_choiceText[kReplyTextChars];

// The text must not be null. It need not be terminated within limit characters, because the count
// stops there.
std::size_t TextChars(const WCHAR* text, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// A new text block of blockBytes bytes holding at most maxChars characters of text.
WCHAR* NewTextBlock(const WCHAR* text, std::size_t maxChars, std::size_t blockBytes) {
  auto* block = static_cast<WCHAR*>(TrackedAlloc(blockBytes));
  if (block == nullptr) return nullptr;
  // One character is kept free for the terminator: a block of 64 bytes has room for 31 characters,
  // whatever larger maxChars is passed.
  const std::size_t room = blockBytes / 2 - 1;
  const std::size_t chars = text == nullptr ? 0 : TextChars(text, std::min(maxChars, room));
  // Nothing here writes a terminator, so the block has to come zero-filled from the allocator; the
  // same holds for the empty text that a null pointer gives.
  if (chars > 0) std::memcpy(block, text, 2 * chars);
  return block;
}

// The reply carries the address of the block itself, so the block must not be freed here once the
// reply is filled. A null block, from a failed allocation, makes the request fail.
int ReplyText(WCHAR* block, void* reply) {
  if (block == nullptr) return 0;
  return ReplySettingDefault(reinterpret_cast<SettingValue>(block), kSettingText, -1, reply);
}

int ReplyNumber(LONG value, WORD type, void* reply) {
  // Going through DWORD first stops a negative number from being sign-extended where SettingValue
  // is wider than 32 bits: -1 becomes 0xFFFFFFFF.
  return ReplySettingDefault(static_cast<SettingValue>(static_cast<DWORD>(value)), type, -1, reply);
}

// The reply must be a ValidityReply, so this may be called for kRequestValidate but not for the
// other requests, which pass other structures.
LONG ValueOf(const void* reply, WORD type) {
  return ReadSettingValue(type, static_cast<const ValidityReply*>(reply)->value);
}

bool ModelDefault(ModelDatabase* database, SettingId id, DWORD* value) {
  SettingValue v = 0;
  WORD type = 0;
  int error = 0;
  if (database == nullptr || !QuerySettingDefault(database, id, &v, &type, &error)) return false;
  // A text default cannot be given as a number, so it is released and reported as no default;
  // without the release the text would leak.
  if (type == kSettingText) {
    FreeSettingValue(v, type);
    return false;
  }
  *value = static_cast<DWORD>(v);
  return true;
}

// Width and length in 0.1 mm of the paper behind setting 8's default; A4 when setting 8 has
// no model default.
bool DefaultPaperSize(ModelDatabase* database, WORD* width, WORD* length) {
  int error = 0;
  if (QueryDefaultPaperSize(database, 8, width, length, &error)) return true;
  // Just a missing default leads on to A4; another error is passed on as a failure, so that it is
  // not hidden behind a plausible paper size.
  if (error != kQueryNotFound) return false;
  // 9 is the Windows paper code DMPAPER_A4.
  const WORD a4 = 9;
  WORD maxWidth = 0;
  WORD maxLength = 0;
  return QueryPaperSize(database, 8, &a4, width, length, &maxWidth, &maxLength, &error) != 0;
}

// The display name of the first choice of the model's list 360, in t_choiceText.
bool FirstStampFace(ModelDatabase* database) {
  if (database == nullptr) return false;
  WORD type = 0;
  void* value = nullptr;
  WCHAR* name = nullptr;
  int error = 0;
  if (!QuerySettingChoice(database, 360, 1, &type, &value, &name, &error)) return false;
  const bool ok = name != nullptr;
  if (ok) {
    // 63 characters and a terminator fill the 128 bytes that the stamp face fields hold.
    const std::size_t chars = TextChars(name, 63);
    // The copy has to come before FreeSettingChoice, which releases the name; the thread's buffer
    // keeps the text alive for the reply.
    std::memcpy(t_choiceText, name, 2 * chars);
    t_choiceText[chars] = 0;
  }
  FreeSettingChoice(name, value);
  return ok;
}

// Model string `stringId` cut to maxChars, in t_choiceText; empty when the model has none.
void ModelString(ModelDatabase* database, WORD stringId, std::size_t maxChars) {
  // Clearing first means that the early return leaves an empty text and not the one from an
  // earlier request.
  t_choiceText[0] = 0;
  WCHAR* text = nullptr;
  if (database == nullptr || GetModelString(&database->main, &database->linked, stringId, &text) != kModelDbOk ||
      text == nullptr) {
    return;
  }
  const std::size_t chars = TextChars(text, maxChars);
  std::memcpy(t_choiceText, text, 2 * chars);
  t_choiceText[chars] = 0;
  TrackedFree(text);
}

int TextChoices(WORD request, DWORD maximum, const WCHAR* text, void* reply) {
  // The count of 3 matches the entries ReplyTextEntry serves: entry 0 is the shortest length, 1
  // the longest length and 2 the text itself.
  if (request == kRequestChoiceKind) return ReplyChoiceKind(kChoiceText, 3, reply);
  if (request == kRequestChoice) return ReplyTextEntry(0, maximum, text, reply);
  return 0;
}

}  // namespace

// ---- Replies ----

int ReplySettingDefault(SettingValue value, WORD type, LONG size, void* reply) {
  auto* r = static_cast<DefaultReply*>(reply);
  // The three targets are checked before the first write, so a refused reply is left unchanged.
  if (r == nullptr || r->type == nullptr || r->value == nullptr || r->size == nullptr) return 0;
  *r->value = value;
  *r->type = type;
  *r->size = SettingValueSize(value, type, size);
  return 1;
}

int ReplyChoiceKind(WORD kind, WORD count, void* reply) {
  auto* r = static_cast<ChoiceKindReply*>(reply);
  if (r == nullptr || r->header == nullptr) return 0;
  r->header->kind = kind;
  r->header->count = count;
  return 1;
}

// A text value is passed on by address and must outlive the call, as t_choiceText and literals do.
// A number is copied into the thread's cell, so callers may pass the address of a local variable.
int ReplyChoiceText(UINT stringBase, const WCHAR* text, const void* value, WORD type, void* reply) {
  auto* r = static_cast<ChoiceReply*>(reply);
  if (r == nullptr || r->text == nullptr || r->value == nullptr) return 0;
  if (type == kSettingText) {
    *r->value = value;  // a text is handed out by its address
  } else {
    // Clearing the cell first keeps a 2-byte value from being followed by the upper bytes of an
    // earlier 4-byte one.
    std::memset(t_valueCell, 0, sizeof t_valueCell);
    // The range entries arrive as LONG even for 16-bit types; copying their first 2 bytes takes
    // the low half, which is right on little-endian Windows.
    if (value != nullptr) std::memcpy(t_valueCell, value, SettingValueSize(0, type, 4) == 2 ? 2 : 4);
    *r->value = t_valueCell;
  }
  r->type = type;
  if (stringBase != 0) {
    // The entry number is added to the base, so the strings of one list need consecutive resource
    // ids in entry order. LoadStringW returns 0 when the string is not found, and the reply then
    // carries a null text.
    const int loaded = LoadStringW(r->module, stringBase + r->n, t_replyText, static_cast<int>(kReplyTextChars));
    *r->text = loaded > 0 ? t_replyText : nullptr;
  } else {
    *r->text = text;
  }
  return 1;
}

int ReplyRangeEntry(LONG minimum, LONG maximum, LONG step, WORD type, void* reply) {
  auto* r = static_cast<ChoiceReply*>(reply);
  if (r == nullptr || r->n > 2) return 0;
  // The entry number picks the meaning: for copies up to 99, entries 0, 1 and 2 give 1, 99 and 1.
  const LONG entries[3] = {minimum, maximum, step};
  return ReplyChoiceText(0, nullptr, &entries[r->n], type, reply);
}

int ReplyPairEntry(LONG first, LONG second, void* reply) {
  auto* r = static_cast<ChoiceReply*>(reply);
  if (r == nullptr || r->n > 1) return 0;
  // Entry 0 is the value for the first state and entry 1 the one for the second, both answered as
  // 32-bit flags without a label.
  const LONG entries[2] = {first, second};
  return ReplyChoiceText(0, nullptr, &entries[r->n], kSettingFlag32, reply);
}

int ReplyTextEntry(DWORD minimumLength, DWORD maximumLength, const WCHAR* text, void* reply) {
  auto* r = static_cast<ChoiceReply*>(reply);
  if (r == nullptr || r->n > 2) return 0;
  // Entry 2 hands the same text out twice, as label and as value, and its type is text, while the
  // two lengths before it are numbers.
  if (r->n == 2) return ReplyChoiceText(0, text, text, kSettingText, reply);
  const DWORD length = r->n == 0 ? minimumLength : maximumLength;
  return ReplyChoiceText(0, nullptr, &length, kSettingUInt32, reply);
}

namespace detail {

// Header words of the records: device name, versions and sizes.
int HeaderHandler(ModelDatabase* database, WORD request, SettingId id, void* reply) {
  if (request == kRequestDefault) {
    switch (id) {
      case 1: {
        const auto* r = static_cast<const DefaultReply*>(reply);
        if (r->deviceName == nullptr) return 0;
        // 31 characters and the terminator fill the 64-byte device name field exactly; a longer
        // name is cut.
        return ReplyText(NewTextBlock(r->deviceName, 31, 64), reply);
      }
      case 2:
        return ReplyNumber(kDevmodeSpecVersion, kSettingUInt16, reply);
      case 3:
      case 257:
      case 1049:
        return ReplyNumber(kDriverVersion, kSettingUInt16, reply);
      case 4:
        return ReplyNumber(220, kSettingUInt16, reply);
      case 5:
        return ReplyNumber(1820, kSettingUInt16, reply);
      case 6: {
        DWORD fields = 0;
        if (!GetSupportedDevmodeFields(database, &fields, kFieldsDefault)) return 0;
        return ReplyNumber(static_cast<LONG>(fields), kSettingUInt32, reply);
      }
      case 1048:
        return ReplyNumber(static_cast<LONG>(kPrinterDataSize), kSettingUInt16, reply);
      default:
        return 0;
    }
  }
  if (request == kRequestValidate) {
    // The value is read as 16 bits for whichever id is asked, which suits the ids checked below;
    // others, such as 6 and 1048, are answered with 0.
    const LONG v = ValueOf(reply, kSettingUInt16);
    switch (id) {
      case 2:
        return v == kDevmodeSpecVersion ? 1 : 0;
      case 3:
      case 257:
      case 1049:
        return v == kDriverVersion ? 1 : 0;
      case 4:
        // Besides the default 220, this also accepts 2040, which is the sum of 220 and the 1820 of
        // setting 5.
        return v == 220 || v == 2040 ? 1 : 0;
      case 5:
        return v == 1820 ? 1 : 0;
      default:
        return 0;
    }
  }
  return 0;
}

// Length, width and form name of the default paper.
int PaperHandler(ModelDatabase* database, WORD request, SettingId id, void* reply) {
  // Nothing but defaults is answered here, and they need the model database.
  if (request != kRequestDefault || database == nullptr) return 0;
  int error = 0;
  if (id == 19) {
    // The form name is cut to its field, so that a long paper name does not fail the build.
    WCHAR* name = QueryDefaultPaperName(database, 8, &error);
    if (name == nullptr) return 0;
    // The name is copied into a block of the field's size before the original is freed, so both
    // allocations exist for a moment and just the block goes on into the reply.
    WCHAR* block = NewTextBlock(name, 31, 64);
    TrackedFree(name);
    return ReplyText(block, reply);
  }
  WORD width = 0;
  WORD length = 0;
  // Unlike the custom sizes, this has no A4 to fall back on: without a default paper there is no
  // default length or width.
  if (!QueryDefaultPaperSize(database, 8, &width, &length, &error)) return 0;
  // Setting 9 is the length; any other id that gets this far is answered with the width.
  return ReplyNumber(id == 9 ? static_cast<SHORT>(length) : static_cast<SHORT>(width), kSettingInt16, reply);
}

// Defaults computed from model-wide values and other settings' model defaults.
int ModelValueHandler(ModelDatabase* database, WORD request, SettingId id, void* reply) {
  switch (id) {
    case 12: {
      // Without a database the maximum is 0, so no number of copies is valid, while the default of
      // 1 is still given.
      const LONG maximum = database != nullptr ? QueryModelMaxCopies(database) : 0;
      if (request == kRequestDefault) return ReplyNumber(1, kSettingInt16, reply);
      if (request == kRequestValidate) {
        const LONG v = ValueOf(reply, kSettingInt16);
        return v >= 1 && v <= maximum ? 1 : 0;
      }
      if (request == kRequestChoiceKind) return ReplyChoiceKind(kChoiceRange, 3, reply);
      if (request == kRequestChoice) return ReplyRangeEntry(1, maximum, 1, kSettingInt16, reply);
      return 0;
    }
    case 15: {
      const int colorClass = database != nullptr ? QueryModelColorClass(database) : -1;
      // A negative class means that the model gives none, and each request for this setting then
      // fails.
      if (colorClass < 0) return 0;
      if (request == kRequestDefault) return ReplyNumber(colorClass, kSettingInt16, reply);
      // The setting cannot be chosen freely: the model's own colour class is the one valid value.
      if (request == kRequestValidate) return ValueOf(reply, kSettingInt16) == colorClass ? 1 : 0;
      return 0;
    }
    case 17: {
      if (request == kRequestValidate) {
        const LONG v = ValueOf(reply, kSettingInt16);
        return v == 1 || v == 3 ? 1 : 0;
      }
      if (request != kRequestDefault) return 0;
      DWORD trueTypeMode = 0;
      if (!ModelDefault(database, 329, &trueTypeMode)) return 0;
      // The answer follows setting 329's model default: 0 gives 1, anything else gives 3, the same
      // two values that validation accepts.
      return ReplyNumber(trueTypeMode != 0 ? 3 : 1, kSettingInt16, reply);
    }
    case 22: {
      if (request == kRequestDefault) return ReplyNumber(1, kSettingUInt32, reply);
      if (request == kRequestValidate) {
        const auto* r = static_cast<const ValidityReply*>(reply);
        // Validity here depends on other settings, so the rule gets both records and not the
        // single value.
        return IcmMethodRule(r->devmode, r->printerData);
      }
      return 0;
    }
    case 258: {
      if (request != kRequestDefault || database == nullptr) return 0;
      int error = 0;
      // Cut to the field as the device name is, so that a long model name does not fail the build.
      WCHAR* name = QueryModelName(database, &error);
      if (name == nullptr) return 0;
      WCHAR* block = NewTextBlock(name, 31, 64);
      TrackedFree(name);
      return ReplyText(block, reply);
    }
    case 360:
    case 374: {
      // The face is looked up for each request, because t_choiceText is shared with the model
      // strings and may hold another text by now.
      if (!FirstStampFace(database)) return 0;
      if (request == kRequestDefault) return ReplyText(NewTextBlock(t_choiceText, 63, 128), reply);
      return TextChoices(request, 64, t_choiceText, reply);
    }
    case 369:
    case 380: {
      if (request != kRequestDefault) return 0;
      DWORD color = 0;
      DWORD choice = 0;
      if (ModelDefault(database, 400, &choice)) {
        color = choice;
        // The choice 0xFFFFFFFF stands for the custom colour, so setting 370's model default
        // replaces it. A choice of 0x0000FF is used as it is, and 0 remains when a needed default
        // is missing.
        if (choice == 0xFFFFFFFF && !ModelDefault(database, 370, &color)) color = 0;
      }
      return ReplyNumber(static_cast<LONG>(color), kSettingUInt32, reply);
    }
    default:
      return 0;
  }
}

// Fixed defaults; 278 and 330 also describe their choices.
int FixedValueHandler(ModelDatabase*, WORD request, SettingId id, void* reply) {
  if (request == kRequestChoiceKind) {
    if (id == 278) return ReplyChoiceKind(kChoiceEnumeration, 3, reply);
    if (id == 330) return ReplyChoiceKind(kChoicePair, 2, reply);
    return 0;
  }
  if (request == kRequestChoice) {
    if (id == 278) {
      const auto* r = static_cast<const ChoiceReply*>(reply);
      if (r->n > 2) return 0;
      // The value of an entry equals its number, and its label comes from string 60 + n: entry 2
      // has the value 2 and string 62.
      const WORD value = r->n;
      return ReplyChoiceText(60, nullptr, &value, kSettingUInt16, reply);
    }
    // The pair lists 1 before 0, so entry 0 is the on state.
    if (id == 330) return ReplyPairEntry(1, 0, reply);
    return 0;
  }
  if (request != kRequestDefault) return 0;
  switch (id) {
    case 11:
      return ReplyNumber(100, kSettingInt16, reply);
    case 24:
    case 25:
      return ReplyNumber(1, kSettingUInt32, reply);
    case 278:
    case 403:
    case 1092:
      return ReplyNumber(0, kSettingUInt16, reply);
    case 366:
      return ReplyNumber(1, kSettingUInt16, reply);
    case 279:
      return ReplyNumber(0, kSettingUInt32, reply);
    case 311:
    case 330:
      return ReplyNumber(0, kSettingFlag32, reply);
    case 312:
    case 313:
      return ReplyNumber(1, kSettingFlag32, reply);
    case 370:
    case 402:
      return ReplyNumber(0xFFFFFF, kSettingUInt32, reply);
    case 398:
    case 399:
      return ReplyNumber(10000, kSettingUInt32, reply);
    default:
      return 0;
  }
}

// Texts that start empty: block size and the longest text the user interface takes.
int EmptyTextHandler(ModelDatabase*, WORD request, SettingId id, void* reply) {
  // Block sizes are in bytes and include the terminator, while the maximum counts characters: 24
  // characters need 2 * 24 + 2 = 50 bytes.
  std::size_t block = 0;
  DWORD maximum = 0;
  switch (id) {
    case 314:
    case 315:
      block = 258;
      break;
    case 358:
    case 372:
      block = 128;
      maximum = 64;
      break;
    case 415:
    case 430:
    case 1094:
      block = 66;
      maximum = 32;
      break;
    case 428:
      block = 50;
      maximum = 24;
      break;
    case 431:
      block = 10;
      maximum = 4;
      break;
    case 1065:
      block = 258;
      maximum = 128;
      break;
    case 1096:
    case 1118:
    case 1119:
      block = 26;
      maximum = 12;
      break;
    default:
      return 0;
  }
  if (request == kRequestDefault) return ReplyText(NewTextBlock(nullptr, 0, block), reply);
  // The two ids without a maximum, 314 and 315, have a default but no description of choices.
  if (maximum == 0) return 0;
  // The literal lives as long as the program, so its address can go into the reply without a copy.
  return TextChoices(request, maximum, u"", reply);
}

// Account names and the PrinterData text that default to model strings.
int ModelTextHandler(ModelDatabase* database, WORD request, SettingId id, void* reply) {
  const bool accountName = id == 1027 || id == 1095;
  // Ids that do not belong here are turned away before ModelString overwrites the thread's text.
  if (!accountName && id != 1068) return 0;
  // The limits go with the block sizes below: 31 characters in 64 bytes and 32 characters in 66
  // bytes.
  const std::size_t maxChars = accountName ? 31 : 32;
  // A missing model string leaves an empty text, so these settings still get a default, just an
  // empty one.
  ModelString(database, accountName ? 4000 : 4001, maxChars);
  if (request == kRequestDefault) {
    return ReplyText(NewTextBlock(t_choiceText, maxChars, accountName ? 64 : 66), reply);
  }
  return TextChoices(request, static_cast<DWORD>(maxChars), t_choiceText, reply);
}

// The five custom paper sizes start as the default paper, named by the model's custom papers.
int CustomSizeHandler(ModelDatabase* database, WORD request, SettingId id, void* reply) {
  if (request != kRequestDefault || database == nullptr) return 0;
  if (id >= 1043 && id <= 1047) {
    // Custom papers are numbered from 1, so id 1043 asks for paper 1 and id 1047 for paper 5.
    const WCHAR* name = GetCustomPaperName(&database->main, &database->linked, id - 1042);
    if (name == nullptr) return 0;
    // Cut to 14 characters, which with the terminator fill the 30-byte name field.
    return ReplyText(NewTextBlock(name, 14, 30), reply);
  }
  WORD width = 0;
  WORD length = 0;
  // From here on each of the five sizes gets the same start values, so the position of an id
  // within its group does not matter.
  if (!DefaultPaperSize(database, &width, &length)) return 0;
  if (id >= 1033 && id <= 1037) return ReplyNumber(width, kSettingUInt16, reply);
  if (id >= 1038 && id <= 1042) return ReplyNumber(length, kSettingUInt16, reply);
  // Tenths of a millimetre become micrometres: an A4 width of 2100 gives 210000. The result no
  // longer fits 16 bits, which is why these ids are 32-bit settings.
  if (id >= 1082 && id <= 1086) return ReplyNumber(static_cast<LONG>(width) * 100, kSettingUInt32, reply);
  if (id >= 1087 && id <= 1091) return ReplyNumber(static_cast<LONG>(length) * 100, kSettingUInt32, reply);
  return 0;
}

}  // namespace detail
}  // namespace lumo::core

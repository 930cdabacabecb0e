// Get and set by id: finds the field or bit an id names and checks type, size and length.
// A call that fails writes nothing into either store.
#include <cstring>

#include "lumo/core/settings.h"
#include "setting_password.h"
#include "win32/kernel.h"

namespace lumo::core {
namespace {

// dmYResolution, the low half of setting 14, is not next to dmPrintQuality.
constexpr std::size_t kYResolutionOffset = offsetof(DEVMODEW, dmYResolution);

// The pointer returned here is the base that a place's offset is added to, so an offset for the
// DEVMODE store counts from the first byte of the DEVMODEW, also for private fields. Nothing is
// checked for null here, so HasSettingStore has to pass for the same id first.
BYTE* StoreBytes(const SettingPlace& place, DEVMODEW* devmode, PrinterData* printerData) {
  return place.store == SettingStore::kPrinterData ? reinterpret_cast<BYTE*>(printerData)
                                                   : reinterpret_cast<BYTE*>(devmode);
}

// Copying through memcpy keeps the access free of alignment and aliasing assumptions, because a
// field is reached as a byte offset into a raw buffer.
DWORD LoadU32(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}
void StoreU32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }
WORD LoadU16(const BYTE* p) {
  WORD v;
  std::memcpy(&v, p, 2);
  return v;
}
void StoreU16(BYTE* p, WORD v) { std::memcpy(p, &v, 2); }

// Characters of a UTF-16 text before its terminator, looking no further than the field;
// -1 when the field holds no terminator.
LONG BoundedTextLength(const BYTE* field, std::size_t capacityBytes) {
  // The capacity is in bytes: 64 gives 32 positions, so the longest text that passes has 31
  // characters and its terminator at index 31.
  const std::size_t chars = capacityBytes / 2;
  for (std::size_t i = 0; i < chars; ++i) {
    if (LoadU16(field + 2 * i) == 0) return static_cast<LONG>(i);
  }
  return -1;
}

// With a capacity of 49, a text of 48 bytes still has its terminator inside the field and gives
// 48; 49 bytes without a zero give -1.
LONG BoundedByteLength(const BYTE* field, std::size_t capacity) {
  const void* end = std::memchr(field, 0, capacity);
  return end ? static_cast<LONG>(static_cast<const BYTE*>(end) - field) : -1;
}

// Characters of a caller's text, counted no further than limit (so an unterminated text
// cannot be walked past what a field could take).
LONG CallerTextLength(const WCHAR* text, LONG limit) {
  // The limit itself is included, so that a text of exactly limit characters can be told from a
  // longer one. With limit 31, a text of 31 characters gives 31 and a longer one gives 32.
  for (LONG i = 0; i <= limit; ++i) {
    if (text[i] == 0) return i;
  }
  return limit + 1;
}

// Writes the address and not the text, so value must have room for a pointer, though it need not
// be aligned for one.
void PutPointer(void* value, const void* address) { std::memcpy(value, &address, sizeof address); }

WORD SetText(const SettingPlace& place, BYTE* field, LONG size, const void* value) {
  // For a text, value points to a variable that holds the text's address; a plain WCHAR pointer
  // passed as value would have its characters read as an address.
  const WCHAR* text;
  std::memcpy(&text, value, sizeof text);
  if (text == nullptr) return kSettingMissingArgument;
  if (size > place.width) return kSettingTextTooLong;
  // A field of 64 bytes takes 31 characters: 2 * 31 + 2 is 64 and fits, while a longer text counts
  // as 32, needs 66 and is refused. The stored length comes from the terminator, and size serves
  // just as an upper check.
  const LONG maxChars = place.width / 2 - 1;
  const LONG chars = CallerTextLength(text, maxChars);
  if (2 * chars + 2 > place.width) return kSettingTextTooLong;
  // Bytes behind the new terminator keep their old content, so two fields with equal texts may
  // still differ when compared as raw bytes.
  std::memcpy(field, text, 2 * static_cast<std::size_t>(chars));
  StoreU16(field + 2 * chars, 0);
  return kSettingOk;
}

// The job client id is kept as ANSI bytes, so that the renderer can copy it into the job
// header as it is; the user interface hands it over as UTF-16.
WORD SetAnsiText(const SettingPlace& place, BYTE* field, const void* value) {
  const WCHAR* text;
  std::memcpy(&text, value, sizeof text);
  if (text == nullptr) return kSettingMissingArgument;
  // For the 49-byte job client id this is 48, which fits the 64-byte buffer below; a wider ANSI
  // field would need that buffer to grow with it.
  const LONG maxBytes = place.width - 1;
  const LONG chars = CallerTextLength(text, maxBytes);
  if (chars > maxBytes) return kSettingTextTooLong;
  char converted[64] = {};
  int bytes = 0;
  // WideCharToMultiByte treats a length of 0 as an error, so an empty text skips the call and is
  // stored as a lone terminator.
  if (chars > 0) {
    // One character can become more than one ANSI byte, so passing the character check above is
    // not enough: the call itself fails when the result exceeds maxBytes. The given length leaves
    // out the terminator, which is therefore added after the copy.
    bytes = WideCharToMultiByte(CP_ACP, 0, text, chars, converted, maxBytes, nullptr, nullptr);
    if (bytes <= 0) return kSettingTextTooLong;
  }
  std::memcpy(field, converted, static_cast<std::size_t>(bytes));
  field[bytes] = 0;
  return kSettingOk;
}

}  // namespace

// The id decides which store is needed, so a caller may pass null for the other one.
int HasSettingStore(SettingId id, const DEVMODEW* devmode, const PrinterData* printerData) {
  const bool needsPrinterData = GetSettingPlace(id).store == SettingStore::kPrinterData;
  return (needsPrinterData ? printerData != nullptr : devmode != nullptr) ? 1 : 0;
}

// Numbers are copied into value, but a text is returned as an address, which for plain and ANSI
// texts lies inside the store and so shows later changes to it. A get that fails leaves type, size
// and value as they were.
WORD GetSetting(SettingId id, DEVMODEW* devmode, PrinterData* printerData, WORD* type, LONG* size, void* value) {
  if (!HasSettingStore(id, devmode, printerData) || type == nullptr || size == nullptr || value == nullptr) {
    return kSettingMissingArgument;
  }
  const SettingPlace& place = GetSettingPlace(id);
  if (place.access == SettingAccess::kNone) return kSettingUnknownId;
  BYTE* field = StoreBytes(place, devmode, printerData) + place.offset;

  switch (place.access) {
    case SettingAccess::kField:
      std::memcpy(value, field, place.width);
      *size = place.width;
      break;
    case SettingAccess::kBit: {
      const DWORD on = (LoadU32(field) >> place.bit) & 1u;
      std::memcpy(value, &on, 4);
      *size = 4;
      break;
    }
    case SettingAccess::kText: {
      // A text without its terminator inside the field would be read past the field.
      const LONG chars = BoundedTextLength(field, place.width);
      if (chars < 0) return kSettingTextTooLong;
      PutPointer(value, field);
      *size = 2 * chars + 2;
      break;
    }
    case SettingAccess::kAnsiText: {
      const LONG bytes = BoundedByteLength(field, place.width);
      if (bytes < 0) return kSettingTextTooLong;
      PutPointer(value, field);
      *size = bytes + 1;
      break;
    }
    case SettingAccess::kPassword: {
      // The store holds the password protected; callers get it in clear from a buffer of
      // this thread, valid until the next password get.
      const WCHAR* clear = detail::RevealPasswordField(field, place.width);
      if (clear == nullptr) return kSettingTextTooLong;
      PutPointer(value, clear);
      *size = 2 * CallerTextLength(clear, place.width / 2 - 1) + 2;
      break;
    }
    case SettingAccess::kResolutionPair: {
      const auto quality = static_cast<SHORT>(LoadU16(field));
      const auto yResolution =
          static_cast<SHORT>(LoadU16(StoreBytes(place, devmode, printerData) + kYResolutionOffset));
      // Print quality takes the high half and the Y resolution the low half: 600 by 1200 gives
      // 0x025804B0.
      const DWORD pair = (static_cast<DWORD>(static_cast<WORD>(quality)) << 16) +
                         static_cast<DWORD>(static_cast<LONG>(yResolution));
      std::memcpy(value, &pair, 4);
      *size = 4;
      break;
    }
    case SettingAccess::kCollate: {
      const DWORD on = LoadU16(field) == 1 ? 1u : 0u;
      std::memcpy(value, &on, 4);
      *size = 4;
      break;
    }
    case SettingAccess::kBalanceLevel: {
      // The level stays at its own bit position and is not shifted down: from the word 0x00332211,
      // the place with bit 8 gives 0x2200.
      const DWORD level = LoadU32(field) & (0xFFu << place.bit);
      std::memcpy(value, &level, 4);
      *size = 4;
      break;
    }
    case SettingAccess::kNone:
      return kSettingUnknownId;
  }
  *type = place.type;
  return kSettingOk;
}

WORD SetSetting(SettingId id, DEVMODEW* devmode, PrinterData* printerData, WORD type, LONG size, const void* value) {
  // The missing-argument test comes before the id and type tests, so a size of 0 is reported that
  // way even when the type is wrong as well.
  if (!HasSettingStore(id, devmode, printerData) || value == nullptr || size <= 0) return kSettingMissingArgument;
  const SettingPlace& place = GetSettingPlace(id);
  if (place.access == SettingAccess::kNone) return kSettingUnknownId;
  if (type != place.type) return kSettingTypeMismatch;
  BYTE* field = StoreBytes(place, devmode, printerData) + place.offset;

  switch (place.access) {
    case SettingAccess::kText:
      return SetText(place, field, size, value);
    case SettingAccess::kAnsiText:
      return SetAnsiText(place, field, value);
    case SettingAccess::kPassword: {
      if (size > place.width) return kSettingTextTooLong;
      const WCHAR* text;
      std::memcpy(&text, value, sizeof text);
      if (text == nullptr) return kSettingMissingArgument;
      const LONG chars = CallerTextLength(text, place.width / 2 - 1);
      if (2 * chars + 2 > place.width) return kSettingTextTooLong;
      return detail::ConcealPasswordField(field, place.width, text, chars) ? kSettingOk : kSettingTextTooLong;
    }
    case SettingAccess::kField:
      // The size must match exactly, so a 4-byte number for a 2-byte field is refused instead of
      // being cut.
      if (size != place.width) return kSettingSizeMismatch;
      std::memcpy(field, value, place.width);
      return kSettingOk;
    case SettingAccess::kBit: {
      // The first byte of value decides, whatever size says, so a DWORD flag counts by its low
      // byte.
      const bool on = *static_cast<const BYTE*>(value) != 0;
      const DWORD mask = 1u << place.bit;
      const DWORD word = LoadU32(field);
      // Up to 32 settings share this word, so it is read, changed in one bit and written back.
      StoreU32(field, on ? (word | mask) : (word & ~mask));
      return kSettingOk;
    }
    case SettingAccess::kResolutionPair: {
      DWORD pair = 0;
      std::memcpy(&pair, value, size < 4 ? static_cast<std::size_t>(size) : 4u);
      // Settings 20 and 21 name these same two words one by one, so setting the pair also changes
      // what they return.
      StoreU16(field, static_cast<WORD>(pair >> 16));
      StoreU16(StoreBytes(place, devmode, printerData) + kYResolutionOffset, static_cast<WORD>(pair & 0xFFFFu));
      return kSettingOk;
    }
    case SettingAccess::kCollate: {
      DWORD flag = 0;
      std::memcpy(&flag, value, size < 4 ? static_cast<std::size_t>(size) : 4u);
      // Exactly 1 turns collation on; a flag of 2, for example, is stored as 0.
      StoreU16(field, flag == 1 ? 1 : 0);
      return kSettingOk;
    }
    case SettingAccess::kBalanceLevel: {
      if (size != 4) return kSettingSizeMismatch;
      const DWORD mask = 0xFFu << place.bit;
      const DWORD given = LoadU32(static_cast<const BYTE*>(value));
      // The given level must already sit at its bit position: with bit 8, the word 0x00332211 and
      // the value 0xFF00 become 0x0033FF11, and the neighbouring levels stay.
      StoreU32(field, (LoadU32(field) & ~mask) | (given & mask));
      return kSettingOk;
    }
    case SettingAccess::kNone:
      break;
  }
  return kSettingUnknownId;
}

// Size comes before type here, the reverse of SetSetting; both are integers, so swapped arguments
// would still compile. The reason for a failure is dropped and just 1 or 0 comes back.
int SetSettingChecked(SettingId id, DEVMODEW* devmode, PrinterData* printerData, LONG size, WORD type,
                      const void* value) {
  if (value == nullptr) return 0;
  if (size == -1) {
    switch (type) {
      case kSettingFlag32:
      case kSettingInt32:
      case kSettingUInt32:
        size = 4;
        break;
      case kSettingInt16:
      case kSettingUInt16:
        size = 2;
        break;
      case kSettingText: {
        const WCHAR* text;
        std::memcpy(&text, value, sizeof text);
        // Counting stops just past any field's capacity: a longer text fails as too long.
        size = text == nullptr ? 0 : 2 * CallerTextLength(text, 0x7FFF) + 2;
        break;
      }
      default:
        // Other types keep the size -1, which SetSetting then refuses as a missing argument.
        break;
    }
  }
  return SetSetting(id, devmode, printerData, type, size, value) == kSettingOk ? 1 : 0;
}

}  // namespace lumo::core

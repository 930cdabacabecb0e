// Builds the texts of the PJL frame: the job header with the job's device settings, identity
// comments and print modes, the UEL, and the job end.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lumo/core/settings.h"
#include "lumoext.h"
#include "jobframe/pjl_frame.h"
#include "win32/kernel.h"

namespace lumo::render {
namespace {

constexpr char kUel[] = "\x1B%-12345X";
constexpr std::size_t kUelLength = sizeof kUel - 1;
static_assert(kUelLength == 9);

// Byte limits of the texts the header takes from settings.
constexpr std::size_t kHoldUserNameBytes = 24;
constexpr std::size_t kHoldJobNameBytes = 32;
constexpr std::size_t kHoldPasscodeBytes = 4;
constexpr std::size_t kJcrqBytes = 129;
constexpr std::size_t kAccountBytes = 32;
constexpr std::size_t kDeviceNameBytes = 64;

// Bytes of an ANSI text that fit into maxBytes without splitting a double-byte character.
std::size_t AnsiFitLength(const char* text, std::size_t maxBytes) {
  std::size_t n = 0;
  while (text[n] != '\0') {
    const auto lead = static_cast<BYTE>(text[n]);
    const std::size_t step = (IsDBCSLeadByte(lead) && text[n + 1] != '\0') ? 2 : 1;
    if (n + step > maxBytes) break;
    n += step;
  }
  return n;
}

// Copies at most maxBytes of text into out (capacity bytes), replacing what PJL cannot carry
// in that place by '_': control characters everywhere (a CR or LF would end the line, an ESC
// could start a UEL), and double quotes inside a quoted value. Trail bytes of double-byte
// characters are never below 0x40, so they pass unchanged.
void CleanText(const char* text, std::size_t maxBytes, bool quoted, char* out, std::size_t capacity) {
  if (capacity == 0) return;
  if (text == nullptr) text = "";
  const std::size_t limit = maxBytes < capacity - 1 ? maxBytes : capacity - 1;
  const std::size_t length = AnsiFitLength(text, limit);
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<BYTE>(text[i]);
    if (IsDBCSLeadByte(c) && i + 1 < length) {
      out[i] = text[i];
      out[i + 1] = text[i + 1];
      ++i;
      continue;
    }
    const bool control = c < 0x20 || c == 0x7F;
    out[i] = (control || (quoted && c == '"')) ? '_' : static_cast<char>(c);
  }
  out[length] = '\0';
}

void Wipe(void* block, std::size_t size) {
  volatile BYTE* bytes = static_cast<volatile BYTE*>(block);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

// Appends formatted text to the header, never past its buffer (a text that does not fit is cut
// and the header stays terminated).
class HeaderText {
 public:
  HeaderText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) { buffer_[0] = '\0'; }

  __attribute__((format(printf, 2, 3))) void Add(const char* format, ...) {
    if (length_ + 1 >= capacity_) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer_ + length_, capacity_ - length_, format, args);
    va_end(args);
    if (n < 0) {
      buffer_[length_] = '\0';
      return;
    }
    const std::size_t room = capacity_ - length_ - 1;
    length_ += static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
  }

  // One `@PJL SET JOBATTR="..."` line; the parts are already clean.
  void Attribute(const char* name, const char* value = "") { Add("@PJL SET JOBATTR=\"%s%s\"\n", name, value); }

  std::size_t length() const { return length_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

// Settings of the job, read over its DEVMODE and PrinterData.
class JobSettings {
 public:
  explicit JobSettings(const PjlJobInfo& info) : info_(info) {}

  DWORD operator()(core::SettingId id) const {
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR value = 0;
    if (core::GetSetting(id, info_.devmode, info_.printerData, &type, &size, &value) != core::kSettingOk) return 0;
    if (size == 2) return static_cast<WORD>(value);
    return static_cast<DWORD>(value);
  }
  bool On(core::SettingId id) const { return (*this)(id) != 0; }

  // A UTF-16 text setting in ANSI, at most maxBytes, cleaned for its place.
  void Text(core::SettingId id, std::size_t maxBytes, bool quoted, char* out, std::size_t capacity) const {
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR value = 0;
    out[0] = '\0';
    if (core::GetSetting(id, info_.devmode, info_.printerData, &type, &size, &value) != core::kSettingOk ||
        type != core::kSettingText || value == 0) {
      return;
    }
    char ansi[2 * kPjlNameSize] = {};
    detail::WideToAnsi(reinterpret_cast<const WCHAR*>(value), ansi, sizeof ansi);
    CleanText(ansi, maxBytes, quoted, out, capacity);
    Wipe(ansi, sizeof ansi);
  }

  void Set16(core::SettingId id, WORD value) const {
    core::SetSetting(id, info_.devmode, info_.printerData, core::kSettingUInt16, 2, &value);
  }

 private:
  const PjlJobInfo& info_;
};

// The level of a colour balance setting: the number of its single set bit within its byte.
DWORD BalanceLevelNumber(DWORD level) {
  for (DWORD bit = 0; bit < 24; ++bit) {
    if (bit % 8 <= 6 && level == (1u << bit)) return bit % 8;
  }
  return level;
}

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void AddOneDay(unsigned& year, unsigned& month, unsigned& day) {
  if (++day <= DaysInMonth(year, month)) return;
  day = 1;
  if (++month <= 12) return;
  month = 1;
  ++year;
}

// Pages per sheet of an N-up code 1-18.
int NupPagesPerSheet(DWORD code) {
  if (code <= 2) return 2;
  if (code >= 7 && code <= 10) return 8;
  if (code >= 11 && code <= 14) return 16;
  if (code >= 15) return 32;
  return 4;
}

bool IsSlipSheetPaper(DWORD paper) { return paper == 1 || paper == 3 || paper == 4 || paper == 8 || paper == 9; }

constexpr DWORD kLayoutNup = 0;
constexpr DWORD kLayoutPoster = 3;
constexpr DWORD kLayoutBooklet = 4;
constexpr DWORD kPrintNormal = 0;
constexpr DWORD kPrintFax = 1;
constexpr DWORD kPrintSecure = 2;
constexpr DWORD kPrintSample = 3;
constexpr DWORD kPrintDelayed = 4;

}  // namespace

namespace detail {

std::size_t WideToAnsi(const WCHAR* text, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  out[0] = '\0';
  if (text == nullptr) return 0;
  // Every character takes at least one byte: more than capacity - 1 of them never fit.
  int chars = 0;
  while (text[chars] != 0 && static_cast<std::size_t>(chars) < capacity - 1) ++chars;
  // Fewer characters until the ANSI form fits whole: a double-byte character is never split.
  while (chars > 0) {
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, chars, nullptr, 0, nullptr, nullptr);
    if (bytes > 0 && static_cast<std::size_t>(bytes) < capacity) {
      WideCharToMultiByte(CP_ACP, 0, text, chars, out, bytes, nullptr, nullptr);
      out[bytes] = '\0';
      return static_cast<std::size_t>(bytes);
    }
    --chars;
  }
  return 0;
}

std::size_t CopyAnsi(const char* text, char* out, std::size_t capacity) {
  if (capacity == 0) return 0;
  if (text == nullptr) text = "";
  const std::size_t length = AnsiFitLength(text, capacity - 1);
  std::memcpy(out, text, length);
  out[length] = '\0';
  return length;
}

}  // namespace detail

const char* ShortenDocumentName(const char* name) {
  if (name == nullptr) return "";
  if (std::strlen(name) <= 16) return name;
  const char* dash = std::strstr(name, " - ");
  if (dash == nullptr || dash[3] == '\0') return name;
  return dash + 3;
}

std::size_t BuildUel(char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity < kUelLength + 1) return 0;
  std::memcpy(buffer, kUel, kUelLength + 1);
  return kUelLength;
}

std::size_t BuildPjlJobEnd(char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  HeaderText text(buffer, capacity);
  text.Add("@PJL COMMENT JOB ENDED TIME=%02d:%02d:%02d\n", now.wHour, now.wMinute, now.wSecond);
  text.Add("@PJL EOJ\n");
  return text.length();
}

std::size_t BuildPjlJobHeader(const PjlJobInfo& info) {
  if (info.buffer == nullptr || info.bufferSize == 0) return 0;
  if (info.devmode == nullptr || info.printerData == nullptr) {
    info.buffer[0] = '\0';
    return 0;
  }
  const JobSettings s(info);
  HeaderText out(info.buffer, info.bufferSize);

  // Outside texts, cleaned once for the places they go.
  char document[kPjlNameSize], shortDocument[kPjlNameSize], documentQuoted[kPjlNameSize],
      shortDocumentQuoted[kPjlNameSize];
  char user[kPjlIdentitySize], host[kPjlIdentitySize], userId[kPjlIdentitySize], clientId[kPjlIdentitySize];
  CleanText(info.documentName, kPjlNameSize, false, document, sizeof document);
  CleanText(ShortenDocumentName(info.documentName), kPjlNameSize, false, shortDocument, sizeof shortDocument);
  CleanText(info.documentName, kPjlNameSize, true, documentQuoted, sizeof documentQuoted);
  CleanText(ShortenDocumentName(info.documentName), kPjlNameSize, true, shortDocumentQuoted,
            sizeof shortDocumentQuoted);
  CleanText(info.userName, kPjlIdentitySize, false, user, sizeof user);
  CleanText(info.hostName, kPjlIdentitySize, false, host, sizeof host);
  CleanText(info.userId, kPjlIdentitySize, false, userId, sizeof userId);
  CleanText(info.clientId, kPjlIdentitySize, false, clientId, sizeof clientId);

  const DWORD printType = s(413);
  const bool fax = printType == kPrintFax;
  const DWORD layout = s(341);
  const DWORD staple = s(407);
  SYSTEMTIME now{};
  GetLocalTime(&now);

  // 1-3: UEL, driver comment, job mode.
  out.Add("%s", kUel);
  out.Add("@PJL COMMENT Talvi Korvanne VRN2 Driver for Windows2000\n");
  out.Add("@PJL JOB MODE=%s\n", PjlKeyword(PjlTable::kJobMode, printType));
  // 4-6: time and identity comments.
  out.Add("@PJL COMMENT DATE=%02d/%02d/%04d\n", now.wMonth, now.wDay, now.wYear);
  out.Add("@PJL COMMENT TIME=%02d:%02d:%02d\n", now.wHour, now.wMinute, now.wSecond);
  if (document[0] != '\0') out.Add("@PJL COMMENT DNAME=%.260s\n", shortDocument);
  if (user[0] != '\0') out.Add("@PJL COMMENT UNAME=%.256s\n", user);
  if (host[0] != '\0') out.Add("@PJL COMMENT HNAME=%.256s\n", host);
  if (userId[0] != '\0') out.Add("@PJL COMMENT UID=%.256s\n", userId);

  // 7: the local address; four zero bytes mean there is none.
  BYTE address[4] = {0, 0, 0, 0};
  LumoExtGetLocalAddress(address, LUMOEXT_REQUEST_IPV4);
  out.Add("@PJL COMMENT IP=%03d.%03d.%03d.%03d\n", address[0], address[1], address[2], address[3]);
  if ((address[0] | address[1] | address[2] | address[3]) != 0) {
    char hoad[16];
    std::snprintf(hoad, sizeof hoad, "I%02X%02X%02X%02X", address[0], address[1], address[2], address[3]);
    out.Attribute("@HOAD=", hoad);
  }

  // 8: the document monitor's client id.
  if (clientId[0] != '\0') out.Add("@PJL COMMENT JOBCLIENTID=%s\n", clientId);

  // 9: layout; N-up also decides whether the sheet is turned against the pages.
  bool turned = false;
  char nlpp[16] = "";
  if (layout == kLayoutNup) {
    const DWORD code = s(263);
    int pages = 1;
    if (code >= 1 && code <= 18) {
      pages = NupPagesPerSheet(code);
      std::snprintf(nlpp, sizeof nlpp, "N%d", pages);
    } else {
      std::snprintf(nlpp, sizeof nlpp, "%d", 1);
    }
    const bool portrait = s(7) == 1;
    turned = portrait ? (pages == 2 || pages == 8) : (pages == 1 || pages == 4 || pages == 16);
  } else if (layout == kLayoutPoster) {
    const DWORD size = s(416);
    std::snprintf(nlpp, sizeof nlpp, "P%d", size == 2 ? 4 : size == 3 ? 9 : size == 4 ? 16 : 1);
  } else if (layout == kLayoutBooklet) {
    std::snprintf(nlpp, sizeof nlpp, "N2");
  }
  if (nlpp[0] != '\0') out.Attribute("@NLPP=", nlpp);

  // 10-11: paper direction and slip sheets.
  if (!fax) out.Add("@PJL SET PAPERDIRECTION=%s\n", PjlKeyword(PjlTable::kPaperDirection, s(1030)));
  const bool slipSheetOn = s.On(273);
  const DWORD slipSheet = slipSheetOn ? 1 + s(396) : 0;
  const bool slipSheetFeed = slipSheetOn && s(264) == 4 && s(267) == 3;
  if (!fax) {
    out.Add("@PJL SET SLIPSHEET=%s\n", PjlKeyword(PjlTable::kSlipSheet, slipSheet));
    const DWORD paper = s(261);
    const bool slipPaper = IsSlipSheetPaper(paper) || (paper == 267 && IsSlipSheetPaper(s(8)));
    if (slipSheet != 0 && slipPaper && s(264) == 4 && s(267) == 3) {
      out.Add("@PJL SET SLIPSHEETFEEDER=%s\n", PjlKeyword(PjlTable::kSlipSheetFeeder, s(274)));
    }
  }

  // 12: copies when the device collates, else collation off.
  if (s.On(771) || s(1070) == 2) {
    if (s.On(334) || staple != 0 || printType == kPrintSample) {
      if (!fax) out.Add("@PJL SET QTY=%d\n", slipSheetFeed ? 1 : static_cast<int>(static_cast<SHORT>(s(12))));
    }
  } else {
    out.Add("@PJL SET COLLATE=%s\n", PjlKeyword(PjlTable::kCollate, 0));
  }

  // 13-17: media, render mode, bits per pixel, IREC, economode.
  if (!fax) out.Attribute("@MSIP=", PjlKeyword(PjlTable::kMediaType, s(267)));
  out.Add("@PJL SET RENDERMODE=%s\n", PjlKeyword(PjlTable::kRenderMode, s.On(1063) ? 1 : s(275)));
  if (!fax) out.Add("@PJL SET BITSPERPIXEL=1\n");
  out.Attribute(PjlKeyword(PjlTable::kIrec, s(323)));
  if (!fax) out.Add("@PJL SET ECONOMODE=%s\n", PjlKeyword(PjlTable::kEconomode, s(327)));

  // 18: colour process.
  if (!fax) {
    ColorProcessTableId table = ColorProcessTableId::kGeneral;
    DWORD key = 0;
    if (s(275) != 1) {
      switch (s(333)) {
        case 1: table = ColorProcessTableId::kMode1; break;
        case 3: table = ColorProcessTableId::kSystemMatching; key = s(23); break;
        case 4: table = ColorProcessTableId::kMode4; break;
        default: key = s(277); break;
      }
    }
    const BYTE* values = ColorProcessValues(table, key, s(276));
    for (std::size_t i = 0; i < kColorProcessValues; ++i) {
      char number[8];
      std::snprintf(number, sizeof number, "%d", values[i]);
      out.Attribute(ColorProcessAttribute(i), number);
    }
  }

  // 19-20: fast print, paper.
  const char* fastPrint = PjlKeyword(PjlTable::kFastPrint, s(1069));
  if (fastPrint[0] != '\0') out.Add("@PJL SET FASTPRINT=%s\n", fastPrint);
  if (s.On(448) && s.On(450)) out.Add("@PJL SET PAPER=%s\n", "A4");

  // 21: the print type.
  char holdUser[kHoldUserNameBytes + 1], holdJob[kPjlNameSize];
  const char* jobName = printType == kPrintDelayed ? documentQuoted : shortDocumentQuoted;
  if (s(429) == 1) {
    s.Text(430, kHoldJobNameBytes, true, holdJob, sizeof holdJob);
    jobName = holdJob;
  }
  switch (printType) {
    case kPrintNormal:
      out.Add("@PJL SET RESOLUTION=%s\n", PjlKeyword(PjlTable::kResolution, s(276)));
      break;
    case kPrintFax:
      if (s.On(788)) {
        out.Attribute(PjlKeyword(PjlTable::kFaxResolutionAttribute, s(410)));
        out.Add("@PJL SET RESOLUTION=%s\n", PjlKeyword(PjlTable::kFaxResolution, s(410)));
        out.Attribute(PjlKeyword(PjlTable::kFaxReport, s(411)));
        out.Attribute(PjlKeyword(PjlTable::kFaxHeader, s(412)));
      }
      break;
    case kPrintSecure:
    case kPrintSample: {
      s.Text(428, kHoldUserNameBytes, true, holdUser, sizeof holdUser);
      out.Add("@PJL SET USERNAME=\"%s\"\n", holdUser);
      out.Add("@PJL SET JOBNAME=\"%s\"\n", jobName);
      if (printType == kPrintSecure) {
        char passcode[kHoldPasscodeBytes + 1];
        s.Text(431, kHoldPasscodeBytes, true, passcode, sizeof passcode);
        if (passcode[0] != '\0') {
          out.Add("@PJL SET HOLDTYPE=PRIVATE\n");
          out.Add("@PJL SET HOLDKEY=\"%s\"\n", passcode);
        }
        Wipe(passcode, sizeof passcode);
      }
      out.Add("@PJL SET HOLD=%s\n", printType == kPrintSecure ? "STORE" : "PROOF");
      break;
    }
    case kPrintDelayed: {
      out.Add("@PJL SET JOBNAME=\"%s\"\n", jobName);
      const DWORD hour = s(435), minute = s(436);
      unsigned year = now.wYear, month = now.wMonth, day = now.wDay;
      if (hour * 60 + minute < static_cast<DWORD>(now.wHour) * 60 + now.wMinute) AddOneDay(year, month, day);
      out.Add("@PJL SET JOBATTR=\"@PRTM=%04u:%02u:%02u:%02u:%02u\"\n", year, month, day, static_cast<unsigned>(hour),
              static_cast<unsigned>(minute));
      break;
    }
    default:
      break;
  }

  // 22-24: job offset, output bin, finishing and staples.
  if (!fax) {
    if (staple != 0) {
      out.Add("@PJL SET JOBOFFSET=SET\n");
      out.Add("@PJL SET OUTBIN=OUTBIN101\n");
    } else {
      out.Add("@PJL SET JOBOFFSET=%s\n", PjlKeyword(PjlTable::kJobOffset, s(406)));
      const DWORD tray = s(265);
      out.Add("@PJL SET OUTBIN=%s\n", tray == 15 ? "SIDETRAY" : tray == 27 ? "OUTBIN101" : "MAINTRAY");
    }
    out.Add("@PJL SET FINISH=%s\n", staple != 0 ? "ON" : "NONE");
  }
  if (layout != kLayoutPoster && layout != kLayoutBooklet && staple != 0) {
    out.Add("@PJL SET STAPLE=%s\n", PjlKeyword(turned ? PjlTable::kStapleTurned : PjlTable::kStaple, staple));
    out.Add("@PJL SET PUNCH=NONE\n");
  }

  // 25-28: resolution enhancement, tray change, paper selection, job control, image adapt.
  out.Add("@PJL SET RET=%s\n", s(276) != 0 ? "OFF" : PjlKeyword(PjlTable::kRet, s(427)));
  if (!fax) {
    if (s(264) == 7) out.Attribute("@TRCH=ON");
    out.Attribute((layout == kLayoutPoster || layout == kLayoutBooklet) ? "@SPSE=OFF"
                                                                          : PjlKeyword(PjlTable::kSpse, s(1032)));
  }
  if (s.On(1061)) {
    char jcrq[kJcrqBytes + 1];
    s.Text(1065, kJcrqBytes, true, jcrq, sizeof jcrq);
    if (jcrq[0] != '\0') out.Attribute("@JCRQ=", jcrq);
  }
  if (!fax) out.Add("@PJL SET IMAGEADAPT=%s\n", PjlKeyword(PjlTable::kImageAdapt, s(1066)));
  if (s(1066) == 1) s.Set16(544, 0);

  // 29: account name and password. The clear password lives only in these buffers.
  char account[2 * kPjlIdentitySize + 2] = "";
  switch (s(1051)) {
    case 0: std::snprintf(account, sizeof account, "%s\\%s", user, host); break;
    case 1: s.Text(1027, kAccountBytes, true, account, sizeof account); break;
    case 2: s.Text(1095, kAccountBytes, true, account, sizeof account); break;
    default: break;
  }
  char accountQuoted[sizeof account];
  CleanText(account, sizeof account, true, accountQuoted, sizeof accountQuoted);
  out.Attribute("@JOAU=@", accountQuoted);
  char password[kAccountBytes + 1];
  s.Text(1096, kAccountBytes, true, password, sizeof password);
  out.Attribute("@JOAP=", password);
  Wipe(password, sizeof password);

  // 30: front cover, extended print area.
  if (!fax) {
    const DWORD cover = s(408);
    if (cover == 0 || cover == 1) {
      out.Add("@PJL SET FRONTCOVERTRAY=OFF\n");
    } else if (cover == 2) {
      out.Add("@PJL SET FRONTCOVERTRAY=%s\n", PjlKeyword(PjlTable::kFrontCoverTray, s(409)));
    }
    out.Attribute(s.On(432) ? "@IEXT=EXTEND" : "@IEXT=STANDARD");
  }

  // 31: colour balance.
  if (s.On(295)) {
    static constexpr const char* kBalanceNames[12] = {"@AJCL=", "@AJCM=", "@AJCH=", "@AJML=", "@AJMM=", "@AJMH=",
                                                      "@AJYL=", "@AJYM=", "@AJYH=", "@AJKL=", "@AJKM=", "@AJKH="};
    const DWORD colorMode = s(275);
    const int first = colorMode == 2 ? 0 : colorMode == 1 ? 9 : 12;
    for (int i = first; i < 12; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%u",
                    static_cast<unsigned>(BalanceLevelNumber(s(static_cast<core::SettingId>(296 + i)))));
      out.Attribute(kBalanceNames[i], number);
    }
  }

  // 32-33: the language switch and the stream header.
  const bool pclxl = s.On(448) || s.On(449);
  out.Add("@PJL ENTER LANGUAGE=%s\n", pclxl ? "PCLXL" : "VRN2");
  char deviceName[kDeviceNameBytes + 1];
  s.Text(1, kDeviceNameBytes, false, deviceName, sizeof deviceName);
  const DWORD version = s(3);
  out.Add("%s%s%s%s%x,%s%d.%d.%d-%d,%s\n", ") ", pclxl ? "HP-PCL XL" : "VRN2", ";2;0;", "WINDOWS-",
          static_cast<unsigned>(s(2)), "XLDRV-", static_cast<int>((version >> 12) & 0xF),
          static_cast<int>((version >> 8) & 0xF), static_cast<int>(version & 0xFF), 0, deviceName);
  return out.length();
}

}  // namespace lumo::render

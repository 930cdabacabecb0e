// The PJL frame of a job: the UEL and job header in front of the PCL XL session, the UEL and the
// job end behind it.
#pragma once

#include <cstddef>

#include "device/render_pdev.h"

namespace lumo::render {

void PjlWriteJobHeader(RenderPdev* pdev);
int PjlWriteUel(RenderPdev* pdev);     // the writer's 0 or -1
int PjlWriteJobEnd(RenderPdev* pdev);  // the writer's 0 or -1

// ---- Buffers ----
inline constexpr std::size_t kPjlHeaderBufferSize = 16000;
inline constexpr std::size_t kPjlUelBufferSize = 50;
inline constexpr std::size_t kPjlJobEndBufferSize = 16000;
inline constexpr std::size_t kPjlIdentitySize = 256;     // user name, host name, user id
inline constexpr std::size_t kPjlNameSize = 260;         // document, port and printer names
inline constexpr std::size_t kPjlTrayNameSize = 80;
inline constexpr std::size_t kPjlClientIdSize = 72;

// The inputs of the job header. Texts are ANSI and NUL-terminated (null reads as empty). The
// header is written into buffer, at most bufferSize bytes with its terminator.
struct PjlJobInfo {
  DEVMODEW* devmode;  // the job's 2,040-byte DEVMODE; setting 544 may be changed
  core::PrinterData* printerData;
  const char* documentName;
  const char* userName;
  const char* hostName;
  const char* userId;
  const char* clientId;
  char* buffer;
  std::size_t bufferSize;
};

// The length of the header text, 0 when there is no buffer. Outside texts are cleaned first:
// control characters become '_', and so does a double quote inside a quoted value, so that
// no text can end its line or its value early.
std::size_t BuildPjlJobHeader(const PjlJobInfo& info);
// ESC "%-12345X": 9 bytes, or 0 when the buffer is too small.
std::size_t BuildUel(char* buffer, std::size_t capacity);
// The two job end lines with the local time; their length (cut to the buffer).
std::size_t BuildPjlJobEnd(char* buffer, std::size_t capacity);

// The text after the first " - " of a name longer than 16 bytes, else the name itself.
const char* ShortenDocumentName(const char* name);

// ---- Identity texts ----
// Each writes an ANSI text of at most capacity bytes with its terminator, starting from its
// default text of the driver's string table; a lookup that fails keeps the default.
void GetJobUserName(RenderPdev* pdev, char* text, std::size_t capacity);
void GetWindowsUserName(RenderPdev* pdev, char* text, std::size_t capacity);
void GetJobHostName(RenderPdev* pdev, char* text, std::size_t capacity);
void GetJobUserId(RenderPdev* pdev, char* text, std::size_t capacity);
void GetJobTrayName(RenderPdev* pdev, char* text, std::size_t capacity);
// The client id for the job header (empty when there is none). With the document monitor in
// use its job handle goes into pdev->monitorJob; otherwise the device keeps no monitor job.
void GetJobClientId(RenderPdev* pdev, const char* portName, const char* documentName, const char* trayName,
                    const char* printerName, const char* userName, char* clientId, std::size_t capacity);

// ---- Tables ----
enum class PjlTable : int {
  kJobMode,
  kPaperDirection,
  kSlipSheet,
  kSlipSheetFeeder,
  kCollate,
  kMediaType,
  kRenderMode,
  kIrec,
  kEconomode,
  kFastPrint,
  kFaxResolutionAttribute,
  kFaxResolution,
  kResolution,
  kFaxReport,
  kFaxHeader,
  kJobOffset,
  kStaple,
  kStapleTurned,
  kRet,
  kSpse,
  kImageAdapt,
  kFrontCoverTray,
  kCount,
};
// The text of key in the table; a key the table does not hold gives its first text.
const char* PjlKeyword(PjlTable table, DWORD key);

enum class ColorProcessTableId : int { kGeneral, kSystemMatching, kMode4, kMode1, kCount };
inline constexpr std::size_t kColorProcessValues = 6;
// The six values of the row of key in column (the resolution choice); a key the table does
// not hold, or a column outside 0-2, takes the first row's column 0.
const BYTE* ColorProcessValues(ColorProcessTableId table, DWORD key, DWORD column);
// The attribute names the six values are sent with, in order.
const char* ColorProcessAttribute(std::size_t index);

namespace detail {
// The ANSI form of a UTF-16 text in at most capacity bytes with the terminator; a text that
// does not fit is cut before the first character that would not fit whole. Returns the bytes.
std::size_t WideToAnsi(const WCHAR* text, char* out, std::size_t capacity);
// Copies an ANSI text into out (capacity bytes with the terminator), cut to fit.
std::size_t CopyAnsi(const char* text, char* out, std::size_t capacity);
}  // namespace detail

}  // namespace lumo::render

// Per-printer data held by the spooler: the model database named by the driver, the chunked
// printer data blobs, the PrinterData, the font substitution table and the paper forms.
#pragma once

#include <cstddef>

#include "lumo/core/model_db.h"
#include "lumo/core/printer_data.h"
#include "win32/base.h"
#include "win32/spooler.h"

namespace lumo::core {

// ---- Printer and driver information ----
WCHAR* GetModelDbPath(HANDLE printer);
void* GetPrinterInfo(HANDLE printer, DWORD level);
void* GetPrinterDriverInfo(HANDLE printer, DWORD level);

// ---- The model database of a printer (an allocated pair of readers) ----
ModelDatabase* OpenModelDatabase(HANDLE printer);
ModelDatabase* AllocModelDatabase();
// Frees both file images and the pair; 1 unless closing failed. (CloseModelDatabase of the
// model database layer closes the files of a pair the caller owns.)
int CloseAllocatedModelDatabase(ModelDatabase* database);
ModelDatabase* CopyModelDatabase(const ModelDbReader* main, const ModelDbReader* linked);
// Frees a pair made by CopyModelDatabase, leaving the file images to their owners.
void FreeModelDatabase(ModelDatabase* database);

// ---- Chunked printer data blobs ----
enum PrinterDataBlobId : int {
  kBlobFontSubTable = 0,
  kBlobSysTTFontList = 1,
  kBlobPrinterData = 2,
};
inline constexpr DWORD kBlobChunkSize = 768;
inline constexpr DWORD kBlobMaxChunks = 99;

// Reads a blob. With callerBuffer non-zero, *buffer is the caller's block of *byteCount
// bytes (its capacity on entry); otherwise a new TrackedAlloc block is handed out.
int ReadPrinterDataBlob(HANDLE printer, DWORD* byteCount, int blobId, DWORD unused, BYTE** buffer, int callerBuffer);

int LoadPrinterData(HANDLE printer, PrinterData* buffer, ModelDatabase* database);

// ---- Font substitution table: pairs of (TrueType family, device font), ended by "" ----
WCHAR* LoadFontSubstitutionTable(HANDLE printer, DWORD unused);
WCHAR* BuildFontSubstitutionTable(ModelDatabase* database);
const WCHAR* FindSubstituteFont(const WCHAR* table, const WCHAR* name);
// True when a table of byteCount bytes is whole: even, and its pairs end with an empty
// string inside it.
bool IsFontSubstitutionTableWhole(const BYTE* table, DWORD byteCount);

// ---- Custom paper names and forms ----
inline constexpr std::size_t kCustomPaperNameChars = 65;
struct CustomPaperSlot {
  DWORD paperId;       // 262-266
  const WCHAR* name;   // the slot's cached name
  WORD nameSetting;    // 1043-1047
  WORD lengthSetting;  // 1038-1042
  WORD widthSetting;   // 1033-1037
};
const WCHAR* GetCustomPaperName(ModelDbReader* main, ModelDbReader* linked, int slot);
int RefreshCustomPaperNames(ModelDbReader* main, ModelDbReader* linked);
const CustomPaperSlot* GetCustomPaperSlots();
void GetModelFormPrefix(ModelDbReader* main, ModelDbReader* linked, WCHAR prefix[10]);

BOOL GetFormMapped(HANDLE printer, const WCHAR* formName, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed,
                   ModelDbReader* main, ModelDbReader* linked);
BOOL EnumFormsMapped(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed, DWORD* count,
                     ModelDbReader* main, ModelDbReader* linked);

// Results of the allocating form functions.
inline constexpr int kFormOk = 1;
inline constexpr int kFormNotFound = 2;
inline constexpr int kFormFailed = 3;
inline constexpr int kFormNoMemory = 10;

int EnumFormsAlloc(HANDLE printer, FORM_INFO_1W** forms, DWORD* needed, DWORD* count, ModelDbReader* main,
                   ModelDbReader* linked);
int GetFormAlloc(HANDLE printer, const WCHAR* name, FORM_INFO_1W** form, ModelDbReader* main, ModelDbReader* linked);
int GetFormByIndex(HANDLE printer, DWORD index, FORM_INFO_1W** form, ModelDbReader* main, ModelDbReader* linked);
// width, length, left, top, right, bottom in 0.1 mm
int GetFormSize(HANDLE printer, const WCHAR* formName, DWORD index, WORD sizes[6], ModelDbReader* main,
                ModelDbReader* linked);

}  // namespace lumo::core

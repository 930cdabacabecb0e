// Client of the separately installed document monitor: finds and binds its library, makes a
// job id for the job header, hands over the job's data and runs or releases the monitor.
#pragma once

#include <cstddef>

#include "win32/base.h"

namespace lumo::core {

// Results of the job functions.
enum VigilResult : int {
  kVigilOk = 1,
  kVigilFailed = 3,
  kVigilNotAvailable = 4,
  kVigilTextTooLong = 5,
  kVigilNullArgument = 6,
};

inline constexpr std::size_t kVigilJobIdSize = 48;

// The job records handed to the monitor hold the address of their first destination; the
// address field is pointer-sized, so the heads are four bytes longer than on 32-bit systems.
#pragma pack(push, 4)

struct VigilDestination {
  DWORD size;              // 812
  DWORD kind;              // 0
  DWORD time;              // seconds since 1970 (UTC)
  char portName[260];
  char jobId[64];
  char documentName[260];
  char empty596[32];
  char empty628[32];
  DWORD zero660;
  DWORD zero664;
  char empty668[64];
  char outputTrayName[80];
};

struct VigilJobRecord {
  DWORD headSize;          // sizeof(VigilJobRecord)
  DWORD destinationCount;  // 1
  DWORD word8;             // 3
  DWORD word12;            // 11
  char portName[260];
  char printerName[256];
  char userName[64];
  VigilDestination* firstDestination;
};

struct VigilDestinationLegacy {
  DWORD size;              // 660
  DWORD kind;              // 1 for destination kind 6, else 0
  DWORD time;
  char portName[260];
  char jobId[64];
  char documentName[260];
  char empty596[32];
  char empty628[32];
};

struct VigilJobRecordLegacy {
  DWORD destinationCount;
  DWORD kindWord;          // 2 when the head's third word is 3
  DWORD word8;             // the head's fourth word
  char portName[260];
  char printerName[256];
  VigilDestinationLegacy* firstDestination;
};

#pragma pack(pop)

static_assert(sizeof(VigilDestination) == 812);
static_assert(offsetof(VigilDestination, kind) == 4);
static_assert(offsetof(VigilDestination, time) == 8);
static_assert(offsetof(VigilDestination, portName) == 12);
static_assert(offsetof(VigilDestination, jobId) == 272);
static_assert(offsetof(VigilDestination, documentName) == 336);
static_assert(offsetof(VigilDestination, empty596) == 596);
static_assert(offsetof(VigilDestination, empty628) == 628);
static_assert(offsetof(VigilDestination, zero660) == 660);
static_assert(offsetof(VigilDestination, zero664) == 664);
static_assert(offsetof(VigilDestination, empty668) == 668);
static_assert(offsetof(VigilDestination, outputTrayName) == 732);
static_assert(offsetof(VigilJobRecord, destinationCount) == 4);
static_assert(offsetof(VigilJobRecord, word8) == 8);
static_assert(offsetof(VigilJobRecord, word12) == 12);
static_assert(offsetof(VigilJobRecord, portName) == 16);
static_assert(offsetof(VigilJobRecord, printerName) == 276);
static_assert(offsetof(VigilJobRecord, userName) == 532);
static_assert(offsetof(VigilJobRecord, firstDestination) == 596);
static_assert(sizeof(VigilJobRecord) == 596 + sizeof(void*));
static_assert(sizeof(VigilDestinationLegacy) == 660);
static_assert(offsetof(VigilDestinationLegacy, kind) == 4);
static_assert(offsetof(VigilDestinationLegacy, time) == 8);
static_assert(offsetof(VigilDestinationLegacy, portName) == 12);
static_assert(offsetof(VigilDestinationLegacy, jobId) == 272);
static_assert(offsetof(VigilDestinationLegacy, documentName) == 336);
static_assert(offsetof(VigilDestinationLegacy, empty596) == 596);
static_assert(offsetof(VigilDestinationLegacy, empty628) == 628);
static_assert(offsetof(VigilJobRecordLegacy, kindWord) == 4);
static_assert(offsetof(VigilJobRecordLegacy, word8) == 8);
static_assert(offsetof(VigilJobRecordLegacy, portName) == 12);
static_assert(offsetof(VigilJobRecordLegacy, printerName) == 272);
static_assert(offsetof(VigilJobRecordLegacy, firstDestination) == 528);
static_assert(sizeof(VigilJobRecordLegacy) == 528 + sizeof(void*));

// The platform as the monitor knows it: 3 NT, 2 9x, 0 other or unknown.
int GetVigilPlatform();
// 2 when the monitor's installation record is complete on platform 2 or 3, else 0.
int IsVigilInstalled(int platform);
// Loads the monitor library by its full path and binds the entry points; 1 or 0.
int BindVglApi();
// The monitor handle, or null when the monitor cannot be used.
HANDLE InitializeVigil(DWORD reserved);
// Uninitialises the monitor and releases the library once; the result of the monitor.
int TerminateVigil(HANDLE handle);
// 1 when the monitor can be initialised (it is released again at once).
int IsVigilAvailable();
// Makes the job id "<client id>.<job id>" (texts ANSI) and hands the job to the monitor.
int CreateVigilJobId(HANDLE* handle, char* jobId, const char* portName, const char* documentName,
                     const char* outputTrayName, const char* printerName, const char* userName);
int SendVigilJobData(HANDLE handle, const VigilJobRecord* record);
int RunVigilJob(HANDLE handle);
int ReleaseVigil(HANDLE handle);

// How many loads of the monitor library this process holds (for checks of balance).
LONG GetVigilLoadCount();

}  // namespace lumo::core

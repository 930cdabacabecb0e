// Page capture: numbered segments of the job stream recorded into a temporary file, to be
// replayed later (layouts, and pages whose colour is decided only at their end).
#include "sink/output_sink.h"
#include "win32/kernel.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

constexpr DWORD kInitialIndex = 512;
// Segment numbers are page counts of one layout; this keeps the index size far from overflow.
constexpr DWORD kMaxSegmentNumber = 0x00FFFFFF;

}  // namespace

int SegmentOpen(RenderPdev* pdev) {
  SegmentState& segments = pdev->segments;
  if (segments.segmentFile != nullptr) SegmentClose(pdev);
  segments.segmentFile = SpoolFileCreate();
  segments.segmentOffset = 0;
  segments.index = nullptr;
  segments.indexCapacity = 0;
  segments.currentSegment = 0;
  segments.recording = 0;
  if (segments.segmentFile == nullptr ||
      !detail::GrowSpoolMarks(pdev, &segments.index, &segments.indexCapacity, kInitialIndex)) {
    detail::AbandonSpoolingAfterFailure(pdev);
    return 0;
  }
  return 1;
}

int SegmentBegin(RenderPdev* pdev, DWORD number) {
  SegmentState& segments = pdev->segments;
  if (segments.segmentFile == nullptr) return 1;
  if (number > kMaxSegmentNumber ||
      !detail::GrowSpoolMarks(pdev, &segments.index, &segments.indexCapacity, number + 1)) {
    detail::AbandonSpoolingAfterFailure(pdev);
    return 0;
  }
  segments.index[number].offset = segments.segmentOffset;
  segments.index[number].second = segments.segmentOffset;
  segments.currentSegment = number;
  segments.recording = 1;
  return 1;
}

int SegmentEnd(RenderPdev* pdev) {
  SegmentState& segments = pdev->segments;
  if (segments.segmentFile == nullptr || segments.index == nullptr) return 1;
  if (segments.currentSegment < segments.indexCapacity) {
    segments.index[segments.currentSegment].second = segments.segmentOffset;
  }
  segments.recording = 0;
  return 1;
}

int SegmentReplay(RenderPdev* pdev, DWORD number) {
  SegmentState& segments = pdev->segments;
  if (segments.segmentFile == nullptr) return 1;
  if (segments.index == nullptr || number >= segments.indexCapacity) return 0;
  const SpoolMark entry = segments.index[number];
  // The replayed bytes must not be recorded again.
  const DWORD recording = segments.recording;
  segments.recording = 0;
  const int copied = SegmentCopyRange(pdev, entry.offset, entry.second, 1);
  // A failed copy has ended spooling and closed the file; nothing is left to record into.
  if (copied && segments.segmentFile != nullptr) segments.recording = recording;
  return 1;
}

int SegmentClose(RenderPdev* pdev) {
  SegmentState& segments = pdev->segments;
  if (segments.segmentFile != nullptr) SpoolFileDelete(segments.segmentFile);
  segments.segmentFile = nullptr;
  segments.segmentOffset = 0;
  if (segments.index != nullptr) HeapFree(pdev->heap, 0, segments.index);
  segments.index = nullptr;
  segments.indexCapacity = 0;
  segments.currentSegment = 0;
  segments.recording = 0;
  return 1;
}

int XlSegmentOpen(RenderPdev* pdev) { return SegmentOpen(pdev) ? 0 : -1; }
int XlSegmentBegin(RenderPdev* pdev, DWORD number) { return SegmentBegin(pdev, number) ? 0 : -1; }
int XlSegmentEnd(RenderPdev* pdev) { return SegmentEnd(pdev) ? 0 : -1; }
int XlSegmentReplay(RenderPdev* pdev, DWORD number) { return SegmentReplay(pdev, number) ? 0 : -1; }
int XlSegmentClose(RenderPdev* pdev) { return SegmentClose(pdev) ? 0 : -1; }

int XlSegmentResetState(RenderPdev* pdev) {
  ResetXlStateCache(pdev);
  return 0;
}

}  // namespace lumo::render

// Writes the PJL frame of a job through the output sink: the job header with the identity texts
// it carries, and the UEL and job end behind the session.
#include "jobframe/pjl_frame.h"

#include <array>

#include "win32/kernel.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

void Wipe(void* block, std::size_t size) {
  volatile BYTE* bytes = static_cast<volatile BYTE*>(block);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

}  // namespace

void PjlWriteJobHeader(RenderPdev* pdev) {
  if (pdev == nullptr) return;
  auto* header = static_cast<char*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, kPjlHeaderBufferSize));
  // Without the buffer this piece of the frame is dropped; the job goes on.
  if (header == nullptr) return;

  char document[kPjlNameSize] = {};
  detail::WideToAnsi(pdev->documentName, document, sizeof document);
  char user[kPjlIdentitySize] = {}, host[kPjlIdentitySize] = {}, userId[kPjlIdentitySize] = {};
  GetJobUserName(pdev, user, sizeof user);
  GetJobHostName(pdev, host, sizeof host);
  GetJobUserId(pdev, userId, sizeof userId);
  char port[kPjlNameSize] = {}, printer[kPjlNameSize] = {};
  detail::WideToAnsi(pdev->portName, port, sizeof port);
  detail::WideToAnsi(pdev->printerName, printer, sizeof printer);
  char tray[kPjlTrayNameSize] = {};
  GetJobTrayName(pdev, tray, sizeof tray);
  char clientId[kPjlClientIdSize] = {};
  GetJobClientId(pdev, port, document, tray, printer, user, clientId, sizeof clientId);

  const PjlJobInfo info{pdev->Devmode(), pdev->printerData, document, user, host, userId, clientId,
                        header, kPjlHeaderBufferSize};
  const std::size_t length = BuildPjlJobHeader(info);
  // The result is not examined: a failed write is sticky and fails the later output.
  if (length > 0) XlPutRaw(pdev, header, static_cast<DWORD>(length));
  // The header holds the clear account password.
  Wipe(header, kPjlHeaderBufferSize);
  HeapFree(pdev->heap, 0, header);
}

int PjlWriteUel(RenderPdev* pdev) {
  std::array<char, kPjlUelBufferSize> uel{};
  const std::size_t length = BuildUel(uel.data(), uel.size());
  return XlPutRaw(pdev, uel.data(), static_cast<DWORD>(length));
}

int PjlWriteJobEnd(RenderPdev* pdev) {
  std::array<char, 256> end{};
  const std::size_t length = BuildPjlJobEnd(end.data(), end.size());
  return XlPutRaw(pdev, end.data(), static_cast<DWORD>(length));
}

}  // namespace lumo::render

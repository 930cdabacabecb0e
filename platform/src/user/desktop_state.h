// What this process keeps of its published windows, the calls other processes wait on, and
// the service thread that answers them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "user/desktop_protocol.h"
#include "user/desktop_records.h"

namespace lumo::platform::detail {

// A call from another process, carried out on the window's own thread.
struct RemoteCall {
  DesktopRequest request;
  bool done = false;
  DesktopReply reply;
};

struct DesktopServer {
  std::thread thread;
  int listenFd = -1;
  int stopPipe[2] = {-1, -1};
  std::filesystem::path socketPath;
};

struct DesktopState {
  std::mutex mutex;
  std::condition_variable callDone;
  // Where this process publishes: fixed with its first window, until reset or exit.
  std::optional<std::filesystem::path> folder;
  std::map<std::uint64_t, WindowRecord> published;
  std::map<std::uint64_t, std::shared_ptr<RemoteCall>> calls;
  std::uint64_t nextCall = 1;
  DWORD timeoutMs = 0;  // set from the default at first use and on reset
  DesktopServer server;
  bool serving = false;
};

// Never destroyed: the exit handler and the service thread may use it while the process ends.
DesktopState& Desktop();

// Starts the service thread on a socket in the folder; false (said on standard error) when
// the socket cannot be made.
bool StartServer(DesktopState& state, const std::filesystem::path& folder);
// Stops the thread and removes the socket. Called without the state's lock.
void StopServer(DesktopServer& server);

// Answers a request on the service thread.
DesktopReply Serve(const DesktopRequest& request);

}  // namespace lumo::platform::detail

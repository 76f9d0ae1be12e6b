// A fixed table of temporary paths that the signal handler can walk without
// locks or allocation: each slot is free, busy (its owner is writing the path
// and creating the file) or ready (the file may exist and is to be removed).
//
// The handler first raises `stopping`, then waits out busy slots and unlinks
// the ready ones. An owner marks its slot busy before it looks at `stopping`,
// so a path is either seen by the handler or never created. Owners hold the
// signals back while busy, so the handler never waits on its own thread; the
// busy section makes no call that could wait on a lock the handler's thread
// holds (no allocation, no stdio).
#include "ilbmtool/files/interrupt_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

enum SlotState : int { kFree, kBusy, kReady };

constexpr int kSlots = kRemovableSlots;

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};

// Zero, so constant-initialized: the 2 MiB table is in memory the system
// hands over cleared, touched only where a slot is used, rather than
// written whole at every start.
constinit Slot slots[kSlots];
std::atomic<bool> stopping{false};

constexpr char kMessage[] = "ilbmtool: interrupted\n";
std::atomic<BatchOnInterrupt *> runningBatch{nullptr};
std::atomic<int> finishedOutputs{0};

// Appends `text` to `out` (of `size` bytes, `*used` of them taken), as far
// as it fits; async-signal-safe, unlike snprintf.
void append(char *out, size_t size, size_t *used, const char *text) {
  while (*text && *used + 1 < size) out[(*used)++] = *text++;
  out[*used] = '\0';
}

void appendNumber(char *out, size_t size, size_t *used, int number) {
  char digits[16];
  int n = 0;
  unsigned value = number < 0 ? 0u : static_cast<unsigned>(number);
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && n < 15);
  char text[16];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = '\0';
  append(out, size, used, text);
}

void writeMessage() {
  BatchOnInterrupt *batch = runningBatch.load();
  if (!batch) {
    ssize_t ignored = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)ignored;
    return;
  }
  char line[128];
  size_t used = 0;
  append(line, sizeof line, &used,
         batch->onBar.load() ? "\nilbmtool: interrupted; "
                             : "ilbmtool: interrupted; ");
  int finished = finishedOutputs.load();
  if (finished == 0) {
    append(line, sizeof line, &used, "no output was finished\n");
  } else {
    appendNumber(line, sizeof line, &used, finished);
    append(line, sizeof line, &used,
           finished == 1 ? " output was finished, and stays\n"
                         : " outputs were finished, and stay\n");
  }
  ssize_t ignored = write(STDERR_FILENO, line, used);
  (void)ignored;
}

// Other jobs may be printing a warning: the last line is to be the
// interrupt's, so the handler takes standard error's stdio lock, which their
// fprintf holds, and ends the process holding it. Only a try: the lock may
// be this thread's own, caught half taken, and waiting on it could hang.
void holdStandardError() {
  const timespec pause{0, 1000000};  // 1 ms, 200 times at the most
  for (int i = 0; i < 200 && ftrylockfile(stderr) != 0; ++i)
    nanosleep(&pause, nullptr);
}

void removeTemporariesAndExit(int) {
  stopping.store(true);
  for (Slot &slot : slots) {
    int state;
    while ((state = slot.state.load()) == kBusy) {
    }
    if (state == kReady) unlink(slot.path);
  }
  holdStandardError();
  writeMessage();
  _exit(kExitInterrupted);
}

sigset_t interruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

int claimSlot() {
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (slots[i].state.compare_exchange_strong(expected, kBusy)) return i;
  }
  return -1;
}

}  // namespace

void installInterruptCleanup() {
  struct sigaction action {};
  action.sa_handler = removeTemporariesAndExit;
  action.sa_mask = interruptSignals();  // one handler at a time per thread
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

RemovableFile createRemovedOnInterrupt(const std::string &path, mode_t mode) {
  RemovableFile file;
  if (path.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return file;
  }
  DeferInterrupts defer;
  int slot = claimSlot();
  if (slot < 0) {
    errno = EMFILE;
    return file;
  }
  if (stopping.load()) {
    // The handler runs on another thread and ends the process: create
    // nothing, and let it pass this slot.
    slots[slot].state.store(kFree);
    for (;;) pause();
  }
  std::memcpy(slots[slot].path, path.c_str(), path.size() + 1);
  file.fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (file.fd < 0) {
    int error = errno;
    slots[slot].state.store(kFree);
    errno = error;
    return file;
  }
  file.slot = slot;
  slots[slot].state.store(kReady);
  return file;
}

void forgetOnInterrupt(int slot) {
  if (slot >= 0 && slot < kSlots) slots[slot].state.store(kFree);
}

bool interrupted() { return stopping.load(); }

void sayOnInterrupt(BatchOnInterrupt *batch) { runningBatch.store(batch); }

int renameFinishedOutput(const std::string &from, const std::string &to,
                         int slot) {
  DeferInterrupts defer;  // the handler must not wait on this thread
  bool held = slot >= 0 && slot < kSlots;
  if (held) slots[slot].state.store(kBusy);
  int answer = rename(from.c_str(), to.c_str());
  int error = errno;
  if (answer == 0) finishedOutputs.fetch_add(1);
  // Renamed, the temporary name is gone; otherwise it is still to remove.
  if (held) slots[slot].state.store(answer == 0 ? kFree : kReady);
  errno = error;
  return answer;
}

DeferInterrupts::DeferInterrupts() {
  sigset_t set = interruptSignals();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

DeferInterrupts::~DeferInterrupts() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool DeferInterrupts::takeHeldBack() {
  sigset_t set = interruptSignals();
  const timespec now{};
  bool took = false;
  while (sigtimedwait(&set, nullptr, &now) > 0) took = true;
  return took;
}

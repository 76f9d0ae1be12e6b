// SIGINT and SIGTERM end the tool with exit code 130 after removing every
// temporary file it holds, whichever threads created them, and saying so
// (with a batch's count of finished files).
#ifndef ILBMTOOL_FILES_INTERRUPT_CLEANUP_H
#define ILBMTOOL_FILES_INTERRUPT_CLEANUP_H

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <string>

constexpr int kExitInterrupted = 130;

// Temporary files the table holds at once: a few per batch job (a batch
// runs no more jobs than it leaves room for).
constexpr int kRemovableSlots = 512;

// Installs the handlers; called once, before any other thread starts.
void installInterruptCleanup();

struct RemovableFile {
  int fd = -1;    // open for reading and writing
  int slot = -1;  // its place in the table
};

// Creates the new file `path` (O_EXCL, `mode`) and puts it in the table of
// files removed on an interrupt. fd -1 with errno set on failure (EEXIST:
// the name is taken; EMFILE: the table is full).
RemovableFile createRemovedOnInterrupt(const std::string &path, mode_t mode);
// Takes the file of `slot` out of the table, once it is removed or renamed.
void forgetOnInterrupt(int slot);
// True once an interrupt is being handled: the process is about to end, and
// failures caused by the removed files are not worth reporting.
bool interrupted();

// While a batch runs, the interrupt's message says how many outputs were
// finished ("ilbmtool: interrupted; 5 outputs were finished, and stay"), on
// a line of its own when standard error's line is a progress bar's.
struct BatchOnInterrupt {
  std::atomic<bool> onBar{false};  // a bar is drawn, with no line end
};
// Makes the message say the count, for `batch`; null for the plain message.
void sayOnInterrupt(BatchOnInterrupt *batch);
// rename(from, to) for a finished output whose temporary file holds `slot`
// (or -1), counted for the message: an interrupt on another thread waits
// until the output is renamed and counted, so the count is the outputs that
// stay. Once renamed, the slot is free (no forgetOnInterrupt()). Returns
// rename's answer (errno set on failure).
int renameFinishedOutput(const std::string &from, const std::string &to,
                         int slot);

// While one lives, SIGINT and SIGTERM are held back from the calling
// thread: an edit that must not stop half-way finishes first.
class DeferInterrupts {
 public:
  DeferInterrupts();
  ~DeferInterrupts();
  // Takes a SIGINT or SIGTERM that came while it held them back, so that
  // it is not delivered when it ends: true when there was one.
  bool takeHeldBack();
  DeferInterrupts(const DeferInterrupts &) = delete;
  DeferInterrupts &operator=(const DeferInterrupts &) = delete;

 private:
  sigset_t previous_;
};

#endif

// SIGINT and SIGTERM end the tool with exit code 130 after removing every
// temporary file it holds, whichever threads created them.
#ifndef ILBMTOOL_FILES_INTERRUPT_CLEANUP_H
#define ILBMTOOL_FILES_INTERRUPT_CLEANUP_H

#include <signal.h>
#include <sys/types.h>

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

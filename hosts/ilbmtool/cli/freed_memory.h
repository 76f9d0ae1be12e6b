// The allocator told to keep what the tool frees for its next picture.
#ifndef ILBMTOOL_FREED_MEMORY_H
#define ILBMTOOL_FREED_MEMORY_H

// Freed buffers stay with the process instead of going back to the
// system: a batch's jobs reuse them from file to file, rather than mapping
// and unmapping them for each (which costs page faults, and on many
// threads interrupts to every core). Call it before any thread starts.
// The tool only: the library and the loader leave their host's allocator
// alone.
void keepFreedMemory();

#endif

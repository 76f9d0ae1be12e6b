// Exit codes, as documented in --help.
#ifndef ILBMTOOL_CLI_EXIT_CODES_H
#define ILBMTOOL_CLI_EXIT_CODES_H

constexpr int kExitOk = 0;      // everything asked for was done
constexpr int kExitFailed = 1;  // a file could not be read, converted or
                                // written (in a batch: at least one)
constexpr int kExitUsage = 2;   // the command line is wrong
// 130, interrupted by SIGINT or SIGTERM: kExitInterrupted, interrupt_cleanup.h

#endif

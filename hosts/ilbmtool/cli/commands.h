// The subcommands: their options, the functions that run them and the exit
// codes they return.
#ifndef ILBMTOOL_CLI_COMMANDS_H
#define ILBMTOOL_CLI_COMMANDS_H

#include <cstdint>
#include <string>
#include <vector>

// Exit codes, as documented in --help.
constexpr int kExitOk = 0;      // everything asked for was done
constexpr int kExitFailed = 1;  // a file could not be read, converted or
                                // written (in a batch: at least one)
constexpr int kExitUsage = 2;   // the command line is wrong
// 130, interrupted by SIGINT or SIGTERM: kExitInterrupted, interrupt_cleanup.h

struct InfoOptions {
  std::vector<std::string> files;
  int32_t page = 0;  // 0: every page
  bool json = false;
  bool chunks = false;  // list the chunks of each page
};

struct DecodeOptions {
  std::vector<std::string> files;  // IN OUT, or the inputs with outputDir
  std::string outputDir;
  int32_t page = 0;  // 0: page 1
  bool allPages = false;
  std::string format;   // png, ppm, pgm, pam, pnm; empty: by the name
  bool opaque = false;  // no transparent colour in the output
  std::string pngCompression = "default";  // fast, default or small
  int jobs = 0;                            // 0: one per core
  bool quiet = false;
};

struct EncodeOptions {
  std::vector<std::string> files;
  std::string outputDir;
  int32_t depth = 0;  // 0: the smallest that holds the colours
  bool raw = false;
  bool dither = false;
  bool cat = false;
  bool append = false;  // implies cat
  int32_t insertPage = 0;
  int32_t replacePage = 0;
  bool inPlace = false;    // edit the CAT file itself, not a copy
  bool noWait = false;     // refuse, not wait, while another edit runs
  bool force = false;      // write OUT even when named like a PNG or PNM,
                           // or over a multi-page file without --cat
  std::string background;  // --background as given; empty: black
  int jobs = 0;
  bool quiet = false;
};

struct DeleteOptions {
  std::string file;
  int32_t page = 0;
  bool inPlace = false;
  bool noWait = false;
};

struct RepairOptions {
  std::vector<std::string> files;
  bool dryRun = false;
  bool noWait = false;
  bool unmark = false;  // clear the mark of a stopped in-place edit
};

int runInfo(const InfoOptions &options);
int runDecode(const DecodeOptions &options);
int runEncode(const EncodeOptions &options);
int runDelete(const DeleteOptions &options);
int runRepair(const RepairOptions &options);

#endif

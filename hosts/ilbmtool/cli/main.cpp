// ilbmtool: converts ILBM pictures to and from PNG and PNM, and edits
// multi-page ILBM files, by driving the ILBM filter as its host.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/error/printable.h"
#include "ilbmfilter/ilbmfilter.h"
#include "ilbmtool/cli/commands.h"
#include "ilbmtool/cli/freed_memory.h"
#include "ilbmtool/errors/usage_error.h"
#include "ilbmtool/files/interrupt_cleanup.h"
#include "ilbmtool/formats/output_format.h"

namespace {

constexpr const char *kVersion = "ilbmtool " ILBMFILTER_VERSION;

constexpr const char *kMainFooter = R"(
Examples:
  ilbmtool info picture.iff
  ilbmtool decode picture.iff picture.png
  ilbmtool encode photo.png photo.iff --depth 8 --dither
  ilbmtool encode page.png book.iff --cat --insert 2
  ilbmtool delete book.iff --page 3
  ilbmtool repair book.iff
  ilbmtool decode -o png/ *.iff -j 8
  ilbmtool decode pic.iff - | pamscale 2 | ilbmtool encode - big.iff

"-" as IN reads standard input, as OUT writes standard output (PNM unless
--format png). Problems are reported on standard error, one line each, as
"ilbmtool: FILE: reason".

Every output appears whole or not at all. It is written to a hidden
temporary file beside it (".NAME.*.tmp"), flushed to the disk and renamed
over the old file, whose permission bits, ACL and extended attributes it
keeps when the old file is yours (an edited file keeps its owner too, where
allowed). Multi-page edits (encode
--cat, --insert, --replace, and delete) work the same way on a copy of the
file: after a failure, a kill or a power loss the file is the old one or
the new one, never a mix (--in-place edits the file itself instead). An
output that is the input file (standard input too), or that you may not
write, is refused before anything is written. Edits of one file (encode
--cat, delete, repair) are made one after the other: each holds the file's
flock(2) lock until it is done, and one that finds it held says
"ilbmtool: FILE: waiting for another edit of it to finish" and waits, or
with --no-wait refuses at once (exit code 1). SIGINT (Ctrl-C) and SIGTERM
remove the temporary files; only a kill that cannot be caught, a crash or a
power loss can leave one behind, which may be deleted.

Exit codes:
  0    everything asked for was done
  1    a file could not be read, converted or written (in a batch: at least
       one; the others were still converted), or a page of it is damaged
       (its other pages were still described or decoded)
  2    the command line is wrong
  130  interrupted by SIGINT or SIGTERM; the outputs finished before stay

Run "ilbmtool COMMAND --help" or "ilbmtool help COMMAND" for the options
of each command.
ilbmtool is free software under the GNU GPL, version 3 or later.)";

constexpr const char *kInfoFooter = R"(
Prints one line per page: size, bits per pixel, colour order (indexed,
gray, blue-green-red for 24-plane pictures, red-green-blue for HAM), the
compression, page n of m and the filter's format code (111: a single
picture, 112: a multi-page CAT file), then what the page's own header
chunks say: the mode (HAM6, HAM8, EHB, 24-bit, deep or plain), the masking
(no mask, a mask plane, which is not decoded, a transparent colour N, or a
lasso), the pixel aspect (x:y), the page size, the CAMG value and the
number of colour-cycling ranges (CRNG chunks). --chunks adds one line per
chunk of the page: its id and recorded size, in file order. --json gives
the same as named values ("man ilbmtool" lists every key).

A page of a multi-page file whose content is refused (its FORM is there,
but its BMHD, its compression or its size is not one a host can read) is
listed as "FILE: page 2 of 3: damaged: REASON" ({"page", "pageCount",
"damaged"} in JSON), the other pages as they are, and the exit code is 1.

A file with bytes after its picture is read without them, with a warning:
"ilbmtool: FILE: N bytes after the picture were ignored; `ilbmtool repair`
removes them".

Examples:
  ilbmtool info a.iff b.iff
  ilbmtool info book.iff --page 2 --json
  ilbmtool info picture.iff --chunks)";

std::string decodeFooter() {
  return R"(
Without --page or --all-pages, page 1 is decoded, with a note on standard
error when the file has more: )" +
         std::string("\"ilbmtool: IN: page 1 of 3 (--all-pages for\nall)\"") +
         R"( (in a batch, after the output in its progress line).
OUT's extension names its format: )" +
         outputKindsText(".") + R"( (PGM for
gray pictures, PPM for the rest); another name is refused unless --format
says which. With --all-pages, page N goes to OUT-N, N zero-padded to the
digits of the page count so that the names sort (p-01.png ... p-12.png).
PNG output is indexed with the picture's palette for palette pictures, gray
for pictures whose palette is a gray ramp (as for pictures without a colour
map), RGB for 24-plane, HAM and other 3 x N-plane pictures (16 bits per
sample beyond 24 planes), and RGBA for 32 and 64 planes (8 and 16 bits per
sample) and for pictures with a mask plane (BMHD masking 1: alpha 0 where
its bit is clear). A picture with a transparent colour (BMHD masking 2)
marks it transparent in an indexed or gray PNG (tRNS); --opaque drops
every kind of transparency. PNM output keeps alpha in a PAM only. Pixels
that are not square (BMHD aspect x:y, both set and different) give the PNG
a pHYs chunk of that ratio, unit unknown. Rows are written as they
are decoded, so memory stays small even for huge pictures. The output
appears only when complete: nothing is left behind on failure. With
--all-pages each page's file is whole or absent: a page that is damaged or
fails to decode is said on a line of its own ("ilbmtool: IN: page 2:
reason"), the other pages are still decoded, and the exit code is 1. A file with
bytes after its picture is decoded without them, with a warning (see
"ilbmtool info --help").

Examples:
  ilbmtool decode picture.iff picture.png
  ilbmtool decode book.iff page.png --all-pages     # page-1.png, page-2.png
  ilbmtool decode picture.iff picture.out --format png
  ilbmtool decode book.iff - --page 2 | pamscale 2 > big.ppm
  ilbmtool decode -o out/ *.iff --format ppm -j 4)";
}

std::string encodeFooter() {
  return R"(
IN is a PNG (any colour type and bit depth) or a PBM, PGM, PPM or PAM
picture. ILBM has no alpha, only a transparent colour (BMHD masking 2): one
fully transparent colour of a palette or gray PNG's tRNS, every other
opaque, stays that, unless --depth reduces the colours or asks for 24
planes. Other alpha (an alpha channel, partial alpha or several transparent
colours in tRNS, a truecolour tRNS, a PAM with alpha) is flattened onto
--background (black unless given), with a note "ilbmtool: IN: transparency
flattened onto COLOR" on standard error; a --background given also becomes
the colour of a transparent colour that is kept. A pHYs of pixels that are
not square becomes the BMHD's pixel aspect, the nearest ratio of numbers
from 1 to 255. A palette PNG keeps its palette, a gray picture gets a gray
palette, and a truecolour picture uses its exact colours when they fit the
depth, otherwise it is quantized (a palette fitted to its colours;
libimagequant's with --dither or beyond 2^20 colours).
The default depth is the smallest that holds the picture's colours;
truecolour pictures of more than 256 colours are written with 24 planes;
--depth 0 means the same. Bodies are ByteRun1 compressed unless --raw is
given.

OUT is always written as ILBM: an OUT named )" +
         outputKindsText(".") + R"(
is refused (exit code 2) unless --force is given, and so is an OUT that is
a multi-page (CAT) file when --cat is not: --cat adds the picture to it,
--force replaces it with the one picture. A single picture is
written to a temporary file and renamed over OUT when complete. With --cat,
OUT is a multi-page (CAT) file, created when missing: the picture is
appended (--append, which implies --cat, says so explicitly), inserted as
page N or replaces page N. The edit is made on a copy of OUT beside it,
which replaces OUT once complete and flushed to the disk: OUT is at every
moment the old file or the new one.

The copy needs room for the whole file; --in-place edits OUT itself. Then a
failed edit is put back as it was, except a failure while the gap of a
replaced page is being closed. While pages move, OUT is marked unfinished:
a kill, a crash or a power loss during the edit leaves the old file, the
new one, or a marked file that every reader refuses (see repair --help).
SIGINT and SIGTERM wait until the edit is over.

An edit waits while another edit of OUT runs (its lock is flock(2)'s, which
flock(1) takes too); --no-wait refuses at once instead, with exit code 1:
"ilbmtool: OUT: another edit of it is under way; left as it is".

Examples:
  ilbmtool encode picture.png picture.iff
  ilbmtool encode photo.ppm photo.iff --depth 5 --dither
  ilbmtool encode cover.png book.iff --cat --insert 1
  ilbmtool encode fixed.png book.iff --replace 3
  ilbmtool encode cover.png huge.iff --cat --in-place
  pngtopnm x.png | ilbmtool encode - x.iff
  ilbmtool encode -o iff/ *.png -j 8)";
}

constexpr const char *kDeleteFooter = R"(
Removes page N of a multi-page (CAT) file. The only page of a file cannot
be deleted. The edit is made on a copy of FILE beside it, which replaces
FILE once complete and flushed to the disk: FILE is at every moment the old
file or the new one.

The copy needs room for the whole file; --in-place edits FILE itself. Then
the page's gap is closed last, and a failure while it is being closed
leaves the file marked unfinished (any earlier failure leaves it as it
was). While the gap closes, a kill, a crash or a power loss leaves the old
file, the new one, or a marked file that every reader refuses (see repair
--help). SIGINT and SIGTERM wait until the edit is over. An edit waits while
another edit of FILE runs; --no-wait refuses at once (exit code 1).

Examples:
  ilbmtool delete book.iff --page 2
  ilbmtool delete huge.iff --page 2 --in-place)";

constexpr const char *kRepairFooter = R"(
Cuts the bytes that follow a complete picture: FILE must start with a whole
"FORM" or "CAT " chunk whose chunks fill it exactly, and what comes after
(an edit interrupted in another program, padding added by a transfer) is
removed. As every edit, a copy of the picture replaces FILE once complete
and flushed to the disk. Prints "FILE: removed N bytes after the picture".
Anything else (a truncated file, chunks that do not add up, a file that is
not IFF) is refused with the reason, and the file is left untouched.

A file whose --in-place edit was stopped (killed, or the system went down)
is marked unfinished, and every reader refuses it. The edit left a record
with the file (its extended attribute user.ilbmtool.edit): where it proves
the file the finished new one (a stale tail after it, or a replace whose
old page is still to go) or the old one (a page appended in part, a move
not begun), repair makes it that file, byte for byte, in place ("FILE: the
stopped edit completed: the file is the edited one"). Any other stopped
file (its pages half moved, or no record) is refused; --unmark then
clears the mark when the file's chunks are whole, so that it reads as it
stands: check its pages then. A file that is not whole stays refused.
A repair waits while another edit of FILE runs; --no-wait refuses at once
(exit code 1).

Examples:
  ilbmtool repair book.iff --dry-run
  ilbmtool repair *.iff)";

// Accepts whole numbers from 1 up; `refusal` is the message otherwise.
CLI::Validator fromOne(const std::string &refusal) {
  return CLI::Validator(
      [refusal](std::string &value) -> std::string {
        long long number = 0;
        bool whole = CLI::detail::lexical_cast(value, number);
        return whole && number >= 1 ? "" : refusal;
      },
      "", "");
}

// An option naming a page: a positive number N.
CLI::Option *addPageOption(CLI::App *command, const std::string &name,
                           int32_t &page, const std::string &help) {
  return command->add_option(name, page, help)
      ->type_name("N")
      ->check(fromOne("must be a page number from 1 up"));
}

void addNoWait(CLI::App *command, bool &noWait) {
  command->add_flag("--no-wait", noWait,
                    "refuse at once, not wait, while another edit of the "
                    "file runs");
}

void addBatchOptions(CLI::App *command, std::string &outputDir, int &jobs,
                     bool &quiet) {
  command
      ->add_option("-o,--output-dir", outputDir,
                   "batch: convert every FILE into DIR (created when "
                   "missing)")
      ->type_name("DIR");
  command
      ->add_option("-j,--jobs", jobs,
                   "batch: files converted at once (default: one per core; "
                   "no more than ulimit -n leaves room for)")
      ->type_name("N")
      ->check(fromOne("must be 1 or more"));
  command->add_flag("-q,--quiet", quiet,
                    "batch: no progress and no summary, failures only");
}

CLI::App *addInfo(CLI::App &app, InfoOptions &o) {
  CLI::App *info =
      app.add_subcommand("info", "describe every page of ILBM files");
  info->add_option("FILE", o.files, "ILBM files ('-': standard input)")
      ->required();
  addPageOption(info, "--page", o.page, "describe only page N");
  info->add_flag("--json", o.json, "print a JSON array of pages instead");
  info->add_flag("--chunks", o.chunks,
                 "list the id and size of every chunk of each page");
  info->footer(kInfoFooter);
  return info;
}

CLI::App *addDecode(CLI::App &app, DecodeOptions &o) {
  CLI::App *decode =
      app.add_subcommand("decode",
                         "convert ILBM pages (and PBM, ACBM and ANIM "
                         "pictures) to PNG or PNM");
  decode->add_option("FILES", o.files, "IN OUT, or the inputs with -o DIR")
      ->required();
  addPageOption(decode, "--page", o.page, "the page to decode (default 1)");
  decode->add_flag("--all-pages", o.allPages,
                   "decode every page to OUT-1.png, OUT-2.png, ... (numbers "
                   "zero-padded to the page count's digits); not with --page");
  decode
      ->add_option("--format", o.format,
                   "output format: " + outputKindsText() +
                       " (PGM for gray pictures, PPM otherwise)")
      ->type_name("FORMAT");
  decode->add_flag("--opaque", o.opaque,
                   "keep the transparent colour or the mask plane of the "
                   "picture opaque");
  decode
      ->add_option("--png-compression", o.pngCompression,
                   "PNG: fast (larger files), default or small (slower)")
      ->check(CLI::IsMember({"fast", "default", "small"}))
      ->type_name("LEVEL");
  addBatchOptions(decode, o.outputDir, o.jobs, o.quiet);
  decode->footer(decodeFooter());
  return decode;
}

CLI::App *addEncode(CLI::App &app, EncodeOptions &o) {
  CLI::App *encode =
      app.add_subcommand("encode", "convert PNG or PNM pictures to ILBM");
  encode->add_option("FILES", o.files, "IN OUT, or the inputs with -o DIR")
      ->required();
  encode
      ->add_option("--depth", o.depth,
                   "bits per pixel, " + writableDepthsText() +
                       " (default, or 0: the smallest that holds the colours)")
      ->type_name("N");
  encode->add_flag("--raw", o.raw, "write the body uncompressed");
  encode->add_flag("--force", o.force,
                   "write ILBM even to an OUT named " + outputKindsText(".") +
                       ", or over a multi-page OUT without --cat");
  encode->add_flag("--dither", o.dither,
                   "dither when colours must be reduced to fit the depth");
  encode->add_flag("--cat", o.cat,
                   "add the picture to the multi-page file OUT");
  auto *append = encode->add_flag(
      "--append", o.append,
      "add as the last page of a multi-page file (implies --cat; the "
      "default with --cat)");
  auto *insert = addPageOption(encode, "--insert", o.insertPage,
                               "with --cat: insert as page N (implies --cat)");
  auto *replace = addPageOption(encode, "--replace", o.replacePage,
                                "with --cat: replace page N (implies --cat)");
  append->excludes(insert)->excludes(replace);
  insert->excludes(replace);
  encode
      ->add_option("--background", o.background,
                   "the colour transparent pixels are flattened onto: "
                   "#rrggbb, black (the default), white, gray, red, green "
                   "or blue")
      ->type_name("COLOR");
  encode->add_flag("--in-place", o.inPlace,
                   "with --cat: edit OUT itself, not a copy (see below)");
  addNoWait(encode, o.noWait);
  addBatchOptions(encode, o.outputDir, o.jobs, o.quiet);
  encode->footer(encodeFooter());
  encode->callback([&o] {
    if (o.insertPage || o.replacePage || o.append) o.cat = true;
  });
  return encode;
}

CLI::App *addDelete(CLI::App &app, DeleteOptions &o) {
  CLI::App *remove =
      app.add_subcommand("delete", "remove a page of a multi-page ILBM file");
  remove->add_option("FILE", o.file, "the multi-page (CAT) file")->required();
  addPageOption(remove, "--page", o.page, "the page to remove")->required();
  remove->add_flag("--in-place", o.inPlace,
                   "edit FILE itself, not a copy (see below)");
  addNoWait(remove, o.noWait);
  remove->footer(kDeleteFooter);
  return remove;
}

CLI::App *addRepair(CLI::App &app, RepairOptions &o) {
  CLI::App *repair = app.add_subcommand(
      "repair",
      "remove the bytes that follow a complete ILBM picture, or complete or "
      "undo a stopped in-place edit");
  repair->add_option("FILE", o.files, "ILBM files")->required();
  repair->add_flag("--dry-run", o.dryRun,
                   "say what would be removed and change nothing");
  repair->add_flag("--unmark", o.unmark,
                   "make a stopped in-place edit's file that repair cannot "
                   "complete or undo readable as it stands, when its chunks "
                   "are whole");
  addNoWait(repair, o.noWait);
  repair->footer(kRepairFooter);
  return repair;
}

std::string failureLine(const CLI::App *, const CLI::Error &e) {
  return "ilbmtool: " + printableText(e.what()) + " (see --help)\n";
}

constexpr const char *kCommands = "info, decode, encode, delete, repair";

// `ilbmtool`, `ilbmtool help [COMMAND]` and an unknown command, which
// CLI11 would all answer with "A subcommand is required"; -1 for the rest.
int answerWithoutCommand(const CLI::App &app, int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "ilbmtool: no command given; commands: %s\n",
                 kCommands);
    return kExitUsage;
  }
  std::string word = argv[1];
  if (word == "help") {
    if (argc == 2) {
      std::fputs(app.help().c_str(), stdout);
      return kExitOk;
    }
    word = argv[2];
  } else if (word.empty() || word[0] == '-') {
    return -1;
  }
  for (const CLI::App *command : app.get_subcommands({}))
    if (command->get_name() == word) {
      if (word == argv[1]) return -1;
      std::fputs(command->help().c_str(), stdout);
      return kExitOk;
    }
  std::fprintf(stderr, "ilbmtool: unknown command '%s'; commands: %s\n",
               printableText(word).c_str(), kCommands);
  return kExitUsage;
}

}  // namespace

int main(int argc, char **argv) {
  keepFreedMemory();
  installInterruptCleanup();
  CLI::App app{
      "ilbmtool: convert ILBM pictures to and from PNG and PNM, and "
      "edit multi-page ILBM files",
      "ilbmtool"};
  app.set_version_flag("--version", kVersion);
  app.require_subcommand(1);
  app.footer(kMainFooter);
  app.failure_message(failureLine);
  InfoOptions info;
  DecodeOptions decode;
  EncodeOptions encode;
  DeleteOptions remove;
  RepairOptions repair;
  CLI::App *infoCommand = addInfo(app, info);
  CLI::App *decodeCommand = addDecode(app, decode);
  CLI::App *encodeCommand = addEncode(app, encode);
  CLI::App *deleteCommand = addDelete(app, remove);
  CLI::App *repairCommand = addRepair(app, repair);
  int answered = answerWithoutCommand(app, argc, argv);
  if (answered >= 0) return answered;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  try {
    if (infoCommand->parsed()) return runInfo(info);
    if (decodeCommand->parsed()) return runDecode(decode);
    if (encodeCommand->parsed()) return runEncode(encode);
    if (deleteCommand->parsed()) return runDelete(remove);
    if (repairCommand->parsed()) return runRepair(repair);
  } catch (const UsageError &e) {
    std::fprintf(stderr, "ilbmtool: %s (see --help)\n",
                 printableText(e.what()).c_str());
    return kExitUsage;
  } catch (const HostError &e) {
    reportProblem(e.file().empty() ? "error" : e.file(), e.what());
    return kExitFailed;
  } catch (const std::exception &e) {
    reportProblem("error", e.what());
    return kExitFailed;
  }
  return kExitUsage;
}

// The browser test's files, made once into one folder that every case
// reads and none writes: pictures by the native ilbmtool and ilbm-sample
// (and netpbm's ppmtoilbm for HAM), the kinds ilbmtool does not write built
// here byte by byte, and the PNGs a document is built from.
"use strict";
const {execFileSync} = require("child_process");
const fs = require("fs"), path = require("path"), crypto = require("crypto");

// Room for the 4096 x 4096 picture's 48 MiB of PPM.
const OUTPUT_LIMIT = 1 << 28;
const run = (program, ...args) =>
  execFileSync(program, args, {stdio: ["ignore", "pipe", "pipe"], maxBuffer: OUTPUT_LIMIT});

// The native tools every answer is checked against: their RGB bytes as a
// SHA-256, their description of a file.
function nativeTools(ilbmtool) {
  return {
    run: (...args) => run(ilbmtool, ...args),
    digest(file, page) {
      const ppm = run(ilbmtool, "decode", file, "-", "--page", String(page));
      const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 40).toString("latin1"));
      return crypto.createHash("sha256").update(ppm.subarray(header[0].length)).digest("hex");
    },
    info: file => JSON.parse(run(ilbmtool, "info", file, "--json")),
  };
}

// A smooth PPM of many colours (every pixel differs in some channel).
function gradientPpm(file, width, height) {
  const body = Buffer.alloc(width * height * 3);
  for (let y = 0, i = 0; y < height; y++)
    for (let x = 0; x < width; x++, i += 3) {
      body[i] = (x * 255 / Math.max(1, width - 1)) | 0;
      body[i + 1] = (y * 255 / Math.max(1, height - 1)) | 0;
      body[i + 2] = ((x + y) * 7) & 0xff;
    }
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), body]));
}
// A PBM of vertical stripes, 1 plane: a small file however large.
function stripesPbm(file, width, height) {
  const row = Buffer.alloc(Math.ceil(width / 8));
  for (let i = 0; i < row.length; i++) row[i] = (i >> 4) & 1 ? 0xff : 0;
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P4\n${width} ${height}\n`),
                                        ...Array(height).fill(row)]));
}
// An IFF chunk: id, big-endian size, data, and a pad byte after odd data.
//   id[4] size:u32be data[size] (pad[1] when size is odd)
function chunk(id, body) {
  const head = Buffer.alloc(8);
  head.write(id, 0, "latin1");
  head.writeUInt32BE(body.length, 4);
  return Buffer.concat([head, body, Buffer.alloc(body.length & 1)]);
}
// A BMHD of what these pictures need; the rest zero (no mask, no
// transparent colour, origin 0, 0).
//   w:u16 h:u16 x:i16 y:i16 planes:u8 masking:u8 compression:u8 pad:u8
//   transparent:u16 xAspect:u8 yAspect:u8 pageWidth:i16 pageHeight:i16
function bmhd(width, height, planes, compression) {
  const header = Buffer.alloc(20);
  header.writeUInt16BE(width, 0);
  header.writeUInt16BE(height, 2);
  header[8] = planes;
  header[10] = compression;
  header[14] = header[15] = 1;
  return header;
}
// Extra halfbrite, which ilbmtool does not write: 16 x 2 pixels, 6 planes
// of uncompressed rows, 32 colours and CAMG's EHB bit; pixel x has colour x
// on row 0 and x + 32 (its colour x at half brightness) on row 1.
function ehbIlbm(file) {
  const cmap = Buffer.alloc(32 * 3);
  for (let i = 0; i < cmap.length; i++) cmap[i] = (i * 37) & 0xfe;
  const camg = Buffer.alloc(4);
  camg.writeUInt32BE(0x80, 0);
  const body = Buffer.alloc(2 * 6 * 2);
  for (let y = 0; y < 2; y++)
    for (let x = 0; x < 16; x++)
      for (let plane = 0; plane < 6; plane++)
        if (((x + 32 * y) >> plane) & 1) body[(y * 6 + plane) * 2 + (x >> 3)] |= 0x80 >> (x & 7);
  const form = Buffer.concat([Buffer.from("ILBM"), chunk("BMHD", bmhd(16, 2, 6, 0)),
                              chunk("CMAP", cmap), chunk("CAMG", camg), chunk("BODY", body)]);
  fs.writeFileSync(file, chunk("FORM", form));
}
// A page of what the page cannot write itself: 4 x 2 pixels of 2 planes,
// pixels of aspect 10:11, colour 1 transparent (masking 2), 6 CRNG ranges,
// and an odd ANNO chunk last, unpadded, so that the FORM's size is odd.
function keptPage() {
  const header = bmhd(4, 2, 2, 0);
  header[9] = 2;
  header.writeUInt16BE(1, 12);
  header[14] = 10;
  header[15] = 11;
  const ranges = Array.from({length: 6}, (_, i) => chunk("CRNG", Buffer.from([0, 0, 0, 0x10 * i, 0, 1, 0, 3])));
  const body = Buffer.from([0x50, 0, 0x30, 0, 0xa0, 0, 0xc0, 0]);
  const anno = chunk("ANNO", Buffer.from("odd"));
  const form = Buffer.concat([Buffer.from("ILBM"), chunk("BMHD", header),
    chunk("CMAP", Buffer.from([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])), ...ranges,
    chunk("BODY", body), anno.subarray(0, anno.length - 1)]);
  const head = Buffer.alloc(8);
  head.write("FORM", 0, "latin1");
  head.writeUInt32BE(form.length, 4);
  return Buffer.concat([head, form]);
}
// A DOS paint program's chunky picture ("FORM" "PBM "), which the hosts'
// own reader decodes: 17 x 3 pixels of 8 bits, rows padded to 18 bytes,
// ByteRun1 of literal runs; pixel (x, y) has colour 16 y + x.
function pbmPicture(file) {
  const cmap = Buffer.alloc(256 * 3);
  for (let i = 0; i < cmap.length; i++) cmap[i] = (i * 53) & 0xff;
  const rows = [];
  for (let y = 0; y < 3; y++) {
    const row = Buffer.alloc(18);
    for (let x = 0; x < 17; x++) row[x] = 16 * y + x;
    rows.push(Buffer.from([17]), row);  // a literal run of 18 bytes
  }
  const form = Buffer.concat([Buffer.from("PBM "), chunk("BMHD", bmhd(17, 3, 8, 1)),
                              chunk("CMAP", cmap), chunk("BODY", Buffer.concat(rows))]);
  fs.writeFileSync(file, chunk("FORM", form));
}
// "CAT " "ILBM" and the FORMs one after another, each but the last padded
// to an even length.
function catOf(file, forms) {
  const parts = forms.flatMap((form, i) => i + 1 < forms.length ? [form, Buffer.alloc(form.length & 1)] : [form]);
  const header = Buffer.alloc(12);
  header.write("CAT ", 0, "latin1");
  header.writeUInt32BE(4 + parts.reduce((sum, part) => sum + part.length, 0), 4);
  header.write("ILBM", 8, "latin1");
  fs.writeFileSync(file, Buffer.concat([header, ...parts]));
}
// The FORMs of a "CAT " file's bytes, each as it lies, pad byte included.
function formsOf(bytes) {
  const forms = [];
  for (let at = 12; at + 8 <= bytes.length;) {
    const end = Math.min(bytes.length, at + 8 + bytes.readUInt32BE(at + 4) + (bytes.readUInt32BE(at + 4) & 1));
    forms.push(bytes.subarray(at, end));
    at = end;
  }
  return forms;
}

// The pictures each decoding case opens, by the case's words, as file
// names in the folder.
const DECODED = {
  "indexed 256": "indexed.iff",
  "5 planes, uncompressed": "depth5.iff",
  "odd width 1 plane": "odd.iff",
  "24 planes": "deep.iff",
  "HAM8 640x480": "ham8.iff",
  "HAM6": "ham6.iff",
  "4096x4096": "big.iff",
  "EHB": "ehb.iff",
  "PBM": "chunky.lbm",
  "ANIM": "anim.iff",
};
// The sources the documents built from PNGs are made of: s, 256 colours;
// g, many colours; odd, tiny. NAME.png and, read back as ilbmtool encodes
// it, NAME.tmp.iff.
const PNG_SOURCES = ["s", "g", "odd"];
// Written last: a folder without it is not whole.
const DONE = "done";

// Makes every file into `folder` (emptied first).
function makeFixtures(folder, ilbmtool, sampler) {
  fs.rmSync(folder, {recursive: true, force: true});
  fs.mkdirSync(folder, {recursive: true});
  const at = name => path.join(folder, name);
  const sample = (name, width, height) => run(sampler, "ppm", String(width), String(height), at(name));
  const encode = (input, output, ...options) => run(ilbmtool, "encode", at(input), at(output), ...options);

  sample("s.ppm", 320, 200);
  encode("s.ppm", "indexed.iff");
  encode("s.ppm", "depth5.iff", "--depth", "5", "--raw");
  sample("odd.ppm", 17, 3);
  encode("odd.ppm", "odd.iff", "--depth", "1");
  gradientPpm(at("g.ppm"), 100, 60);
  encode("g.ppm", "deep.iff");
  gradientPpm(at("h.ppm"), 640, 480);
  fs.writeFileSync(at("ham8.iff"), run("ppmtoilbm", "-ham8", at("h.ppm")));
  fs.writeFileSync(at("ham6.iff"), run("ppmtoilbm", "-ham6", at("g.ppm")));
  sample("big.ppm", 4096, 4096);
  encode("big.ppm", "big.iff");
  for (const name of ["s.ppm", "g.ppm", "odd.ppm"]) encode(name, "book.iff", "--cat");
  // 5000 x 4000 pixels, over the page's full-size limit of 4096 x 4096.
  stripesPbm(at("over.pbm"), 5000, 4000);
  encode("over.pbm", "over.iff");
  // 300 pages of 8 x 8 as one "CAT " file.
  sample("tiny.ppm", 8, 8);
  encode("tiny.ppm", "tiny.iff");
  catOf(at("many.iff"), Array(300).fill(fs.readFileSync(at("tiny.iff"))));
  // Three pages, the second damaged: its BMHD (the FORM's first chunk, as
  // ilbmtool writes it) says 0 pixels wide.
  const tiny = fs.readFileSync(at("tiny.iff")), empty = Buffer.from(tiny);
  empty.writeUInt16BE(0, 20);
  catOf(at("damaged-page.iff"), [tiny, empty, fs.readFileSync(at("odd.iff"))]);
  ehbIlbm(at("ehb.iff"));
  pbmPicture(at("chunky.lbm"));
  // Pages that only a move by bytes keeps: EHB, a 10:11 aspect with a
  // transparent colour and colour ranges, an odd FORM last.
  catOf(at("keep.iff"), [fs.readFileSync(at("ehb.iff")), fs.readFileSync(at("indexed.iff")), keptPage()]);
  // An animation: the EHB picture as its first frame, then a frame of
  // nothing but an empty delta.
  const second = chunk("FORM", Buffer.concat([Buffer.from("ILBM"), chunk("DLTA", Buffer.alloc(0))]));
  fs.writeFileSync(at("anim.iff"), chunk("FORM", Buffer.concat(
    [Buffer.from("ANIM"), fs.readFileSync(at("ehb.iff")), second])));
  // The whole indexed picture cut short, and the same with padding a
  // transfer added.
  const indexed = fs.readFileSync(at("indexed.iff"));
  fs.writeFileSync(at("damaged.iff"), indexed.subarray(0, indexed.length - 2000));
  fs.writeFileSync(at("padded.iff"), Buffer.concat([indexed, Buffer.alloc(4, 0x1a)]));
  for (const name of PNG_SOURCES) {
    encode(`${name}.ppm`, `${name}.tmp.iff`);
    run(ilbmtool, "decode", at(`${name}.tmp.iff`), at(`${name}.png`));
  }
  fs.writeFileSync(at(DONE), "");
}

// The folder's files, by name; fails when the folder was never made whole.
function fixturesIn(folder) {
  if (!fs.existsSync(path.join(folder, DONE)))
    throw new Error(`no fixtures in ${folder}: make them first (--make-fixtures)`);
  return name => path.join(folder, name);
}

module.exports = {makeFixtures, fixturesIn, nativeTools, formsOf, DECODED, PNG_SOURCES};

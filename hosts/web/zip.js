// A store-only zip writer: the pages' PNGs are compressed already.
"use strict";

const ZIP_CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

// 1980-01-01, the first date a zip holds: the pages have no date of their own.
const ZIP_DATE = (1 << 5) | 1;

function zipCrc32(bytes) {
  let crc = 0xffffffff;
  for (let i = 0; i < bytes.length; i++)
    crc = ZIP_CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// General purpose flag 11: the entry's name is UTF-8.
const ZIP_UTF8_NAME = 1 << 11;

// An entry name is a plain base name: the names come from the user's file
// name, and unzip takes both "/" and a backslash as folder separators, so a
// name of "..", a backslash and "x" would land in the folder above.
// Everything up to the last separator goes, and control characters and ":"
// (a drive on Windows) become "_"; a name left empty or of dots only
// becomes "page.png".
function zipEntryName(name) {
  const base = name.split(/[\\/]/).pop().replace(/[\u0000-\u001f\u007f:]/g, "_");
  return /^\.*$/.test(base) ? "page.png" : base;
}

// files: [{name, bytes: Uint8Array}] -> a Blob of the zip file. Names are
// stored as zipEntryName makes them, in UTF-8; sizes stay below 4 GiB (no
// zip64).
function makeZip(files) {
  const parts = [], central = [];
  let offset = 0;
  for (const file of files) {
    const name = new TextEncoder().encode(zipEntryName(file.name));
    const crc = zipCrc32(file.bytes), size = file.bytes.length;
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);  // local file header
    local.setUint16(4, 20, true);          // version needed: 2.0
    local.setUint16(6, ZIP_UTF8_NAME, true);
    local.setUint16(12, ZIP_DATE, true);
    local.setUint32(14, crc, true);
    local.setUint32(18, size, true);       // stored: compressed = size
    local.setUint32(22, size, true);
    local.setUint16(26, name.length, true);
    parts.push(local, name, file.bytes);
    const entry = new DataView(new ArrayBuffer(46));
    entry.setUint32(0, 0x02014b50, true);  // central directory entry
    entry.setUint16(4, 20, true);
    entry.setUint16(6, 20, true);
    entry.setUint16(8, ZIP_UTF8_NAME, true);
    entry.setUint16(14, ZIP_DATE, true);
    entry.setUint32(16, crc, true);
    entry.setUint32(20, size, true);
    entry.setUint32(24, size, true);
    entry.setUint16(28, name.length, true);
    entry.setUint32(42, offset, true);
    central.push(entry, name);
    offset += 30 + name.length + size;
  }
  const centralSize = central.reduce((n, p) => n + p.byteLength, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);      // end of central directory
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, centralSize, true);
  end.setUint32(16, offset, true);
  return new Blob([...parts, ...central, end], {type: "application/zip"});
}

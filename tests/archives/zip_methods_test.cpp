// ZIP entries the library cannot decompress itself: deflate64 (method 9) and LZMA (method 14).
#include <gtest/gtest.h>
#include <lzma.h>
#include <sys/stat.h>

#include <cstdlib>

#include "archives/archive_errors.hpp"
#include "archives/deflate64.hpp"
#include "archives/extract.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

// Deflate's bit order: fields from the low bit, Huffman codes from their top bit.
struct BitWriter {
  // Whole bytes go to out; acc collects the next byte from its low end and n says how many of its
  // bits are filled, 0 to 7 between calls.
  std::string out;
  std::uint32_t acc = 0;
  int n = 0;
  // Takes the low bits of value, lowest first. On a fresh writer put(1, 1) and put(1, 2) leave acc
  // at binary 011 with n at 3: a last block that uses the fixed codes.
  void put(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      acc |= ((value >> i) & 1u) << n;
      if (++n == 8) flush_byte();
    }
  }
  // Huffman codes are read from their top bit, so the bits are handed to put one by one in
  // reverse. A single put of the whole code would mirror it and select another symbol.
  void code(std::uint32_t code, int bits) {
    for (int i = bits - 1; i >= 0; --i) put((code >> i) & 1u, 1);
  }
  // Bits not yet filled stay zero, which makes this the padding to a byte boundary as well as the
  // step after eight bits.
  void flush_byte() {
    out += static_cast<char>(acc);
    acc = 0;
    n = 0;
  }
  std::string finish() {
    if (n > 0) flush_byte();
    return out;
  }
  // Fixed-code symbols.
  void literal(std::uint32_t sym) {
    // The four ranges of deflate's fixed literal/length table, each with its own first code and
    // width: 'a' (97) becomes 0x91 in 8 bits, the end of block (256) seven zero bits, and length
    // symbol 285 becomes 0xC5 in 8 bits.
    if (sym < 144) code(0x30 + sym, 8);
    else if (sym < 256) code(0x190 + sym - 144, 9);
    else if (sym < 280) code(sym - 256, 7);
    else code(0xC0 + sym - 280, 8);
  }
  // Fixed distance codes are plain 5-bit numbers. Extra bits belong to the caller, who writes them
  // with put right after this call.
  void distance(std::uint32_t sym) { code(sym, 5); }
  // The length field has 16 bits, so data may hold at most 65,535 bytes.
  void stored(const std::string& data, bool last) {
    put(last ? 1 : 0, 1);
    put(0, 2);
    // Length and data of a stored block start on a byte boundary. The two 16-bit fields after it
    // fill exactly four bytes, so n is 0 again when data is appended straight to out.
    if (n > 0) flush_byte();
    put(static_cast<std::uint32_t>(data.size()), 16);
    put(static_cast<std::uint32_t>(data.size()) ^ 0xFFFF, 16);
    out += data;
  }
};

// Drains the reader until it returns 0 bytes. An error halfway discards what was already decoded,
// so a caller gets the full output or the error text.
Result<std::string> inflate64(const std::string& stream) {
  MemoryReader source(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
  Deflate64Reader d(source);
  std::string out;
  std::uint8_t buf[1000];  // smaller than a long match, so copies resume across reads
  for (;;) {
    auto r = d.read(buf, sizeof buf);
    if (!r) return fail(r.error());
    if (*r == 0) return out;
    out.append(reinterpret_cast<char*>(buf), *r);
  }
}

// Repeatable pseudo-random lowercase letters: the same seed gives the same text, and a shorter
// text is a prefix of a longer one. The letters come from the upper bits because the low bits of
// such a generator repeat quickly.
std::string pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>('a' + (seed >> 16) % 26);
  }
  return s;
}

// What deflate64 changes against deflate: the long length code, the two far distance codes, the 64 KiB
// window.
TEST(Deflate64, WhatItAddsToDeflate) {
  struct Case {
    const char* name;
    std::string stream;
    std::string want;
  };
  std::vector<Case> cases;
  {
    BitWriter w;  // length code 285 is 3 + 16 extra bits here, not 258
    w.put(1, 1), w.put(1, 2);
    w.literal('a');
    // The match gives 3 + 60000 = 60003 bytes at distance 1, copying its own fresh output; with
    // the literal before it that makes 60004.
    w.literal(285), w.put(60000, 16), w.distance(0);
    w.literal(256);
    cases.push_back({"length 285", w.finish(), std::string(60004, 'a')});
  }
  {
    std::string head = pattern(40000, 1);  // distance code 30: 32769 + 14 extra bits
    BitWriter w;
    // The stored block only fills the window with known bytes. It is not marked last, so the fixed
    // block with the far match follows in the same stream.
    w.stored(head, false);
    w.put(1, 1), w.put(1, 2);
    // Length code 284 starts at 227, so 30 extra makes 257 bytes; the distance is 32769 + 5000 =
    // 37769, which fits within the 40000 bytes of head.
    w.literal(284), w.put(30, 5), w.distance(30), w.put(5000, 14);
    w.literal(256);
    std::string want = head;
    // The expected text is built byte by byte from its growing end, just as a match copies, so the
    // distance stays constant while want grows.
    for (int i = 0; i < 257; ++i) want += want[want.size() - 37769];
    cases.push_back({"distance 30", w.finish(), want});
  }
  {
    std::string head = pattern(65500, 2);  // distance code 31 reaches back near the whole 64 KiB window
    BitWriter w;
    w.stored(head, false);
    w.put(1, 1), w.put(1, 2);
    // Length 3 + 100 = 103, distance 49153 + 16000 = 65153. That is more than deflate's 32 KiB
    // window can hold but still inside the 65500 bytes written.
    w.literal(285), w.put(100, 16), w.distance(31), w.put(16000, 14);
    w.literal(256);
    std::string want = head;
    for (int i = 0; i < 103; ++i) want += want[want.size() - 65153];
    cases.push_back({"distance 31", w.finish(), want});
  }
  {
    // zlib's deflate without length-258 matches is deflate64 too: dynamic codes from a real encoder.
    std::string text;
    // Words come from at most 400 seeds, so 3000 of them must repeat and give the encoder matches.
    // Their random order keeps a repeat of 258 bytes, over 32 words in a row, very unlikely.
    unsigned pick = 1;
    for (int i = 0; i < 3000; ++i) {
      pick = pick * 1664525u + 1013904223u;
      text += pattern(7, (pick >> 16) % 400) + " ";
    }
    cases.push_back({"dynamic codes", test::zlib_compress(text, -15, 9), text});
  }
  for (const auto& c : cases) {
    auto r = inflate64(c.stream);
    ASSERT_TRUE(r) << c.name << ": " << r.error();
    EXPECT_EQ(r->size(), c.want.size()) << c.name;
    // Compared as a bool, so a mismatch prints the case name and not tens of thousands of bytes.
    EXPECT_TRUE(*r == c.want) << c.name;
  }
}

TEST(Deflate64, DamagedStreamsFail) {
  struct Case {
    const char* name;
    std::string stream;
    const char* want;
  };
  std::vector<Case> cases;
  {
    BitWriter w;  // a match before any output
    w.put(1, 1), w.put(1, 2);
    // Length 3 at distance 1, while the window still holds nothing to copy.
    w.literal(257), w.distance(0);
    cases.push_back({"distance past the start", w.finish(), "ongeldige deflate64-gegevens"});
  }
  {
    BitWriter w;
    w.put(1, 1), w.put(3, 2);
    cases.push_back({"block type 3", w.finish(), "ongeldige deflate64-gegevens"});
  }
  {
    BitWriter w;
    // The second field should be the complement of the first, 65530 for a length of 5. The five
    // data bytes are present, so only the length check can fail.
    w.put(1, 1), w.put(0, 2), w.flush_byte(), w.put(5, 16), w.put(5, 16);
    cases.push_back({"stored length check", w.finish() + "hallo", "ongeldige deflate64-gegevens"});
  }
  {
    BitWriter w;
    w.stored("afgebroken", true);
    std::string s = w.finish();
    // The header still promises 10 bytes, but only 7 are left.
    cases.push_back({"cut short", s.substr(0, s.size() - 3), "onverwacht einde van de deflate64-gegevens"});
  }
  {
    BitWriter w;  // a fixed block that never ends
    w.put(0, 1), w.put(1, 2);
    // The 3 header bits and 8 literal bits leave 5 zero bits of padding. The end-of-block code
    // needs 7 zeros, so the padding cannot pass for it.
    w.literal('x');
    cases.push_back({"no end of block", w.finish(), "onverwacht einde van de deflate64-gegevens"});
  }
  cases.push_back({"empty", "", "onverwacht einde van de deflate64-gegevens"});
  for (const auto& c : cases) {
    auto r = inflate64(c.stream);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.want) << c.name;
  }
}

// The ZIP form of an LZMA stream: version, properties size, properties, raw LZMA1 data.
std::string zip_lzma(const std::string& data, bool end_marker) {
  lzma_options_lzma opts{};
  lzma_lzma_preset(&opts, 6);
  opts.dict_size = 1 << 16;
  // The plain LZMA1 encoder ends its stream with a marker. The EXT variant with ext_flags 0 writes
  // none, so a decoder has to know the uncompressed size to find the end.
  lzma_filter filters[2] = {{end_marker ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT, &opts},
                            {LZMA_VLI_UNKNOWN, nullptr}};
  opts.ext_flags = 0;
  lzma_stream z = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&z, filters) != LZMA_OK) throw std::runtime_error("lzma encoder");
  // Room for data that does not shrink; the real length is known only after encoding, when
  // total_out trims the buffer.
  std::string body(data.size() + data.size() / 2 + 1024, '\0');
  z.next_in = reinterpret_cast<const std::uint8_t*>(data.data());
  z.avail_in = data.size();
  z.next_out = reinterpret_cast<std::uint8_t*>(body.data());
  z.avail_out = body.size();
  while (lzma_code(&z, LZMA_FINISH) == LZMA_OK) {}
  body.resize(z.total_out);
  lzma_end(&z);
  std::uint8_t props[5];
  // The properties are the same five bytes for both variants: one byte of coding parameters and
  // four of dictionary size.
  lzma_filter plain = {LZMA_FILTER_LZMA1, &opts};
  lzma_properties_encode(&plain, props);
  // The explicit length 4 keeps the zero byte, at which a plain C string would stop. Bytes 05 00
  // are the properties size, low byte first.
  return std::string("\x09\x14\x05\x00", 4) + std::string(reinterpret_cast<char*>(props), 5) + body;
}

ExtractOptions into(const std::string& target, std::optional<std::string> password = std::nullopt) {
  ExtractOptions o;
  o.target = target;
  o.password = std::move(password);
  return o;
}

TEST(ZipMethods, LzmaAndDeflate64EntriesExtract) {
  // The tail repeats the first 3000 letters from 25000 bytes back, within the 64 KiB dictionary,
  // and the run of z gives long matches.
  std::string text = pattern(20000, 7) + std::string(5000, 'z') + pattern(3000, 7);
  BitWriter w;
  w.stored("kop ", false);
  w.put(1, 1), w.put(1, 2);
  // All 16 extra bits set give the longest match there is: 3 + 65535 = 65538 bytes.
  w.literal('x'), w.literal(285), w.put(65535, 16), w.distance(0);
  w.literal(256);
  std::string long_run = "kop x" + std::string(65538, 'x');

  TempDir dir;
  std::string zip = dir / "methoden.zip";
  test::RawZipEntry lzma_marker{"lzma-met-einde.txt", text};
  lzma_marker.method = 14;
  lzma_marker.flags = 0x0002;  // the stream ends with a marker
  lzma_marker.compressed = zip_lzma(text, true);
  test::RawZipEntry lzma_plain{"lzma.txt", text};
  lzma_plain.method = 14;
  lzma_plain.compressed = zip_lzma(text, false);
  test::RawZipEntry d64{"deflate64.txt", long_run};
  d64.method = 9;
  d64.compressed = w.finish();
  test::RawZipEntry d64_zlib{"deflate64-dynamisch.txt", pattern(30000, 3)};
  d64_zlib.method = 9;
  d64_zlib.compressed = test::zlib_compress(d64_zlib.data, -15);
  test::write_file(zip, test::raw_zip({lzma_marker, lzma_plain, d64, d64_zlib}));

  TempDir out;
  auto r = extract_archive_to(zip, into(out.path()), nullptr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->files, 4u);
  EXPECT_TRUE(test::read_file(out / "lzma-met-einde.txt") == text);
  EXPECT_TRUE(test::read_file(out / "lzma.txt") == text);
  EXPECT_TRUE(test::read_file(out / "deflate64.txt") == long_run);
  EXPECT_TRUE(test::read_file(out / "deflate64-dynamisch.txt") == d64_zlib.data);
}

// A damaged entry fails with the ZIP texts and leaves no half-written file.
TEST(ZipMethods, DamageIsReportedAndNothingHalfWrittenStays) {
  std::string text = pattern(50000, 9);
  struct Case {
    const char* name;
    test::RawZipEntry entry;
    const char* want;
  };
  // With bad_crc the compressed data itself stays valid, so decoding succeeds and only the
  // checksum comparison at the end can refuse the entry.
  auto lzma_entry = [&](std::string compressed, bool bad_crc = false) {
    test::RawZipEntry e{"a.txt", text};
    e.method = 14;
    e.compressed = std::move(compressed);
    e.bad_crc = bad_crc;
    return e;
  };
  auto d64_entry = [&](std::string compressed, bool bad_crc = false) {
    test::RawZipEntry e{"a.txt", text};
    e.method = 9;
    e.compressed = std::move(compressed);
    e.bad_crc = bad_crc;
    return e;
  };
  std::string lz = zip_lzma(text, false), d = test::zlib_compress(text, -15);
  std::string bad_props = lz;
  // Index 4 is the first properties byte, after the four header bytes. It packs three parameters
  // and must stay below 9 * 5 * 5 = 225, so 250 is invalid.
  bad_props[4] = static_cast<char>(250);
  std::vector<Case> cases = {
      {"LZMA crc", lzma_entry(lz, true), "Invalid checksum"},
      {"LZMA cut short", lzma_entry(lz.substr(0, lz.size() / 2)), "onverwacht einde van de LZMA-gegevens"},
      {"LZMA properties", lzma_entry(bad_props), "ongeldige LZMA-gegevens"},
      {"deflate64 crc", d64_entry(d, true), "Invalid checksum"},
      {"deflate64 cut short", d64_entry(d.substr(0, d.size() / 2)),
       "onverwacht einde van de deflate64-gegevens"},
  };
  TempDir dir;
  for (auto& c : cases) {
    std::string zip = dir / "kapot.zip";
    test::write_file(zip, test::raw_zip({c.entry}));
    TempDir out;
    auto r = extract_archive_to(zip, into(out.path()), nullptr);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.want) << c.name;
    EXPECT_TRUE(test::files_below(out.path()).empty()) << c.name;
  }
}

bool have_7zz() { return std::system("command -v 7zz >/dev/null 2>&1") == 0; }

// Archives of a real ZIP writer, with and without encryption: every method extracts byte-identical, and a
// wrong password is answered as such.
TEST(ZipMethods, SevenZipWrittenZipsExtractByteIdentical) {
  if (!have_7zz()) GTEST_SKIP() << "7zz ontbreekt";
  TempDir dir;
  // The second pattern equals the first but starts 250000 bytes later, beyond the deflate64
  // window; the spaces between them invite very long matches.
  std::string data = pattern(150000, 5) + std::string(100000, ' ') + pattern(150000, 5);
  dir.write("bron/stuk.txt", data);
  struct Case {
    const char* method;
    const char* encryption;  // empty: none
  } cases[] = {{"Deflate64", ""},
               {"LZMA", ""},
               {"Deflate64", "ZipCrypto"},
               {"LZMA", "ZipCrypto"},
               {"LZMA", "AES256"},
               {"Deflate64", "AES256"},
               {"BZip2", ""},
               // AES entries without a CRC (AE-2), for the methods the library decompresses itself too
               {"Deflate", "AES256"},
               {"BZip2", "AES256"},
               {"Copy", "AES256"},
               {"Copy", "AES128"}};
  for (const auto& c : cases) {
    std::string label = std::string(c.method) + "/" + c.encryption;
    // One archive name per case, because 7zz's "a" command would add to an archive that already
    // exists.
    std::string zip = dir / (std::string(c.method) + "-" + c.encryption + ".zip");
    std::string cmd =
        "cd '" + (dir / "bron") + "' && 7zz a -bso0 -bsp0 -tzip -mm=" + c.method + " '" + zip + "' stuk.txt";
    if (*c.encryption) cmd += std::string(" -pgeheim -mem=") + c.encryption;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << label;

    TempDir out;
    auto r = extract_archive_to(
        zip, into(out.path(), *c.encryption ? std::optional<std::string>("geheim") : std::nullopt), nullptr);
    ASSERT_TRUE(r) << label << ": " << r.error();
    EXPECT_TRUE(test::read_file(out / "stuk.txt") == data) << label;
    if (!*c.encryption) continue;
    if (std::string(c.method) == "Copy") {
      // Stored AES data is checked by its authentication code: one changed byte is refused, nothing stays.
      std::string bytes = test::read_file(zip);
      // With 400000 stored bytes the middle of the archive lies in the encrypted data, not in a
      // header. The answer is the wrong-password text even though the password is right.
      bytes[bytes.size() / 2] ^= 0x01;
      test::write_file(dir / "veranderd.zip", bytes);
      TempDir changed;
      auto w =
          extract_archive_to(dir / "veranderd.zip", into(changed.path(), std::string("geheim")), nullptr);
      ASSERT_FALSE(w) << label;
      EXPECT_EQ(w.error(), kPasswordWrong) << label;
      EXPECT_TRUE(test::files_below(changed.path()).empty()) << label;
    }
    TempDir none;
    auto missing = extract_archive_to(zip, into(none.path()), nullptr);
    ASSERT_FALSE(missing) << label;
    EXPECT_EQ(missing.error(), kPasswordNeeded) << label;
    // Several wrong passwords: some pass the one-byte check of the old encryption and fail in the data.
    for (const char* wrong : {"fout", "verkeerd", "x", "geheim2", "Geheim", "123456", "wachtwoord", "abc"}) {
      TempDir bad;
      auto w = extract_archive_to(zip, into(bad.path(), std::string(wrong)), nullptr);
      ASSERT_FALSE(w) << label << " " << wrong;
      EXPECT_EQ(w.error(), kPasswordWrong) << label << " " << wrong;
      EXPECT_TRUE(test::files_below(bad.path()).empty()) << label << " " << wrong;
    }
  }
}

}  // namespace
}  // namespace od::archives

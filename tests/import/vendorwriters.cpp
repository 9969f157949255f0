/*
 * Test data sets are assembled here byte by byte: each builder appends to a string, or patches
 * fixed offsets of a zero-filled header, and returns the bytes or writes them to a folder. Numbers
 * go through PutBytes, whose last argument selects little-endian order when true and big-endian
 * when false. Point values follow simple ramps or a repeated pair, so a decoded point can be
 * checked from its index alone. The MestReNova builders nest, records inside an item, items inside
 * a page, pages inside the document, because a block's length precedes its content.
 */
#include "tests/import/vendorwriters.h"

#include <sys/stat.h>

#include <cstring>

#include "import/decoder.h"
#include "tests/import/vendorfixtures.h"
#include "tests/support/testsupport.h"

// Decoding runs only when detection yields a descriptor; otherwise the status stays -1 and the
// spectrum keeps its default state.
OpenedFile OpenAsUser(const std::string& path) {
  OpenedFile o;
  Dossier d;
  d.file = d.path = path;
  FillDossier(d);
  o.result = ReadXFile(&d, true);
  if (o.result.fid) o.status = ReadFID(*o.result.fid, o.spectrum);
  return o;
}

BigEndianBytes& BigEndianBytes::Int(int32_t v) {
  // The cast keeps the two's complement bits, so -1 is written as FF FF FF FF.
  PutBytes(b_, static_cast<uint32_t>(v), 4, false);
  return *this;
}
BigEndianBytes& BigEndianBytes::Real(float v) {
  PutBytes(b_, BitsOf(v), 4, false);
  return *this;
}
BigEndianBytes& BigEndianBytes::Byte(int8_t v) {
  b_.push_back(static_cast<char>(v));
  return *this;
}
BigEndianBytes& BigEndianBytes::Raw(const std::string& bytes) {
  b_ += bytes;
  return *this;
}
BigEndianBytes& BigEndianBytes::Fill(size_t n, char c) {
  b_.append(n, c);
  return *this;
}
BigEndianBytes& BigEndianBytes::Block(const std::string& content) {
  // The length counts the content without its own four bytes, so an empty block is just four zero
  // bytes. Nested content must be complete before this call.
  Int(static_cast<int32_t>(content.size()));
  b_ += content;
  return *this;
}
BigEndianBytes& BigEndianBytes::WideText(const std::string& ascii, int32_t byteCount) {
  std::string utf16;
  for (char c : ascii) {
    utf16.push_back('\0');
    utf16.push_back(c);
  }
  // Only -2 means "use the real size": "1H" becomes 00 31 00 48 with count 4. Any other count is
  // written as given and the text is cut or zero-padded to match, so 6 adds two zero bytes. A
  // negative count such as -1 is followed by no text.
  if (byteCount == -2) byteCount = static_cast<int32_t>(utf16.size());
  Int(byteCount);
  utf16.resize(static_cast<size_t>(std::max(byteCount, 0)), '\0');
  b_ += utf16;
  return *this;
}

std::string PipeFileBytes(const std::map<int, float>& words, const std::vector<float>& points, bool little) {
  std::string out;
  // 512 words of 4 bytes make the 2048-byte header. Word 2 defaults to 2.345 unless the map
  // overrides it, and keys outside 0 to 511 have no effect.
  for (int k = 0; k < 512; ++k) {
    float v = k == 2 ? 2.345f : 0.0f;
    if (auto it = words.find(k); it != words.end()) v = it->second;
    PutBytes(out, BitsOf(v), 4, little);
  }
  for (float p : points) PutBytes(out, BitsOf(p), 4, little);
  return out;
}

namespace {

std::string MnovaRecordBytes(const MnovaRecord& r) {
  BigEndianBytes b;
  b.Int(0);
  // The block whose first ints say whether the record states its time-domain dimension.
  b.Block(r.tIndex >= 0 ? BigEndianBytes().Int(1).Block("x").Int(r.tIndex).str() : std::string());
  b.Int(r.dimensions).Byte(r.realOnly).Fill(4);
  for (const MnovaSlot& s : r.slots) {
    // A slot without a nucleus writes a single zero in place of the text part, but its numeric
    // fields still follow. An empty nucleus with an explicit byte count takes the other branch,
    // which allows a count without letters.
    if (s.nucleus.empty() && s.nucleusBytes == -2) {
      b.Int(0);
    } else {
      b.Int(1).Int(1).Block("nu").WideText(s.nucleus, s.nucleusBytes).Byte(0);
    }
    b.Real(s.lowest).Real(s.MHz).Fill(4).Int(s.points).Real(s.width).Real(s.time);
  }
  b.Int(0).Block("pp");
  // A record without points ends with one zero byte; no size, flags or data follow.
  if (!r.hasPoints) return b.Byte(0).str();
  std::string data;
  // Bit 0 of the flags sets the order of the points alone; everything around them stays
  // big-endian.
  for (float p : r.points) PutBytes(data, BitsOf(p), 4, r.dataFlags & 1);
  b.Byte(1).Byte(0).Int(0).Int(static_cast<int32_t>(data.size())).Byte(r.dataFlags).Raw(data);
  return b.str();
}

std::string MnovaNMRItem(const MnovaDocument& doc) {
  BigEndianBytes b;
  b.Fill(16).Block("a").Block("b").Block("c").Int(0).Block("d");
  // The block at Q: a block, then the non-zero marker of the spectrum count.
  b.Block(BigEndianBytes().Block("e").Int(1).Block().Block().Block().Fill(7).Int(1).str());
  b.Int(0);
  // Spectrum 0: its leading block, the two records, and the processed record's dimension.
  b.Block(BigEndianBytes().Block("f").Int(3).Block("g").Fill(9).Int(4).str());
  b.Raw(MnovaRecordBytes(doc.processed)).Raw(MnovaRecordBytes(doc.timeDomain));
  b.Block("h").Block("i").Block(BigEndianBytes().Block("j").Int(5).str()).Block("k").Fill(12).Int(doc.processedTIndex);
  return b.str();
}

}  // namespace

std::string MnovaBytes(const MnovaDocument& doc) {
  BigEndianBytes b;
  b.Fill(27).Block("one").Block("two").Block("three").Int(0).Block().Block("x").Int(0);
  b.Int(static_cast<int32_t>(doc.pages.size())).Int(0);
  for (const auto& items : doc.pages) {
    BigEndianBytes page;
    page.Block("p1").Block("p2").Fill(16).Block("p3").Int(0);
    page.Int(static_cast<int32_t>(items.size())).Int(0);
    for (int32_t type : items) {
      // Each item of type 109 embeds the same two records, so listing it twice gives two identical
      // spectra. Other types carry plain text.
      std::string content = type == 109 ? MnovaNMRItem(doc) : std::string("a text item");
      page.Block("item").Block(BigEndianBytes().Int(type).Raw(content).str());
    }
    b.Block("page").Block(page.str());
  }
  return b.str();
}

std::string TecmagBytes(const TecmagSet& set) {
  std::string h(1056, '\0');
  // Overwrites as many bytes as it inserts, so the header keeps its length and later offsets stay
  // valid.
  auto put = [&h](size_t at, uint64_t bits, int bytes) {
    std::string b;
    PutBytes(b, bits, bytes, true);
    h.replace(at, b.size(), b);
  };
  h.replace(0, 8, "TNT1.005");
  int64_t total = 1;
  for (int k = 0; k < 3; ++k) {
    put(36 + 4 * k, static_cast<uint32_t>(set.points[k]), 4);
    put(260 + 8 * k, BitsOf(set.widths[k]), 8);
    // Names start 16 bytes apart, at 916, 932 and 948, so a longer one would run into the next.
    h.replace(916 + 16 * k, set.names[k].size(), set.names[k]);
    // A size of zero or less counts as one here, although the header stores it unchanged.
    total *= std::max(set.points[k], 1);
  }
  for (int k = 0; k < 4; ++k) put(104 + 8 * k, BitsOf(set.channels[k]), 8);
  put(200, BitsOf(set.reference), 8);
  // Each complex point takes two 4-byte floats: sizes 8, 1, 1 give 64 bytes.
  put(1052, static_cast<uint32_t>(total * 8), 4);
  for (int64_t k = 0; k < total; ++k) {
    PutBytes(h, BitsOf(static_cast<float>(k)), 4, true);
    PutBytes(h, BitsOf(static_cast<float>(-k)), 4, true);
  }
  h.append(840, '\0');
  PutBytes(h, static_cast<uint32_t>(set.processedMarker), 4, true);
  h.append(64, '\0');
  return h;
}

std::string SiemensBytes(const std::vector<std::pair<std::string, std::string>>& keys, int64_t complexPoints) {
  std::string out = ">>> Begin of header <<<\r\nPatientName: test\r\n";
  for (const auto& [key, value] : keys)
    if (!value.empty()) out += key + " " + value + "\r\n";
  out += ">>> End of header <<<\r\n";
  for (int64_t k = 0; k < complexPoints; ++k) {
    // Point 3 is (3.25, -3); the quarter makes real parts differ from the plain index.
    PutBytes(out, BitsOf(static_cast<double>(k) + 0.25), 8, true);
    PutBytes(out, BitsOf(-static_cast<double>(k)), 8, true);
  }
  return out;
}

std::string PhilipsParameters(int samples, int rows, double synthesizerHz, double sampleHz) {
  // Frequencies are truncated to whole hertz, so a fraction passed in is lost.
  return "!------\n\nexamination_name : test\n\nsamples : " + std::to_string(samples) + "\n\nrows : " +
         std::to_string(rows) + "\n\nsynthesizer_frequency : " + std::to_string(static_cast<int64_t>(synthesizerHz)) +
         "\n\noffset_frequency : 0\n\nsample_frequency : " + std::to_string(static_cast<int64_t>(sampleHz)) +
         "\n\nnucleus : 1H\n";
}

std::string PhilipsPoints(int64_t complexPoints) {
  std::string out;
  for (int64_t k = 0; k < complexPoints; ++k) {
    // The explicit length 4 is needed because the literal contains zero bytes, at which a plain
    // conversion would stop.
    out += std::string("\x80\x40\x00\x00", 4);  // VAX F-floating 1.0
    out += std::string("\x00\xc1\x00\x00", 4);  // -2.0
  }
  return out;
}

std::string NutsBytes(int32_t points, int32_t domain, float widthHz, float MHz, float offsetHz) {
  std::string h(4096, '\0');
  // Length 5 keeps the final zero byte; without it the replacement would be one byte short and the
  // points would start at 4095.
  h.replace(0, 5, std::string("\x01\x02\x03\x04\x00", 5));
  auto put = [&h](size_t at, uint64_t bits) {
    std::string b;
    PutBytes(b, bits, 4, true);
    h.replace(at, 4, b);
  };
  put(384, static_cast<uint32_t>(points));
  put(392, static_cast<uint32_t>(domain));
  put(448, BitsOf(widthHz));
  put(452, BitsOf(MHz));
  put(456, BitsOf(offsetHz));
  for (int32_t k = 0; k < points; ++k) {
    PutBytes(h, BitsOf(static_cast<float>(k)), 4, true);
    PutBytes(h, BitsOf(static_cast<float>(k) + 0.5f), 4, true);
  }
  return h;
}

std::string SimpsonText(const std::string& headerLines, int64_t pairs) {
  // The header lines must end with their own newline, or DATA would join the last one.
  std::string out = "SIMP\n" + headerLines + "DATA\n";
  for (int64_t k = 0; k < pairs; ++k) out += std::to_string(k) + " " + std::to_string(-k) + "\n";
  return out + "END\n";
}

void WriteSpinsightFolder(const std::string& folder, int al, int al2, int datatype) {
  ::mkdir(folder.c_str(), 0755);
  WriteTestFile(folder + "/proc", "datatype=" + std::to_string(datatype) + "\n");
  std::string acq = "ch1=1\nsf1=100.6\nsf2=400.1\nsw=50\nal=" + std::to_string(al) + "\n";
  if (al2 > 0) acq += "al2=" + std::to_string(al2) + "\n";
  WriteTestFile(folder + "/acq", acq);
  const int64_t n = int64_t(al) * std::max(al2, 1);
  std::string data;
  // All real parts come first, then all imaginary parts: al=4 and al2=2 give 8 of each, 64 bytes
  // in total.
  for (int part = 0; part < 2; ++part)
    for (int64_t k = 0; k < n; ++k) {
      double v = part == 0 ? double(k) : -double(k);
      // Type 1 stores floats; other types store 32-bit integers, both big-endian.
      if (datatype == 1) PutBytes(data, BitsOf(static_cast<float>(v)), 4, false);
      else PutBytes(data, static_cast<uint32_t>(static_cast<int32_t>(v)), 4, false);
    }
  WriteTestFile(folder + "/data", data);
}

std::string ParaVisionAcqp(int td, int secondSize) {
  // The number in parentheses must match the sizes listed: 256 and 4 give "( 2 )" then "256 4",
  // while a zero second size gives "( 1 )" then "256".
  std::string sizes = secondSize ? "( 2 )\n" + std::to_string(td) + " " + std::to_string(secondSize) : "( 1 )\n" + std::to_string(td);
  return "##TITLE=Parameter List, ParaVision 6.0.1\n##JCAMPDX=4.24\n##DATATYPE=Parameter Values\n"
         "$$ written by the test\n##$ACQ_size=" + sizes + "\n##$ACQ_O1_list=( 1 )\n0\n##$AQ_mod=qdig\n"
         "##$DECIM=16\n##$DSPFVS=20\n##$GRPDLY=67.98\n##$NUC1=<1H>\n##$O1=600\n##$SFO1=300.13\n"
         "##$SW=10\n##$PULPROG=<SINGLEPULSE.ppg>\n##END=\n";
}

void WriteParaVisionFolder(const std::string& folder, const std::string& acqp, int complexPoints) {
  ::mkdir(folder.c_str(), 0755);
  WriteTestFile(folder + "/acqp", acqp);
  std::string fid;
  for (int k = 0; k < complexPoints; ++k) {
    // Point k is (3k, -k), so swapped parts show up. The point count is independent of the sizes
    // stated in the acqp text.
    PutBytes(fid, static_cast<uint32_t>(k * 3), 4, true);
    PutBytes(fid, static_cast<uint32_t>(-k), 4, true);
  }
  WriteTestFile(folder + "/fid", fid);
}

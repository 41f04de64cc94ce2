/*
 * Checks a zip writer and a zip reader against the outside world as well as against each other.
 * Archives from TZipperFilelist are read back by Python's zipfile, unzip, zipinfo and file, while
 * TZipFileExtractor is fed archives built by Python, by the writer, damaged on purpose or put
 * together byte by byte. Writer tests lay out sources in a PackageFolder, choose a target beside
 * them, adjust the base folder or the storing of the first entry, and then call Zip(). Zip() has
 * three outcomes here: true, false for a target that already exists, and ZipError. The extractor
 * answers with an empty string for an absent or oversized entry and raises ZipError for an archive
 * it can't read.
 */
#include "core/zipobjects.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "core/limits.h"
#include "tests/support/bytes.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

using test::Bytes;
using test::ReadFile;
using test::RunCommand;
using test::ShellQuote;
using test::TempDir;
using test::WriteFile;

// name, method and flag bits of every entry, one line each, as Python's
// zipfile reads them.
std::string PyListing(const std::string& zipPath) {
  // testzip() reads every entry and checks its CRC, so a damaged one trips the assert. Because
  // stderr is merged into the output, the traceback then lands in the returned text and the
  // caller's comparison fails with the reason visible.
  return RunCommand("python3 -c " +
                    ShellQuote("import sys,zipfile\n"
                               "z=zipfile.ZipFile(sys.argv[1])\n"
                               "assert z.testzip() is None\n"
                               "for i in z.infolist(): print(i.filename, i.compress_type, i.flag_bits & 0x800, len(i.extra))\n") +
                    " " + ShellQuote(zipPath) + " 2>&1");
}

// The files of a spreadsheet package in a fresh folder.
struct PackageFolder {
  // Must stay declared before base, whose initializer calls dir.file(). The sources sit one level
  // down in "x", so a target written to dir lies beside them and a listing of dir shows whatever
  // else Zip() left.
  TempDir dir;
  std::string base = dir.file("x");
  PackageFolder() {
    std::filesystem::create_directories(base + "/xl");
    WriteFile(base + "/[Content_Types].xml", "<Types>" + std::string(2000, 'a') + "</Types>");
    WriteFile(base + "/xl/workbook.xml", "<workbook>" + std::string(2000, 'b') + "</workbook>");
    WriteFile(base + "/mimetype", "application/vnd.oasis.opendocument.spreadsheet");
  }
};

TEST(ZipperFilelist, EntriesOrderAndMethods) {
  QB_REQUIRE_TOOL("python3");
  struct Case {
    bool storeFirst;
    std::string listing;
  } cases[] = {
      {false, "[Content_Types].xml 8 0 0\nxl/workbook.xml 8 0 0\n"},
      {true, "[Content_Types].xml 0 0 0\nxl/workbook.xml 8 0 0\n"},
  };
  // Each round needs its own folder: Zip() refuses an existing target, and the count of 2 at the
  // end stands for exactly "x" and "out.xlsx".
  for (const Case& c : cases) {
    PackageFolder f;
    const std::string target = f.dir.file("out.xlsx");
    TZipperFilelist z(target, {f.base + "/[Content_Types].xml", f.base + "/xl/workbook.xml"});
    EXPECT_EQ(z.BaseFolder, f.base + "/");
    z.StoreFirstUncompressed = c.storeFirst;
    ASSERT_TRUE(z.Zip());
    EXPECT_EQ(PyListing(target), c.listing);
    // Nothing but the package is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.path()),
                            std::filesystem::directory_iterator()), 2);
  }
}

TEST(ZipperFilelist, OutsideToolsReadThePackage) {
  QB_REQUIRE_TOOL("unzip");
  QB_REQUIRE_TOOL("zipinfo");
  QB_REQUIRE_TOOL("file");
  PackageFolder f;
  const std::string target = f.dir.file("out.ods");
  TZipperFilelist z(target, {f.base + "/mimetype", f.base + "/[Content_Types].xml",
                             f.base + "/xl/workbook.xml"});
  // With "mimetype" first, stored and without an extra field, its text begins at byte 38 (30 bytes
  // of local header plus 8 of name). The file tool recognizes an OpenDocument package by that
  // plain text near the start, so a deflated or later entry would break the last check of this
  // test.
  z.StoreFirstUncompressed = true;
  ASSERT_TRUE(z.Zip());
  int status = -1;
  RunCommand("unzip -tq " + ShellQuote(target), &status);
  EXPECT_EQ(status, 0);
  const std::string info = RunCommand("zipinfo -v " + ShellQuote(target));
  const auto mimetype = info.find("mimetype");
  const auto types = info.find("[Content_Types].xml");
  const auto book = info.find("xl/workbook.xml");
  ASSERT_NE(mimetype, std::string::npos);
  EXPECT_LT(mimetype, types);
  EXPECT_LT(types, book);
  std::vector<std::string> methods;
  for (std::size_t at = info.find("compression method:"); at != std::string::npos;
       at = info.find("compression method:", at + 1)) {
    // 19 is the length of "compression method:"; the search from there skips the padding, and the
    // value runs to the end of the line. The entries come in archive order, so the vector also
    // proves which one was stored.
    const std::size_t start = info.find_first_not_of(' ', at + 19);
    methods.push_back(info.substr(start, info.find('\n', start) - start));
  }
  EXPECT_EQ(methods, (std::vector<std::string>{"none (stored)", "deflated", "deflated"}));
  EXPECT_NE(RunCommand("file -b " + ShellQuote(target)).find("OpenDocument Spreadsheet"), std::string::npos);
}

TEST(ZipperFilelist, SameFilesGiveSameBytes) {
  PackageFolder f;
  const TStrArray files = {f.base + "/mimetype", f.base + "/xl/workbook.xml"};
  TZipperFilelist a(f.dir.file("a.zip"), files);
  ASSERT_TRUE(a.Zip());
  // Other times and modes of the sources change nothing.
  ::chmod(files[1].c_str(), 0600);
  // A shift of 1000 hours is far beyond the two-second step of zip timestamps, so a time taken
  // from the source would show up as differing bytes.
  std::filesystem::last_write_time(files[1], std::filesystem::file_time_type::clock::now() -
                                                 std::chrono::hours(1000));
  TZipperFilelist b(f.dir.file("b.zip"), files);
  ASSERT_TRUE(b.Zip());
  EXPECT_EQ(ReadFile(f.dir.file("a.zip")), ReadFile(f.dir.file("b.zip")));
}

TEST(ZipperFilelist, ExistingTargetStaysUntouched) {
  PackageFolder f;
  const std::string target = f.dir.file("out.zip");
  WriteFile(target, "old content");
  TZipperFilelist z(target, {f.base + "/mimetype"});
  // An existing target is reported by false, not by ZipError, so a caller can tell it from a
  // failed write.
  EXPECT_FALSE(z.Zip());
  EXPECT_EQ(ReadFile(target), "old content");
}

TEST(ZipperFilelist, SetBaseFolder) {
  TZipperFilelist z("/t/out.zip", {});
  EXPECT_EQ(z.BaseFolder, "");
  z.SetBaseFolder("/t");
  EXPECT_EQ(z.BaseFolder, "/t/");
  z.SetBaseFolder("/t/");
  EXPECT_EQ(z.BaseFolder, "/t/");
  // The base folder comes from the first file alone, not from the common parent: "/t/y.xml" lies
  // outside "/t/x/", yet "/t/x/" is kept. Neither the constructor nor SetBaseFolder needs the
  // paths to exist.
  TZipperFilelist y("/t/out.zip", {"/t/x/a.xml", "/t/y.xml"});
  EXPECT_EQ(y.BaseFolder, "/t/x/");
}

TEST(ZipperFilelist, MissingFilesSkippedEmptyListGivesEmptyArchive) {
  QB_REQUIRE_TOOL("python3");
  PackageFolder f;
  TZipperFilelist z(f.dir.file("some.zip"),
                    {f.base + "/gone.xml", f.base + "/mimetype", f.base + "/xl"});  // a folder is no file
  // The missing file is first in the list and still supplies the base folder, which is why the
  // remaining entry is named just "mimetype".
  ASSERT_TRUE(z.Zip());
  EXPECT_EQ(PyListing(f.dir.file("some.zip")), "mimetype 8 0 0\n");

  TZipperFilelist none(f.dir.file("none.zip"), {f.base + "/gone.xml"});
  ASSERT_TRUE(none.Zip());
  EXPECT_EQ(PyListing(f.dir.file("none.zip")), "");
  TZipperFilelist empty(f.dir.file("empty.zip"), {});
  ASSERT_TRUE(empty.Zip());
  // 22 bytes is the end-of-directory record alone, without a comment: 4 + 4*2 + 2*4 + 2.
  EXPECT_EQ(ReadFile(f.dir.file("empty.zip")).size(), 22u);
}

TEST(ZipperFilelist, NonAsciiNamesAreFlaggedUtf8) {
  QB_REQUIRE_TOOL("python3");
  TempDir dir;
  std::filesystem::create_directories(dir.file("p/Grüße"));
  WriteFile(dir.file("p/Grüße/ä.xml"), "x");
  TZipperFilelist z(dir.file("n.zip"), {dir.file("p/Grüße/ä.xml")});
  // Without this the base would be the file's own folder and the entry would be called just
  // "ä.xml"; moving it up to "p" brings the non-ASCII folder into the name too. The 2048 expected
  // below is flag bit 0x800, which marks names as UTF-8.
  z.SetBaseFolder(dir.file("p"));
  ASSERT_TRUE(z.Zip());
  EXPECT_EQ(PyListing(dir.file("n.zip")), "Grüße/ä.xml 8 2048 0\n");
}

// The outside file really exists, so it can't be passed over as a missing one. In the "b.zip" case
// the path does begin with the base folder as text and leaves it through "..", so comparing
// prefixes alone would let it in.
TEST(ZipperFilelist, FailureLeavesNoTargetAndNoTemporary) {
  PackageFolder f;
  const std::string outside = f.dir.file("outside.xml");
  WriteFile(outside, "x");
  struct Case {
    std::string target;
    TStrArray files;
  } cases[] = {
      // A file outside the base folder would give an absolute entry name.
      {f.dir.file("a.zip"), {f.base + "/mimetype", outside}},
      {f.dir.file("b.zip"), {f.base + "/mimetype", f.base + "/../outside.xml"}},
      // The target's folder does not exist.
      {f.dir.file("nofolder/c.zip"), {f.base + "/mimetype"}},
  };
  for (const Case& c : cases) {
    TZipperFilelist z(c.target, c.files);
    EXPECT_THROW(z.Zip(), ZipError) << c.target;
    EXPECT_FALSE(std::filesystem::exists(c.target));
  }
  // Looks at the whole folder after all cases, so a temporary left under any name is caught, not
  // just one at the target's path.
  for (const auto& e : std::filesystem::directory_iterator(f.dir.path()))
    EXPECT_TRUE(e.path().filename() == "x" || e.path().filename() == "outside.xml") << e.path();
}

TEST(ZipFileExtractor, EntriesFromPythonBuiltPackage) {
  QB_REQUIRE_TOOL("python3");
  TempDir dir;
  const std::string docx = dir.file("doc.docx");
  const std::string core = "<?xml version=\"1.0\"?>\r\n<cp:coreProperties>\xC3\xA4\0\x01</cp:coreProperties>";
  WriteFile(dir.file("core.xml"), core);
  int status = -1;
  // A bare ZipInfo defaults to stored even in an archive opened with ZIP_DEFLATED, so this one
  // package exercises both methods.
  RunCommand("python3 -c " +
                 ShellQuote("import sys,zipfile\n"
                            "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                            "z.writestr('[Content_Types].xml','<Types/>')\n"
                            "z.write(sys.argv[2],'docProps/core.xml')\n"
                            "z.writestr(zipfile.ZipInfo('word/stored.xml'),'plain')\n") +
                 " " + ShellQuote(docx) + " " + ShellQuote(dir.file("core.xml")),
             &status);
  ASSERT_EQ(status, 0);
  TZipFileExtractor x(docx);
  EXPECT_EQ(x.ExtractToString("docProps/core.xml"), core);
  EXPECT_EQ(x.ExtractToString("word/stored.xml"), "plain");
  EXPECT_EQ(x.ExtractToString("nothing.xml"), "");
  EXPECT_EQ(x.ExtractToString("docprops/core.xml"), "");  // exact name
  // The name is 19 bytes long, with a NUL after the 17 of "docProps/core.xml". A lookup that
  // treated it as a C string would stop there and return the core entry.
  EXPECT_EQ(x.ExtractToString(std::string_view("docProps/core.xml\0x", 19)), "");
}

TEST(ZipFileExtractor, MissingDamagedOrNonRegularArchiveRaises) {
  TempDir dir;
  WriteFile(dir.file("garbage.docx"), "PK\3\4 this is no archive at all, just text that goes on");
  PackageFolder f;
  TZipperFilelist z(dir.file("ok.zip"), {f.base + "/mimetype"});
  ASSERT_TRUE(z.Zip());
  std::string cut = ReadFile(dir.file("ok.zip"));
  // Ten bytes fewer cut into the 22-byte end record, without which the directory can't be located.
  WriteFile(dir.file("cut.zip"), cut.substr(0, cut.size() - 10));
  std::string flipped = cut;
  // The entry's data starts at byte 38 (30 of header, 8 of name), so index 40 is its third byte.
  // The directory stays intact, and the damage shows only when the entry is read.
  flipped[40] ^= 0x55;  // inside the deflated data
  WriteFile(dir.file("flipped.zip"), flipped);
  ASSERT_EQ(::mkfifo(dir.file("fifo.docx").c_str(), 0600), 0);
  for (const char* name : {"missing.docx", "garbage.docx", "cut.zip", "fifo.docx"}) {
    // Construction must not raise, since it stands outside EXPECT_THROW; the error belongs to the
    // extraction. Opening a FIFO for reading normally blocks until a writer comes, so "fifo.docx"
    // would hang the test if it weren't refused.
    TZipFileExtractor x(dir.file(name));
    EXPECT_THROW(x.ExtractToString("mimetype"), ZipError) << name;
  }
  TZipFileExtractor x(dir.file("flipped.zip"));
  EXPECT_THROW(x.ExtractToString("mimetype"), ZipError);
}

// A package with one deflated entry of zeros whose header may state a
// smaller size than it inflates to.
std::string ZeroBomb(std::uint64_t zeroBytes, std::uint32_t declaredSize) {
  // zeroBytes must be at least 1, because the loop that closes the stream with Z_FINISH doesn't
  // run for 0. The CRC and packed size in the headers are true; declaredSize is the one value that
  // may lie.
  z_stream zs{};
  // Negative window bits give raw deflate data without the zlib wrapper, which is the form zip
  // entries hold.
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_RLE), Z_OK);
  std::string zeros(1 << 20, '\0');
  std::string packed;
  std::string out(1 << 16, '\0');
  uLong crc = crc32(0, nullptr, 0);
  for (std::uint64_t left = zeroBytes; left > 0;) {
    const std::size_t n = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
    crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(n));
    // Reduced before deflate() is called, so the last chunk sees 0 and finishes the stream. A
    // gigabyte takes 1024 rounds over the same 1 MiB buffer.
    left -= n;
    zs.next_in = reinterpret_cast<Bytef*>(zeros.data());
    zs.avail_in = static_cast<uInt>(n);
    do {
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = static_cast<uInt>(out.size());
      deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      packed.append(out.data(), out.size() - zs.avail_out);
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  const std::string name = "content.xml";
  // Serves both the local header and the directory entry, which share their middle part; the
  // central form adds fields before and after it. Its last field, the local header's offset, is 0
  // because the single entry opens the file.
  auto header = [&](bool central) {
    Bytes b;
    b.u32le(central ? 0x02014b50 : 0x04034b50);
    if (central) b.u16le(20);
    b.u16le(20).u16le(0).u16le(8).u16le(0).u16le(0x21);
    b.u32le(static_cast<std::uint32_t>(crc)).u32le(static_cast<std::uint32_t>(packed.size())).u32le(declaredSize);
    b.u16le(static_cast<unsigned>(name.size())).u16le(0);
    if (central) b.u16le(0).u16le(0).u16le(0).u32le(0).u32le(0);
    b.raw(name);
    return b.str();
  };
  std::string zip = header(false) + packed;
  // Taken before the directory is appended: the end record has to point at where the directory
  // begins.
  const std::size_t cdOffset = zip.size();
  const std::string cd = header(true);
  zip += cd;
  zip += Bytes().u32le(0x06054b50).u16le(0).u16le(0).u16le(1).u16le(1)
             .u32le(static_cast<std::uint32_t>(cd.size())).u32le(static_cast<std::uint32_t>(cdOffset)).u16le(0).str();
  return zip;
}

TEST(ZipFileExtractor, ZipBombReturnsEmptyWithinTheCap) {
  TempDir dir;
  const std::uint64_t gigabyte = 1ull << 30;
  // Stated honestly the size alone refuses it; stated as 100 bytes the
  // inflater stops at the cap.
  WriteFile(dir.file("honest.docx"), ZeroBomb(gigabyte, static_cast<std::uint32_t>(gigabyte)));
  WriteFile(dir.file("lying.docx"), ZeroBomb(gigabyte, 100));
  // Deflate shrinks zeros about a thousandfold, so a gigabyte packs to roughly 1 MiB; this
  // confirms the small file really holds the large entry.
  EXPECT_LT(ReadFile(dir.file("lying.docx")).size(), 2u << 20);
  EXPECT_EQ(TZipFileExtractor(dir.file("honest.docx")).ExtractToString("content.xml"), "");
  // The catch turns a ZipError into a named failure and lets the test go on to the last case. An
  // entry over the cap counts as empty, not as damaged, even when its stated size is false.
  try {
    EXPECT_EQ(TZipFileExtractor(dir.file("lying.docx")).ExtractToString("content.xml"), "");
  } catch (const ZipError&) {
    ADD_FAILURE() << "lying size raised";
  }
  // Just below the cap an entry still reads.
  WriteFile(dir.file("fits.docx"), ZeroBomb(limits::kMaxZipEntryBytes, static_cast<std::uint32_t>(limits::kMaxZipEntryBytes)));
  // The cap is inclusive: an entry of exactly kMaxZipEntryBytes comes back whole.
  EXPECT_EQ(TZipFileExtractor(dir.file("fits.docx")).ExtractToString("content.xml").size(), limits::kMaxZipEntryBytes);
}

}  // namespace
}  // namespace qb

// TDocumentInfo: title, author, subject, keywords, dates, producing
// application, language and counts of one document: PDF, RTF, DOCX, ODT,
// EPUB or HTML. The reader the extension names runs first; when it fails, the
// signature ("%PDF", "{\rtf") picks one. One object per file and thread; never
// throws.
//
// Texts are UTF-8 as the source writes them, except that XML character
// references and the five XML entities are decoded (a title "Report &amp;
// Summary" reads "Report & Summary"); RTF escapes stay as written.
#pragma once

#include <cstdint>
#include <string>

namespace qb {

class TDocDOM;

enum TDocumentInfoFormat { difUnknow, difPDF, difRTF, difDOCX, difODT, difDOC, difHTML, difEPUB };

class TDocumentInfo {
 public:
  explicit TDocumentInfo(const std::string& fileName = std::string());

  // Resets, then reads. False for a missing or non-regular file (FileName
  // stays empty) and when no reader succeeded; results a failed reader
  // filled stay readable. A file that cannot be opened or whose first bytes
  // cannot be read gives false with Failed() set, before any reader runs.
  bool ReadFromFile(const std::string& fileName);
  // The last read could not read the file: it holds no facts of it.
  bool Failed() const { return failed_; }
  void Reset();

  // The signature test over the first bytes; difUnknow for a file shorter
  // than 10 bytes.
  static TDocumentInfoFormat DetectDocumentFormat(const std::string& fileName);

  // The format readers, each on the named file. ReadDOC reads nothing and
  // reports false, so that an RTF file named .doc is still found by its
  // signature. ReadPDF reports false for a file without the PDF signature.
  bool ReadPDF(const std::string& fileName);
  bool ReadRTF(const std::string& fileName);
  bool ReadDOCX(const std::string& fileName);
  bool ReadODT(const std::string& fileName);
  bool ReadEPUB(const std::string& fileName);
  bool ReadHTML(const std::string& fileName);
  bool ReadDOC(const std::string& fileName);

  const std::string& FileName() const { return fileName_; }
  std::string MetaTitle, MetaAuthor, MetaSubject, MetaDescription, MetaKeywords;
  std::string MetaCreated, MetaModified, MetaPrinted;  // in the source's own notation
  std::string MetaApplication, MetaCreatedWith, Language, PDFVersion;
  std::int32_t PageCount = 0;
  std::int32_t ParagraphCount = 0;
  std::int32_t WordCount = 0;
  std::int32_t CharCountWithSpaces = 0;
  std::int32_t CharCountWithoutSpaces = 0;
  std::int32_t EditingTime = 0;  // seconds
  std::int32_t Revision = 0;
  // Never set by a reader: difUnknow after every read.
  TDocumentInfoFormat Format() const { return difUnknow; }

  std::int32_t Tag = 0;

 private:
  struct TReaders;  // the format table: extensions, signature test, reader
  // codePage: the document's ANSI code page, for the \'hh escapes.
  void ReadRTFPiece(const std::string& piece, std::int32_t codePage);

  std::string fileName_;
  bool failed_ = false;
};

}  // namespace qb

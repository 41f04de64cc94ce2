// TDocumentInfoPDF: page count, header version, document information and XMP
// metadata of one PDF file, without a full PDF parser. Follows the
// cross-reference chain (tables, streams with or without predictors, Prev
// and XRefStm links, objects inside object streams) with caps from
// metadata/limits.h on every size, count and depth. Never throws.
#pragma once

#include <cstdint>
#include <string>

#include "core/datetime.h"

namespace qb {

class TMetaFile;

class TDocumentInfoPDF {
 public:
  // Reads the file at once when a name is given.
  explicit TDocumentInfoPDF(const std::string& fileName = std::string(), bool readMetaInfo = true);

  // Resets the results and reads the file. False for a missing or
  // non-regular file (results untouched); true for any other file, with
  // whatever could be read. Pages come from the page tree's /Count, or, when
  // the tree cannot be reached, from counting "/Type /Page" over the file.
  bool ReadFromFile(const std::string& fileName);
  // Clears every result; ReadOutMetaInfo and Tag stay.
  void Reset();
  // Pages counted as "/Page" not followed by a letter with "/Type" in the
  // eight bytes before it (blanks around ignored), over the whole file in
  // bounded windows. 0 for a file that cannot be read.
  static std::int32_t CountPages(const std::string& fileName);

  std::int32_t PageCount() const { return pageCount_; }
  const std::string& MetaTitle() const { return title_; }
  const std::string& MetaAuthor() const { return author_; }
  const std::string& MetaSubject() const { return subject_; }
  const std::string& MetaKeywords() const { return keywords_; }
  const std::string& MetaCreated() const { return created_; }    // "yyyy-mm-dd hh:nn:ss"
  const std::string& MetaModified() const { return modified_; }  // "yyyy-mm-dd hh:nn:ss"
  TDateTime MetaCreatedAsDateTime() const { return ISOToDateTime(created_); }
  const std::string& MetaApplication() const { return application_; }   // Info Creator
  const std::string& MetaCreatedWith() const { return createdWith_; }   // Info Producer
  const std::string& PDFVersion() const { return version_; }             // "1.7"

  // Read the cross-reference data for the texts, not only the page count.
  bool ReadOutMetaInfo = true;
  std::int32_t Tag = 0;

 private:
  // The cross-reference data of one file and the objects reached through it.
  class PdfReader;

  // PDFVersion from the "%PDF-" header.
  void ReadHeaderVersion(TMetaFile& f);
  // The texts of the trailer's Info dictionary.
  void ReadInfoDictionary(PdfReader& reader);
  // Fills the texts still empty from the XMP packet of that stream object.
  void ReadXMPMetadata(PdfReader& reader, std::int64_t metadataObject);

  std::int32_t pageCount_ = 0;
  std::string title_, author_, subject_, keywords_, created_, modified_, application_,
      createdWith_, version_;
};

}  // namespace qb

/*
 * Builds save dialog texts from a file extension: the extension's type picks a caption ID, the
 * text table supplies the words, and the title and filter wrap the result.
 */
#include "framework/file_type_captions.h"

#include "core/utf8.h"
#include "core/filetypes.h"
#include "texts/text_table.h"

namespace qb {

std::string GetFileTypeCaption(std::string_view extension, bool plural) {
  int id = plural ? 10 : 9;
  const std::int32_t type = GetFileTypeOfExtension(extension);
  switch (type) {
    case 0: id = plural ? 557 : 556; break;
    case 1: id = plural ? 576 : 575; break;
    case 4: id = plural ? 570 : 569; break;
    case 5: id = plural ? 561 : 564; break;
    case 6: id = plural ? 581 : 580; break;
    default: break;
  }
  std::string caption = SprText(id);
  // Every type but 0 gets the extension in front, also one left on the default IDs 9 and 10.
  if (type != 0) caption = utf8::AsciiUpperCase(extension) + "-" + caption;
  return caption;
}

std::string GetSaveAsTitle(std::string_view extension) {
  return SprText(201) + " " + GetFileTypeCaption(extension, false);
}

std::string GetSaveDialogFilter(std::string_view extension) {
  return GetExtensionDialogFilter(GetFileTypeCaption(extension, true), extension);
}

}  // namespace qb

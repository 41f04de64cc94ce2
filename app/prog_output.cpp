// The preview of the chosen storage format and the output commands: save,
// print and clipboard.
#include "app/prog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/settingstree.h"
#include "app/sheetpreview.h"
#include "app/storageformats.h"
#include "controls/advancedmemo.h"
#include "controls/controlhelpers.h"
#include "controls/idcombobox.h"
#include "controls/imagescrollbox.h"
#include "controls/limits.h"
#include "core/basic.h"
#include "core/uitypes.h"
#include "core/safewrite.h"
#include "core/textfile.h"
#include "filelist/exporttable.h"
#include "framework/orl_prog_obj.h"
#include "framework/qt/settings_container_panel.h"
#include "filelist/filelistreading.h"
#include "filelist/qt/filelisttablemodel.h"
#include "filelist/qt/imageprint.h"
#include "filelist/savespreadsheet.h"
#include "filelist/textexport.h"
#include "platform/qt/desktop.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
std::string Dots(int id) { return SprText(id) + "..."; }

constexpr std::int32_t kUtf8CodePage = 65001;

// The detail under text 154 when an image passes the size limits.
std::string TooLargeDetail() {
  return "> " + std::to_string(limits::kMaxBitmapSidePx) + " px / " +
         std::to_string(limits::kMaxBitmapBytes >> 20) + " MB";
}

}  // namespace

// The memo font of a text format: the page's font name and size over the
// monospace default; a size of 0 or less keeps the default size.
void Tprog::ApplyMemoFont(std::int32_t format) {
  TPreviewFontSetting setting;
  if (PreviewFont)
    setting = PreviewFont(format);
  else if (SP)
    setting = GetPreviewFont(SP->SettingsObj(), format);
  std::string defaultName;
  int defaultSize = 0;
  GetMonospaceFont(la_files_desc, defaultName, defaultSize);
  QFont font = memo_preview->font();
  if (setting.Valid && !setting.Name.empty() && setting.Name != kNoValueMarker)
    font.setFamily(Q(setting.Name));
  else if (defaultName != kNoValueMarker)
    font.setFamily(Q(defaultName));
  if (setting.Valid && setting.Size > 0)
    font.setPointSize(setting.Size);
  else if (defaultSize > 0)
    font.setPointSize(defaultSize);
  memo_preview->setFont(font);
}

void Tprog::SetStorageFormat(std::int32_t format) {
  if (format == sfPrint && StorageFormat != sfPrint) bt_save->setText(Q(Dots(228)));
  if (StorageFormat == sfPrint && format != sfPrint) bt_save->setText(Q(Dots(200)));
  StorageFormat = format;
  const TPreviewKind kind = StorageFormatInfo(format).Preview;
  // The outputs are laid out left to right, column after column, whatever
  // the language: a right-to-left window would mirror the text's columns
  // and the sheet.
  memo_preview->setLayoutDirection(Qt::LeftToRight);
  grid_preview->setLayoutDirection(Qt::LeftToRight);
  if (kind == TPreviewKind::kMemo) ApplyMemoFont(format);
  memo_preview->setVisible(kind == TPreviewKind::kMemo);
  grid_preview->setVisible(kind == TPreviewKind::kGrid);
  imagescrollbox_preview->setVisible(kind == TPreviewKind::kImage);
  if (cb_storageformat->SelectedIntId() != format) {
    const QSignalBlocker block(cb_storageformat);
    cb_storageformat->SetSelectedIntId(format);
  }
}

std::string Tprog::TextOf(std::int32_t format) const {
  std::string text;
  switch (format) {
    case sfTXT: ExportTXT(*list_, text); break;
    case sfCSV: ExportCSV(*list_, text); break;
    case sfHTML: ExportHTML(*list_, text); break;
    case sfDIF: ExportDIFText(*list_, text); break;
    case sfXLSX:
    case sfODS: ExportTabSeparated(*list_, text); break;
    default: break;
  }
  return text;
}

void Tprog::cb_storageformatSelectionChange(const QString&, std::int32_t intId) {
  SetStorageFormat(intId);
  CreatePreview();
}

void Tprog::RefreshShowPreview() {
  const QList<int> sizes = sp_files_preview->sizes();
  ShowPreview = sizes.size() < 2 || sizes[1] > 0;
  if (FormReady && ShowPreview) CreatePreview();
}

void Tprog::CreatePreview() {
  if (!FormReady || !ShowPreview) return;
  // This build already shows everything a pending request asked for.
  if (previewTimer_) previewTimer_->stop();
  ++PreviewBuilds;
  PreviewImageRows = PreviewImageTotalRows = 0;
  switch (StorageFormatInfo(StorageFormat).Preview) {
    case TPreviewKind::kMemo: memo_preview->SetText(TextOf(StorageFormat)); break;
    case TPreviewKind::kGrid: CreatePreviewSpreadSheet(); break;
    case TPreviewKind::kImage: CreatePreviewImg(StorageFormat == sfPrint); break;
  }
  // The capped image preview says so in its caption: rows shown / rows there are.
  std::string caption = SprText(15);
  if (PreviewImageTotalRows > PreviewImageRows)
    caption += "  (" + std::to_string(PreviewImageRows) + " / " +
               std::to_string(PreviewImageTotalRows) + " " + SprText(131) + ")";
  la_preview_caption->setText(Q(caption));
}

// Only the first rows are drawn: the whole list as one bitmap could need
// gigabytes. Saving and printing render everything.
void Tprog::CreatePreviewImg(bool printLayout) {
  if (list_->GetItemCount() == 0) {
    imagescrollbox_preview->ClearImage();
    return;
  }
  std::unique_ptr<TImageAndPrintObj> r = RenderPreviewToImageAndPrintObj(
      *list_, printLayout ? kRenderMeasured : kRenderBitmap, kPreviewImageRowCap, PreviewImageRows,
      PreviewImageTotalRows);
  if (!r || !r->IsValid() || r->GetBitmap().isNull())
    imagescrollbox_preview->ClearImage();
  else
    imagescrollbox_preview->LoadFromImageAndPrintObj(*r);
}

void Tprog::CreatePreviewSpreadSheet() {
  TStrArray2D table;
  if (list_->GetItemCount() > 0) GetExportTablePlain(*list_, true, false, kExportTargetOther, table);
  std::vector<Qt::Alignment> alignments;
  if (!table.empty())
    for (const auto& f : GetExportColumnFormatInfos(*list_))
      alignments.push_back(f.Alignment == taRightJustify ? Qt::AlignRight
                           : f.Alignment == taCenter     ? Qt::AlignHCenter
                                                         : Qt::AlignLeft);
  sheetModel_->SetTable(std::move(table), std::move(alignments));
  // One line per cell as in the spreadsheet; the widths follow the rows in
  // view (Qt measures at most a thousand rows).
  grid_preview->resizeColumnsToContents();
}

// ---- Output ------------------------------------------------------------------

bool Tprog::CheckBeforeOutput() {
  if (list_->GetItemCount() == 0) {
    Dialogs.ShowError(SprText(959) + "\r\n\r\n" + SprText(960));
    return false;
  }
  if (list_->ExportColumns.empty()) {
    Dialogs.ShowError(SprText(959) + "\r\n\r\n" + SprText(961));
    return false;
  }
  if (IsReadingOutDone(*list_)) return true;
  std::string q = SprText(962) + " " + SprText(963) + "\r\n\r\n" + SprText(964) + ": \r\n";
  // The categories in the order of the question; attributes are named too.
  const std::pair<TFileListViewReaderCategory, int> names[] = {
      {flvReaderAudio, 706},     {flvReaderVideo, 721},     {flvReaderImage, 576},
      {flvReaderText, 557},      {flvReaderDocument, 570},  {flvReaderCheckSums, 346},
      {flvReaderAttributes, 329}, {flvReaderVolume, 925}};
  for (const auto& [category, id] : names) {
    const auto& state = list_->ReaderStates[category];
    if (state.ReaderRunning || state.ReaderRequested) q += "- " + SprText(id) + "\r\n";
  }
  q += "\r\n" + SprText(966);
  return Dialogs.AskYesNo(q);
}

void Tprog::bt_saveClick() {
  if (!CheckBeforeOutput()) return;
  if (StorageFormat == sfPrint)
    PrintList();
  else
    SaveFormat(StorageFormat);
}

void Tprog::m_printClick() {
  if (CheckBeforeOutput()) PrintList();
}

bool Tprog::WriteFormat(std::int32_t format, const std::string& path, std::string& error) {
  try {
    switch (format) {
      case sfTXT:
      case sfCSV:
      case sfHTML: {
        // HTML declares UTF-8 in its head: always UTF-8 without a mark.
        TTextFileEncoding encoding;
        if (format != sfHTML)
          encoding = ExportEncoding ? ExportEncoding(format)
                     : SP           ? GetExportEncoding(SP->SettingsObj(), format)
                                    : TTextFileEncoding();
        return SaveTextFile(TextOf(format), path, encoding.CodePage, false, encoding.WriteBOM);
      }
      case sfXLSX:
      case sfODS:
      case sfDIF: {
        TExportSaveResult result;
        const bool ok = format == sfXLSX ? SaveAsXLSX(*list_, path, {}, &result)
                        : format == sfODS ? SaveAsODS(*list_, path, {}, &result)
                                          : SaveAsDIF(*list_, path, {}, &result);
        error = result.LastError;
        return ok;
      }
      case sfBMP:
      case sfPNG:
      case sfJPG: {
        bool tooLarge = false;
        const bool ok = format == sfBMP   ? SaveAsBMP(*list_, path, {}, &tooLarge)
                        : format == sfPNG ? SaveAsPNG(*list_, path, {}, &tooLarge)
                                          : SaveAsJPG(*list_, path, {}, &tooLarge);
        if (tooLarge) error = TooLargeDetail();
        return ok;
      }
      default: return false;
    }
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

void Tprog::SaveFormat(std::int32_t format) {
  const TStorageFormatInfo& info = StorageFormatInfo(format);
  // Every format asks before overwriting, the images too.
  const std::string path =
      Dialogs.SaveFile(ProposedFileName(format, SprText(251)), info.Extension, InitialDirSave, true);
  if (path.empty() || path == kNoValueMarker) return;
  InitialDirSave = FolderOfPath(path);
  std::string error;
  if (!WriteFormat(format, path, error)) {
    Dialogs.ShowError(SprText(154) + (error.empty() ? std::string() : "\r\n\r\n" + error));
    return;
  }
  std::error_code ec;
  if (cb_openfileaftercreation->isChecked() && std::filesystem::exists(path, ec))
    Dialogs.OpenDocument(path);
}

void Tprog::PrintList() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(Q(SprText(251)));
  if (!Dialogs.PrintSetup(*printer)) return;
  if (!PrintFileList(*list_, SprText(251), std::move(printer))) Dialogs.ShowError(SprText(154));
}

void Tprog::bt_clipbrdClick() {
  if (!CheckBeforeOutput()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (StorageFormatInfo(StorageFormat).Preview == TPreviewKind::kImage) {
    bool tooLarge = false;
    if (!CopyImageToClipboard(*list_, StorageFormat == sfPrint, {}, &tooLarge))
      Dialogs.ShowError(SprText(154) + (tooLarge ? "\r\n\r\n" + TooLargeDetail() : std::string()));
  } else {
    clipboard->setText(Q(TextOf(StorageFormat)));
  }
}

}  // namespace qb

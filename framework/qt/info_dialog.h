// The information dialog: a header picture and six tabs of the program's
// markup (help, bug reports, the maker's offers, licence and version). The
// window is built on the first ShowDialog, is not modal, and frees itself
// when closed; the next ShowDialog builds it again.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPixmap>
#include <QPointer>

#include <functional>

#include "framework/info_dialog_texts.h"
#include "framework/orl_prog_obj.h"

namespace qb {

class TInfoDialogObj : public QObject, public TInfoDialogPort {
  Q_OBJECT
 public:
  explicit TInfoDialogObj(QObject* parent = nullptr);
  ~TInfoDialogObj() override;

  void SetLanguage(std::int32_t language) override;
  std::int32_t Language() const { return content_.Language; }
  void SetProgInfo(const std::string& progID, const std::string& progYear,
                   const std::string& compilationYear, const std::string& version,
                   const std::string& versionAsYYMMDD) override;
  void SetInfoThanks(const TStrArray& lines) override;
  void SetColorLinks(TColor color) override;
  void SetHelpTexts(const TIntArray& textIDs) override;
  // Opens the window at a tab (5000-5005).
  void ShowDialog(std::int32_t tab) override;

  // Supplies the header picture for a language; a null pixmap hides it.
  std::function<QPixmap(std::int32_t language)> OnFetchHeaderImage;

  std::string GetTabContent(std::int32_t tab) const;
  // The open window, or null.
  QDialog* Window() const { return window_; }
  // Hands the open window to the caller, who then owns it (the gallery
  // grabs it); null when none is open.
  QDialog* TakeWindow();

 private:
  void Caption();

  TInfoDialogContent content_;
  std::string progID_;
  std::string versionAsYYMMDD_;
  TColor colorLinks_ = 0xB57254;
  QPointer<QDialog> window_;
};

}  // namespace qb

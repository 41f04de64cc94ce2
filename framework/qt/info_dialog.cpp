/*
 * Keeps the dialog's language, version data and help texts in content_ and turns them into a
 * tabbed window on demand. ShowDialog builds an empty frame whose widgets are named after their
 * tab ids; Caption then finds them by those names and fills in titles, markup and header picture.
 * SetLanguage runs Caption again on an open window, so a language change needs no rebuild. The
 * other setters only store their values, so they belong before ShowDialog.
 */
#include "framework/qt/info_dialog.h"

#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/htmlpanel.h"
#include "texts/qt/flip_control.h"
#include "texts/text_table.h"

namespace qb {

TInfoDialogObj::TInfoDialogObj(QObject* parent) : QObject(parent) {}

// The window has no parent widget to delete it, so it goes here; once it has been closed and
// destroyed the pointer is null and the delete does nothing.
TInfoDialogObj::~TInfoDialogObj() { delete window_.data(); }

void TInfoDialogObj::SetLanguage(std::int32_t language) {
  content_.Language = language;
  if (window_) Caption();
}

void TInfoDialogObj::SetProgInfo(const std::string& progID, const std::string& progYear,
                                 const std::string& compilationYear, const std::string& version,
                                 const std::string& versionAsYYMMDD) {
  progID_ = progID;
  content_.ProgYear = progYear;
  content_.ProgCompilationYear = compilationYear;
  content_.ProgVersion = version;
  versionAsYYMMDD_ = versionAsYYMMDD;
}

void TInfoDialogObj::SetInfoThanks(const TStrArray& lines) { content_.InfoThanks = lines; }
// Read only while the window is being built, so an open window keeps its old link colour.
void TInfoDialogObj::SetColorLinks(TColor color) { colorLinks_ = color; }
void TInfoDialogObj::SetHelpTexts(const TIntArray& textIDs) { content_.HelpTexts = textIDs; }

std::string TInfoDialogObj::GetTabContent(std::int32_t tab) const {
  return InfoDialogTabContent(tab, content_);
}

void TInfoDialogObj::ShowDialog(std::int32_t tab) {
  if (window_) {
    // An id that matches no sheet leaves the current tab as it is; the window still comes to the
    // front.
    if (auto* pc = window_->findChild<QTabWidget*>("pc"))
      if (auto* sheet = window_->findChild<QWidget*>("tab" + QString::number(tab)))
        pc->setCurrentWidget(sheet);
    window_->show();
    window_->raise();
    window_->activateWindow();
    return;
  }
  auto* w = new QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowCloseButtonHint);
  // Closing destroys the window, which resets the QPointer window_ to null; that is how the next
  // call knows to build again.
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setObjectName("infodialog");
  w->resize(730, content_.HelpTexts.size() >= 6 ? 690 : 600);
  w->setMinimumSize(660, 550);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QLabel(w);
  header->setObjectName("headerimg");
  header->setScaledContents(true);
  header->setFrameShape(QFrame::NoFrame);
  header->hide();
  layout->addWidget(header);
  auto* pcHolder = new QVBoxLayout;
  pcHolder->setContentsMargins(5, 10, 5, 5);
  auto* pc = new QTabWidget(w);
  pc->setObjectName("pc");
  pcHolder->addWidget(pc);
  layout->addLayout(pcHolder, 1);
  for (std::int32_t id = kInfoTabFirst; id <= kInfoTabLast; ++id) {
    const QString suffix = QString::number(id);
    auto* sheet = new QWidget;
    // For id 5000 the sheet is "tab5000" and its panel "hp5000". ShowDialog and Caption look
    // widgets up by these strings, so both sides must change together.
    sheet->setObjectName("tab" + suffix);
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    auto* sb = new QScrollArea(sheet);
    sb->setObjectName("sb" + suffix);
    sb->setFrameShape(QFrame::NoFrame);
    sb->setWidgetResizable(true);
    sb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(15, 15, 15, 15);
    auto* hp = new THTMLPanel(inner);
    hp->setObjectName("hp" + suffix);
    HtmlLayoutParams params = hp->LayoutParams();
    params.paragraphHeight = 12;
    params.paragraphHeight2 = 6;
    hp->SetLayoutParams(params);
    hp->SetLinkColor(colorLinks_);
    hp->SetTransparentColorBitmapRes(0xFF00FF);
    hp->SetAutoSize(true);
    innerLayout->addWidget(hp);
    innerLayout->addStretch(1);
    sb->setWidget(inner);
    sheetLayout->addWidget(sb);
    pc->addTab(sheet, QString());
    // QTabWidget makes the first page added current, so an id outside the loop's range opens the
    // first tab.
    if (id == tab) pc->setCurrentWidget(sheet);
  }
  // Must be set before Caption, which returns at once when window_ is null.
  window_ = w;
  Caption();
  w->show();
}

// Clearing window_ keeps the destructor from deleting the window handed out and lets ShowDialog
// build another.
QDialog* TInfoDialogObj::TakeWindow() {
  QDialog* w = window_;
  window_ = nullptr;
  return w;
}

void TInfoDialogObj::Caption() {
  QDialog* w = window_;
  if (!w) return;
  w->setWindowTitle(QString::fromStdString(SprText(792)));
  auto* pc = w->findChild<QTabWidget*>("pc");
  for (std::int32_t id = kInfoTabFirst; id <= kInfoTabLast; ++id) {
    const QString suffix = QString::number(id);
    if (auto* sheet = w->findChild<QWidget*>("tab" + suffix); sheet && pc)
      pc->setTabText(pc->indexOf(sheet), QString::fromStdString(SprText(InfoDialogTabCaptionID(id))));
    if (auto* hp = w->findChild<THTMLPanel*>("hp" + suffix)) hp->SetHTML(GetTabContent(id));
  }
  // A window of its own: it takes the language's reading direction itself
  // (tabs from the right, text against the right side in Arabic).
  FlipControlForLanguage(w, content_.Language);
  if (auto* header = w->findChild<QLabel*>("headerimg")) {
    const QPixmap picture = OnFetchHeaderImage ? OnFetchHeaderImage(content_.Language) : QPixmap();
    if (!picture.isNull()) {
      header->setPixmap(picture);
      // The label stretches the picture across the window's width but holds it to this height: a
      // 90 pixel picture gives 91.
      header->setFixedHeight(picture.height() + 1);
      header->show();
    } else {
      header->hide();
    }
  }
  w->update();
}

}  // namespace qb

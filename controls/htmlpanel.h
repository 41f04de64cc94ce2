// A panel that shows the program's own small markup (bold, italic, colours,
// paragraphs, links, hover hints, pictures and absolute positions), laid out
// by LayoutHtml (controls/htmllayout.h). A click on a link either reports a
// "link:N" target through OnLinkClick or opens the completed web address.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "controls/htmllayout.h"
#include "controls/types.h"

namespace qb {

class THTMLPanel : public QWidget {
  Q_OBJECT
 public:
  // 250 x 50, nothing shown.
  explicit THTMLPanel(QWidget* parent = nullptr);

  const std::string& HTML() const { return html_; }
  // Passes the text through PrepareHtml first when AutoCreateLinks or
  // AutoCreateLineBreaks is on, then repaints.
  void SetHTML(std::string_view html);
  bool AutoCreateLinks() const { return autoLinks_; }
  void SetAutoCreateLinks(bool on) { autoLinks_ = on; }
  bool AutoCreateLineBreaks() const { return autoLineBreaks_; }
  void SetAutoCreateLineBreaks(bool on) { autoLineBreaks_ = on; }

  // Layout values (pixels); each setter relays out.
  const HtmlLayoutParams& LayoutParams() const { return params_; }
  void SetLayoutParams(const HtmlLayoutParams& params);
  int LineHeight() const { return params_.lineHeight; }
  void SetLineHeight(int v);
  int Padding() const { return params_.padding; }
  void SetPadding(int v);
  TColor LinkColor() const { return params_.linkColor; }
  void SetLinkColor(TColor c);
  // clDefault: the palette's window colour.
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  // Transparent colour of .bmp pictures; clNone for none.
  TColor TransparentColorBitmapRes() const { return transparentBmp_; }
  void SetTransparentColorBitmapRes(TColor c);

  // When on, the panel's height follows its content for its width
  // (heightForWidth in a layout; resized by itself without one).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);

  std::string URLAppendix() const { return urlAppendix_; }
  void SetURLAppendix(std::string s) { urlAppendix_ = std::move(s); }
  std::string URLAppendixForURLPart() const { return urlAppendixPart_; }
  void SetURLAppendixForURLPart(std::string s) { urlAppendixPart_ = std::move(s); }

  // What opens a completed web address; by default OpenURL (platform/qt/desktop.h).
  using Opener = std::function<void(const std::string& address)>;
  void SetOpener(Opener opener) { opener_ = std::move(opener); }

  // Height of the content at the current width (measured again).
  int ContentHeight();
  const std::vector<HtmlArea>& LinkAreas() const { return links_; }
  const std::vector<HtmlArea>& HintAreas() const { return hints_; }

  bool hasHeightForWidth() const override { return autoSize_; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 signals:
  void OnLinkClick(int linkId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  HtmlLayoutResult Measure(int width) const;
  void Relayout();
  void ClickAt(QPoint pos);

  std::string html_;
  bool autoLinks_ = false;
  bool autoLineBreaks_ = false;
  bool autoSize_ = false;
  HtmlLayoutParams params_;
  TColor color_ = clDefault;
  TColor transparentBmp_ = clNone;
  std::string urlAppendix_;
  std::string urlAppendixPart_;
  Opener opener_;
  mutable HtmlRemembered remembered_;
  int contentHeight_ = 0;
  std::vector<HtmlArea> links_;
  std::vector<HtmlArea> hints_;
};

}  // namespace qb

// Language choice, window title and window size of the program object.
#include <QLocale>

#include <algorithm>
#include <cstdlib>

#include "core/basic.h"
#include "core/config.h"
#include "core/docini.h"
#include "framework/orl_prog_obj.h"
#include "framework/settings_object.h"
#include "texts/text_table.h"

namespace qb {

namespace {

constexpr std::string_view kWindowSizeSection = "windowsize";

// Ties a code to the language number that is returned and the set member that decides whether the
// program offers that language.
struct LanguageCode {
  std::string_view code;
  std::int32_t number;
  TLanguages member;
};

// The search order matters: a later match wins ("ptbr" holds "pt" only,
// "arn" holds "ar").
constexpr LanguageCode kLanguageCodes[] = {
    {"en", kLangEN, langEN},  {"da", kLangDA, langDA}, {"pt", kLangPTBR, langPTBR},
    {"es", kLangES, langES},  {"de", kLangDE, langDE}, {"fr", kLangFR, langFR},
    {"zh", kLangZHSIMP, langZHSIMP}, {"ru", kLangRU, langRU}, {"nl", kLangNL, langNL},
    {"it", kLangIT, langIT},  {"ja", kLangJA, langJA}, {"pl", kLangPL, langPL},
    {"sr", kLangSR, langSR},  {"ar", kLangAR, langAR},
};

// Underscores become dashes first, so "pt_BR" and "pt-BR" both come out as "pt". Text without a
// separator is returned whole and untrimmed.
std::string CutAtDash(std::string text) {
  for (char& c : text)
    if (c == '_') c = '-';
  const auto dash = text.find('-');
  if (dash != std::string::npos) text = Trim(text.substr(0, dash));
  return text;
}

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// The environment goes before Qt: the first variable with a usable value decides, and QLocale is
// asked when none has one.
std::string SystemLanguageText() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    std::string text = v;
    // Drops the encoding and modifier: "de_DE.UTF-8" becomes "de_DE", and "C.UTF-8" becomes "C",
    // which the next line turns into English. A value such as ".UTF-8" leaves nothing, so the loop
    // goes on to the next variable.
    text = text.substr(0, text.find_first_of(".@"));
    if (text == "C" || text == "POSIX") return "en";
    if (!text.empty()) return text;
  }
  return QLocale::system().name().toStdString();
}

// Joins both texts into one lower-case string and looks for the codes anywhere in it; the blanks
// keep a code from forming across the two. "French" holds "en" and "fr", and "fr" wins as the
// later entry if the program offers it. Without a match the result is kLangEN, even if the set
// lacks English.
std::int32_t ChooseLanguageNumber(std::string_view text1, std::string_view text2,
                                  const TLanguageSet& languages) {
  const std::string search =
      AsciiLower(" " + CutAtDash(std::string(text1)) + " " + CutAtDash(std::string(text2)) + " ");
  std::int32_t result = kLangEN;
  for (const LanguageCode& c : kLanguageCodes)
    if (search.find(c.code) != std::string::npos && languages.Contains(c.member))
      result = c.number;
  return result;
}

// Fixes the size first, because the position test and the final shift both depend on it. Without
// screens there is nothing to measure against and the rectangle comes back unchanged.
TWindowRect ClampWindowRect(TWindowRect r, const std::vector<TWindowRect>& screens,
                            std::int32_t minWidth, std::int32_t minHeight) {
  if (screens.empty()) return r;
  std::int32_t maxWidth = 0, maxHeight = 0;
  for (const TWindowRect& s : screens) {
    maxWidth = std::max(maxWidth, s.Width);
    maxHeight = std::max(maxHeight, s.Height);
  }
  // std::clamp is undefined when its lower bound exceeds the upper, hence the inner min: a minimum
  // of 800 on a 640 wide screen gives 640 for both bounds.
  r.Width = std::clamp(r.Width, std::min(minWidth, maxWidth), std::max(maxWidth, 1));
  r.Height = std::clamp(r.Height, std::min(minHeight, maxHeight), std::max(maxHeight, 1));
  // A title bar's worth must lie on a screen: 100 pixels across, 30 down.
  constexpr std::int32_t kGripWidth = 100, kGripHeight = 30;
  for (const TWindowRect& s : screens) {
    // Right edge minus left edge of the shared strip, negative when the two lie apart. The sums
    // are 64-bit because a stored Left near the integer limit would overflow.
    const std::int64_t overlapX = std::min<std::int64_t>(std::int64_t{r.Left} + r.Width,
                                                         std::int64_t{s.Left} + s.Width) -
                                  std::max(r.Left, s.Left);
    const bool topInside = r.Top >= s.Top && r.Top <= s.Top + s.Height - kGripHeight;
    // A window narrower than the grip must lie on the screen with its full width. A hit keeps the
    // stored position, even if part of the window hangs over the edge.
    if (topInside && overlapX >= std::min(kGripWidth, r.Width)) return r;
  }
  // Nowhere: onto the first screen, as near to the stored place as fits.
  const TWindowRect& s = screens.front();
  // On a 1920 wide screen starting at 0, an 800 wide window stored at 3000 moves to 1120. A window
  // wider than the screen starts at its left edge.
  r.Left = std::clamp(r.Left, s.Left, s.Left + std::max(0, s.Width - r.Width));
  r.Top = std::clamp(r.Top, s.Top, s.Top + std::max(0, s.Height - r.Height));
  return r;
}

void TOrlProgObj::ChooseLanguage() {
  std::string text1;
  try {
    text1 = ReadLanguageChoice(progName_);
  } catch (const std::exception&) {
    text1.clear();  // an unreadable "lang.cfg" counts as none
  }
  std::string text2;
  // A stored choice is used alone; the system language counts when there is none or reading it
  // failed.
  if (text1.empty()) {
    text1 = SystemLanguageText();
    text2 = CutAtDash(text1);
  }
  SetLanguage(ChooseLanguageNumber(text1, text2, languages_));
}

// The order matters: language_ and the texts must be in place before titles and menu captions are
// built from them. The form, information dialog and tray icon may be absent, but settings_ must
// exist.
void TOrlProgObj::SetLanguage(std::int32_t language) {
  if (form_) form_->BeginLanguagePass();
  language_ = language;
  if (SprTexts.empty() || loadedLanguage_ != language) {
    LoadLanguage(language);
    loadedLanguage_ = language;
  }
  settings_->Language = language;
  if (SettingsLanguageHook) SettingsLanguageHook(language);
  settings_->UpdateRegisteredLanguage(language);
  if (infoDialog_) infoDialog_->SetLanguage(language);
  if (!ProgNameDE.empty()) SetTitle();
  if (form_) {
    form_->SetRightToLeft(language);
    for (const std::string& name : MenuNames())
      if (form_->HasMenuItem(name)) form_->SetMenuCaption(name, MenuCaption(name));
    for (std::int32_t i = 0; i < settings_->CustomTabCount(); ++i) {
      const std::string name = "m_settings_tab" + std::to_string(i);
      if (form_->HasMenuItem(name))
        form_->SetMenuCaption(name, settings_->GetCustomTabMenuCaption(i));
    }
  }
  // Comes after SetTitle because the tray takes over the fresh titleText_.
  if (trayIconExists_) {
    tray_->SetTexts(SprText(220), SprText(222), titleText_);
    if (TrayLanguageHook) TrayLanguageHook(language);
  }
  if (form_) form_->EndLanguagePass();
}

void TOrlProgObj::SetTitle() {
  const std::string& name = (language_ == kLangDE && !ProgNameDE.empty()) ? ProgNameDE : progName_;
  titleText_ = TitleSuffix.empty() ? name : name + " " + TitleSuffix;
  if (form_) form_->SetCaption(titleText_);
}

void TOrlProgObj::SaveWindowSize(TConfigSaver& settings) {
  if (!form_) return;
  const TWindowState state = form_->WindowState();
  // In the normal state the entry can be left out, since LoadWindowSize reads a missing one as
  // false.
  if (!saveNoDefaultValues_ || state != TWindowState::Normal)
    settings.WriteBool(kWindowSizeSection, "maximized", state == TWindowState::Maximized);
  const TWindowRect g = form_->Geometry();
  settings.WriteInteger(kWindowSizeSection, "top", g.Top);
  settings.WriteInteger(kWindowSizeSection, "left", g.Left);
  settings.WriteInteger(kWindowSizeSection, "width", g.Width);
  settings.WriteInteger(kWindowSizeSection, "height", g.Height);
  settings_->SaveWindowStateSettings(settings);
  if (OnWindowSizeSave) OnWindowSizeSave(std::string(kWindowSizeSection), settings);
}

void TOrlProgObj::LoadWindowSize(TConfigSaver& settings) {
  if (!form_ || !saveWindowSize_) return;
  if (settings.ReadBool(kWindowSizeSection, "maximized", false)) {
    form_->Maximize();
    // Not applied, but checked: a value that could not be is named.
    std::int32_t v = 0;
    for (const char* key : {"top", "left", "width", "height"}) settings.TryReadInteger(kWindowSizeSection, key, v);
  } else {
    const TWindowRect screen = form_->PrimaryScreen();
    // Starting from the current geometry lets a missing or rejected entry keep its present value.
    TWindowRect r = form_->Geometry();
    std::int32_t v = 0;
    // On a 1080 high primary screen a top of up to 1029 is taken. The sum is 64-bit so that a huge
    // stored number cannot overflow.
    if (settings.TryReadInteger(kWindowSizeSection, "top", v) &&
        std::int64_t{screen.Height} > std::int64_t{v} + 50)
      r.Top = v;
    if (settings.TryReadInteger(kWindowSizeSection, "left", v) &&
        std::int64_t{screen.Width} > std::int64_t{v} + 50)
      r.Left = v;
    if (settings.TryReadInteger(kWindowSizeSection, "width", v)) r.Width = v;
    if (settings.TryReadInteger(kWindowSizeSection, "height", v)) r.Height = v;
    // Runs after the four values are read, as it judges the position by the final size.
    r = ClampWindowRect(r, form_->Screens(), form_->MinimumWidth(), form_->MinimumHeight());
    form_->SetSize(r.Width, r.Height);
    form_->SetPosition(r.Left, r.Top);
  }
  settings_->LoadWindowStateSettings(settings);
  if (OnWindowSizeLoad) OnWindowSizeLoad(std::string(kWindowSizeSection), settings);
}

// Leaves a margin of 50 pixels: on a 1080 high screen a window of 1030 or more is maximized.
void TOrlProgObj::MaximizeIfTooBig() {
  if (!form_) return;
  const TWindowRect screen = form_->PrimaryScreen();
  const TWindowRect g = form_->Geometry();
  if (screen.Height <= g.Height + 50 || screen.Width <= g.Width + 50) form_->Maximize();
}

}  // namespace qb

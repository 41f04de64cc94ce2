// The settings object's reach into form controls: the registered kinds cast
// to their classes (a control of another class is a programming error of the
// registering code: asserted, then left alone), and the message boxes of the
// settings files.
#pragma once

#include "framework/settings_object.h"

class QWidget;

namespace qb {

class TSettingsQtBridge : public TSettingsWidgetBridge {
 public:
  std::string Value(const TSettingsObjRegisteredControl& r) const override;
  void SetValue(const TSettingsObjRegisteredControl& r, const std::string& value) override;
  TStrArray2D Table(const TSettingsObjRegisteredControl& r) const override;
  void SetTable(const TSettingsObjRegisteredControl& r, const TStrArray2D& table) override;
  void SetLanguage(const TSettingsObjRegisteredControl& r, std::int32_t language) override;
};

// A modal box with one OK button: the information or error icon, the title
// and the text of the message.
void ShowSettingsMessage(QWidget* parent, const TSettingsMessage& message);

}  // namespace qb

// The markup of the information dialog's six tabs (IDs 5000-5005), in the
// language loaded into the text table. Window-independent.
#pragma once

#include <cstdint>
#include <string>

#include "core/basic.h"

namespace qb {

inline constexpr std::int32_t kInfoTabFirst = 5000;
inline constexpr std::int32_t kInfoTabLast = 5005;

struct TInfoDialogContent {
  std::int32_t Language = 0;
  TIntArray HelpTexts;  // text IDs of the help paragraphs
  std::string ProgYear;
  std::string ProgCompilationYear;
  std::string ProgVersion;
  TStrArray InfoThanks;
};

// The tab's markup; empty for an ID outside 5000-5005.
std::string InfoDialogTabContent(std::int32_t tab, const TInfoDialogContent& content);
// The text ID of the tab's caption; -1 outside 5000-5005.
int InfoDialogTabCaptionID(std::int32_t tab);

}  // namespace qb

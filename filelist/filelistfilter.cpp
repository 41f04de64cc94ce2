#include "filelist/filelistfilter.h"

#include <optional>
#include <string_view>

#include "core/regex.h"
#include "core/utf8.h"
#include "filelist/columnvalues.h"

namespace qb {

namespace {

// A condition prepared once per rebuild: the upper-cased text, the
// compiled pattern.
struct PreparedCondition {
  const TFileListViewFilterRec* Rec;
  std::string Text;
  std::optional<TRegexWholeMatch> Regex;
};

bool ConditionMatches(PreparedCondition& c, std::string_view subject) {
  if (c.Regex) return c.Regex->Matches(subject);
  std::string upper;
  std::string_view s = subject;
  if (c.Rec->IgnoreCase) {
    upper = utf8::UpperCase(subject);
    s = upper;
  }
  switch (c.Rec->Mode) {
    case 0: return s == c.Text;
    case 1: return s.find(c.Text) != std::string_view::npos;
    case 2: return s.substr(0, c.Text.size()) == c.Text;
    default: return false;
  }
}

}  // namespace

void ComputeFilteredIndexes(TFileListModel& list) {
  std::vector<PreparedCondition> conditions;
  for (const TFileListViewFilterRec& rec : list.FilterConditions()) {
    if (rec.Disabled != 0) continue;
    PreparedCondition c{&rec, rec.IgnoreCase && rec.Mode != 3 ? utf8::UpperCase(rec.Text) : rec.Text,
                        std::nullopt};
    if (rec.Mode == 3) c.Regex.emplace(rec.Text, rec.IgnoreCase);
    conditions.push_back(std::move(c));
  }
  TIntArray shown;
  // Conditions match the text of their column's value, which for every
  // column a condition can name is the text the list shows; an entry
  // without a value there (no record of the category) matches none.
  const std::int32_t count = list.Entries().Count();
  for (std::int32_t i = 0; i < count; ++i) {
    for (PreparedCondition& c : conditions) {
      const TFileListViewColumnType column = c.Rec->ColumnType;
      if (!ColumnProperties(column).Filterable) continue;
      const TColumnValue value = ColumnValue(list, i, column);
      if (value.Kind == TColumnValueKind::kNone) continue;
      if (ConditionMatches(c, value.Text())) {
        shown.push_back(i);
        break;
      }
    }
  }
  list.SetFilteredIndexes(std::move(shown));
}

}  // namespace qb

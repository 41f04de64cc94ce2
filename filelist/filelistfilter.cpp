#include "filelist/filelistfilter.h"

#include <optional>
#include <string_view>

#include "core/regex.h"
#include "core/utf8.h"

namespace qb {

namespace {

// A condition prepared once per rebuild: the upper-cased text, the
// compiled pattern.
struct PreparedCondition {
  const TFileListViewFilterRec* Rec;
  std::string Text;
  std::optional<TRegexWholeMatch> Regex;
};

// The entry's text for a condition's column; null when the condition does
// not apply to the entry.
const std::string* ConditionSubject(const TFileListModel& list, const TFileListViewItem& item,
                                    TFileListViewColumnType column) {
  if (column == flvColPath) return &item.FullPath;
  const TFileListViewAudioInfo* audio = nullptr;
  switch (column) {
    case flvColAudioArtist:
    case flvColAudioTitle:
    case flvColAudioAlbum:
    case flvColAudioYear:
    case flvColAudioGenre:
    case flvColAudioComment:
      if (item.AudioInfoIndex < 0 ||
          static_cast<std::size_t>(item.AudioInfoIndex) >= list.AudioInfos.size())
        return nullptr;
      audio = &list.AudioInfos[static_cast<std::size_t>(item.AudioInfoIndex)];
      break;
    default:
      return nullptr;
  }
  switch (column) {
    case flvColAudioArtist: return &audio->Artist;
    case flvColAudioTitle: return &audio->Title;
    case flvColAudioAlbum: return &audio->Album;
    case flvColAudioYear: return &audio->Year;
    case flvColAudioGenre: return &audio->Genre;
    default: return &audio->Comment;
  }
}

bool ConditionMatches(PreparedCondition& c, const std::string& subject) {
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
  for (const TFileListViewFilterRec& rec : list.FilterConditions) {
    if (rec.Disabled != 0) continue;
    PreparedCondition c{&rec, rec.IgnoreCase && rec.Mode != 3 ? utf8::UpperCase(rec.Text) : rec.Text,
                        std::nullopt};
    if (rec.Mode == 3) c.Regex.emplace(rec.Text, rec.IgnoreCase);
    conditions.push_back(std::move(c));
  }
  list.FilteredIndexes.clear();
  const auto count = static_cast<std::int32_t>(list.Items.size());
  for (std::int32_t i = 0; i < count; ++i) {
    const TFileListViewItem& item = list.Items[static_cast<std::size_t>(i)];
    for (PreparedCondition& c : conditions) {
      const std::string* subject = ConditionSubject(list, item, c.Rec->ColumnType);
      if (subject && ConditionMatches(c, *subject)) {
        list.FilteredIndexes.push_back(i);
        break;
      }
    }
  }
}

void RebuildFilterView(TFileListModel& list) {
  if (!list.FilterOn) {
    ComputeFilteredIndexes(list);
    return;
  }
  list.ResetRows([] {});  // RefreshItemCount recomputes while the view is on
}

void SetFilterOn(TFileListModel& list, bool on) {
  if (list.FilterOn == on) return;
  list.ResetRows([&] { list.FilterOn = on; });
}

}  // namespace qb

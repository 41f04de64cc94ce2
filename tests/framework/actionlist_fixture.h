// A registry of three action types (and an optional comment type) that
// covers the parameter kinds, scope kinds and option bits the tests need.
#pragma once

#include "framework/actionlist.h"

namespace qb::test {

enum ActionFixtureType : int { atReplace = 0, atMove = 1, atCase = 2, atComment = 3 };

// "replace": one scope, two line parameters, swappable, options c r a w.
// "move": two scopes (all/selected on both), integer-list parameter,
//   category 1 (combo chooser).
// "case": no scope field, a choice parameter 1 with first-choice omission
//   and a multi-line parameter 2 that may be empty, category 2 (radio).
inline void RegisterActionFixture(TActionListRec& m, bool withComment) {
  m.RegisterCategory(240, 1);  // 1 "Category"
  m.RegisterCategory(555, 2);  // 2 "Text"
  TActionListActionTypeRecord t;
  t.Key = "replace";
  t.CaptionTextID = 80;
  t.Param1LabelTextID = 80;
  t.Param2LabelTextID = 82;
  t.Scope1LabelTextID = 702;
  t.Scope1AllTextID = 366;       // "All"
  t.Scope1SelectedTextID = 60;   // "Only selected"
  t.ScopeKind = 1;
  t.Param1Kind = 1;
  t.Param2Kind = 1;
  t.Swappable = true;
  t.Options = AlOpt(alOptTypeCase) | AlOpt(alOptTypeRegex) | AlOpt(alOptTypeMatchAll) |
              AlOpt(alOptTypeRepeat) | AlOpt(alOptTypeScopeAll1) | AlOpt(alOptTypeScopeSelected1) |
              AlOpt(alOptTypeParam2CanBeEmptyString);
  m.RegisterType(t);

  t = {};
  t.Key = "move";
  t.CaptionTextID = 235;
  t.Param1LabelTextID = 702;
  t.Scope2LabelTextID = 702;
  t.Scope1AllTextID = 366;
  t.Scope2SelectedTextID = 60;
  t.CategoryIndex = 1;
  t.ScopeKind = 3;
  t.Param1Kind = 4;
  t.Options = AlOpt(alOptTypeScopeAll1) | AlOpt(alOptTypeScopeSelected2);
  t.LayoutOrder = 1;
  m.RegisterType(t);

  t = {};
  t.Key = "case";
  t.CaptionTextID = 403;
  t.CategoryIndex = 2;
  t.ScopeKind = 0;
  t.Param1Kind = 6;
  t.Param2Kind = 2;
  t.Choices = {{1, "upper", "Upper", -1, 1, -1}, {1, "title", "Title", -1, 2, -1},
               {1, "custom", "Custom", -1, 3, -1}};
  t.Options = AlOpt(alOptTypeFirstOptOmit) | AlOpt(alOptTypeRepeat);
  m.RegisterType(t);

  if (withComment) {
    t = {};
    t.Key.push_back('#');  // not = "#": GCC 12 at -O3 (the fuzz replays) warns falsely on it
    t.CaptionTextID = 714;
    t.ScopeKind = 5;
    t.Param1Kind = 1;
    m.RegisterType(t);
  }
}

}  // namespace qb::test

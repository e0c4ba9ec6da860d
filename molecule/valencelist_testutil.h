// Test support: the element table's valence lists ("3,5") emptied while one lives, restored
// after. Every reader of valences asks the valence model's rows; one that still read the
// table's text would answer otherwise under it, so a test that compares answers with and
// without the lists shows that none does.
#pragma once
#include <string>
#include <vector>

#include "molecule/elements.h"
#include "molecule/valence.h"

class TValenceListsEmptied {
public:
  TValenceListsEmptied() {
    for (TElement* e : *ElementTable) {
      FSaved.push_back(e->Val);
      e->Val.clear();
    }
    InitValence();
  }
  ~TValenceListsEmptied() {
    size_t i = 0;
    for (TElement* e : *ElementTable) e->Val = FSaved[i++];
    InitValence();
  }
  TValenceListsEmptied(const TValenceListsEmptied&) = delete;
  TValenceListsEmptied& operator=(const TValenceListsEmptied&) = delete;

private:
  std::vector<std::u16string> FSaved;
};

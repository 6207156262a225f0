#pragma once
#include "platform/Clock.h"
#include "records/Globals.h"
#include <memory>
// Builds a school: `borrowers` borrowers, `sets` book sets with `copiesPerSet`
// copies each, about a third of the copies lent.
std::unique_ptr<TGlobals> BuildSchool(const Clock *clock, int borrowers = 2000, int sets = 600,
                                      int copiesPerSet = 100);

#pragma once

// Where the program keeps its data. Earlier builds named the program's maker as well as the program, which put
// the data one folder too deep (…/Tarvolin/Tarvolin); the first start with the single folder moves it up.

#include <QString>

namespace tvl {

// Moves what an earlier build left in `dataDirectory` + "/Tarvolin" up into `dataDirectory`, when `dataDirectory`
// has no database of its own yet. An entry already present in `dataDirectory` is never replaced; the old folder is
// removed once it is empty. Returns whether an earlier database was moved. Synchronous file renames within one
// folder, done once before anything opens the database.
bool adoptNestedDataFolder(const QString& dataDirectory);

}  // namespace tvl

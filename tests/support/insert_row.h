#pragma once

// Rows written straight into a table for tests that need a few records of a kind without its repository.

#include "platform/sql/connection.h"

#include <QString>
#include <QVariantMap>

namespace tvl::test {

// Inserts a row into `table` with `columns` (a new uuid unless one is given) and, where the table has one, the
// search text folded from `name`; the table's other required columns without a default get a neutral value of
// their type (1, 1.0 or `name`), so a case names only the columns it is about.
void insertRow(Connection& c, const QString& table, const QString& name, QVariantMap columns = {});

}  // namespace tvl::test

#pragma once

// Logging of a failure caught at an action's entry point. Exception texts often carry user data (a name, a note,
// a path below the user's folders, the values of a refused row), so the log gets only a fixed description of what
// failed and the exception's class, never its message.

#include <exception>

#include <QString>

namespace tvl {

// The exception's class as the log shows it ("tvl::StateError", "std::bad_alloc"); for an SqlError, also SQLite's
// result code. Never its message.
QString errorClassOf(const std::exception& error);

// qWarning "<what> failed (<class>)". `what` is a fixed text of the program, never user data.
void logFailure(const char* what, const std::exception& error);
// qWarning "<what> failed (unknown exception)", for catch (...).
void logFailure(const char* what);

}  // namespace tvl

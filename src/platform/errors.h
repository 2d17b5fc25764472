#pragma once

#include <QString>

#include <stdexcept>

namespace tvl {

// Base of the program's own failures. `message()` is the user-facing text; what() is its UTF-8 form.
class TvlError : public std::runtime_error {
public:
    explicit TvlError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// Invalid input given to an operation.
class ArgumentError : public TvlError {
public:
    using TvlError::TvlError;
};

// A missing row or an operation refused in the current state.
class StateError : public TvlError {
public:
    using TvlError::TvlError;
};

// Work that ended without an answer: cancelled, or stopped on request before it had one.
class CancelledError : public StateError {
public:
    CancelledError() : StateError(QStringLiteral("The work was cancelled.")) {}
};

// A write refused by the table layer's validation before any SQL ran. The message may carry row values, so it is
// shown to the user but never logged.
class InvalidDataException : public TvlError {
public:
    using TvlError::TvlError;
    QString toString() const { return QStringLiteral("InvalidDataException: ") + message(); }
};

// A failure reported by SQLite, with its result code and the statement that failed.
class SqlError : public TvlError {
public:
    SqlError(const QString& message, int code, const QString& statement = QString())
        : TvlError(message), code_(code), statement_(statement) {}
    int code() const noexcept { return code_; }
    // The primary result code (SQLITE_FULL, SQLITE_CORRUPT, ...) without the extended detail.
    int primaryCode() const noexcept { return code_ & 0xff; }
    const QString& statement() const noexcept { return statement_; }

private:
    int code_;
    QString statement_;
};

}  // namespace tvl

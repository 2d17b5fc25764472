#pragma once

// The text of a failure for a person to read.

#include <QString>

#include <exception>

namespace tvl {

// A TvlError's message, another exception's what(), or "unknown error" for anything else.
QString errorText(const std::exception& error);
QString errorText(std::exception_ptr error);

}  // namespace tvl

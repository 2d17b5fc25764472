#pragma once

#include "platform/build/build_folders.h"

#include <QString>

namespace tvl::test {

// tests/ of the checkout: the golden files and fixtures.
inline QString testDataDir() { return buildSourceDir() + QStringLiteral("/tests"); }

// Where the screenshot tests leave their pictures for a person to look at: <build>/screenshots, or the folder
// `below` it.
inline QString screenshotDir(const QString& below = {}) {
    const QString root = buildBinaryDir() + QStringLiteral("/screenshots");
    return below.isEmpty() ? root : root + QLatin1Char('/') + below;
}

}  // namespace tvl::test

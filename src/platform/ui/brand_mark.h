#pragma once

#include <QString>

class QWidget;

namespace tvl {

// The brand mark at `side` pixels; a bolt of `fallbackPx` in the accent colour when the image cannot be loaded.
QWidget* createBrandMark(const QString& resource, int side, int fallbackPx, QWidget* parent);

}  // namespace tvl

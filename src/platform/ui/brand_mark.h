#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace tvl {

// The brand mark at `side` pixels; a bolt of `fallbackPx` in the accent colour when the image cannot be loaded.
QWidget* createBrandMark(const QString& resource, int side, int fallbackPx, QWidget* parent);

// The window and task-bar icon: the brand mark drawn at every size a desktop asks a window for (16 to 256), each
// scaled down from the nearest larger packaged mark so that small sizes stay sharp. Null when no mark loads.
QIcon brandIcon();
inline constexpr int kBrandIconSizes[] = {16, 20, 22, 24, 32, 40, 48, 64, 96, 128, 256};

}  // namespace tvl

#pragma once

#include <QString>

class QWidget;

namespace tvl {

// The brand mark at `side` pixels; a bolt of `fallbackPx` in the accent colour when the image cannot be loaded.
QWidget* createBrandMark(const QString& resource, int side, int fallbackPx, QWidget* parent);

// Makes the window and task-bar icon on a worker thread and, once it is made, gives it to the application, whose
// windows take it: the brand mark drawn at every size a desktop asks a window for (16 to 256), each scaled down from
// the nearest larger packaged mark so that small sizes stay sharp; nothing when no mark loads. Decoding and scaling
// the marks, and handing a window its icon, is work a window's first frame need not wait for.
void applyBrandIconWhenMade();
// Until `window` is first shown on the screen, an icon made meanwhile waits, and follows from the turn after that
// first frame: handing the window system every size of the icon converts and sends each image, work that would
// otherwise fall in the first frame's way. A window deleted before it was shown holds nothing back.
void holdBrandIconUntilShown(QWidget* window);
inline constexpr int kBrandIconSizes[] = {16, 20, 22, 24, 32, 40, 48, 64, 96, 128, 256};

}  // namespace tvl

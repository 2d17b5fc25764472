#pragma once

// Reading the pictures the attachment store keeps, for screens that show them. Decoding runs on a worker thread,
// within the store's size cap and decoding allocation limit, and a file that is missing, too large or no picture
// gives a null image rather than an error: a screen shows its placeholder for it.

#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

#include <exception>

namespace tvl {

// The picture scaled to cover a square of `side` pixels and cut to it. Synchronous; call it on a worker thread.
QImage readCoverSquare(const QString& file, int side);
// The picture scaled down (never up) to fit inside `bounds`, keeping its aspect ratio; an invalid `bounds` reads it
// at its own size. Synchronous; call it on a worker thread.
QImage readFitted(const QString& file, QSize bounds = {});

// The same, run on a worker thread.
QFuture<QImage> loadCoverSquare(QString file, int side);
QFuture<QImage> loadFitted(QString file, QSize bounds = {});

// What a failed photo import says: a picture that cannot be read gets one fixed sentence, a failure to store it
// names why.
QString photoAddFailureText(std::exception_ptr error);

}  // namespace tvl

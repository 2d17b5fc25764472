#pragma once

// The one answer of a dialog that asks for a value: the returned function closes the dialog and hands `answer` its
// result, once; Escape, a click beside the dialog or a later call hand over nothing more (a close without a choice
// answers none).
//
//     const auto finish = answerOnce<QString>(dialog, std::move(answer));
//     dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [finish] { finish(std::nullopt); });

#include "platform/ui/overlay_host.h"

#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace tvl {

template <class T>
std::function<void(std::optional<T>)> answerOnce(TvlDialog* dialog, std::function<void(std::optional<T>)> answer) {
    QPointer<TvlDialog> guard(dialog);
    auto reply = std::make_shared<std::function<void(std::optional<T>)>>(std::move(answer));
    auto done = std::make_shared<bool>(false);
    std::function<void(std::optional<T>)> finish = [guard, reply, done](std::optional<T> result) {
        if (*done) return;
        *done = true;
        if (guard) guard->close();
        (*reply)(std::move(result));
    };
    QObject::connect(dialog, &ModalLayer::finished, dialog, [finish](const QVariant&) { finish(std::nullopt); });
    return finish;
}

}  // namespace tvl

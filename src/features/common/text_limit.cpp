#include "features/common/text_limit.h"

#include "platform/ui/labels.h"

#include <QLabel>
#include <QLineEdit>

namespace tvl {

QString oneLineLimitText(int limit) {
    return QStringLiteral("Up to ") + QString::number(limit) + QStringLiteral(" characters.");
}

void limitOneLineText(QLineEdit& field, QLabel& message, int limit) {
    field.setMaxLength(limit);
    message.setTextFormat(Qt::PlainText);
    reserveMessageLine(message);
    const auto show = [&field, &message, limit] {
        const QString text = field.text();
        // A paste cut at the limit may end in the first half of a character outside the basic plane: drop it.
        if (text.size() == limit && text.back().isHighSurrogate()) {
            field.setText(text.chopped(1));
            return;  // setText runs this again for the shorter text
        }
        const bool full = text.size() >= limit;
        if (full) message.setText(oneLineLimitText(limit));
        message.setVisible(full);
    };
    QObject::connect(&field, &QLineEdit::textChanged, &message, show);
    show();
}

}  // namespace tvl

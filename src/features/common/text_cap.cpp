/*
 * Keeps a line edit within a cap by checking its text after each change, and shows or hides the
 * reason label to match.
 */
#include "features/common/text_cap.h"

#include "platform/text/text_cut.h"
#include "platform/ui/labels.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace tvl {

QString textCapReason(int cap) { return QString::number(cap) + QStringLiteral(" characters at most."); }

void capOneLineText(QLineEdit* field, QLabel* reason, int cap) {
    reason->setText(textCapReason(cap));
    reason->setTextFormat(Qt::PlainText);
    reserveMessageLine(*reason);
    reason->hide();
    QPointer<QLabel> shown(reason);
    auto check = [field, shown, cap] {
        const QString text = field->text();
        if (text.size() > cap) {
            // Read before setText, which moves the cursor to the end: with a cap of 160 a cursor
            // at 40 stays there.
            const int cursor = field->cursorPosition();
            const QString kept = leftWithoutSplitting(text, cap);
            field->setText(kept);
            field->setCursorPosition(std::min(cursor, static_cast<int>(kept.size())));
        }
        if (shown) shown->setVisible(field->text().size() >= cap);
    };
    QObject::connect(field, &QLineEdit::textChanged, field, check);
    // Text already in the field is checked too.
    check();
}

}  // namespace tvl

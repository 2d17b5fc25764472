#pragma once

#include "platform/ui/icons.h"

#include <QAbstractButton>

namespace tvl {

// A large checkable card: an icon, a title and a wrapped description, tinted and outlined in the accent colour
// (over 160 ms) while checked, with a check mark at the right. Enter and Return click it.
class ChoiceCard final : public QAbstractButton {
public:
    ChoiceCard(const QString& glyph, const QString& title, const QString& description, QWidget* parent);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return QSize(480, heightForWidth(480)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TvlIcon glyph_;
    QString title_;
    QString description_;
    double look_ = 0;
};

}  // namespace tvl

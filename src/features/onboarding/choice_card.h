#pragma once

#include "platform/ui/icons.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace tvl {

// A large checkable card: an icon, a title and a wrapped description, tinted and outlined in the accent colour
// (over 160 ms) while checked, with a check mark at the right. Enter and Return click it.
class ChoiceCard final : public QAbstractButton {
public:
    ChoiceCard(const QString& glyph, const QString& title, const QString& description, QWidget* parent);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return QSize(480, heightForWidth(480)); }
    // How far the card has come to its selected look, 0 (not selected) to 1 (selected); it heads for the checked
    // state however that was set, so the look follows the model and not only the user's clicks.
    double selectedLook() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    TvlIcon glyph_;
    QString title_;
    QString description_;
    void followCheckState();

    QVariantAnimation* lookAnimation_;
    double look_ = 0;
};

}  // namespace tvl

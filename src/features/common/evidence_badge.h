#pragma once

// The small pill that says how strong the evidence behind a statement or a figure is: the grade's label in the
// grade's colour on a faint fill of it, with the grade explained in its tooltip and its accessible name.

#include "domain/evidence/evidence.h"
#include "tvl_enums.g.h"

#include <QFont>
#include <QStaticText>
#include <QWidget>

namespace tvl {

// The badge's texts and colour of one grade.
struct EvidenceBadgeText {
    QString label;
    QString description;
};
EvidenceBadgeText evidenceBadgeText(EvidenceStrengthValue strength);
// The palette colour a grade is drawn in, from the applied theme.
QColor evidenceColor(EvidenceStrengthValue strength);
// The stored grade at the same position as a computed figure's strength.
EvidenceStrengthValue evidenceStrengthValueOf(EvidenceStrength strength);

class EvidenceStrengthBadge final : public QWidget {
    Q_OBJECT
public:
    explicit EvidenceStrengthBadge(EvidenceStrengthValue strength, QWidget* parent = nullptr);

    EvidenceStrengthValue strength() const { return strength_; }
    QString label() const { return text_.label; }
    // The palette colour the grade is drawn in.
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    EvidenceStrengthValue strength_;
    EvidenceBadgeText text_;
    // The label shaped once for the font it is shown in: a page of articles repaints dozens of badges at a time,
    // and drawing the text afresh would shape it again for each of them at every paint.
    mutable QStaticText shaped_;
    mutable QFont shapedFont_;
    mutable int shapedWidth_ = -1;
    // `shaped_` and `shapedWidth_` for `font`.
    void shape(const QFont& font) const;
};

}  // namespace tvl

#pragma once

// The small pill that says how strong the evidence behind a statement or a figure is: the grade's label in the
// grade's colour on a faint fill of it, with the grade explained in its tooltip and its accessible name.

#include "domain/evidence/evidence.h"
#include "tvl_enums.g.h"

#include <QWidget>

namespace tvl {

// The badge's texts and colour of one grade.
struct EvidenceBadgeText {
    QString label;
    QString description;
};
EvidenceBadgeText evidenceBadgeText(EvidenceStrengthValue strength);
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
};

}  // namespace tvl

/*
 * Builds the icon-and-text row, which comes back without a parent: the caller must add it to a
 * layout, while both labels already belong to the given widget.
 */
#include "features/onboarding/onboarding_widgets.h"

#include "platform/ui/labels.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tvl {

QHBoxLayout* iconTextRow(const QString& glyph, ColorRole glyphColour, int glyphPx, const QString& text,
                         ColorRole textColour, QWidget* parent) {
    auto* row = new QHBoxLayout();
    // Larger icons get a wider gap: 24 px gives 12, 20 px gives 10.
    row->setSpacing(glyphPx >= 24 ? 12 : 10);
    row->addWidget(glyphLabel(glyph, glyphColour, glyphPx, parent), 0, Qt::AlignTop);
    row->addWidget(new StyledLabel(text, &TvlTextTheme::bodySmall, textColour, parent), 1);
    return row;
}

}  // namespace tvl

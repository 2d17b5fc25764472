/*
 * Stacks a glyph, a title, a text and a note in an inner column, which setCentredColumn() places
 * in the widget at no more than maxWidth. The constructor makes the three lines once and the
 * setters change them in place, hiding a line whose text is empty, while the glyph label is
 * deleted and built anew when its name changes. Actions are appended below whatever the column
 * already holds.
 */
#include "platform/ui/empty_state.h"

#include "platform/ui/centred_column.h"
#include "platform/ui/labels.h"
#include "platform/ui/text_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kEmptyStateSpacing = 8;

StyledLabel* emptyStateLine(const QString& text, TextStyleRole style, ColorRole colour, QWidget* parent,
                            const QString& name) {
    auto* label = new StyledLabel(text, style, colour, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // A hidden widget takes no room in a box layout, so an empty line leaves no gap. The note is
    // built with no text and therefore starts hidden.
    label->setVisible(!text.isEmpty());
    return label;
}

}  // namespace

EmptyState::EmptyState(const QString& glyph, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent), column_(new QWidget(this)) {
    const QString name = QStringLiteral("emptyState");
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kEmptyStateSpacing);
    title_ = emptyStateLine(title, &TvlTextTheme::titleLarge, &TvlPalette::text, column_, name + QStringLiteral("Title"));
    text_ = emptyStateLine(text, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, column_, name + QStringLiteral("Text"));
    note_ = emptyStateLine({}, &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, column_, name + QStringLiteral("Note"));
    layout_->addWidget(title_);
    layout_->addWidget(text_);
    layout_->addWidget(note_);
    setGlyph(glyph);
    // The column is measured at the width it is given, up to its maximum, and centred in the rest.
    setCentredColumn(this, column_, maxWidth, {});
}

// The height is worked out for the same width that is hinted, since the wrapped lines need more
// height in a narrower column.
QSize EmptyState::sizeHint() const { return {maxWidth, heightForWidth(maxWidth)}; }

void EmptyState::setPartNames(const QString& prefix) {
    title_->setObjectName(prefix + QStringLiteral("Title"));
    text_->setObjectName(prefix + QStringLiteral("Text"));
    note_->setObjectName(prefix + QStringLiteral("Note"));
}

void EmptyState::setGlyph(const QString& glyph) {
    // The check on glyph_ lets the first call through while both names are still empty; it then
    // ends at the empty test below without making a label.
    if (glyph == glyphName_ && glyph_) return;
    glyphName_ = glyph;
    delete glyph_;
    glyph_ = nullptr;
    if (glyph.isEmpty()) return;
    glyph_ = glyphLabel(glyph, &TvlPalette::textSubtle, glyphPx, column_);
    // Index 0 keeps the glyph above the title even when it is set after actions were added.
    layout_->insertWidget(0, glyph_, 0, Qt::AlignHCenter);
}

void EmptyState::setTitle(const QString& title) {
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
}

void EmptyState::setText(const QString& text) {
    text_->setText(text);
    text_->setVisible(!text.isEmpty());
}

void EmptyState::setNote(const QString& note) {
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

void EmptyState::addAction(QWidget* action) {
    action->setParent(column_);
    // Comes on top of the layout's own spacing, so an action stands 8 + 8 = 16 pixels below the
    // line before it.
    layout_->addSpacing(kEmptyStateSpacing);
    layout_->addWidget(action, 0, Qt::AlignHCenter);
    // setParent() hides a widget, so it has to be shown again.
    action->show();
}

}  // namespace tvl

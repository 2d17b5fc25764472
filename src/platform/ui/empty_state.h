#pragma once

// What a page or a list shows while it has nothing to show: an icon over a title, a text and optionally a note,
// centred in a column at most 520 wide. The column is measured at the width it is given, so its wrapped lines are
// never cut off, also when a layout centres it.

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tvl {

class EmptyState final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 520;
    static constexpr int glyphPx = 48;

    // The parts are named emptyStateTitle, emptyStateText and emptyStateNote until setPartNames() says otherwise.
    EmptyState(const QString& glyph, const QString& title, const QString& text, QWidget* parent = nullptr);

    // Names the parts <prefix>Title, <prefix>Text and <prefix>Note.
    void setPartNames(const QString& prefix);

    void setGlyph(const QString& glyph);
    void setTitle(const QString& title);
    void setText(const QString& text);
    // A smaller, fainter line under the text; empty hides it.
    void setNote(const QString& note);
    // A widget under the text (a button), centred; the state owns it.
    void addAction(QWidget* action);

    QLabel* titleLabel() const { return title_; }
    QLabel* textLabel() const { return text_; }
    QLabel* noteLabel() const { return note_; }

    // As wide as the column may be, so a layout that centres the state by alignment gives it the width its height
    // was measured at.
    QSize sizeHint() const override;

private:
    QWidget* column_;
    QVBoxLayout* layout_;
    QLabel* glyph_ = nullptr;
    QLabel* title_;
    QLabel* text_;
    QLabel* note_;
    QString glyphName_;
};

}  // namespace tvl

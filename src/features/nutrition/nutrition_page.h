#pragma once

// Pieces the nutrition pages share: labels in the theme's styles, counted words, the date forms of the nutrition
// pages, and the page frame.

#include "platform/reactive/provider_scope.h"
#include "features/common/record_page.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/retired_widgets.h"
#include "platform/ui/text_style.h"

#include <QCoreApplication>
#include <QDate>
#include <QFuture>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tvl {


// "3 days", "1 meal".
QString countedWords(int count, const QString& word);

// Pops `page` with `result` when it is the top page pushed on its stack; returns whether it did.
bool popPageIfTop(QWidget* page, const QVariant& result = {});

// A full page of the nutrition area: the record page frame (an app bar with a way back while pushed, Escape to go
// back, the page background, a progress ring, a centred message or the scrolling content, an optional floating
// button) with the message in the medium body style. The states' widgets are named after `name` ("<name>Message",
// "<name>Scroll"); the bar is "appBar". The column has no margins of its own: a page shows a made column
// (cardColumn) or sets them.
class NutritionPage : public RecordPage {
    Q_OBJECT
public:
    NutritionPage(ProviderScope& scope, const QString& name, QWidget* parent = nullptr);
};

// A clickable card of a list page: a title over a status line and, after them, whatever a subclass adds to row().
// A click calls `open` with the card's key; subclasses fill the status line from their own providers.
class ListEntryCard : public ConsumerWidget {
    Q_OBJECT
public:
    struct Names {
        QString card;    // the widget, usually with the key appended
        QString title;   // the title label
        QString status;  // the status line
    };
    ListEntryCard(ProviderScope& scope, const Names& names, const QString& key, const QString& title,
                  StyledLabel::Style statusStyle, std::function<void(const QString&)> open, QWidget* parent);

protected:
    QWidget* card() const { return card_; }
    QHBoxLayout* row() const { return row_; }
    QLabel* status() const { return status_; }

private:
    QWidget* card_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QLabel* status_ = nullptr;
};

// The content of a list page for StatePage::showContent(QWidget*): `fill` adds the cards to the column, which keeps room at its
// end for the floating button.
QWidget* cardColumn(const std::function<void(QWidget* parent, QVBoxLayout* column)>& fill);

// A dialog that asks for one line of text: a label above the field, "Cancel" and a confirming filled button. The
// field is named name + "Field", the buttons name + "Cancel" and name + "Confirm". The answer is the text (trimmed
// when asked), or none for "Cancel" or a click outside.
struct TextPrompt {
    QString name;
    QString title;
    QString label;
    QString placeholder;
    QString confirmLabel;
    bool trimmed = true;
    int maxChars = 200;
};
void askForText(QWidget* from, const TextPrompt& prompt, std::function<void(std::optional<QString>)> answer);

}  // namespace tvl

#pragma once

// Pieces the diet plan and fasting pages share: labels in the theme's styles, counted words, the date forms of the
// nutrition pages, a page that paints its background and carries a floating button, and the body of a page that
// loads.

#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/retired_widgets.h"
#include "platform/ui/text_style.h"

#include <QCoreApplication>
#include <QDate>
#include <QFuture>
#include <QPointer>
#include <QStackedWidget>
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

class AppBar;
class ExtendedFab;

// "3 days", "1 meal".
QString countedWords(int count, const QString& word);

// Pops `page` with `result` when it is the top page pushed on its stack; returns whether it did.
bool popPageIfTop(QWidget* page, const QVariant& result = {});

// A full page of the nutrition area: an app bar with a way back while pushed, the page background, Escape to go
// back, and an optional extended floating button kept in the bottom right corner.
class NutritionPage : public ConsumerWidget {
public:
    explicit NutritionPage(ProviderScope& scope, QWidget* parent = nullptr);

    AppBar* appBar() const { return appBar_; }
    ExtendedFab* fab() const { return fab_; }

protected:
    // Sets the floating button (the page owns it).
    void setFab(ExtendedFab* fab);
    QVBoxLayout* pageLayout() const { return layout_; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeFab();

    AppBar* appBar_ = nullptr;
    ExtendedFab* fab_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

// The body of a page that loads: a centred progress indicator, a centred message (an error's text can be selected)
// or the scrolling content, which keeps room at its end for a floating button.
class PageBody final : public QStackedWidget {
    Q_OBJECT
public:
    // `name` names the message label (name + "Message") and the scroll area (name + "List") for tests.
    explicit PageBody(const QString& name, QWidget* parent = nullptr);

    void showLoading();
    void showMessage(const QString& text, bool selectable = false);
    // Shows `content` (the body takes it) in place of the content before, keeping the scroll position.
    void showContent(QWidget* content);
    QWidget* content() const { return content_; }
    bool showsContent() const { return currentIndex() == 2; }
    QLabel* message() const { return message_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPointer<QWidget> content_;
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

// The content of a list page for PageBody::showContent: `fill` adds the cards to the column, which keeps room at its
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

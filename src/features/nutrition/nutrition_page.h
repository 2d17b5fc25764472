#pragma once

// Pieces the diet plan and fasting pages share: labels in the theme's styles, counted words, the date forms of the
// nutrition pages and a page that paints its background and carries a floating button.

#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"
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

class QLabel;
class QVBoxLayout;

namespace tvl {

class AppBar;
class ExtendedFab;

// A plain-text, word-wrapped label in a style and colour of the theme, named for tests.
StyledLabel* nutritionLabel(const QString& text, StyledLabel::Style style, StyledLabel::Role color, QWidget* parent,
                            const QString& name = {});
// "3 days", "1 meal".
QString countedWords(int count, const QString& word);
// "14 December 2026".
QString longDate(const QDate& date);
// "16 Dec 2026".
QString dateWithYear(const QDate& date);
// A whole number, halves away from zero: "143".
QString wholeText(double value);

// The future as it is, except that a failure first calls `release` (on the UI thread, while `owner` exists), so a
// sheet that went busy for it gives its controls back before the failure is shown.
template <class T, class Owner>
QFuture<T> releaseOnFailure(QFuture<T> future, QPointer<Owner> owner, std::function<void()> release) {
    return future.then(QCoreApplication::instance(), [owner, release = std::move(release)](QFuture<T> f) {
        try {
            if constexpr (std::is_void_v<T>) {
                f.waitForFinished();
            } else {
                return f.result();
            }
        } catch (...) {
            if (owner) release();
            throw;
        }
    });
}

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

}  // namespace tvl

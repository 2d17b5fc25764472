#pragma once

// The pages shown before the shell: the splash (brand mark, a thin progress bar, an optional message) and the
// start-up failure page.

#include <QWidget>

#include <optional>

class QLabel;

namespace tvl {

class LinearProgress;

class SplashPage final : public QWidget {
    Q_OBJECT
public:
    explicit SplashPage(QWidget* parent = nullptr);

    // The bar's fraction; none (or 0) runs it indeterminate.
    void setProgress(std::optional<double> fraction);
    // The line under the bar; none hides it.
    void setMessage(std::optional<QString> message);
    // What assistive technology reads for the bar.
    void setBarLabel(const QString& label);

    LinearProgress* bar() const { return bar_; }
    std::optional<QString> message() const { return message_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    LinearProgress* bar_;
    QWidget* gap_;
    QLabel* messageLabel_;
    std::optional<QString> message_;
};

// "Tarvolin could not open its database": no control of any kind, no error text.
class StartupFailurePage final : public QWidget {
    Q_OBJECT
public:
    explicit StartupFailurePage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    QLabel* icon_;
    QLabel* title_;
    QLabel* body_;
    QLabel* advice_;
};

}  // namespace tvl

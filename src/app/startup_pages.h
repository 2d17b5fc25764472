#pragma once

// The pages shown before the shell: the splash (brand mark, a thin progress bar, an optional message) and the
// start-up failure page.

#include <QWidget>

#include <exception>
#include <optional>

class QLabel;
class QVBoxLayout;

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

// What the start-up failure page says: the headline, what happened, what to do, and the file or folder concerned.
struct StartupFailureText {
    QString title;
    QString body;
    QString advice;
    std::optional<QString> path;
    bool operator==(const StartupFailureText&) const = default;
};

// The texts for the failure `error`: a DatabaseOpenError is worded by its problem, anything else (and an unknown
// problem) gets the general texts.
StartupFailureText startupFailureText(std::exception_ptr error);

// "Tarvolin could not open its database", then what happened and what to do. No control of any kind; its labels
// wrap and grow to their text at any width.
class StartupFailurePage final : public QWidget {
    Q_OBJECT
public:
    explicit StartupFailurePage(const StartupFailureText& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();

    QVBoxLayout* outer_;
    QLabel* icon_;
};

}  // namespace tvl

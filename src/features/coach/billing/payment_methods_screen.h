#pragma once

// The ways the coach takes payment: a card per method with its handle, link and instructions, a sheet to add,
// edit or remove one, and a dialog that shows a method's QR code for a client to scan. Tarvolin takes no payment:
// a method is only what the coach typed.

#include "data/repositories/coaching/payment_method_repository.h"
#include "platform/ui/consumer_widget.h"

#include <QHash>
#include <QPointer>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tvl {

class AppBar;
class BottomSheet;
class ExtendedFab;
class QrCode;
class TvlDialog;

// A QR code painted crisp on white: whole-pixel modules with no smoothing and a quiet zone of four modules. It is
// at least `side` pixels square, and larger when a long payload needs more room to keep modules of three pixels.
// A payload too long for any code leaves the square blank.
class QrCodeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 220;
    static constexpr int minModulePx = 3;

    explicit QrCodeView(const QString& payload, QWidget* parent = nullptr);
    ~QrCodeView() override;
    bool hasCode() const;
    int modulePx() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<QrCode> code_;
};

// Shows the method's code; nothing when the method has no payload.
TvlDialog* showPaymentQr(QWidget* context, const PaymentMethod& method);

class PaymentMethodsScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit PaymentMethodsScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~PaymentMethodsScreen() override;

    AppBar* appBar() const { return appBar_; }
    ExtendedFab* addButton() const { return fab_; }
    // The cards shown, in order, by method uuid.
    QStringList shownMethods() const;
    QWidget* card(const QString& methodUuid) const { return cards_.value(methodUuid); }
    QString message() const;

    // Opens the sheet for `method`, or for a new one.
    void edit(const std::optional<PaymentMethod>& method);

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeCard(const PaymentMethod& method);

    AppBar* appBar_;
    ExtendedFab* fab_;
    QLabel* message_;
    QLabel* nothing_;
    QVBoxLayout* cardsColumn_;
    QHash<QString, QWidget*> cards_;
    QList<PaymentMethod> shown_;
};

}  // namespace tvl

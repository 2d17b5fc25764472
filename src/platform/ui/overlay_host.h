#pragma once

// Modal dialogs, bottom sheets and snack bars drawn inside the main window rather than as windows of their own.
// Keeping them in the window lets a window-wide overlay (the keyboard focus outline) stay on top of them: every
// layer announces itself through OverlayHost::layerAdded so such an overlay can raise itself again.

#include "platform/ui/button.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;
class QHBoxLayout;
class QVariantAnimation;

namespace tvl {

class OverlayHost;

// A full-window layer: a scrim with one panel on it. Modal while shown: it takes the keyboard focus into its
// panel, keeps Tab inside, and gives the focus back to where it was when it closes.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    static constexpr int scrimFadeMs = 150;

    ~ModalLayer() override;

    // Escape and a click on the scrim dismiss the layer (finished with an invalid result) unless turned off.
    void setDismissible(bool dismissible) { dismissible_ = dismissible; }
    bool isDismissible() const { return dismissible_; }
    // Closes the layer once; later calls do nothing.
    void close(const QVariant& result = {});
    bool isClosing() const { return closing_; }
    // The rounded box the content sits in.
    QWidget* panel() const { return panel_; }
    double scrimOpacity() const { return scrimOpacity_; }

Q_SIGNALS:
    void finished(const QVariant& result);

protected:
    // The panel is a rounded box in surfaceRaised; `squareBottom` leaves its bottom corners square.
    ModalLayer(QWidget* window, int radius, bool squareBottom);
    // Places the panel inside rect().
    virtual void layoutPanel() = 0;
    // Moves the focus to the first control of the panel (or the layer itself when it has none).
    virtual void focusFirst();
    // Widgets inside the layer that Tab can reach, in focus-chain order.
    QList<QWidget*> tabStops() const;
    void dismiss();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    friend class OverlayHost;
    void open();

    QWidget* panel_;
    QPointer<QWidget> previousFocus_;
    QVariantAnimation* fade_ = nullptr;
    double scrimOpacity_ = 0.0;
    bool dismissible_ = true;
    bool closing_ = false;
    bool pressOnScrim_ = false;
};

// A centred dialog: title, content and a row of buttons at the bottom.
class TvlDialog final : public ModalLayer {
    Q_OBJECT
public:
    // primary: filled, pressed by Enter anywhere in the dialog. secondary: outlined. text: a text button. danger:
    // filled in the danger colour; Enter does not press it unless it has the focus.
    enum class Role { primary, secondary, text, danger };

    // A button in the action row. Without `onClick` the button closes the dialog with its index in the row as the
    // result; with it, `onClick` decides and calls close() itself.
    TvlButton* addButton(const QString& text, Role role, std::function<void()> onClick = {});
    QList<TvlButton*> buttons() const { return buttons_; }
    // The button Enter presses when the focus is on no button of the dialog (the first enabled primary one when
    // none is set), which also takes the focus: a question whose yes cannot be undone makes its no the default.
    void setDefaultButton(TvlButton* button);
    TvlButton* defaultButton() const { return default_; }
    QWidget* content() const { return content_; }

    static constexpr int maxWidth = 560;

protected:
    void layoutPanel() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class OverlayHost;
    TvlDialog(QWidget* window, QWidget* content, const QString& title);
    // What Enter presses when the focus is on no button of the dialog, or nullptr.
    TvlButton* enterButton() const;

    QWidget* content_;
    QLabel* title_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
    QList<TvlButton*> buttons_;
    QPointer<TvlButton> default_;
};

struct BottomSheetOptions {
    bool dragHandle = true;
    bool scrollable = true;
    int maxWidth = 640;
};

// A sheet anchored to the bottom edge that slides up over the scrim. A scrollable sheet keeps its actions in view:
// when it is taller than it may be and its content's column ends in a row of the kit's buttons (a lone button, or a
// row of buttons and space), that row moves under the scrolled part, so the sheet still shows its Save; once the
// whole content fits again, the row goes back to its place in the content.
class BottomSheet final : public ModalLayer {
    Q_OBJECT
public:
    QWidget* content() const { return content_; }
    // The row of actions kept under the scrolled part, or nullptr while it is in the content (or there is none).
    QWidget* actions() const { return movedAt_ >= 0 ? footer_ : nullptr; }
    // How far the sheet has come up, 0 (hidden below the edge) to 1 (fully shown).
    double slide() const { return slide_; }

    static constexpr int slideMs = 200;

protected:
    void layoutPanel() override;

private:
    friend class OverlayHost;
    BottomSheet(QWidget* window, QWidget* content, const BottomSheetOptions& options);
    int naturalHeight(int width) const;
    // Moves the content's closing row of buttons into the footer while the sheet is taller than `limit` at `width`,
    // and back once it fits.
    void fitActions(int width, int limit);
    void dragBy(int dy);
    void endDrag();
    void animateSlide(double to);

    QWidget* content_;
    BottomSheetOptions options_;
    QWidget* handle_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* footer_ = nullptr;
    // Where the moved row stood in the content's column, and how it was aligned; -1 while it is there.
    int movedAt_ = -1;
    Qt::Alignment movedAlignment_;
    QVariantAnimation* slider_ = nullptr;
    double slide_ = 0.0;
    int drag_ = 0;
};

struct TopPanelOptions {
    int maxWidth = 560;
    int maxHeight = 520;
    int sideInset = 16;      // window space kept free beside the panel
    int verticalInset = 56;  // above the panel, and the least kept free below it
};

// A panel hung from the top centre of the window, as wide as it may be and as tall as its content (a search
// box whose results come and go under it).
class TopPanel final : public ModalLayer {
    Q_OBJECT
public:
    QWidget* content() const { return content_; }
    // Sizes the panel to its content again (the content changed its size hint while shown).
    void fitContent() { layoutPanel(); }

protected:
    void layoutPanel() override;
    bool event(QEvent* event) override;

private:
    friend class OverlayHost;
    TopPanel(QWidget* window, QWidget* content, const TopPanelOptions& options);

    QWidget* content_;
    TopPanelOptions options_;
};

// A menu opened at the control that asked for it: a raised box under the control (above it when there is no room
// below), its right edge on the control's, over the page without dimming it. Escape, a click beside it or a choice
// close it.
class AnchoredMenu final : public ModalLayer {
    Q_OBJECT
public:
    QWidget* content() const { return content_; }
    QWidget* anchor() const { return anchor_; }

protected:
    void layoutPanel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class OverlayHost;
    AnchoredMenu(QWidget* window, QWidget* content, QWidget* anchor);

    QWidget* content_;
    QPointer<QWidget> anchor_;
};

struct SnackBarOptions {
    QString actionLabel;
    std::function<void()> action;
    int durationMs = 4000;
};

// The overlays of one window. Created on first use and owned by the window.
class OverlayHost final : public QObject {
    Q_OBJECT
public:
    static OverlayHost& of(QWidget* anyWidgetInWindow);

    // The dialog takes ownership of `content` and shows at once.
    TvlDialog* showDialog(QWidget* content, const QString& title = {});
    BottomSheet* showBottomSheet(QWidget* content, const BottomSheetOptions& options = {});
    TopPanel* showTopPanel(QWidget* content, const TopPanelOptions& options = {});
    AnchoredMenu* showMenu(QWidget* content, QWidget* anchor);
    // A short message near the bottom edge; replaces the one shown. Not modal.
    void showSnackBar(const QString& message, const SnackBarOptions& options = {});

    QWidget* window() const { return window_; }
    QWidget* currentSnackBar() const { return snackBar_; }
    // The open modal layers, bottom first.
    QList<ModalLayer*> modalLayers() const;

    static constexpr int snackBarMargin = 16;
    static constexpr int snackBarMaxWidth = 560;
    static constexpr int snackBarFadeMs = 150;

Q_SIGNALS:
    // After a layer (modal or snack bar) was shown and raised.
    void layerAdded(QWidget* layer);
    void layerRemoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayHost(QWidget* window);
    void addModal(ModalLayer* layer);
    void removeModal(ModalLayer* layer);
    void placeSnackBar();
    void hideSnackBar();
    void guardFocus(QWidget* now);
    friend class ModalLayer;

    QWidget* window_;
    QList<QPointer<ModalLayer>> modals_;
    QPointer<QWidget> snackBar_;
};

}  // namespace tvl

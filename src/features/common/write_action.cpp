#include "features/common/write_action.h"

#include "platform/log_failure.h"
#include "platform/text/error_text.h"
#include "platform/ui/overlay_host.h"

#include <QApplication>

namespace tvl::detail {

namespace {

// How many running actions hold a control, and whether the first of them disabled it.
constexpr const char* kHolds = "tvlActionHolds";
constexpr const char* kDisabledByAction = "tvlDisabledByAction";

bool containsFocus(QWidget* control, QWidget* focus) {
    return focus && (focus == control || control->isAncestorOf(focus));
}

}  // namespace

RunningAction::RunningAction(OverlayHost& host, const ActionControls& controls)
    : host_(&host), busyOwner_(controls.busyOwner()), mark_(controls.mark()), until_(controls.until()) {
    if (busyOwner_ && mark_) mark_(true);
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* control : controls.controls()) {
        if (!control) continue;
        if (containsFocus(control, focus)) focused_ = focus;
        const int holds = control->property(kHolds).toInt();
        if (holds == 0) {
            // Enabled in its own right: a parent's state is not the action's business.
            const bool enabled = !control->testAttribute(Qt::WA_ForceDisabled);
            control->setProperty(kDisabledByAction, enabled);
            if (enabled) control->setEnabled(false);
        }
        control->setProperty(kHolds, holds + 1);
        held_ << control;
    }
    // Disabling the focused control hands the focus on; where it went is where it may be taken back from.
    if (focused_) focusMovedTo_ = QApplication::focusWidget();
}

RunningAction::~RunningAction() { release(true); }

void RunningAction::release(bool failed) {
    if (released_) return;
    released_ = true;
    if (busyOwner_ && mark_ && (failed || until_ == BusyUntil::end)) mark_(false);
    for (const QPointer<QWidget>& control : held_) {
        if (!control) continue;
        const int holds = control->property(kHolds).toInt() - 1;
        control->setProperty(kHolds, holds > 0 ? QVariant(holds) : QVariant());
        if (holds <= 0 && control->property(kDisabledByAction).toBool()) {
            control->setProperty(kDisabledByAction, QVariant());
            control->setEnabled(true);
        }
    }
    if (focused_ && focused_->isEnabled() && focused_->isVisible() && QApplication::focusWidget() == focusMovedTo_)
        focused_->setFocus(Qt::OtherFocusReason);
}

void RunningAction::succeeded() { release(false); }

void RunningAction::failed(std::exception_ptr error) {
    release(true);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        logFailure("A write", e);
    } catch (...) {
        logFailure("A write");
    }
    if (host_) host_->showSnackBar(errorText(error));
}

}  // namespace tvl::detail

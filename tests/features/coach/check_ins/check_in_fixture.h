#pragma once

// A page window over a fresh coach workspace (no coach profile) for the check-in and intake screens, with the
// reads the tests check against: rows and counts straight from the database.

#include "features/coach/check_ins/check_in_field_input.h"
#include "platform/ui/overlay_host.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_providers.h"
#include "support/page_window.h"
#include "support/screen_check.h"

#include <gtest/gtest.h>

#include <functional>

#include <QComboBox>

namespace tvl::test {

class CheckInWindowTest : public PageWindowTest {
protected:
    CoachActions& coach() { return *scope_->read(coachActionsProvider); }
    CoachBusinessActions& business() { return *scope_->read(coachBusinessActionsProvider); }

    qint64 count(const QString& table) {
        return await(db().run([table](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInteger();
        }));
    }
    QList<ClientCheckIn> checkIns() {
        TvlDatabase* d = &db();
        return await(d->run([d](Connection& c) { return c.select(d->clientCheckIns()).get(); }));
    }
    QList<Client> clients() {
        TvlDatabase* d = &db();
        return await(d->run([d](Connection& c) { return c.select(d->clients()).get(); }));
    }
    QList<CheckInTemplate> forms() {
        TvlDatabase* d = &db();
        return await(d->run([d](Connection& c) { return c.select(d->checkInTemplates()).get(); }));
    }

    // The dialog on top of the window, once one is there.
    TvlDialog* dialog() {
        TvlDialog* found = nullptr;
        waitUntil([&] {
            const QList<ModalLayer*> layers = host().modalLayers();
            found = layers.isEmpty() ? nullptr : qobject_cast<TvlDialog*>(layers.last());
            return found != nullptr;
        });
        if (!found) throw WidgetProblem(QStringLiteral("No dialog opened"));
        return found;
    }
    bool noDialog() {
        return waitUntil([&] { return host().modalLayers().isEmpty(); });
    }
    // The page on top of the stack as a W, once it is one.
    template <class W>
    W* top() {
        W* page = nullptr;
        waitUntil([&] { return (page = qobject_cast<W*>(stack_->top())) != nullptr; });
        if (!page) throw WidgetProblem(QStringLiteral("The page on top is not the one expected"));
        return page;
    }
    // Adds one question through the builder's dialog.
    void addQuestion(const QString& label, CheckInFieldType type, bool required, const QString& choices = {}) {
        clickShown(byName(stack_->top(), QStringLiteral("builderAdd")));
        TvlDialog* d = dialog();
        typeText(byName(d, QStringLiteral("questionText")), label);
        byName<QComboBox>(d, QStringLiteral("questionType"))
            ->setCurrentIndex(static_cast<int>(CheckInFieldTypes::all().indexOf(type)));
        if (!choices.isEmpty()) typeText(byName(d, QStringLiteral("questionChoices")), choices);
        if (required) click(byName(d, QStringLiteral("questionRequired")));
        click(d->buttons().at(1));
        if (!noDialog()) throw WidgetProblem(QStringLiteral("The question dialog stayed open"));
    }
    // Every size and theme of the page `make` builds, once `ready` holds, saved in `folder` and checked for cut
    // text, overlaps and controls Tab never reaches; `then` may open a layer over the page first.
    void shootEverySize(const QString& folder, const QString& name, const std::function<QWidget*()>& make,
                        const std::function<bool(QWidget*)>& ready, const std::function<void(QWidget*)>& then = {}) {
        for (const bool dark : {true, false}) {
            applyTheme(dark);
            for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
                window_->resize(size);
                QWidget* page = make();
                stack_->push(page);
                ASSERT_TRUE(waitUntil([&] { return ready(page); })) << name.toStdString();
                if (then) then(page);
                const QString shot = name + QStringLiteral("-%1x%2-%3")
                                                .arg(size.width())
                                                .arg(size.height())
                                                .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
                saveScreenshot(folder, shot);
                expectSoundScreen(*window_, shot);
                closeModalLayers();
                stack_->pop();
            }
        }
    }
    CheckInFieldInput* input(const QString& id) {
        return byName<CheckInFieldInput>(stack_->top(), QStringLiteral("checkInField_") + id);
    }
};

}  // namespace tvl::test

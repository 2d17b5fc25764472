#include "features/training/exercise_picker.h"

#include "platform/ui/list_model.h"
#include "platform/ui/overlay_host.h"
#include "state/training/training_providers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

namespace {

using ExerciseRows = WatchedListModel<ExerciseSummary>;

class SimpleExercisePicker final : public ExercisePicker {
public:
    explicit SimpleExercisePicker(ProviderScope& scope) : scope_(&scope) {}

    void pick(QWidget* from, Answer answer) override {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("exercisePicker"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto* search = new QLineEdit(content);
        search->setObjectName(QStringLiteral("exercisePickerSearch"));
        search->setPlaceholderText(QStringLiteral("Search exercises"));
        search->setAccessibleName(QStringLiteral("Search exercises"));
        search->setMaxLength(100);
        auto* list = new QListView(content);
        list->setObjectName(QStringLiteral("exercisePickerList"));
        list->setAccessibleName(QStringLiteral("Exercises"));
        list->setUniformItemSizes(true);
        list->setMinimumHeight(320);
        auto* model = new ExerciseRows([](const ExerciseSummary& s) { return s.uuid; },
                                       [](const ExerciseSummary& s, int role) -> QVariant {
                                           if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
                                               return s.name;
                                           if (role == Qt::UserRole) return s.uuid;
                                           return {};
                                       },
                                       list);
        list->setModel(model);
        column->addWidget(search);
        column->addWidget(list, 1);

        const std::shared_ptr<ExerciseRepository> repo = scope_->read(exerciseRepositoryProvider);
        auto query = [model, repo](const QString& text) {
            ExerciseQuery q;
            q.text = text;
            model->listenTo(repo->watch(q));
        };
        query(QString());
        QObject::connect(search, &QLineEdit::textChanged, model, query);

        TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("Add an exercise"));
        QPointer<TvlDialog> guard(dialog);
        auto choose = [guard](const QModelIndex& index) {
            if (guard && index.isValid()) guard->close(index.data(Qt::UserRole));
        };
        QObject::connect(list, &QListView::activated, dialog, choose);
        QObject::connect(search, &QLineEdit::returnPressed, dialog, [list, choose] {
            const QModelIndex current = list->currentIndex();
            choose(current.isValid() ? current : list->model()->index(0, 0));
        });
        dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
            if (guard) guard->close();
        });
        QObject::connect(dialog, &ModalLayer::finished, dialog, [answer](const QVariant& result) {
            const QString uuid = result.toString();
            answer(uuid.isEmpty() ? QStringList() : QStringList{uuid});
        });
        search->setFocus();
    }

private:
    ProviderScope* scope_;
};

}  // namespace

std::shared_ptr<ExercisePicker> makeSimpleExercisePicker(ProviderScope& scope) {
    return std::make_shared<SimpleExercisePicker>(scope);
}

const Provider<std::shared_ptr<ExercisePicker>> exercisePickerProvider(
    "exercisePickerProvider", [](Ref& ref) { return makeSimpleExercisePicker(ref.scope()); });

}  // namespace tvl

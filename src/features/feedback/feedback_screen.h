#pragma once

// Feedback a coach sent as a package file, on the coached person's side: the list of the packages stored here
// (opening a file stores it), and one package's page, where it is marked read or unread, archived or brought back,
// and deleted. A package's texts are the coach's words, shown as plain text.

#include "features/common/record_page.h"
#include "features/common/state_page.h"
#include "data/transfer/feedback_package.h"
#include "coaching_tables.g.h"

#include <QHash>

#include <optional>

namespace tvl {

class TvlButton;

// "Comment", "On an exercise", "On your progress", "Suggestion", "On your check-in", or "Note" for any other kind.
QString feedbackKindLabel(const QString& kind);
// "7 Mar 2025", in local time.
QString feedbackDateText(qint64 ms);
// The coach's business or name (when either is set), the date, the item count and "archived", joined by " · ".
QString feedbackCardLine(const ReceivedFeedbackData& row, int items);
// "Imported 3 items from Dana Reyes." or, without a coach name, "Imported 1 item.".
QString feedbackImportedMessage(const FeedbackPayload& payload);

class FeedbackScreen final : public StatePage {
    Q_OBJECT
public:
    explicit FeedbackScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // What "Open a package" does: asks for the file, reads and stores it, and says how it went.
    void importPackage();

protected:
    void rebuild() override;

private:
    QWidget* packageCard(const ReceivedFeedbackData& row);
    int itemCount(const ReceivedFeedbackData& row);

    bool showArchived_ = false;
    std::optional<QList<ReceivedFeedbackData>> shown_;
    // Each package's item count, decoded once per stored text rather than at every rebuild.
    QHash<QString, std::pair<size_t, int>> counts_;
    TvlButton* archivedToggle_ = nullptr;
    QWidget* cards_ = nullptr;
};

class ReceivedFeedbackScreen final : public RecordPage {
    Q_OBJECT
public:
    ReceivedFeedbackScreen(ProviderScope& scope, QString receivedUuid, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    void showPackage(const ReceivedFeedbackData& row);
    void confirmDelete(const QString& uuid);

    QString uuid_;
    std::optional<ReceivedFeedbackData> shown_;
    QList<QWidget*> actions_;
};

}  // namespace tvl

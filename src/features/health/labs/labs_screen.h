#pragma once

// The lab results of the primary profile: the list of panels, latest sample first, each with a one-line verdict on
// how many results lie outside the range the laboratory printed, and the panel page that lists the results against
// their printed ranges, adds one, deletes one with a swipe (or the Delete key) and deletes the whole panel after a
// confirmation. Every figure comes from the lab providers, so each write shows up through their watched queries.

#include "data/repositories/health/lab_repository.h"
#include "features/common/record_page.h"
#include "data/repositories/health/lab_repository.h"
#include "features/common/swipe_row.h"
#include "features/health/health_page.h"

#include <QHash>

class QLabel;
class QVBoxLayout;

namespace tvl {

class AppBar;
class StyledLabel;
class TvlCard;

// One panel in the list: its name, the date, laboratory and fasting state, and the verdict. Opens the panel page.
class LabPanelCard final : public QWidget {
    Q_OBJECT
public:
    LabPanelCard(ProviderScope& scope, const LabPanelDetail& panel, QWidget* parent = nullptr);

    // Shows the panel as the list has it now, its results counted.
    void setPanel(const LabPanelDetail& panel);
    const LabPanel& panel() const { return panel_; }
    QString nameText() const;
    QString metaText() const;
    QString summaryText() const;
    bool summaryIsWarning() const { return warning_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refitName();

    ProviderScope& scope_;
    LabPanel panel_;
    TvlCard* card_ = nullptr;
    QLabel* name_ = nullptr;
    StyledLabel* meta_ = nullptr;
    StyledLabel* summary_ = nullptr;
    bool warning_ = false;
};

class LabsScreen final : public HealthPage {
    Q_OBJECT
public:
    explicit LabsScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~LabsScreen() override;

    QList<LabPanelCard*> cards() const;

protected:
    void rebuild() override;

private:
    QHash<QString, LabPanelCard*> cards_;
};

// One result: the analyte and its printed range on the left, the value and a flag other than "normal" on the right.
// A swipe from end to start, or the Delete key, deletes it at once (SwipeRow).
class LabResultRow final : public SwipeRow {
    Q_OBJECT
public:
    LabResultRow(ProviderScope& scope, LabResult result, QWidget* parent = nullptr);

    void setResult(const LabResult& result);
    const LabResult& result() const { return result_; }
    QString nameText() const;
    QString referenceText() const;
    QString valueText() const;
    // Empty when no flag is shown.
    QString flagText() const;
    // The palette colour the value is drawn in.
    QColor valueColor() const;
    void remove();

private:
    void restyle();

    ProviderScope& scope_;
    LabResult result_;
    QLabel* name_ = nullptr;
    StyledLabel* reference_ = nullptr;
    QLabel* value_ = nullptr;
    StyledLabel* flag_ = nullptr;
    bool deleting_ = false;
};

class LabPanelScreen final : public RecordPage {
    Q_OBJECT
public:
    LabPanelScreen(ProviderScope& scope, QString panelUuid, QWidget* parent = nullptr);
    ~LabPanelScreen() override;

    QString metaText() const;
    QList<LabResultRow*> rows() const;
    void confirmDelete();

protected:
    void rebuild() override;

private:
    QString panelUuid_;
    QString panelName_;
    QWidget* deleteAction_ = nullptr;
    StyledLabel* meta_ = nullptr;
    StyledLabel* noResults_ = nullptr;
    QVBoxLayout* rowsColumn_ = nullptr;
    QHash<QString, LabResultRow*> rows_;
};

// Pushes the page of the panel over the page stack `from` is on; false when `from` is on none.
bool openLabPanel(QWidget* from, ProviderScope& scope, const QString& panelUuid);

// The Progress screen's "Lab results" tab.
QWidget* makeLabsTab(ProviderScope& scope, QWidget* parent = nullptr);

}  // namespace tvl

#pragma once

// The coach's documents: all of them (the Documents & Forms destination) or one client's (pushed from the client
// page), last changed first, each with its category, its signature line and the start of its text; "New document"
// and a row open the editor. The editor writes the title, category and text, records a signature over the stored
// text and deletes the document.

#include "coaching_tables.g.h"
#include "features/coach/check_ins/check_in_page.h"
#include "features/common/list_page.h"
#include "platform/ui/list_model.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tvl {

class TvlButton;
class TvlDialog;

using CoachDocumentsModel = WatchedListModel<CoachDocument>;

// The signature line of a document's row: "Signed by Ann on 7 Mar 2025", with " — the text has changed since"
// when the stored body no longer has the signed checksum; empty when the document is not signed.
QString documentSignatureLine(const CoachDocument& document);
// Whether the stored body still has the checksum recorded at signing.
bool documentMatchesSignature(const CoachDocument& document);

class DocumentsScreen final : public ListPage {
    Q_OBJECT
public:
    DocumentsScreen(ProviderScope& scope, std::optional<QString> clientUuid, QWidget* parent = nullptr);
    ~DocumentsScreen() override;

    CoachDocumentsModel* model() const { return model_; }

private:
    std::optional<QString> clientUuid_;
    CoachDocumentsModel* model_ = nullptr;
};

class DocumentEditorScreen final : public CheckInPage {
    Q_OBJECT
public:
    DocumentEditorScreen(ProviderScope& scope, std::optional<CoachDocument> document,
                         std::optional<QString> clientUuid, QWidget* parent = nullptr);
    ~DocumentEditorScreen() override;

    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* bodyField() const { return body_; }
    const std::optional<QString>& uuid() const { return uuid_; }

protected:
    void rebuild() override {}

private:
    void showState();
    // Saves the page's fields; `then` runs with the stored uuid once the write succeeded.
    void save(std::function<void(const QString& uuid, const std::optional<QString>& body)> then);
    void sign();
    void deleteDocument();

    std::optional<CoachDocument> document_;
    std::optional<QString> clientUuid_;
    std::optional<QString> uuid_;
    std::optional<QString> storedBody_;
    QLineEdit* title_ = nullptr;
    QComboBox* category_ = nullptr;
    QPlainTextEdit* body_ = nullptr;
    TvlButton* save_ = nullptr;
    TvlButton* signButton_ = nullptr;
    TvlButton* delete_ = nullptr;
    QLabel* signedBy_ = nullptr;
    QLabel* signedAt_ = nullptr;
    QLabel* match_ = nullptr;
    QLabel* checksum_ = nullptr;
    QWidget* record_ = nullptr;
};

// Asks for the signer's name; `answer` gets the text as typed, or none on Cancel or Escape.
TvlDialog* askDocumentSigner(QWidget* anchor, std::function<void(std::optional<QString>)> answer);

// The documents screen and the check-in forms list as the two tabs of the Documents & Forms destination.
QWidget* makeDocumentsDestination(ProviderScope& scope, QWidget* parent);
// Sets the coach openers of the documents pages.
void installDocumentOpeners();

}  // namespace tvl

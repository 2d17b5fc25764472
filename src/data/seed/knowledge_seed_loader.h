#pragma once

// Installs the packaged knowledge library ("assets/seed/knowledge_library.json"): the Knowledge Centre's
// categories and articles, the published sources they cite and the citations between them.
//
// The file is checked whole before anything is written. An install replaces the built-in categories, articles and
// citations in one transaction, keeps rows of any other provenance, and writes sources by their identifier without
// ever deleting one. Packaged rows get name-based identifiers, so a bookmark on a built-in article is carried over to
// the same article of the new version inside the same transaction. The data-pack row "knowledge_library" marks the
// installed version: the same version again is skipped.

#include "data/seed/exercise_seed_loader.h"
#include "platform/errors.h"
#include "tvl_enums.g.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tvl {

// The packaged file breaks a rule of the library: an unknown category or source, a duplicate article, a claimed
// strength without a source, a source nobody can look up.
class KnowledgeSeedError : public StateError {
public:
    using StateError::StateError;
};

struct KnowledgeInstallResult {
    bool installed = false;
    QString libraryVersion;
    qint64 categoryCount = 0;  // 0 on a skip
    qint64 articleCount = 0;   // on a skip, the record count of the installed data pack
    qint64 citationCount = 0;  // 0 on a skip
    qint64 sourceCount = 0;    // 0 on a skip
    qint64 elapsedMs = 0;      // from the start of the run to the end of the install's work or the skip decision
    std::optional<QString> skipReason;  // "version <v> already installed"

    // "Installed knowledge library <v>: <a> articles across <c> categories, <n> citations from <s> papers in
    // <ms> ms", or "Knowledge library not installed: <reason>".
    QString toString() const;
    bool operator==(const KnowledgeInstallResult&) const = default;
};

class KnowledgeSeedLoader {
public:
    static inline const QString assetPath = QStringLiteral("assets/seed/knowledge_library.json");
    static inline const QString packKey = QStringLiteral("knowledge_library");
    static inline const QString libraryName = QStringLiteral("Knowledge library");

    KnowledgeSeedLoader(TvlDatabase& db, ExerciseSeedLoader::AssetReader reader);

    // One job on the database worker. Failures reach the future: SeedReadError, SeedFormatError (not JSON, or a
    // value of the wrong kind), KnowledgeSeedError, SqlError; the installed library stays as it was.
    QFuture<KnowledgeInstallResult> installIfNeeded();
    KnowledgeInstallResult installIfNeeded(Connection& c);

    // The stored strength of an article's "strength" text: the member of that exact name, else preliminary.
    static EvidenceStrengthValue strengthFrom(const QString& text);
    // The PubMed record of a PMID.
    static QString pubmedUrl(const QString& pmid);

private:
    TvlDatabase& db_;
    ExerciseSeedLoader::AssetReader reader_;
};

}  // namespace tvl

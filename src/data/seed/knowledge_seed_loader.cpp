/*
 * Installs the packaged knowledge library by replacing the built-in categories, articles and
 * citations and upserting the sources. The loader first compares the version in the file's leading
 * bytes with the installed data pack, and reads and parses the whole file only when that does not
 * settle a skip. It then hands the parsed document to a one-shot installer, which checks the
 * cross-references, opens one transaction and builds each row from its JSON entry. Identifiers
 * derived from library keys tie the steps together: citations find their article and bookmarks
 * find their new row because the same key gives the same identifier again.
 */
#include "data/seed/knowledge_seed_loader.h"

#include "data/database/tables/common.h"
#include "data/repositories/common/audit_log.h"
#include "data/repositories/common/data_packs.h"
#include "data/seed/seed_json.h"
#include "profile_tables.g.h"
#include "platform/utf8_text.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace tvl {

namespace {

// Completes error messages such as "The knowledge library is malformed: sources.x: ...".
const QString kKnowledgeLibrary = QStringLiteral("knowledge library");
// Bound as text in the hand-written SQL below, while the typed queries use Provenance::builtin.
// Both must select the same rows, or the deletes and the audit count would disagree with the
// inserts.
const QString kBuiltinArticle = QStringLiteral("builtin");
// Written on each citation and matched again when the next install deletes them. If it changed,
// citations from earlier installs would no longer be found.
const QString kArticleSubject = QStringLiteral("article");

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Callers put a prefix before the key ("kcat:", "karticle:", "source:"), so a category and an
// article that share the key "sleep" still get different identifiers. Changing a prefix changes
// the identifiers of all its rows, and for articles that loses the bookmarks.
QString uuidOf(const QString& key) { return ExerciseSeedLoader::deterministicUuid(key); }

// The keys of "sources" that name a source; a key beginning with "$" is a note to the file's maintainers.
QStringList sourceKeysOf(const SeedJson& sources) {
    QStringList keys;
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const QString key = textFromUtf8(it.key());
        // A key such as "$comment" is dropped here, so it is not checked, stored or counted, and
        // an article that cites it fails as citing an unknown source.
        if (!key.startsWith(QLatin1Char('$'))) keys.append(key);
    }
    return keys;
}

// Checks the rules that span entries and throws on the first breach. It runs before the
// transaction opens, so a breach found here has changed nothing in the database.
void validate(const QList<Entry>& categories, const QList<Entry>& articles, const SeedJson& sources) {
    QSet<QString> categoryKeys;
    for (const Entry& c : categories) categoryKeys.insert(c.requiredText("key"));
    const QStringList keys = sourceKeysOf(sources);
    const QSet<QString> sourceKeys(keys.begin(), keys.end());

    for (const QString& key : keys) {
        // The path goes into error messages, and the constructor itself throws when the source is
        // not an object.
        const Entry source(sources.at(key.toStdString()), QStringLiteral("sources.") + key, kKnowledgeLibrary);
        if (!source.optionalText("pmid") && !source.optionalText("doi")) {
            throw KnowledgeSeedError(QStringLiteral("source ") + quoted(key) +
                                     QStringLiteral(" has neither a PMID nor a DOI, so a reader cannot find it — a "
                                                    "citation nobody can check is decoration"));
        }
    }

    QSet<QString> articleKeys;
    for (const Entry& a : articles) {
        const QString key = a.requiredText("key");
        if (articleKeys.contains(key)) throw KnowledgeSeedError(QStringLiteral("duplicate article key ") + quoted(key));
        articleKeys.insert(key);

        const std::optional<QString> category = a.optionalText("category");
        // A missing or null category is refused like an unknown one and appears as "null" in the
        // message.
        if (!category || !categoryKeys.contains(*category)) {
            throw KnowledgeSeedError(QStringLiteral("article ") + quoted(key) +
                                     QStringLiteral(" is in unknown category ") +
                                     quoted(category.value_or(QStringLiteral("null"))));
        }
        const QStringList cited = a.optionalTexts("sources");
        for (const QString& s : cited) {
            if (!sourceKeys.contains(s)) {
                throw KnowledgeSeedError(QStringLiteral("article ") + quoted(key) +
                                         QStringLiteral(" cites unknown source ") + quoted(s));
            }
        }
        const QString strength = a.requiredText("strength");
        // Only these three strengths need a source. An article with another strength may have an
        // empty or absent "sources" list.
        const bool claimsEvidence = strength == QLatin1String("established") ||
                                    strength == QLatin1String("moderate") ||
                                    strength == QLatin1String("preliminary");
        if (claimsEvidence && cited.isEmpty()) {
            throw KnowledgeSeedError(QStringLiteral("article ") + quoted(key) + QStringLiteral(" claims ") + strength +
                                     QStringLiteral(" evidence but cites no source"));
        }
    }
}

// Carries out one install. It keeps references to the connection, the database and the top entry,
// and that entry points into the parsed document, so all of them must outlive run().
class KnowledgeInstaller {
public:
    KnowledgeInstaller(Connection& c, const TvlDatabase& db, const Entry& top, QString version, qint64 startedMs)
        : c_(c), db_(db), top_(top), version_(std::move(version)), startedMs_(startedMs) {}

    KnowledgeInstallResult run() {
        // One timestamp serves every row, the data pack and the audit entry. It and the release
        // tag must be set before the row builders run, because those read both members.
        now_ = db_.clock().nowMs();
        release_ = QStringLiteral("tvl_knowledge_library:") + version_;

        const QList<Entry> categories = requiredSection(top_, "categories");
        const QList<Entry> articles = requiredSection(top_, "articles");
        // Refers either into the document or to a shared empty object, so a file without "sources"
        // goes through the same code with no keys.
        const SeedJson& sources = optionalSection(top_, "sources");
        validate(categories, articles, sources);

        std::optional<QString> attribution;
        if (const std::optional<Entry> a = top_.optionalObject("attribution")) attribution = a->optionalText("content");
        const QStringList sourceKeys = sourceKeysOf(sources);

        KnowledgeInstallResult result;
        result.installed = true;
        result.libraryVersion = version_;
        result.categoryCount = categories.size();
        result.articleCount = articles.size();
        result.sourceCount = sourceKeys.size();

        // The row builders still read required texts in here, so an article without a title throws
        // after the old rows are deleted. The transaction is what keeps the old library in that
        // case.
        c_.transaction([&] {
            const KnowledgeArticlesTable& art = db_.knowledgeArticles();
            // Needed only for the audit text, which reports how many articles of other provenance
            // were preserved.
            const qint64 userArticles =
                c_.selectValue(QStringLiteral("SELECT COUNT(*) FROM knowledge_articles WHERE provenance <> ?"),
                               {SqlValue(kBuiltinArticle)})
                    .toInteger();

            // The bookmarks go with the rows they sit on; the new rows of the same articles get them back below.
            QSet<QString> bookmarked;
            bool anyBuiltin = false;
            for (const KnowledgeArticle& row : c_.select(art).where(art.provenance.equals(Provenance::builtin)).get()) {
                anyBuiltin = true;
                if (row.isFavourite) bookmarked.insert(row.uuid);
            }
            if (anyBuiltin) {
                const QList<SqlValue> args{SqlValue(kArticleSubject), SqlValue(kBuiltinArticle)};
                // Citations go before their articles, because the subquery finds them through the
                // article rows. The other way round it would match nothing and leave them behind.
                c_.deleteWhere(db_.citations(),
                               Expr::raw(QStringLiteral("subject_kind = ? AND subject_uuid IN (SELECT uuid FROM "
                                                        "knowledge_articles WHERE provenance = ?)"),
                                         args));
                c_.deleteWhere(art, art.provenance.equals(Provenance::builtin));
            }
            c_.customStatement(QStringLiteral("DELETE FROM knowledge_categories WHERE provenance = ?"),
                               {SqlValue(kBuiltinArticle)}, {QString::fromLatin1(KnowledgeCategoriesTable::kName)});

            // Sources are never deleted, so one from an earlier install may already be there; the
            // upsert renews it where a plain insert would meet the existing identifier.
            for (const QString& key : sourceKeys) c_.upsert(db_.evidenceSources(), sourceRow(key, sources));
            for (const Entry& category : categories) c_.insert(db_.knowledgeCategories(), categoryRow(category));
            // Collected while the articles are inserted and written after the last one, so a
            // citation's article is already stored. The list's size also gives the citation count.
            QList<CitationsCompanion> citations;
            for (int i = 0; i < articles.size(); ++i) {
                c_.insert(art, articleRow(articles[i], i));
                appendCitations(articles[i], citations);
            }
            for (const CitationsCompanion& row : citations) c_.insert(db_.citations(), row);
            result.citationCount = citations.size();

            if (!bookmarked.isEmpty()) {
                KnowledgeArticlesCompanion mark;
                mark.isFavourite = true;
                const QStringList uuids(bookmarked.begin(), bookmarked.end());
                // Matches by identifier: with articles a and b bookmarked and only a in the new
                // version, a gets its mark back and b's is gone with its row.
                c_.update(art, art.uuid.isIn(uuids) && art.provenance.equals(Provenance::builtin), mark);
            }

            // Written in the same transaction as the rows, so the version mark and the content it
            // stands for are committed together. The article count stored here is what a later
            // skip reports.
            DataPackInstall pack{uuidOf(QStringLiteral("pack:knowledge_library")),
                                 KnowledgeSeedLoader::packKey,
                                 QStringLiteral("Knowledge Centre"),
                                 QStringLiteral("knowledge"),
                                 version_,
                                 attribution,
                                 result.articleCount,
                                 now_,
                                 QStringLiteral("Proprietary to Tarvolin")};
            writeInstalledDataPack(c_, db_, pack);
            recordAuditEvent(c_, db_,
                             AuditEntry{now_, QStringLiteral("dataPackChange"),
                                        QStringLiteral("Installed knowledge library %1 (%2 articles, %3 user articles "
                                                       "preserved)")
                                            .arg(version_)
                                            .arg(result.articleCount)
                                            .arg(userArticles),
                                        QString::fromLatin1(KnowledgeArticlesTable::kName), result.articleCount});
            // Taken inside the transaction, so the time excludes the commit.
            result.elapsedMs = db_.clock().monotonicMs() - startedMs_;
        });
        return result;
    }

private:
    EvidenceSourcesCompanion sourceRow(const QString& key, const SeedJson& sources) const {
        const Entry s(sources.at(key.toStdString()), QStringLiteral("sources.") + key, kKnowledgeLibrary);
        const double year = s.requiredNumber("year");
        // The bound keeps the later cast to qint64 within range, since converting a double that
        // does not fit is undefined. The negated comparison would refuse NaN too. A fraction is
        // cut off: 2019.7 is stored as 2019.
        if (!(std::fabs(year) < 1e15)) s.wrongType("year", "a year");
        const QString title = s.requiredText("title");
        const QString authors = s.requiredText("authors");
        const std::optional<QString> journal = s.optionalText("journal");
        EvidenceSourcesCompanion row = EvidenceSourcesCompanion::insert(uuidOf(QStringLiteral("source:") + key), now_,
                                                                        now_, key, title, authors,
                                                                        qint64(std::trunc(year)));
        const std::optional<QString> pmid = s.optionalText("pmid");
        row.publication = journal;
        row.doi = s.optionalText("doi");
        row.pmid = pmid;
        // Built from the PMID alone; a source with only a DOI gets no URL.
        row.url = pmid ? std::optional<QString>(KnowledgeSeedLoader::pubmedUrl(*pmid)) : std::nullopt;
        row.category = QStringLiteral("training");
        row.accessedAt = now_;
        row.verifiedAt = now_;
        row.verified = true;
        row.provenance = Provenance::builtin;
        row.sourceRelease = release_;
        row.searchText = normaliseForSearch(title + QLatin1Char(' ') + authors + QLatin1Char(' ') + journal.value_or(QString()));
        return row;
    }

    KnowledgeCategoriesCompanion categoryRow(const Entry& e) const {
        const QString key = e.requiredText("key");
        KnowledgeCategoriesCompanion row = KnowledgeCategoriesCompanion::insert(
            uuidOf(QStringLiteral("kcat:") + key), now_, now_, key, e.requiredText("name"));
        row.description = e.optionalText("description");
        row.iconKey = e.optionalText("iconKey");
        // Categories take their order from the file, with 0 when it is absent, whereas articles
        // are ordered by their position in the list.
        row.sortOrder = e.optionalInteger("sortOrder", 0);
        row.provenance = Provenance::builtin;
        row.sourceId = std::nullopt;
        row.sourceRelease = release_;
        return row;
    }

    KnowledgeArticlesCompanion articleRow(const Entry& e, int position) const {
        const QString key = e.requiredText("key");
        const QString title = e.requiredText("title");
        const QString summary = e.requiredText("summary");
        // Repeated tags are dropped and the first place is kept: a, b, a becomes a, b.
        const QStringList tags = distinct(e.optionalTexts("tags"));
        KnowledgeArticlesCompanion row =
            KnowledgeArticlesCompanion::insert(uuidOf(QStringLiteral("karticle:") + key), now_, now_,
                                               e.requiredText("category"), title, summary, e.requiredText("body"));
        row.practicalApplication = e.optionalText("practical");
        row.evidenceStrength = KnowledgeSeedLoader::strengthFrom(e.requiredText("strength"));
        row.tags = tags;
        row.sortOrder = position;
        row.reviewedAt = now_;
        row.searchText = normaliseForSearch(title + QLatin1Char(' ') + summary + QLatin1Char(' ') +
                                            tags.join(QLatin1Char(' ')));
        row.sourceId = key;
        row.sourceRelease = release_;
        row.provenance = Provenance::builtin;
        return row;
    }

    // Rebuilds the article identifier from the same prefix and key as articleRow; the two must
    // stay alike, or citations would point at no article. The source is stored by its library key,
    // not its identifier, and the order follows the article's list.
    void appendCitations(const Entry& article, QList<CitationsCompanion>& out) const {
        const QString key = article.requiredText("key");
        const QString articleUuid = uuidOf(QStringLiteral("karticle:") + key);
        const QStringList cited = article.optionalTexts("sources");
        for (int i = 0; i < cited.size(); ++i) {
            CitationsCompanion row = CitationsCompanion::insert(
                uuidOf(QStringLiteral("kcite:") + key + QLatin1Char(':') + cited[i]), now_, now_, kArticleSubject,
                articleUuid, cited[i]);
            row.sortOrder = i;
            row.locator = std::nullopt;
            out.append(row);
        }
    }

    Connection& c_;
    const TvlDatabase& db_;
    const Entry& top_;
    QString version_;
    // Monotonic time from before the file was read, so the elapsed time covers reading and parsing
    // as well. It is not comparable with now_.
    const qint64 startedMs_;
    qint64 now_ = 0;
    QString release_;
};

}  // namespace

QString KnowledgeInstallResult::toString() const {
    if (!installed) return QStringLiteral("Knowledge library not installed: ") + skipReason.value_or(QString());
    return QStringLiteral("Installed knowledge library %1: %2 articles across %3 categories, %4 citations from %5 "
                          "papers in %6 ms")
        .arg(libraryVersion)
        .arg(articleCount)
        .arg(categoryCount)
        .arg(citationCount)
        .arg(sourceCount)
        .arg(elapsedMs);
}

KnowledgeSeedLoader::KnowledgeSeedLoader(TvlDatabase& db, ExerciseSeedLoader::AssetReader reader)
    : db_(db), reader_(std::move(reader)) {}

EvidenceStrengthValue KnowledgeSeedLoader::strengthFrom(const QString& text) {
    return enumByName<EvidenceStrengthValue>(text).value_or(EvidenceStrengthValue::preliminary);
}

QString KnowledgeSeedLoader::pubmedUrl(const QString& pmid) {
    return QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/") + pmid + QLatin1Char('/');
}

QFuture<KnowledgeInstallResult> KnowledgeSeedLoader::installIfNeeded() {
    // The job captures the database pointer and a copy of the reader instead of this, so the
    // loader may be gone when the job runs. The database must still exist then.
    TvlDatabase* db = &db_;
    ExerciseSeedLoader::AssetReader reader = reader_;
    return db_.run([db, reader](Connection& c) { return KnowledgeSeedLoader(*db, reader).installIfNeeded(c); });
}

KnowledgeInstallResult KnowledgeSeedLoader::installIfNeeded(Connection& c) {
    const qint64 started = db_.clock().monotonicMs();
    // The head may end in the middle of the JSON; that does no harm, because the version reader
    // stops at the first member.
    const QByteArray head = readSeedBytes(reader_, assetPath, seedHeadBytes);
    const std::optional<DataPack> pack = findDataPack(c, db_, packKey);
    // Shared by both version checks. The installed flag and the other counts keep their defaults,
    // so a skip reports only the pack's record count as articles.
    const auto skipIfInstalled = [&](const QString& version) -> std::optional<KnowledgeInstallResult> {
        if (!isInstalledVersion(pack, version)) return std::nullopt;
        KnowledgeInstallResult skipped;
        skipped.libraryVersion = version;
        skipped.articleCount = pack->recordCount;
        skipped.elapsedMs = db_.clock().monotonicMs() - started;
        skipped.skipReason = alreadyInstalledReason(version);
        return skipped;
    };
    // A start with this version installed ends here, with the version read from the file's first bytes.
    if (const std::optional<QString> early = seedLeadingVersion(head)) {
        if (std::optional<KnowledgeInstallResult> skipped = skipIfInstalled(*early)) return *skipped;
    }

    const QByteArray bytes = readSeedBytes(reader_, assetPath);
    const SeedJson document = parseSeedDocument(bytes, kKnowledgeLibrary);
    // Holds a pointer to the document, not a copy, so the document must stay alive and unchanged
    // until the install ends.
    const Entry top(document, QStringLiteral("the document"), kKnowledgeLibrary);
    // A file without "libraryVersion" counts as version "0" and is skipped once "0" is installed.
    const QString version = seedLibraryVersion(top);
    // Catches what the head could not show, such as a file whose "libraryVersion" is not its first
    // member.
    if (std::optional<KnowledgeInstallResult> skipped = skipIfInstalled(version)) return *skipped;
    // Named so that it lives until run() has returned; an unnamed temporary would be destroyed
    // before the install began.
    const PageCacheLimit cache(c, seedInstallCacheKib);
    return KnowledgeInstaller(c, db_, top, version, started).run();
}

}  // namespace tvl

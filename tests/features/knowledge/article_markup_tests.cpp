// The article body's line markup, its bold runs (built from escaped text only), the source lines and the evidence
// badge's texts and colours.

#include "features/common/evidence_badge.h"
#include "features/knowledge/article_markup.h"
#include "support/widget_fixture.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using Kind = ArticleBlock::Kind;

QString s(const char* text) { return QString::fromUtf8(text); }

TEST(ArticleMarkup, GivesOneBlockPerLine) {
    struct Case {
        const char* body;
        QList<ArticleBlock> blocks;
    } const cases[] = {
        {"## Why it matters\nPlain line", {{Kind::heading, s("Why it matters")}, {Kind::paragraph, s("Plain line")}}},
        {"- first\n- second", {{Kind::bullet, s("first")}, {Kind::bullet, s("second")}}},
        // Consecutive lines are not joined; an empty or blank line is a gap.
        {"one\ntwo\n\n   \nthree",
         {{Kind::paragraph, s("one")},
          {Kind::paragraph, s("two")},
          {Kind::gap, {}},
          {Kind::gap, {}},
          {Kind::paragraph, s("three")}}},
        // Leading blanks stay, so an indented dash is a paragraph that shows the dash.
        {"  - not a bullet", {{Kind::paragraph, s("  - not a bullet")}}},
        // "## " alone loses its trailing blank and is then the text "##".
        {"## ", {{Kind::paragraph, s("##")}}},
        // Only "## " and "- " are markers.
        {"# One\n### Three\n1. Numbered\n-dash", {{Kind::paragraph, s("# One")},
                                                  {Kind::paragraph, s("### Three")},
                                                  {Kind::paragraph, s("1. Numbered")},
                                                  {Kind::paragraph, s("-dash")}}},
        // Trailing white space goes, also a carriage return from a file written on Windows.
        {"tail  \t\r\n## Head \r", {{Kind::paragraph, s("tail")}, {Kind::heading, s("Head")}}},
    };
    for (const Case& c : cases) EXPECT_EQ(articleBlocks(s(c.body)), c.blocks) << c.body;
}

TEST(ArticleMarkup, AlternatesPlainAndBoldRunsAtEveryMarker) {
    struct Case {
        const char* line;
        QList<InlineRun> runs;
    } const cases[] = {
        {"no markers", {{s("no markers"), false}}},
        {"a **b** c", {{s("a "), false}, {s("b"), true}, {s(" c"), false}}},
        // First word enclosed, last word after a single further marker: both bold, the middle plain.
        {"**First** words in between **last", {{s("First"), true}, {s(" words in between "), false}, {s("last"), true}}},
        {"****", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(inlineRuns(s(c.line)), c.runs) << c.line;
}

TEST(ArticleMarkup, RichTextShowsMarkupFromTheFileAsText) {
    const QString line = s("<img src=x> & <b>not bold</b> **<i>bold</i>**");
    QTextDocument doc;
    doc.setHtml(inlineRichText(line));
    EXPECT_EQ(doc.toPlainText(), s("<img src=x> & <b>not bold</b> <i>bold</i>"));
    EXPECT_FALSE(inlineRichText(line).contains(s("<img")));
    // Leading blanks are kept as typed.
    QTextDocument indented;
    indented.setHtml(inlineRichText(s("   - dash")));
    EXPECT_EQ(indented.toPlainText(), s("   - dash"));
}

TEST(ArticleMarkup, WritesASourceLineFromWhatTheSourceHas) {
    EvidenceSource full{};
    full.authors = s("Schoenfeld BJ, Ogborn D");
    full.year = 2017;
    full.title = s("Dose-response relationship");
    full.publication = s("J Sports Sci");
    full.pmid = s("27433992");
    full.doi = s("10.1080/02640414.2016.1210197");
    EvidenceSource doiOnly = full;
    doiOnly.pmid.reset();
    EvidenceSource bare = full;
    bare.publication.reset();
    bare.pmid.reset();
    bare.doi.reset();
    struct Case {
        EvidenceSource source{};
        const char* line;
    } const cases[] = {
        {full, "Schoenfeld BJ, Ogborn D (2017). Dose-response relationship. J Sports Sci. PMID 27433992. "
               "doi:10.1080/02640414.2016.1210197"},
        {doiOnly, "Schoenfeld BJ, Ogborn D (2017). Dose-response relationship. J Sports Sci. "
                  "doi:10.1080/02640414.2016.1210197"},
        {bare, "Schoenfeld BJ, Ogborn D (2017). Dose-response relationship."},
    };
    for (const Case& c : cases) EXPECT_EQ(sourceLine(c.source), s(c.line));
}

class EvidenceBadgeTest : public test::WidgetTest {};

TEST_F(EvidenceBadgeTest, ShowsEachGradeWithItsColourAndExplanation) {
    const TvlPalette& p = tvlPalette();
    struct Case {
        EvidenceStrengthValue strength;
        const char* label;
        QColor colour;
        const char* description;
    } const cases[] = {
        {EvidenceStrengthValue::established, "Established", p.success,
         "Multiple systematic reviews or meta-analyses agree"},
        {EvidenceStrengthValue::moderate, "Moderate", p.info,
         "A meta-analysis or several controlled trials, with open questions"},
        {EvidenceStrengthValue::preliminary, "Preliminary", p.warning,
         "Small, few or short studies \u2014 direction only"},
        {EvidenceStrengthValue::expertRecommendation, "Expert recommendation", p.info,
         "A professional body's position or standard practice, not a trial result"},
        {EvidenceStrengthValue::appEstimate, "App estimate", p.textSubtle, "Calculated by this app from your own data"},
        {EvidenceStrengthValue::userEntered, "You entered this", p.textSubtle,
         "Recorded by you, not derived from research"},
    };
    for (const Case& c : cases) {
        EvidenceStrengthBadge badge(c.strength);
        EXPECT_EQ(badge.label(), s(c.label));
        EXPECT_EQ(badge.color(), c.colour) << c.label;
        EXPECT_EQ(badge.toolTip(), s(c.description));
        EXPECT_EQ(badge.accessibleName(), s(c.label) + s(" evidence. ") + s(c.description));
    }
}

}  // namespace
}  // namespace tvl

// The article body's line markup, its bold runs (built from escaped text only), the source lines and the evidence
// badge's texts and colours.

#include "platform/utf8_text.h"
#include "features/common/evidence_badge.h"
#include "features/knowledge/article_markup.h"
#include "support/widget_fixture.h"

#include <QTextDocument>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using Kind = ArticleBlock::Kind;


// Each body is compared whole, with the kinds, texts and order together. "one\ntwo\n\n   \nthree"
// has five lines and must give five blocks, so no line is dropped or merged. White space is cut at
// the end of a line before the marker is looked for, while blanks at the start count as text.
TEST(ArticleMarkup, GivesOneBlockPerLine) {
    struct Case {
        const char* body;
        QList<ArticleBlock> blocks;
    } const cases[] = {
        {"## Why it matters\nPlain line",
         {{Kind::heading, u8text("Why it matters")}, {Kind::paragraph, u8text("Plain line")}}},
        {"- first\n- second", {{Kind::bullet, u8text("first")}, {Kind::bullet, u8text("second")}}},
        // Consecutive lines are not joined; an empty or blank line is a gap.
        {"one\ntwo\n\n   \nthree",
         {{Kind::paragraph, u8text("one")},
          {Kind::paragraph, u8text("two")},
          {Kind::gap, {}},
          {Kind::gap, {}},
          {Kind::paragraph, u8text("three")}}},
        // Leading blanks stay, so an indented dash is a paragraph that shows the dash.
        {"  - not a bullet", {{Kind::paragraph, u8text("  - not a bullet")}}},
        // "## " alone loses its trailing blank and is then the text "##".
        {"## ", {{Kind::paragraph, u8text("##")}}},
        // Only "## " and "- " are markers.
        {"# One\n### Three\n1. Numbered\n-dash",
         {{Kind::paragraph, u8text("# One")},
          {Kind::paragraph, u8text("### Three")},
          {Kind::paragraph, u8text("1. Numbered")},
          {Kind::paragraph, u8text("-dash")}}},
        // Trailing white space goes, also a carriage return from a file written on Windows.
        {"tail  \t\r\n## Head \r", {{Kind::paragraph, u8text("tail")}, {Kind::heading, u8text("Head")}}},
    };
    for (const Case& c : cases) EXPECT_EQ(articleBlocks(u8text(c.body)), c.blocks) << c.body;
}

// Each ** switches between plain and bold, and the markers need not come in pairs. "**First**
// words in between **last" splits at three markers into an empty piece, "First", " words in
// between " and "last"; the second and fourth are bold, and the empty one gives no run. "****"
// splits into empty pieces only, so the list is empty.
TEST(ArticleMarkup, AlternatesPlainAndBoldRunsAtEveryMarker) {
    struct Case {
        const char* line;
        // The second member of a run is true for bold. Blanks beside a marker stay in the plain
        // run, or the words would touch when the runs are joined.
        QList<InlineRun> runs;
    } const cases[] = {
        {"no markers", {{u8text("no markers"), false}}},
        {"a **b** c", {{u8text("a "), false}, {u8text("b"), true}, {u8text(" c"), false}}},
        // First word enclosed, last word after a single further marker: both bold, the middle plain.
        {"**First** words in between **last",
         {{u8text("First"), true}, {u8text(" words in between "), false}, {u8text("last"), true}}},
        {"****", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(inlineRuns(u8text(c.line)), c.runs) << c.line;
}

// Reading the HTML back through QTextDocument gives the text a reader sees. Tags typed in the line
// must come back as characters, while the ** markers turn into formatting and vanish.
TEST(ArticleMarkup, RichTextShowsMarkupFromTheFileAsText) {
    const QString line = u8text("<img src=x> & <b>not bold</b> **<i>bold</i>**");
    QTextDocument doc;
    doc.setHtml(inlineRichText(line));
    EXPECT_EQ(doc.toPlainText(), u8text("<img src=x> & <b>not bold</b> <i>bold</i>"));
    // This looks at the HTML itself, where the opening sign of the tag has to be escaped for the
    // tag to count as text.
    EXPECT_FALSE(inlineRichText(line).contains(u8text("<img")));
    // Leading blanks are kept as typed.
    QTextDocument indented;
    // HTML normally drops blanks at the start of a paragraph, so the three here survive only if
    // the conversion protects them. An indented dash depends on that, because articleBlocks()
    // keeps its blanks.
    indented.setHtml(inlineRichText(u8text("   - dash")));
    EXPECT_EQ(indented.toPlainText(), u8text("   - dash"));
}

TEST(ArticleMarkup, WritesASourceLineFromWhatTheSourceHas) {
    // The other two sources are copies of this one with optional parts taken away, so authors,
    // year and title are present in all three.
    EvidenceSource full{};
    full.authors = u8text("Schoenfeld BJ, Ogborn D");
    full.year = 2017;
    full.title = u8text("Dose-response relationship");
    full.publication = u8text("J Sports Sci");
    full.pmid = u8text("27433992");
    full.doi = u8text("10.1080/02640414.2016.1210197");
    // Without a PMID its label goes too, and the line runs from the journal straight to the DOI.
    EvidenceSource doiOnly = full;
    doiOnly.pmid.reset();
    // With all three optional parts unset the line ends at the full stop after the title, with no
    // blank left over.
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
    for (const Case& c : cases) EXPECT_EQ(sourceLine(c.source), u8text(c.line));
}

// The badge is a widget and needs a running QApplication, so its test uses a fixture where the
// text functions above manage with a plain TEST.
class EvidenceBadgeTest : public test::WidgetTest {};

TEST_F(EvidenceBadgeTest, ShowsEachGradeWithItsColourAndExplanation) {
    // The expected colours come from the palette, so the table fixes which role a grade gets and
    // not an exact shade. Moderate shares its colour with expertRecommendation, and appEstimate
    // with userEntered, so the label has to tell them apart.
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
        EXPECT_EQ(badge.label(), u8text(c.label));
        EXPECT_EQ(badge.color(), c.colour) << c.label;
        EXPECT_EQ(badge.toolTip(), u8text(c.description));
        // The accessible name says in words what sighted users get from the label and the tool
        // tip, joined as in "Moderate evidence. A meta-analysis or several controlled trials, with
        // open questions".
        EXPECT_EQ(badge.accessibleName(), u8text(c.label) + u8text(" evidence. ") + u8text(c.description));
    }
}

}  // namespace
}  // namespace tvl

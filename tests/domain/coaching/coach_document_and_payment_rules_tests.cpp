/*
 * Checks lookups by stored text key, and the checksum that ties a signature to a document's text.
 * Keys are matched exactly; one that isn't known gives a fallback value and no error. The payment
 * table is also walked entry by entry, so its keys, kinds, labels and order must stay in step with
 * the expectations here.
 */
#include "domain/coaching/coach_document_rules.h"
#include "domain/coaching/payment_method_kind.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(PaymentMethodKind, KeysAreReadExactlyAndAnythingElseIsOther) {
    const struct {
        std::optional<QString> key;
        PaymentMethodKind kind;
    } cases[] = {
        {QStringLiteral("venmo"), PaymentMethodKind::venmo},
        {QStringLiteral("cashApp"), PaymentMethodKind::cashApp},
        {QStringLiteral("bankTransfer"), PaymentMethodKind::bankTransfer},
        {QStringLiteral("check"), PaymentMethodKind::check},
        {QStringLiteral("cash "), PaymentMethodKind::other},
        {QStringLiteral("Venmo"), PaymentMethodKind::other},
        {QStringLiteral("cashapp"), PaymentMethodKind::other},
        {QString(), PaymentMethodKind::other},
        {std::nullopt, PaymentMethodKind::other},
    };
    // No trimming or case folding takes place: "cash " with its trailing space and "cashapp" both
    // end up as other, just like a missing key.
    for (const auto& c : cases) EXPECT_EQ(paymentMethodKindByKey(c.key), c.kind) << c.key.value_or("(none)").toStdString();

    QStringList labels;
    for (const PaymentMethodKindInfo& info : paymentMethodKinds()) {
        labels << info.label;
        EXPECT_EQ(paymentMethodKindByKey(info.key), info.kind);
        // The rule names the two kinds without a QR payload, so bankTransfer and other must both
        // report one.
        EXPECT_EQ(info.hasQrPayload, info.kind != PaymentMethodKind::cash && info.kind != PaymentMethodKind::check);
    }
    EXPECT_EQ(labels, (QStringList{"Venmo", "Cash App", "PayPal", "Zelle", "Bank transfer", "Cash", "Cheque", "Other"}));
}

TEST(CoachDocumentRules, CategoriesHaveLabelsAndUnknownKeysShowThemselves) {
    EXPECT_EQ(documentCategoryLabel(std::nullopt), QStringLiteral("Uncategorised"));
    EXPECT_EQ(documentCategoryLabel(QStringLiteral("parq")), QStringLiteral("PAR-Q"));
    EXPECT_EQ(documentCategoryLabel(QStringLiteral("welcome")), QStringLiteral("Welcome pack"));
    // An unknown key is returned as its own label, which keeps the stored text visible to the
    // user.
    EXPECT_EQ(documentCategoryLabel(QStringLiteral("invoice")), QStringLiteral("invoice"));
    EXPECT_EQ(documentCategoryLabel(QStringLiteral("Contract")), QStringLiteral("Contract"));
    QStringList keys;
    for (const auto& category : documentCategories()) keys << category.first;
    EXPECT_EQ(keys, (QStringList{"contract", "waiver", "parq", "policy", "welcome", "pricing", "form", "educational",
                                 "other"}));
}

TEST(CoachDocumentRules, TheChecksumIsTheSha256OfTheBodyAndMatchesOnlyThatText) {
    // SHA-256 of zero bytes in lowercase hex. A missing body and an empty one must both hash to
    // it.
    const QString empty = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(documentChecksum(std::nullopt), empty);
    EXPECT_EQ(documentChecksum(QString()), empty);
    EXPECT_EQ(documentChecksum(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // UTF-8 bytes: "é" is two bytes, not one.
    EXPECT_EQ(documentChecksum(QStringLiteral("\u00e9")),
              QStringLiteral("4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c"));

    // A document without a body can still match, provided the signature holds the empty-text
    // digest.
    EXPECT_TRUE(matchesSignature(std::nullopt, empty));
    EXPECT_TRUE(matchesSignature(QStringLiteral("abc"), documentChecksum(QStringLiteral("abc"))));
    EXPECT_FALSE(matchesSignature(QStringLiteral("abc "), documentChecksum(QStringLiteral("abc"))));
    // Without a stored checksum there is no match, even when the body is missing too.
    EXPECT_FALSE(matchesSignature(QStringLiteral("abc"), std::nullopt));
    EXPECT_FALSE(matchesSignature(std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace tvl

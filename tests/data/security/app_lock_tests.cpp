/*
 * Checks how AppLock turns a passphrase into a verifier and later tests a passphrase against it.
 * The verifier sits in secure storage under AppLock::verifierKey, while salt and cost values
 * travel separately as JSON text, and verify needs both halves to agree. The tests plant a
 * verifier, through derive or storeVerifier, then spoil the text, the stored value or the store
 * itself and look at the answer. Bad text or a bad stored value gives false, whereas a store that
 * cannot be read raises SecureStorageError. The verifier has to be written before verify can
 * succeed, because derive only returns it.
 */
#include "data/security/app_lock.h"
#include "support/temp_database.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace tvl {
namespace {

using test::await;

// The fixture and the lock share one storage object, so whatever a test writes, removes or breaks
// there is what the next verify meets.
class AppLockTest : public ::testing::Test {
protected:
    std::shared_ptr<InMemorySecureStorage> storage = std::make_shared<InMemorySecureStorage>();
    // Must stay below storage: members are initialised in declaration order, and this initialiser
    // reads the pointer.
    AppLock lock{storage};

    // Stores the verifier for `passphrase` with the given values, as if a lock had been set with them.
    void storeVerifier(const QString& passphrase, const QByteArray& salt, int mem, int it, int par, int len) {
        // The hash is raw bytes, so it is kept as Base64 text, the same form derive returns in its
        // verifier.
        storage->write(AppLock::verifierKey, QString::fromLatin1(AppLock::hash(passphrase, salt, mem, it, par, len)
                                                                     .toBase64()));
    }
    static QString saltText(const QByteArray& salt) { return QString::fromLatin1(salt.toBase64()); }
};

TEST_F(AppLockTest, DeriveWritesTheParametersInOrderAndAVerifierThatChecks) {
    int next = 0;
    // The byte source is replaced by a counter, which makes the salt predictable: sixteen draws
    // give the bytes 0 to 15, rebuilt by hand below.
    AppLock counting(storage, [&next] { return next++; });
    const DerivedLock derived = await(counting.derive(QStringLiteral("correct horse")));

    QByteArray salt;
    for (int i = 0; i < 16; ++i) salt.append(static_cast<char>(i));
    EXPECT_EQ(derived.params, QStringLiteral("{\"algorithm\":\"argon2id\",\"memoryKiB\":19456,\"iterations\":2,"
                                             "\"parallelism\":1,\"hashLength\":32,\"salt\":\"%1\"}")
                                  .arg(saltText(salt)));
    // Base64 writes four characters for each started group of three bytes: 16 bytes make 6 groups
    // and 24 characters, 32 bytes make 11 groups and 44 characters.
    EXPECT_EQ(saltText(salt).length(), 24);
    EXPECT_EQ(derived.verifier.length(), 44);
    EXPECT_EQ(derived.verifier,
              QString::fromLatin1(AppLock::hash(QStringLiteral("correct horse"), salt).toBase64()));
    EXPECT_TRUE(storage->values().isEmpty()) << "derive writes nothing";

    // The caller has to store the verifier itself. The check then runs on lock, a different
    // instance from the one that derived, so nothing but storage and the parameter text links the
    // two.
    storage->write(AppLock::verifierKey, derived.verifier);
    EXPECT_TRUE(await(lock.verify(QStringLiteral("correct horse"), derived.params)));
    EXPECT_FALSE(await(lock.verify(QStringLiteral("correct horsE"), derived.params)));
    EXPECT_FALSE(await(lock.verify(QString(), derived.params)));
}

TEST_F(AppLockTest, DeriveDrawsAFreshSaltEachTime) {
    const DerivedLock a = await(lock.derive(QStringLiteral("same")));
    const DerivedLock b = await(lock.derive(QStringLiteral("same")));
    EXPECT_NE(a.params, b.params);
    EXPECT_NE(a.verifier, b.verifier);
    // A 16-byte salt always encodes to 22 characters and two padding signs. The closing brace and
    // end anchor also pin the salt as the last field.
    const QRegularExpression salt(QStringLiteral("\"salt\":\"([A-Za-z0-9+/]{22}==)\"\\}$"));
    EXPECT_TRUE(salt.match(a.params).hasMatch()) << a.params.toStdString();
}

TEST_F(AppLockTest, ParametersWithOnlyASaltUseTheDefaults) {
    const QByteArray salt("0123456789abcdef");
    // These are the values derive writes. The parameter text names none of them, so verify can
    // only match by filling in the same four.
    storeVerifier(QStringLiteral("1234"), salt, 19456, 2, 1, 32);
    const QString params = QStringLiteral("{\"salt\":\"%1\"}").arg(saltText(salt));
    EXPECT_TRUE(await(lock.verify(QStringLiteral("1234"), params)));
}

TEST_F(AppLockTest, MalformedOrMissingInputNeverVerifies) {
    const QByteArray salt("0123456789abcdef");
    // The stored verifier is right for "1234", so every refusal in the loop comes from the
    // parameter text alone.
    storeVerifier(QStringLiteral("1234"), salt, 19456, 2, 1, 32);
    const QString s = saltText(salt);
    // The last three cases hold a usable salt and one cost field of the wrong type. The text
    // "19456" and the fraction 2.0 equal the defaults in value, yet are refused: defaults stand in
    // for a field that is absent, not for one that is present but malformed, and null counts as
    // present.
    const std::optional<QString> cases[] = {
        std::nullopt,
        QString(),
        QStringLiteral("not json"),
        QStringLiteral("[\"salt\"]"),
        QStringLiteral("{}"),
        QStringLiteral("{\"salt\":12}"),
        QStringLiteral("{\"salt\":\"***not base64***\"}"),
        QStringLiteral("{\"salt\":\"%1\",\"memoryKiB\":\"19456\"}").arg(s),
        QStringLiteral("{\"salt\":\"%1\",\"iterations\":2.0}").arg(s),
        QStringLiteral("{\"salt\":\"%1\",\"parallelism\":null}").arg(s),
    };
    for (const auto& params : cases) {
        EXPECT_FALSE(await(lock.verify(QStringLiteral("1234"), params))) << params.value_or(QStringLiteral("<none>")).toStdString();
    }

    // The same good parameters fail once the verifier is gone or is not base64.
    const QString good = QStringLiteral("{\"salt\":\"%1\"}").arg(s);
    storage->write(AppLock::verifierKey, QStringLiteral("%%%"));
    EXPECT_FALSE(await(lock.verify(QStringLiteral("1234"), good)));
    storage->remove(AppLock::verifierKey);
    EXPECT_FALSE(await(lock.verify(QStringLiteral("1234"), good)));
}

// An unreadable store has to surface as an exception, because false would tell the caller that the
// passphrase was wrong.
TEST_F(AppLockTest, AStoreThatCannotBeReadGivesNoAnswerAboutThePassphrase) {
    const QByteArray salt("0123456789abcdef");
    storeVerifier(QStringLiteral("1234"), salt, 19456, 2, 1, 32);
    const QString good = QStringLiteral("{\"salt\":\"%1\"}").arg(saltText(salt));
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        // What error.unavailable() should report: true when the store is missing or out of reach,
        // false when it is there but refuses the read.
        bool unavailable;
    };
    const Case cases[] = {
        {"store missing", [this] { storage->setAvailable(false); }, true},
        {"reads out of reach", [this] { storage->setFailReads(true, true); }, true},
        {"a read refused", [this] { storage->setFailReads(true, false); }, false},
    };
    for (const Case& c : cases) {
        c.breakIt();
        // The right and the wrong passphrase must fail alike, so the error says nothing about
        // which one was given.
        for (const QString& passphrase : {QStringLiteral("1234"), QStringLiteral("wrong")}) {
            try {
                const bool answer = await(lock.verify(passphrase, good));
                ADD_FAILURE() << c.what << ": answered " << answer;
            } catch (const SecureStorageError& error) {
                EXPECT_EQ(error.unavailable(), c.unavailable) << c.what;
            }
        }
        // Undoes every kind of breakage, so no case leaks into the next. The check that follows
        // shows the same lock instance answers again once the store can be read.
        storage->setAvailable(true);
        storage->setFailReads(false, false);
        EXPECT_TRUE(await(lock.verify(QStringLiteral("1234"), good))) << c.what;
    }
}

TEST_F(AppLockTest, AStoredVerifierOfAnotherLengthNeverVerifies) {
    const QByteArray salt("0123456789abcdef");
    const QByteArray hash = AppLock::hash(QStringLiteral("1234"), salt);
    const QString params = QStringLiteral("{\"salt\":\"%1\",\"hashLength\":32}").arg(saltText(salt));
    // The first three values agree with the true hash in every byte they share with it: 31 bytes,
    // 33 with an added zero, and 16. Comparing only the common part would accept them, so the
    // length has to count too.
    for (const QByteArray& stored : {hash.left(31), hash + QByteArray(1, '\0'), hash.left(16), QByteArray()}) {
        storage->write(AppLock::verifierKey, QString::fromLatin1(stored.toBase64()));
        EXPECT_FALSE(await(lock.verify(QStringLiteral("1234"), params))) << stored.size();
    }
    // The full 32 bytes verify with the same parameters, which shows the refusals above came from
    // the length.
    storage->write(AppLock::verifierKey, QString::fromLatin1(hash.toBase64()));
    EXPECT_TRUE(await(lock.verify(QStringLiteral("1234"), params)));
}

// Each case stores the verifier made with exactly the stored values, so only the bounds can refuse it.
TEST_F(AppLockTest, StoredParametersOutsideTheBoundsAreRefused) {
    struct Case {
        const char* what;
        int mem, it, par, len, saltBytes;
        bool ok;
    };
    // Limits are approached from both sides where it matters: 8 lanes pass and 9 fail, 64 bytes of
    // output or salt pass and 65 fail, 8192 KiB passes and 4096 fails. The first case puts every
    // value at its lower limit at once.
    const Case cases[] = {
        {"smallest allowed", 8192, 1, 1, 16, 8, true},
        {"memory below 8 MiB", 4096, 1, 1, 32, 16, false},
        {"no passes", 8192, 0, 1, 32, 16, false},
        {"eleven passes", 8192, 11, 1, 32, 16, false},
        {"nine lanes", 8192, 1, 9, 32, 16, false},
        {"eight lanes", 8192, 1, 8, 32, 16, true},
        {"output of 8 bytes", 8192, 1, 1, 8, 16, false},
        {"output of 65 bytes", 8192, 1, 1, 65, 16, false},
        {"output of 64 bytes", 8192, 1, 1, 64, 16, true},
        {"salt of 65 bytes", 8192, 1, 1, 32, 65, false},
        {"salt of 64 bytes", 8192, 1, 1, 32, 64, true},
    };
    for (const Case& c : cases) {
        const QByteArray salt(c.saltBytes, 's');
        // Argon2 needs at least one pass, so hashing with zero would throw here before verify
        // could be asked.
        if (c.it > 0) storeVerifier(QStringLiteral("pass"), salt, c.mem, c.it, c.par, c.len);
        const QString params = QStringLiteral("{\"algorithm\":\"argon2id\",\"memoryKiB\":%1,\"iterations\":%2,"
                                              "\"parallelism\":%3,\"hashLength\":%4,\"salt\":\"%5\"}")
                                   .arg(c.mem)
                                   .arg(c.it)
                                   .arg(c.par)
                                   .arg(c.len)
                                   .arg(saltText(salt));
        EXPECT_EQ(await(lock.verify(QStringLiteral("pass"), params)), c.ok) << c.what;
    }
    // Costs no device could pay, and a number too large for any integer type, are refused before hashing.
    for (const char* huge : {"2097152", "1099511627776", "18446744073709551615", "-1"}) {
        const QString params = QStringLiteral("{\"memoryKiB\":%1,\"salt\":\"%2\"}")
                                   .arg(QString::fromLatin1(huge), saltText(QByteArray(16, 's')));
        EXPECT_FALSE(await(lock.verify(QStringLiteral("pass"), params))) << huge;
    }
}

TEST_F(AppLockTest, ConstantTimeEqualsComparesWholeLists) {
    struct Case {
        QByteArray a, b;
        bool equal;
    };
    // The differences sit in the first byte, the last byte and the length. The final pair is built
    // with an explicit size because it begins with a zero byte, and the comparison must go on past
    // it.
    const Case cases[] = {
        {QByteArray(), QByteArray(), true},
        {QByteArray("abcd"), QByteArray("abcd"), true},
        {QByteArray("abcd"), QByteArray("xbcd"), false},
        {QByteArray("abcd"), QByteArray("abcx"), false},
        {QByteArray("abcd"), QByteArray("abc"), false},
        {QByteArray("\x00\xff", 2), QByteArray("\x00\xfe", 2), false},
    };
    for (const Case& c : cases) EXPECT_EQ(AppLock::constantTimeEquals(c.a, c.b), c.equal) << c.a.toHex().toStdString();
}

TEST_F(AppLockTest, HashRefusesWhatArgon2Refuses) {
    EXPECT_THROW(AppLock::hash(QStringLiteral("x"), QByteArray("short")), std::invalid_argument);  // salt < 8 bytes
    EXPECT_THROW(AppLock::hash(QStringLiteral("x"), QByteArray(16, 's'), 0), std::invalid_argument);
    // The size of the result follows the last argument, here 20 instead of the default 32.
    EXPECT_EQ(AppLock::hash(QStringLiteral("x"), QByteArray(16, 's'), 8192, 1, 1, 20).size(), 20);
}

}  // namespace
}  // namespace tvl

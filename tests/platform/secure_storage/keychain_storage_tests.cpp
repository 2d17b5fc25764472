/*
 * Sorts keychain failures into nothing stored, unavailable and refused, and checks what a storage
 * reports once its keychain is out of reach. The first test hands error codes and messages
 * straight to classify, so no keychain job runs. The second sends read, write and remove to a dead
 * session bus and checks the exceptions they raise, along with the state isAvailable keeps between
 * calls.
 */
#include "platform/secure_storage/secure_storage.h"
#include "support/temp_database.h"

#include <QTemporaryDir>

#include <qt6keychain/keychain.h>

#include <gtest/gtest.h>

#include <functional>

namespace tvl {
namespace {

using Failure = KeychainSecureStorage::Failure;

TEST(KeychainSecureStorageTest, ErrorsAreSortedByWhatTheyMean) {
    struct Case {
        QKeychain::Error error;
        const char* message;
        Failure expected;
    };
    // The code settles the sorting except for OtherError, where the message decides: "Not
    // connected to D-Bus server" is unavailable, while "Invalid secret format" is refused.
    const Case cases[] = {
        {QKeychain::EntryNotFound, "Entry not found", Failure::nothingStored},
        {QKeychain::NoBackendAvailable, "No keychain service available", Failure::unavailable},
        {QKeychain::NotImplemented, "Not implemented", Failure::unavailable},
        {QKeychain::AccessDenied, "Collection is locked", Failure::unavailable},
        {QKeychain::AccessDeniedByUser, "Access to keychain denied", Failure::refused},
        {QKeychain::CouldNotDeleteEntry, "Could not delete entry", Failure::refused},
        // The bus library's own words when there is no session bus or nothing on it holds secrets.
        {QKeychain::OtherError, "Could not connect: No such file or directory", Failure::unavailable},
        {QKeychain::OtherError, "Cannot autolaunch D-Bus without X11 $DISPLAY", Failure::unavailable},
        {QKeychain::OtherError, "The name org.freedesktop.secrets was not provided by any .service files",
         Failure::unavailable},
        {QKeychain::OtherError, "Not connected to D-Bus server", Failure::unavailable},
        // Said without a reason: the storage asks the bus itself before it decides.
        {QKeychain::OtherError, "Unknown error", Failure::refused},
        {QKeychain::OtherError, "Invalid secret format", Failure::refused},
    };
    for (const Case& c : cases) {
        // The message is printed because several rows share one code, which alone would not tell
        // them apart.
        EXPECT_EQ(KeychainSecureStorage::classify(c.error, QString::fromLatin1(c.message)), c.expected) << c.message;
    }
}

// A session bus that cannot be reached, as on a desktop or a remote session without a keyring service running.
TEST(KeychainSecureStorageTest, AKeychainOutOfReachIsUnavailable) {
#if !defined(Q_OS_LINUX)
    GTEST_SKIP() << "the keychain lives on the session bus only on Linux";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is new and empty, so no socket can answer at no-bus. The variable is set before
    // the storage exists, so none of its jobs can find the real bus, and it stays set for the rest
    // of the process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=%1/no-bus").arg(dir.path()).toUtf8());
    KeychainSecureStorage storage(QStringLiteral("Tarvolin tests"));
    EXPECT_TRUE(storage.isAvailable()) << "nothing is known before the first job";

    // Each call is wrapped as a function without a result, so that all three fit one table
    // whatever their jobs deliver.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"read", [&] { test::await(storage.read(QStringLiteral("key"))); }},
        {"write", [&] { test::await(storage.write(QStringLiteral("key"), QStringLiteral("value"))); }},
        {"remove", [&] { test::await(storage.remove(QStringLiteral("key"))); }},
    };
    for (const auto& [what, run] : operations) {
        try {
            run();
            // Records the failure without ending the test, so the remaining operations still run.
            ADD_FAILURE() << what << " succeeded without a keychain";
        } catch (const SecureStorageError& error) {
            EXPECT_TRUE(error.unavailable()) << what << ": " << error.what();
        }
        // It was true before the loop, so the read has to turn it false, and the later failures
        // must leave it so.
        EXPECT_FALSE(storage.isAvailable()) << what;
    }
}

}  // namespace
}  // namespace tvl

#pragma once

// A provider scope over a temporary database for the report providers' tests, with the primary profile made on
// request and a provider's value awaited.

#include "support/app_fixture.h"

#include <gtest/gtest.h>

namespace tvl::test {

class ReportScopeFixture : public ::testing::Test {
protected:
    AppScope app;
    ProviderScope& scope = app.scope();

    // Creates the primary profile "Sam" and waits until the scope knows it.
    QString createProfile() {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Sam");
        const QString uuid = await(scope.read(profileRepositoryProvider)->createProfile(request));
        EXPECT_TRUE(waitUntil([&] { return scope.read(primaryProfileUuidProvider) == uuid; }));
        return uuid;
    }
    // The provider's value once it has stopped loading (its error rethrown).
    template <class P>
    auto settled(const P& provider) {
        const int id = scope.listen(provider, [] {});
        EXPECT_TRUE(waitUntil([&] { return !scope.read(provider).isLoading(); }));
        auto value = scope.read(provider).value();
        scope.unlisten(provider, id);
        return value;
    }
};

}  // namespace tvl::test

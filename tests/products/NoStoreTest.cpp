// Without a current store: lists give one empty result and end, writes fail before any request (no client is
// installed in this program, so a request would fail with a different error).
#include "support/FixedStoreSource.h"
#include "support/Async.h"
#include "support/QtPrinters.h"

#include "core/repositories/CoreCustomerRepository.h"
#include "core/repositories/CoreProductRepository.h"
#include "platform/errors/AppError.h"

#include <gtest/gtest.h>

using testsupport::FixedStoreSource;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// Runs repositories while the store source yields no usable store, to show that reading ends
// quietly and creating fails with a clear message. SetUp installs the parameter as the current
// store and TearDown removes the source, which is global, so it does not leak into the next test.
class NoStore : public ::testing::TestWithParam<std::optional<QString>> {
protected:
    void SetUp() override { FixedStoreSource::install(GetParam()); }
    void TearDown() override { platform::backend::setStoreIdSource(nullptr); }
};

TEST_P(NoStore, WatchAllEmitsOneEmptyListAndEnds) {
    app::CoreProductRepository repo;
    QList<QList<app::ProductModel>> lists;
    bool done = false, failed = false;
    auto sub = repo.watchAll().listen([&](QList<app::ProductModel> l) { lists.append(l); },
                                      [&](std::exception_ptr) { failed = true; }, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // Counted after the stream has ended, so no further list can follow.
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(lists[0].isEmpty());
    EXPECT_FALSE(failed);
}

TEST_P(NoStore, CreateFailsWithChuaChonQuan) {
    app::CoreProductRepository products;
    app::CoreCustomerRepository customers;
    // Both repositories must refuse in the same way, so one loop checks them against one message.
    for (auto attempt : {0, 1}) {
        try {
            if (attempt == 0)
                runSync(products.create("Cà phê", std::nullopt, "ly", 25000, 10000));
            else
                runSync(customers.create("Lan", std::nullopt, std::nullopt, std::nullopt));
            // Reached only when create did not throw. Any exception other than AppError leaves the
            // handler and fails the test.
            ADD_FAILURE() << "created without a store";
        } catch (const platform::AppError &e) {
            EXPECT_EQ(e.message(), "Chưa chọn quán");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MissingOrEmpty, NoStore, ::testing::Values(std::nullopt, std::optional<QString>("")));

} // namespace

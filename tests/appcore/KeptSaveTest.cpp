/*
 * Checks the rules that decide under which id a save is sent again. failureOutcome and
 * answerOutcome turn an error or an answer into a SaveOutcome, KeptSaveId keeps or drops its id
 * according to that outcome, and sameColumns tells whether a stored row equals what was sent. An
 * attempt with an unclear end keeps its id, so that a repeat can be recognized as the same save
 * instead of adding a second one.
 */
#include "core/repositories/KeptSave.h"
#include "platform/backend/BackendError.h"

#include <gtest/gtest.h>

using namespace app::rows;
using platform::backend::BackendError;
using platform::backend::ClientUnavailable;
using platform::backend::NetworkError;

namespace {

// E is deduced from the argument, so the exception keeps its own class inside the pointer and the
// classes can be told apart later.
template <typename E>
std::exception_ptr failure(E e) {
    return std::make_exception_ptr(std::move(e));
}

} // namespace

TEST(KeptSave, AFailureIsUnknownUnlessNothingCanHaveBeenWritten) {
    // Refused needs proof that nothing was written: a check before sending, no client, or a 400,
    // 403 or 409 answer. 408 lies in the same range but only says that time ran out, and a 5xx or
    // a dropped connection may follow a write that went through. An error of an unfamiliar class
    // counts as Unknown too.
    const struct {
        const char *name;
        std::exception_ptr error;
        SaveOutcome outcome;
    } cases[] = {
        {"check before sending", failure(platform::AppError("Số tiền phải lớn hơn 0")), SaveOutcome::Refused},
        {"no client", failure(ClientUnavailable()), SaveOutcome::Refused},
        {"400", failure(BackendError(400, "22023", "Sai dữ liệu")), SaveOutcome::Refused},
        {"403", failure(BackendError(403, "42501", "permission denied")), SaveOutcome::Refused},
        {"409", failure(BackendError(409, "23505", "duplicate key")), SaveOutcome::Refused},
        {"408", failure(BackendError(408, "", "timeout")), SaveOutcome::Unknown},
        {"500", failure(BackendError(500, "XX000", "crash")), SaveOutcome::Unknown},
        {"503", failure(BackendError(503, "PGRST001", "no database")), SaveOutcome::Unknown},
        {"dropped", failure(NetworkError(NetworkError::Kind::Connection, "closed")), SaveOutcome::Unknown},
        {"time-out", failure(NetworkError(NetworkError::Kind::Timeout, "slow")), SaveOutcome::Unknown},
        {"read-back failed", failure(OutcomeUnknown("Không đọc được giao dịch đã lưu")), SaveOutcome::Unknown},
        {"stored before", failure(StoredDifferently("Sản phẩm đã được lưu trước đó", Json::object())),
         SaveOutcome::StoredDifferent},
        {"other", failure(std::runtime_error("?")), SaveOutcome::Unknown},
    };
    for (const auto &c : cases) EXPECT_EQ(failureOutcome(c.error), c.outcome) << c.name;
}

TEST(KeptSave, TheIdIsKeptOnlyWhileAnAttemptMayHaveLanded) {
    KeptSaveId kept;
    const QString first = kept.take();
    EXPECT_EQ(kept.take(), first); // taken again before an outcome: the same id

    kept.settle(SaveOutcome::Refused); // nothing written: the next save is new
    const QString second = kept.take();
    EXPECT_NE(second, first);

    // From here the second id stays in use through Unknown and the later Refused, until an outcome
    // tells what was stored.
    kept.settle(SaveOutcome::Unknown);
    EXPECT_TRUE(kept.unknown());
    EXPECT_EQ(kept.take(), second);
    kept.settle(SaveOutcome::Refused); // refused now, but the lost attempt may have written under it
    EXPECT_EQ(kept.take(), second);
    EXPECT_TRUE(kept.unknown());

    kept.settle(SaveOutcome::StoredDifferent); // settled: what was stored is shown, a correction is new
    EXPECT_FALSE(kept.unknown());
    const QString third = kept.take();
    EXPECT_NE(third, second);
    // A confirmed save ends its id as well, so the next one cannot be mistaken for a repeat.
    kept.settle(SaveOutcome::Written);
    EXPECT_NE(kept.take(), third);

    // A seeded id is handed out as it is, and take makes no new one.
    KeptSaveId seeded;
    seeded.seed("11111111-1111-4111-8111-111111111111");
    EXPECT_EQ(seeded.take(), QStringLiteral("11111111-1111-4111-8111-111111111111"));
}

TEST(KeptSave, AnswersAndStoredColumnsCompareByValue) {
    // When nothing was created, only an explicit "same": true counts as StoredSame; without that
    // field the answer is StoredDifferent. An answer that does not mention "created" at all counts
    // as Written.
    EXPECT_EQ(answerOutcome(Json::parse(R"({"created":true})")), SaveOutcome::Written);
    EXPECT_EQ(answerOutcome(Json::parse(R"({"created":false,"same":true})")), SaveOutcome::StoredSame);
    EXPECT_EQ(answerOutcome(Json::parse(R"({"created":false,"same":false})")), SaveOutcome::StoredDifferent);
    EXPECT_EQ(answerOutcome(Json::parse(R"({"created":false})")), SaveOutcome::StoredDifferent);
    EXPECT_EQ(answerOutcome(Json::parse(R"({"stock_qty":3})")), SaveOutcome::Written);

    // Numbers compare by value, so 12 equals 12.0, also inside the nested lines, and the null note
    // equals a column that is absent from the stored row.
    const Json sent = Json::parse(R"({"amount":12,"note":null,"type":"income","lines":[{"q":1}]})");
    EXPECT_TRUE(sameColumns(sent, Json::parse(R"({"amount":12.0,"type":"income","lines":[{"q":1.0}]})"),
                            {"amount", "note", "type", "lines"}));
    EXPECT_FALSE(sameColumns(sent, Json::parse(R"({"amount":12.5,"type":"income"})"), {"amount"}));
    // Null matches an absent column but not an empty text.
    EXPECT_FALSE(sameColumns(sent, Json::parse(R"({"amount":12,"note":""})"), {"amount", "note"}));
    EXPECT_FALSE(sameColumns(sent, Json::parse(R"({"amount":12,"type":"Income"})"), {"type"}));
    EXPECT_FALSE(sameColumns(sent, Json::parse(R"({"lines":[{"q":2}]})"), {"lines"}));
    EXPECT_TRUE(sameColumns(sent, Json::parse(R"({"amount":12,"other":1})"), {"amount"})); // only the columns named
    // A text typed with combining marks is stored composed (the client sends it so): the same text.
    const QString typed = QStringLiteral("Mua đá").normalized(QString::NormalizationForm_D);
    // The same text stands once directly in a column and once inside an array, so the comparison
    // has to compose nested strings too.
    const Json decomposed = {{"note", typed.toStdString()}, {"lines", Json::array({typed.toStdString()})}};
    EXPECT_TRUE(
        sameColumns(decomposed, Json{{"note", "Mua đá"}, {"lines", Json::array({"Mua đá"})}}, {"note", "lines"}));
    // Only the writing of the accents is evened out; the letters without accents are a different
    // text.
    EXPECT_FALSE(sameColumns(decomposed, Json{{"note", "Mua da"}}, {"note"}));
}

#pragma once
// Small answers of the account screens, each read through its field list by the kinds
// of its values; a value not of its kind reads as none. Not stored. Plain values; one
// thread at a time.
#include "core/db/CoreModel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

// Whether a change the reader asked for was made: "is_success" as a flag, "1" (or 1, or
// true) yes, "0" (or 0, or false) no; anything else says neither.
class QMSuccessAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMSuccessAnswer() = default;
    explicit QMSuccessAnswer(const nlohmann::json& data);

    bool succeeded() const { return is_success == "1"; }

    std::optional<std::string> is_success;
};

// What a gift code gave: "gift_info"'s bonuses as whole counts (none for anything else),
// and the reader's holdings after it ("prop_info"'s balances, as whole counts), which
// the reader's record read after a lost answer carries too.
class QMGiftAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMGiftAnswer() = default;
    explicit QMGiftAnswer(const nlohmann::json& data);

    // Whether the answer carries a gift at all (an object under "gift_info").
    bool hasGift = false;
    // Whether it names "gift_info" at all, of any kind (a reader's record does not).
    bool namesGift = false;
    std::optional<std::string> user_bonus_qmb;
    std::optional<std::string> user_bonus_yp;
    std::optional<std::string> user_bonus_recommend;
    // The bonuses as numbers (0 when they hold none).
    std::int64_t bonusQmb() const { return QMTextInteger(user_bonus_qmb); }
    std::int64_t bonusYp() const { return QMTextInteger(user_bonus_yp); }
    std::int64_t bonusRecommend() const { return QMTextInteger(user_bonus_recommend); }
    std::optional<std::string> rest_qmb;
    std::optional<std::string> rest_yp;
    std::optional<std::string> rest_recommend;
};

// The newest version the server offers ("ios_version"), as a text.
class QMVersionAnswer : public CoreModel {
    QM_MODEL_CLASS
    QMVersionAnswer() = default;
    explicit QMVersionAnswer(const nlohmann::json& data);

    std::optional<std::string> ios_version;
};

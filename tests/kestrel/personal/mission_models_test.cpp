// The mission models: the two lists of one "list" object, unfinished missions first, and the
// sign-in state read leniently where the server may send numbers as text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/models/model_registration.h"
#include "kestrel/core/models/translator_helper.h"
#include "kestrel/personal/data/tvq_mission_models.h"
#include "tests/support/fixture.h"

namespace {

class MissionModelsTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    KestrelTest::SetUp();
    registerCoreModels();
    // Mission models are registered on top of the core ones so that translation can find the
    // mission class names.
    registerMissionModels();
  }
  template <class T>
  std::shared_ptr<T> make(const char* json, const char* className) {
    // Malformed text makes parse throw, so every literal passed in here must be valid JSON.
    return TranslatorHelper::translateModelFromJSON<T>(nlohmann::json::parse(json), className);
  }
};

TEST_F(MissionModelsTest, UnfinishedMissionsComeFirstInTheServersOrder) {
  // The statuses are 1, 0, "2" and 0; missions with status 0 come first, and within each group the
  // server's order is kept, which gives b, d, a, c.
  auto info = make<TVQMyMissionInfoItem>(R"({"current_level": "3", "exp_all": "120", "up_need_exp": 60,
      "list": {"period": [{"tid": "a", "status": 1}, {"tid": "b", "status": 0}, {"tid": "c", "status": "2"},
                          {"tid": "d", "status": 0}]}})",
                                         "TVQMyMissionInfoItem");
  ASSERT_TRUE(info && info->periodList);
  std::vector<std::string> order;
  for (const auto& mission : *info->periodList) order.push_back(mission->tid.description());
  EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "a", "c"}));
  // The text "120" is read as the number 120.
  EXPECT_EQ(info->exp_all, 120);
  EXPECT_FALSE(info->disposableList);  // only "period" came

  // A list that is no object, a period that is no array, or a missing list all leave both lists
  // unset, yet the item is still built.
  for (const char* list : {R"({"list": []})", R"({"list": "x"})", R"({"list": {"period": {}, "disposable": []}})", "{}"}) {
    auto empty = make<TVQMyMissionInfoItem>(list, "TVQMyMissionInfoItem");
    ASSERT_TRUE(empty) << list;
    EXPECT_FALSE(empty->periodList) << list;
    EXPECT_FALSE(empty->disposableList) << list;
  }
}

TEST_F(MissionModelsTest, TheSignInStateReadsDaysGivenAsTextAndSkipsTheRest) {
  auto state = make<TVQSignInDataModel>(R"({"current_date": "2016-02-17", "is_today_check_in": "1",
      "check_in_con_day_num": "7", "check_in_con_list": [{"reward": "米粒+2"}], "check_in_list": [1, "2", null, {}]})",
                                        "TVQSignInDataModel");
  ASSERT_TRUE(state);
  // The text "1" reads as true and the text "7" as 7.
  EXPECT_TRUE(state->is_today_check_in);
  EXPECT_EQ(state->check_in_con_day_num, 7);
  // From [1, "2", null, {}], only 1 and the text "2" become days; null and the object are skipped.
  EXPECT_EQ(state->check_in_list, (std::vector<long long>{1, 2}));
  ASSERT_TRUE(state->check_in_con_list.structured());
  EXPECT_EQ(state->check_in_con_list.structured()->size(), 1u);
}

}  // namespace

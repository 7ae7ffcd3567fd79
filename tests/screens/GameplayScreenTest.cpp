#include "screens/GameplayScreen.h"

#include "fighters/Character.h"
#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/VerticalLayout.h"
#include "ui/ScreenTestSupport.h"

namespace ps {
namespace {

// A HUD built in code: labels, a timer bar, an alert at alpha 0 and six rows under a layout.
class GameplayScreenTest : public test::ScreenTest {
protected:
    GameplayScreenTest() {
        hud = &MakeScreen<GameplayScreen>("Hud", /*shown=*/true);
        SceneObject& o = hud->object();
        hud->_money = &Widget("Coins", o).AddComponent<Label>();
        hud->_level = &Widget("Level", o).AddComponent<Label>();
        hud->_startCountdown = &Widget("Countdown", o).AddComponent<Label>();
        hud->_timerFiller = &Widget("Timer", o).AddComponent<Image>();
        hud->_tornadoAlert = &Widget("Alert", o).AddComponent<Label>();
        hud->_tornadoAlert->color.a = 0.0f;
        board = &Widget("Board", o);
        board->AddComponent<VerticalLayout>();
        for (const char* name : {"R0", "R1", "R2", "R3", "R4", "R5"}) {
            SceneObject& row = Widget(name, *board);
            auto& item = row.AddComponent<ScoreboardItem>();
            item._order = &Widget("Rank", row).AddComponent<Label>();
            item._name = &Widget("Name", row).AddComponent<Label>();
            item._name->text = name;
            item._score = &Widget("Score", row).AddComponent<Label>();
            row.SetActive(false);
            hud->_scoreboardItems.push_back(&item);
        }
    }

    SceneObject& Widget(const std::string& name, SceneObject& parent) {
        SceneObject& o = world.Create(name, &parent);
        o.AddComponent<RectTransform>();
        return o;
    }
    // A fighter used only as a key: its object stays inactive, so none of its hooks run.
    Character* Fighter(const std::string& name) {
        SceneObject& o = world.Create(name);
        o.SetActive(false);
        return &o.AddComponent<Character>();
    }
    std::vector<std::string> RowNamesInSiblingOrder() const {
        std::vector<std::string> out;
        for (SceneObject* row : board->children()) out.push_back(row->name());
        return out;
    }
    static std::string Rank(const Ref<ScoreboardItem>& row) { return row->_order->text; }
    static std::string Score(const Ref<ScoreboardItem>& row) { return row->_score->text; }

    GameplayScreen* hud = nullptr;
    SceneObject* board = nullptr;
};

TEST_F(GameplayScreenTest, CountdownShowsNumbersThenStartThenHides) {
    Label& label = *hud->_startCountdown;
    const struct {
        int value;
        bool active;
        const char* text;
    } steps[] = {
        {3, true, "3"}, {2, true, "2"}, {1, true, "1"}, {0, true, "START!"}, {-1, false, "START!"}};
    for (const auto& s : steps) {
        hud->SetCountdown(s.value);
        EXPECT_EQ(label.object().activeSelf(), s.active) << s.value;
        EXPECT_EQ(label.text, s.text) << s.value;
    }
    hud->SetTimerIndicator(0.25f);
    EXPECT_FLOAT_EQ(hud->_timerFiller->fillAmount, 0.25f);
}

TEST_F(GameplayScreenTest, TornadoAlertRestartsFromTheCurrentAlphaInGameTime) {
    Label& alert = *hud->_tornadoAlert;
    hud->ShowTornadoAlert();
    world.StepSeconds(0.35);
    EXPECT_FLOAT_EQ(alert.color.a, 1.0f);

    hud->HideTornadoAlert();
    world.StepSeconds(0.15);  // half way down
    const float halfway = alert.color.a;
    EXPECT_GT(halfway, 0.3f);
    EXPECT_LT(halfway, 0.7f);

    hud->ShowTornadoAlert();  // the hide stops where it is
    world.Step();
    EXPECT_GE(alert.color.a, halfway);
    EXPECT_LT(alert.color.a, halfway + 0.15f);  // a full 0.3 s fade from there, not a jump
    world.StepSeconds(0.2);
    EXPECT_LT(alert.color.a, 1.0f);  // not shortened: still moving after 0.2 s
    world.StepSeconds(0.15);
    EXPECT_FLOAT_EQ(alert.color.a, 1.0f);

    world.engine().time().SetTimeScale(0);  // game time stands still: so does the alert
    hud->HideTornadoAlert();
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(alert.color.a, 1.0f);
}

TEST_F(GameplayScreenTest, SetScoreboardBindsOneRowPerFighterAndLeavesTheRest) {
    std::vector<Character*> fighters = {Fighter("You"), Fighter("Red"), Fighter("Blue"),
                                        Fighter("Green")};
    hud->SetScoreboard(fighters);
    for (int i = 0; i < 6; ++i) {
        const Ref<ScoreboardItem>& row = hud->_scoreboardItems[i];
        if (i < 4) {
            EXPECT_TRUE(row->object().activeSelf()) << i;
            EXPECT_EQ(row->Owner(), fighters[i]);
            EXPECT_EQ(Rank(row), std::to_string(i + 1));
            EXPECT_EQ(Score(row), "0");
        } else {
            EXPECT_FALSE(row->object().activeSelf()) << i;
            EXPECT_EQ(row->Owner(), nullptr);
            EXPECT_EQ(Rank(row), "");
        }
    }
}

TEST_F(GameplayScreenTest, UpdateScoreboardRanksRowsByTheTableOrder) {
    Character* a = Fighter("A");
    Character* b = Fighter("B");
    Character* c = Fighter("C");
    Character* stranger = Fighter("Stranger");
    std::vector<Character*> fighters = {a, b, c};
    hud->SetScoreboard(fighters);
    const auto& rows = hud->_scoreboardItems;

    std::vector<std::pair<Character*, float>> table = {
        {b, 30.0f}, {stranger, 25.0f}, {a, 20.5f}, {c, 0.0f}};
    hud->UpdateScoreboard(table);
    // Rank = the table index (the fighter without a row still takes its place in the table).
    EXPECT_EQ(Rank(rows[1]), "1");
    EXPECT_EQ(Score(rows[1]), "30");
    EXPECT_EQ(Rank(rows[0]), "3");
    EXPECT_EQ(Score(rows[0]), "20.5");
    EXPECT_EQ(Rank(rows[2]), "4");
    EXPECT_EQ(RowNamesInSiblingOrder(),
              (std::vector<std::string>{"R1", "R0", "R3", "R2", "R4", "R5"}));

    table = {{b, 30.0f}, {a, 20.0f}, {c, 0.0f}};
    hud->UpdateScoreboard(table);
    EXPECT_EQ(RowNamesInSiblingOrder(),
              (std::vector<std::string>{"R1", "R0", "R2", "R3", "R4", "R5"}));
    EXPECT_EQ(Rank(rows[1]), "1");
    EXPECT_EQ(Rank(rows[0]), "2");
    EXPECT_EQ(Rank(rows[2]), "3");
    EXPECT_EQ(Score(rows[2]), "0");

    // Equal scores: the board follows the table's order and never reorders them by itself.
    table = {{c, 10.0f}, {b, 10.0f}, {a, 10.0f}};
    hud->UpdateScoreboard(table);
    EXPECT_EQ(RowNamesInSiblingOrder(),
              (std::vector<std::string>{"R2", "R1", "R0", "R3", "R4", "R5"}));
    hud->UpdateScoreboard(table);
    EXPECT_EQ(RowNamesInSiblingOrder(),
              (std::vector<std::string>{"R2", "R1", "R0", "R3", "R4", "R5"}));
}

TEST_F(GameplayScreenTest, CoinAndLevelLabelsAtBeginAndMoneyFollowedWhileHidden) {
    StaticData::Init();
    StaticData::SetMoney(42.0f);
    ASSERT_TRUE(world.engine().prefs().SetInt(GameKeys::FAKE_CURRENT_LEVEL, 5));
    world.Step();  // onBegin
    EXPECT_EQ(hud->_money->text, "42");
    EXPECT_EQ(hud->_level->text, "5 Level");
    ASSERT_NE(world.engine().FindObject("Auto_QvLocalizationManager"), nullptr);

    hud->Hide();
    world.StepSeconds(0.6);
    ASSERT_FALSE(hud->object().activeInHierarchy());
    StaticData::AddMoney(0.5f);
    EXPECT_EQ(hud->_money->text, "42.5");

    // The coin label outlives the screen here, so a screen still listening after its destruction
    // would write into it (and the sanitizer build would report the freed screen).
    Label& outside = world.Create("Outside").AddComponent<Label>();
    outside.text = "42.5";
    hud->_money = &outside;
    world.engine().Destroy(hud->object());
    world.Step();
    StaticData::AddMoney(1.0f);
    EXPECT_FLOAT_EQ(StaticData::Money(), 43.5f);
    EXPECT_EQ(outside.text, "42.5");  // nobody wrote it: the screen no longer listens
}

}  // namespace
}  // namespace ps

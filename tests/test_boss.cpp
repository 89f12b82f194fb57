// Boss encounters: the start of a fight, the intro, the final dialogue, the boss bar,
// blast damage, lives, the victory and the abandon rule.
#include <math.h>

#include <sstream>
#include <vector>

#include "test_boss_fixture.h"

class BossStart : public BossWorld {};
class BossIntro : public BossWorld {};
class BossDialogue : public BossWorld {};
class BossBar : public BossWorld {};
class BossDamage : public BossWorld {};
class BossLife : public BossWorld {};
class BossVictory : public BossWorld {};
class BossAbandon : public BossWorld {};

// The full length of the bar on the 320x240 screen (frame 238 wide at x 16).
static const int BAR_LENGTH = 228;

// ---------------------------------------------------------------------------------------
// Start

TEST_F(BossStart, EachBossTakesItsLivesArmourScaleAndName) {
  struct Case {
    int progress, shield, wuss;
    int lives, armour;
    float scale;
    const char* name;
  };
  const Case cases[] = {
      {0, 0, 0, 3, 75, 1.0f, "MERIDIAN"},
      {1, 0, 0, 3, 75, 0.8f, "ATARAXIA"},
      {2, 0, 0, 4, 90, 1.25f, "MERODACH"},
      {3, 0, 0, 2, 120, 0.4f, "HALDOR VOSKEL"},
      {3, 25, 0, 2, 120, 0.4f, "HALDOR VOSKEL"},  // upgrades never make the knife
      {3, 30, 0, 3, 120, 0.5f, "??????????????"},
      {0, 30, 0, 3, 75, 1.0f, "MERIDIAN"},  // the knife changes only the final boss
      // Wuss mode: scale x 1.2 and armour x 0.8, both in double precision.
      {0, 0, 1, 3, 60, (float)(1.0f * 1.2), "MERIDIAN"},
      {1, 0, 1, 3, 60, (float)(0.8f * 1.2), "ATARAXIA"},
      {2, 0, 1, 4, 72, (float)(1.25f * 1.2), "MERODACH"},
      {3, 0, 1, 2, 96, (float)(0.4f * 1.2), "HALDOR VOSKEL"},
      {3, 30, 1, 3, 96, (float)(0.5f * 1.2), "??????????????"},
  };
  CodeFont();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "boss " << c.progress << " shield " << c.shield
                                    << " wuss " << c.wuss);
    shield_level = c.shield;
    wuss_mode = c.wuss;
    circuit_charge = 300;
    dialogue_step = 4;
    boss_down = 2;
    boss_flash = 12;
    boss_hp = 17;
    EnterBossRoom(c.progress);
    EXPECT_EQ(boss_state, BOSS_INTRO);
    EXPECT_EQ(boss_room, BOSS_ROOM);
    EXPECT_EQ(boss_hp, 1000);
    EXPECT_EQ(boss_lives, c.lives);
    EXPECT_EQ(boss_armour, c.armour);
    EXPECT_EQ(damage_scale, c.scale);
    EXPECT_EQ(boss_x, (2 * BX + BS) * 16);
    EXPECT_EQ(boss_y, (2 * BY + BS) * 16);
    EXPECT_EQ(boss_down, 0);
    EXPECT_EQ(boss_flash, 0);
    EXPECT_EQ(circuit_charge, 0) << "a charge in progress is lost";
    EXPECT_EQ(dialogue_step, 0);
    ClearScreen(BACKGROUND);
    DrawBossBar(100);
    EXPECT_EQ(ReadText(22, 33, 0), c.name);
  }
}

TEST_F(BossStart, MerodachsOrbsAndTheFinalHeadingAreSet) {
  EnterBossRoom(2);
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    float a = (float)(i * M_PI / 2 + M_PI / 4);
    EXPECT_FLOAT_EQ(orb_angle[i], a);
    // 128 pixels out along that angle, truncated.
    EXPECT_NEAR(orb_x[i], boss_x + 128 * cos(a), 2.0);
    EXPECT_NEAR(orb_y[i], boss_y + 128 * sin(a), 2.0);
  }
  EnterBossRoom(3);
  EXPECT_FLOAT_EQ(final_heading, (float)(3 * M_PI / 2));
}

// ---------------------------------------------------------------------------------------
// Intro

TEST_F(BossIntro, BarRingAndShrinkPhasesThenTheFight) {
  // 50 bar frames and 64 ring frames without the boss, 62 shrink frames with it, and a
  // last frame that draws it once more and starts the fight. The final boss goes the
  // same way once its dialogue has been seen.
  for (int progress = 0; progress <= 3; progress++) {
    SCOPED_TRACE(progress);
    dialogue_seen = progress == 3;
    EnterBossRoom(progress);
    scroll_x = boss_x - 160;
    scroll_y = boss_y - 120;
    int draws = draw_count;
    for (int frame = 1; frame <= 177; frame++) {
      ClearScreen(BACKGROUND);
      UpdateBoss();
      int expect_draws = frame <= 114 ? 0 : frame - 114;
      ASSERT_EQ(draw_count - draws, expect_draws) << "frame " << frame;
      ASSERT_EQ(boss_state, frame < 177 ? BOSS_INTRO : BOSS_FIGHT) << "frame " << frame;
      if (frame == 25) {
        // Half the bar, whatever the hit points.
        int length = BAR_LENGTH / 2;
        EXPECT_EQ(At(20 + length, 36), 255);
        EXPECT_EQ(At(21 + length, 36), 170);
        EXPECT_EQ(At(22 + length, 36), 64);
        EXPECT_EQ(At(160, 120), BACKGROUND) << "no disc in the bar phase";
      }
      if (frame == 82) {
        // Ring radius 64: a black disc under a ring of index 96, and the full bar.
        EXPECT_EQ(At(160, 120), 0);
        EXPECT_EQ(At(160 + 59, 120), 96);
        EXPECT_EQ(At(160, 120 - 59), 96);
        EXPECT_EQ(At(160 + 66, 120), BACKGROUND);
        EXPECT_EQ(At(20 + BAR_LENGTH, 36), 255);
      }
    }
    EXPECT_EQ(dialogue_step, 0);
  }
}

TEST_F(BossIntro, AnIntroCutShortIsReplayedInFullOnTheNextEntry) {
  EnterBossRoom(0);
  for (int i = 0; i < 80; i++) UpdateBoss();
  current_room = 1;  // died and put back elsewhere
  UpdateBoss();
  ASSERT_EQ(boss_state, BOSS_NONE);
  EnterBossRoom(0);
  EXPECT_EQ(RunIntro(), 177);
  EXPECT_EQ(boss_state, BOSS_FIGHT);
}

// ---------------------------------------------------------------------------------------
// Dialogue

TEST_F(BossDialogue, TheFinalDialogueComesOnceAGame) {
  struct Case {
    int shield, messages;
  };
  for (Case c : {Case{0, 11}, Case{30, 8}}) {
    SCOPED_TRACE(c.shield);
    ResetBosses();
    shield_level = c.shield;
    for (int death = 0; death < 2; death++) {
      SCOPED_TRACE(death);
      EnterBossRoom(3);
      EXPECT_EQ(RunIntro(), 177);
      if (death == 1) {
        // Put back at the arena's door after a death: straight into the fight.
        EXPECT_EQ(boss_state, BOSS_FIGHT);
        EXPECT_EQ(dialogue_step, 0);
        continue;
      }
      ASSERT_EQ(boss_state, BOSS_INTRO);
      ASSERT_EQ(dialogue_step, 1);
      EXPECT_EQ(dialogue_seen, 1);
      // While the dialogue runs the boss stands and is drawn.
      int draws = draw_count;
      UpdateBoss();
      EXPECT_EQ(draw_count, draws + 1);
      EXPECT_EQ(boss_state, BOSS_INTRO);
      for (int m = 1; m <= c.messages; m++) {
        ShowBossDialogue();  // no B: the message stays
        ASSERT_EQ(dialogue_step, m);
        key_b = 1;
        ShowBossDialogue();
        EXPECT_EQ(key_b, 0) << "B is consumed";
        if (m < c.messages) {
          ASSERT_EQ(dialogue_step, m + 1);
          ASSERT_EQ(boss_state, BOSS_INTRO);
        }
      }
      EXPECT_EQ(dialogue_step, 0);
      EXPECT_EQ(boss_state, BOSS_FIGHT);
    }
  }
}

TEST_F(BossDialogue, ANewGameForgetsADialogueLeftHalfWay) {
  EnterBossRoom(3);
  RunIntro();
  key_b = 1;
  ShowBossDialogue();
  ASSERT_EQ(dialogue_step, 2);
  ResetBosses();  // the player quit from the prompt and starts again
  EXPECT_EQ(dialogue_step, 0);
  EXPECT_EQ(dialogue_seen, 0);
  EnterBossRoom(3);
  RunIntro();
  EXPECT_EQ(dialogue_step, 1);
}

static std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line, '\n')) out.push_back(line);
  return out;
}

struct ExpectedRow {
  int side, lines;
  const char* label;
};

// Blocks 3 and 4: sides, box heights and speakers of every message.
static const std::vector<ExpectedRow> BLOCK3 = {
    {1, 6, "SOVAN:"},         {0, 9, "HALDOR VOSKEL:"}, {0, 9, "HALDOR VOSKEL:"},
    {0, 9, "HALDOR VOSKEL:"}, {0, 9, "HALDOR VOSKEL:"}, {0, 8, "HALDOR VOSKEL:"},
    {0, 9, "HALDOR VOSKEL:"}, {0, 9, "HALDOR VOSKEL:"}, {0, 4, "HALDOR VOSKEL:"},
    {1, 4, "SOVAN:"},         {0, 3, "HALDOR VOSKEL:"},
};
static const std::vector<ExpectedRow> BLOCK4 = {
    {1, 8, "SOVAN:"}, {0, 7, "HALDOR VOSKEL????:"}, {1, 6, "SOVAN:"},
    {0, 7, "HALDOR VOSKEL????:"}, {1, 5, "SOVAN:"}, {0, 3, "????:"},
    {1, 7, "SOVAN:"}, {0, 3, "????:"},
};

TEST_F(BossDialogue, BlocksHoldTheirMessagesInTheirLayout) {
  const char* boss_labels[3] = {"MERIDIAN:", "ATARAXIA:", "MERODACH:"};
  const int boss_messages[3] = {3, 5, 2};
  for (int b = 0; b < DIALOGUE_BLOCKS; b++) {
    SCOPED_TRACE(testing::Message() << "block " << b);
    int count = b < 3 ? boss_messages[b] : b == 3 ? (int)BLOCK3.size() : (int)BLOCK4.size();
    for (int i = 0; i < DIALOGUE_ROWS; i++) {
      SCOPED_TRACE(testing::Message() << "message " << i + 1);
      const DialogueRow& row = dialogue_table[b][i];
      if (i >= count) {
        EXPECT_EQ(row.text, nullptr);
        continue;
      }
      ASSERT_NE(row.text, nullptr);
      EXPECT_EQ(row.last, i == count - 1);
      std::vector<std::string> lines = Lines(row.text);
      ASSERT_GE(lines.size(), 3u);
      if (b >= 3) {
        const ExpectedRow& want = (b == 3 ? BLOCK3 : BLOCK4)[i];
        EXPECT_EQ(row.side, want.side);
        EXPECT_EQ(row.lines, want.lines);
        EXPECT_EQ(lines[0], want.label);
        // Block 4's fourth message keeps a box one line taller than its text.
        int text_lines = b == 4 && i == 3 ? 6 : want.lines;
        EXPECT_EQ((int)lines.size(), text_lines);
      } else {
        // The boss and SOVAN take turns, the boss first.
        EXPECT_EQ(row.side, i % 2);
        EXPECT_EQ(lines[0], i % 2 ? "SOVAN:" : boss_labels[b]);
        EXPECT_EQ((int)lines.size(), row.lines);
      }
      EXPECT_EQ(lines[1], "  ");
      for (size_t j = 2; j < lines.size(); j++) {
        EXPECT_EQ(lines[j].compare(0, 2, "  "), 0) << lines[j];
        EXPECT_GT(lines[j].size(), 2u) << "no empty message line";
        EXPECT_NE(lines[j][2], ' ') << lines[j];
        // 8 + 8 x 38 = 312: the line ends inside the inner box (x 4..315).
        EXPECT_LE(lines[j].size(), 38u) << lines[j];
      }
    }
  }
}

TEST_F(BossDialogue, EveryBoxFitsAndEveryLineIsDrawnWhole) {
  CodeFont();
  boss_progress = 3;
  for (int b = 3; b <= 4; b++) {
    shield_level = b == 4 ? 30 : 0;
    for (int i = 0; i < DIALOGUE_ROWS && dialogue_table[b][i].text; i++) {
      SCOPED_TRACE(testing::Message() << "block " << b << " message " << i + 1);
      const DialogueRow& row = dialogue_table[b][i];
      ClearScreen(BACKGROUND);
      boss_state = BOSS_INTRO;
      dialogue_step = i + 1;
      key_b = 0;
      ShowBossDialogue();
      // Upper box from y 29 down, lower box up from the bottom panel (y 226).
      int h = 10 * row.lines + 14;
      int top = row.side == 0 ? 29 : 226 - h;
      EXPECT_EQ(At(0, top - 1), BACKGROUND);
      EXPECT_EQ(At(0, top), 0);
      EXPECT_EQ(At(319, top + h - 1), 0);
      EXPECT_EQ(At(0, top + h), BACKGROUND);
      EXPECT_EQ(At(2, top + 2), 40);
      EXPECT_EQ(At(317, top + h - 3), 40);
      EXPECT_EQ(At(4, top + 4), 80);
      EXPECT_EQ(At(315, top + h - 5), 80);
      EXPECT_EQ(At(4, top + h - 4), 40);
      std::vector<std::string> lines = Lines(row.text);
      for (size_t j = 0; j < lines.size(); j++)
        EXPECT_EQ(ReadText(8, top + 8 + 10 * (int)j, 255), lines[j]) << "line " << j;
    }
  }
}

TEST_F(BossDialogue, BOnTheLastMessageStartsTheFightAndDrawsNothing) {
  EnterBossRoom(3);
  RunIntro();
  dialogue_step = 11;
  ClearScreen(BACKGROUND);
  key_b = 1;
  ShowBossDialogue();
  EXPECT_EQ(boss_state, BOSS_FIGHT);
  EXPECT_EQ(dialogue_step, 0);
  for (int y = 0; y < SCREEN_H; y += 3)
    for (int x = 0; x < SCREEN_W; x += 3) ASSERT_EQ(At(x, y), BACKGROUND) << x << "," << y;
}

// ---------------------------------------------------------------------------------------
// Bar

TEST_F(BossBar, LengthFollowsTheFillBelowAHundredAndTheHitPointsAtAHundred) {
  struct Case {
    int fill, hp, length, colour;
  };
  const Case cases[] = {
      {50, 1000, BAR_LENGTH / 2, 255}, {50, 400, BAR_LENGTH / 2, 178},
      {2, 1000, 2 * BAR_LENGTH / 100, 255}, {100, 1000, BAR_LENGTH, 255},
      {100, 500, 500 * BAR_LENGTH / 1000, 191}, {100, 250, 250 * BAR_LENGTH / 1000, 159},
      {100, 0, 0, 128},
  };
  boss_progress = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fill " << c.fill << " hp " << c.hp);
    ClearScreen(BACKGROUND);
    boss_hp = c.hp;
    DrawBossBar(c.fill);
    int dim = 2 * c.colour / 3;
    // Frame: 0, 32, 64 from the outside in; the outer one ends left of the artifacts.
    EXPECT_EQ(At(16, 28), 0);
    EXPECT_EQ(At(16 + 237, 44), 0);
    EXPECT_EQ(At(16 + 238, 28), BACKGROUND);
    EXPECT_EQ(At(17, 29), 32);
    EXPECT_EQ(At(18, 30), 64);
    // Fill: a dim rim one pixel round the bar of colour c.
    EXPECT_EQ(At(20, 36), dim);
    EXPECT_EQ(At(20, 32), dim);
    EXPECT_EQ(At(21 + c.length, 36), dim);
    EXPECT_EQ(At(22 + c.length, 36), 64);
    if (c.length > 0) {
      EXPECT_EQ(At(21, 33), c.colour);
      EXPECT_EQ(At(20 + c.length, 39), c.colour);
    }
    EXPECT_EQ(At(21 + c.length / 2, 40), dim);
  }
}

TEST_F(BossBar, TheIconSitsLeftOfTheFrame) {
  DrawBossBar(100);
  int drawn = 0;
  for (int y = 29; y < 45; y++)
    for (int x = 0; x < 16; x++) drawn += At(x, y) != BACKGROUND;
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(At(0, 28), BACKGROUND);
}

// ---------------------------------------------------------------------------------------
// Damage

// Sets circuit_max to a value at which some power makes exactly p blast points.
static int PowerMaking(int p) {
  for (int cmax : {500, 400, 600, 700, 300}) {
    circuit_max = cmax;
    int power = BossWorld::PowerFor(p);
    if (power >= 0) return power;
  }
  ADD_FAILURE() << "no blast power makes " << p << " points";
  return 0;
}

TEST_F(BossDamage, ArmourThenScaledHitPoints) {
  struct Case {
    int progress, shield, wuss, points, hp;
  };
  const Case cases[] = {
      {0, 0, 0, 75, 1000}, {0, 0, 0, 76, 999},   // armour + 0 does nothing, + 1 takes 1
      {1, 0, 0, 75, 1000}, {1, 0, 0, 76, 999},   // 999.2
      {2, 0, 0, 90, 1000}, {2, 0, 0, 91, 998},   // 998.75
      {3, 0, 0, 120, 1000}, {3, 0, 0, 121, 999}, // 999.6
      {3, 30, 0, 121, 999},                      // 999.5
      {0, 0, 1, 60, 1000}, {0, 0, 1, 61, 998},   // wuss: armour 60, 1.2 a point
      {0, 0, 0, 175, 900}, {2, 0, 0, 190, 875}, {3, 0, 0, 620, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "boss " << c.progress << " points " << c.points);
    shield_level = c.shield;
    wuss_mode = c.wuss;
    EnterBossRoom(c.progress);
    boss_state = BOSS_FIGHT;
    int power = PowerMaking(c.points);
    ASSERT_GE(power, 0);
    DamageBoss(boss_x, boss_y, 50, power);
    EXPECT_EQ(boss_hp, c.hp);
    EXPECT_EQ(boss_flash, c.hp < 1000 ? 40 : 0);
    EXPECT_EQ(boss_down, 0);
  }
}

TEST_F(BossDamage, TheBlastMustReachTheBossCentre) {
  EnterBossRoom(0);
  boss_state = BOSS_FIGHT;
  int x = boss_x + 100, y = boss_y + 40;
  int d = Distance(x, y, boss_x, boss_y);
  DamageBoss(x, y, d - 1, PowerMaking(175));
  EXPECT_EQ(boss_hp, 1000);
  EXPECT_EQ(boss_flash, 0);
  DamageBoss(x, y, d, PowerMaking(175));
  EXPECT_EQ(boss_hp, 900);
  EXPECT_EQ(boss_flash, 40);
}

TEST_F(BossDamage, OverkillStopsAtZeroAndDoesNotCarryOver) {
  EnterBossRoom(0);
  boss_state = BOSS_FIGHT;
  boss_hp = 10;
  DamageBoss(boss_x, boss_y, 50, PowerMaking(475));  // 400 points for 10 left
  EXPECT_EQ(boss_hp, 0);
  EXPECT_EQ(boss_down, 1);
  EXPECT_EQ(RunLifeLoss(), 104);
  EXPECT_EQ(boss_hp, 1000);
  EXPECT_EQ(boss_lives, 2);
}

TEST_F(BossDamage, BlastsOutsideTheFightDoNothing) {
  enum { INTRO, DIALOGUE, LIFE_LOSS, FIGHT };
  for (int when : {INTRO, DIALOGUE, LIFE_LOSS, FIGHT}) {
    SCOPED_TRACE(when);
    ResetBosses();
    EnterBossRoom(when == DIALOGUE ? 3 : 0);
    if (when == INTRO) {
      for (int i = 0; i < 120; i++) UpdateBoss();
      ASSERT_EQ(boss_state, BOSS_INTRO);
    }
    if (when == DIALOGUE) {
      RunIntro();
      ASSERT_EQ(dialogue_step, 1);
    }
    if (when == LIFE_LOSS || when == FIGHT) RunIntro();
    if (when == LIFE_LOSS) {
      boss_hp = 5;
      DamageBoss(boss_x, boss_y, 50, PowerMaking(175));
      for (int i = 0; i < 60; i++) UpdateBoss();
      ASSERT_EQ(boss_down, 2);
    }
    int hp_before = boss_hp, flash_before = boss_flash;
    // A blast of the circuit right on the boss, at its last step.
    release_timer = 23;
    release_x = boss_x;
    release_y = boss_y;
    release_radius = 200;
    release_power = PowerMaking(175);
    paused = 0;
    AnimateBlast();
    ASSERT_EQ(release_timer, 0);
    if (when == FIGHT) {
      EXPECT_EQ(boss_hp, 900);
      EXPECT_EQ(boss_flash, 40);
    } else {
      EXPECT_EQ(boss_hp, hp_before);
      EXPECT_EQ(boss_flash, flash_before);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Lives

TEST_F(BossLife, FlashBurstAndShrinkThenTheBossReturnsToTheCentre) {
  // With lives left a second burst marks the centre, where the boss comes back; on the
  // last life there is none and the boss is beaten.
  for (int lives : {3, 1}) {
    SCOPED_TRACE(lives);
    EnterBossRoom(0);
    RunIntro();
    boss_lives = lives;
    int cx = boss_x, cy = boss_y;
    boss_x = cx + 120;
    trail_len = 0;  // MERIDIAN's trail starts where the boss now stands
    scroll_x = cx - 100;
    scroll_y = cy - 120;
    boss_hp = 1;
    DamageBoss(boss_x, boss_y, 50, PowerMaking(175));
    ASSERT_EQ(boss_down, 1);
    for (int frame = 1; frame <= 104; frame++) {
      ClearScreen(BACKGROUND);
      UpdateBoss();
      if (frame <= 40) {
        ASSERT_EQ(boss_down, 1) << "the flash runs out first, frame " << frame;
        ASSERT_EQ(boss_flash, 40 - frame);
      } else if (frame == 41) {
        EXPECT_EQ(boss_down, 2);
        EXPECT_EQ(boss_prev_x, cx);
        EXPECT_EQ(boss_prev_y, cy);
      } else if (frame == 51) {
        // Burst radius 40: at the centre a disc and ring only with lives to come.
        EXPECT_EQ(At(100, 120), lives >= 2 ? 0 : BACKGROUND);
        EXPECT_EQ(At(100 + 35, 120), lives >= 2 ? 96 : BACKGROUND);
        EXPECT_EQ(boss_x, cx + 120);
        EXPECT_EQ(boss_lives, lives);
      } else if (frame == 74) {
        // The boss has moved to the centre and its old place keeps the shrinking burst.
        EXPECT_EQ(boss_x, cx);
        EXPECT_EQ(boss_prev_x, cx + 120);
        EXPECT_EQ(boss_lives, lives - 1);
        // The trail starts afresh at the new place (one point once the boss is drawn).
        EXPECT_EQ(trail_len, lives > 1 ? 1 : 0);
        EXPECT_EQ(At(220, 120), 0);
      }
      if (frame < 104) {
        ASSERT_NE(boss_down, 0) << "frame " << frame;
      }
    }
    EXPECT_EQ(boss_down, 0);
    if (lives > 1) {
      EXPECT_EQ(boss_state, BOSS_FIGHT);
      EXPECT_EQ(boss_hp, 1000);
    } else {
      EXPECT_EQ(boss_state, BOSS_BEATEN);
    }
  }
}

TEST_F(BossLife, TheKnifeFinalBossLastLifeHealsThePlayerAndHardensIt) {
  struct Case {
    int progress, shield, losses;
    int player_hp;
    float scale;
  };
  const Case cases[] = {
      {3, 30, 1, 2, 0.5f},  // second life: nothing yet
      {3, 30, 2, 6, 0.2f},  // last life with the knife
      {3, 0, 1, 2, 0.4f},   // without it, nothing
      {0, 30, 2, 2, 1.0f},  // other bosses, nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "boss " << c.progress << " losses " << c.losses);
    ResetBosses();
    dialogue_seen = 1;
    shield_level = c.shield;
    EnterBossRoom(c.progress);
    RunIntro();
    hp = 2;
    for (int i = 0; i < c.losses; i++) {
      boss_hp = 1;
      DamageBoss(boss_x, boss_y, 50, PowerMaking(200));
      RunLifeLoss();
    }
    EXPECT_EQ(boss_state, BOSS_FIGHT);
    EXPECT_EQ(hp, c.player_hp);
    EXPECT_EQ(damage_scale, c.scale);
  }
}

TEST_F(BossLife, AMeridianEncounterWalksTheStateTable) {
  EnterBossRoom(0);
  EXPECT_EQ(boss_state, BOSS_INTRO);
  RunIntro();
  EXPECT_EQ(boss_state, BOSS_FIGHT);
  for (int life = 3; life >= 1; life--) {
    SCOPED_TRACE(life);
    DamageBoss(boss_x, boss_y, 50, PowerMaking(1075));  // 1000 over the armour
    EXPECT_EQ(boss_down, 1);
    EXPECT_EQ(boss_hp, 0);
    UpdateBoss();
    EXPECT_EQ(boss_down, 1) << "the hit flash first";
    while (boss_flash > 0) UpdateBoss();
    UpdateBoss();
    EXPECT_EQ(boss_down, 2);
    RunLifeLoss();
    EXPECT_EQ(boss_down, 0);
    EXPECT_EQ(boss_lives, life - 1);
    EXPECT_EQ(boss_state, life > 1 ? BOSS_FIGHT : BOSS_BEATEN);
    if (life > 1) {
      EXPECT_EQ(boss_hp, 1000);
    }
  }
  UpdateBoss();
  EXPECT_EQ(boss_state, BOSS_NONE);
  EXPECT_EQ(boss_progress, 1);
  EXPECT_EQ(rooms[BOSS_ROOM].kind, ROOM_CLEARED);
}

// ---------------------------------------------------------------------------------------
// Victory

TEST_F(BossVictory, TheRoomKeepsItsOwnWeaponWhicheverBossFell) {
  struct Case {
    int progress, kind_index;
  };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{1, 2}, Case{2, 1}}) {
    SCOPED_TRACE(testing::Message() << "boss " << c.progress << " room " << c.kind_index);
    artifacts[8] = artifacts[9] = artifacts[10] = 1;
    rooms[BOSS_ROOM].kind = ROOM_BOSS;
    EnterBossRoom(c.progress, c.kind_index);
    // The boss met is that of the progress, not of the room.
    EXPECT_EQ(damage_scale, c.progress == 1 ? 0.8f : c.progress == 2 ? 1.25f : 1.0f);
    boss_state = BOSS_BEATEN;
    message_id = 0;
    UpdateBoss();
    EXPECT_EQ(message_id, 40 + c.kind_index);
    EXPECT_EQ(message_timer, 120);
    EXPECT_EQ(rooms[BOSS_ROOM].kind, ROOM_CLEARED);
    EXPECT_EQ(boss_state, BOSS_NONE);
    EXPECT_EQ(boss_progress, c.progress + 1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(artifacts[8 + k], k == c.kind_index ? 0 : 1) << k;
  }
}

TEST_F(BossVictory, EverySealedDoorAndItsPartnerOpen) {
  // West, east, north and south walls; the partner cells show what the neighbours had:
  // an unopened boss door, a plain wall, a boss door and a plain door.
  struct Door {
    int x, y, sealed, partner_x, partner_y, partner_before, inside_after, partner_after;
  };
  const Door doors[] = {
      {BX, BY + 4, TILE_SEALED_W, BX - 1, BY + 4, TILE_BOSS_DOOR_E, TILE_DOOR_W, TILE_DOOR_E},
      {BX + BS - 1, BY + 3, TILE_SEALED_E, BX + BS, BY + 3, TILE_WALL_W, TILE_DOOR_E, TILE_DOOR_W},
      {BX + 4, BY, TILE_SEALED_N, BX + 4, BY - 1, TILE_BOSS_DOOR_S, TILE_DOOR_N, TILE_DOOR_S},
      {BX + 3, BY + BS - 1, TILE_SEALED_S, BX + 3, BY + BS, TILE_DOOR_N, TILE_DOOR_S, TILE_DOOR_N},
  };
  for (const Door& d : doors) {
    set_cell(d.x, d.y, d.sealed, BOSS_ROOM);
    set_cell(d.partner_x, d.partner_y, d.partner_before, room_at(d.partner_x, d.partner_y));
  }
  const int neighbour[] = {1, 2, 3, 4};
  EnterBossRoom(0);
  boss_state = BOSS_BEATEN;
  UpdateBoss();
  for (int i = 0; i < 4; i++) {
    const Door& d = doors[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(tile_at(d.x, d.y), d.inside_after);
    EXPECT_EQ(room_at(d.x, d.y), BOSS_ROOM);
    EXPECT_EQ(tile_at(d.partner_x, d.partner_y), d.partner_after);
    EXPECT_EQ(room_at(d.partner_x, d.partner_y), neighbour[i]);
  }
  EXPECT_EQ(tile_at(BX + 4, BY + 4), TILE_FLOOR);
  EXPECT_EQ(tile_at(BX, BY + 5), TILE_WALL_W);
}

TEST_F(BossVictory, EveryFourthNormalMonsterFallsAndTheRestGrowStronger) {
  for (int i = 0; i < 8; i++) {
    Monster* m = SpawnMonster(CentreX(1), CentreY(1), 1, 0);
    m->resist = 600;
  }
  Monster* guard = SpawnMonster(CentreX(WEAPON_ROOM), CentreY(WEAPON_ROOM), WEAPON_ROOM, 0);
  guard->resist = 600;
  monster_total = 9;
  EnterBossRoom(0);
  boss_state = BOSS_BEATEN;
  UpdateBoss();
  EXPECT_EQ(monsters_killed, 2);
  EXPECT_EQ(rooms[1].enemy_count, 6);
  EXPECT_EQ(rooms[WEAPON_ROOM].enemy_count, 1);
  int dead = 0;
  for (Monster* m = monsters; m; m = m->next) {
    if (m->delete_me) {
      dead++;
      continue;
    }
    // Scaled for the new progress: 600 x (1 + 1/3).
    EXPECT_EQ(m->resist, 800);
  }
  EXPECT_EQ(dead, 2);
}

// ---------------------------------------------------------------------------------------
// Abandon

TEST_F(BossAbandon, LeavingTheRoomEndsAnyEncounter) {
  enum { INTRO, DIALOGUE, FIGHT, LIFE_LOSS, BEATEN };
  for (int when : {INTRO, DIALOGUE, FIGHT, LIFE_LOSS, BEATEN}) {
    SCOPED_TRACE(when);
    ResetBosses();
    rooms[BOSS_ROOM].kind = ROOM_BOSS;
    EnterBossRoom(when == DIALOGUE ? 3 : 0);
    if (when == INTRO) for (int i = 0; i < 60; i++) UpdateBoss();
    if (when != INTRO) RunIntro();
    if (when == LIFE_LOSS) {
      boss_hp = 1;
      DamageBoss(boss_x, boss_y, 50, PowerMaking(175));
      for (int i = 0; i < 45; i++) UpdateBoss();
      ASSERT_EQ(boss_down, 2);
    }
    if (when == BEATEN) boss_state = BOSS_BEATEN;
    trail_len = 4;
    int hp_before = boss_hp, lives_before = boss_lives;
    current_room = 1;
    UpdateBoss();
    EXPECT_EQ(boss_state, BOSS_NONE);
    EXPECT_EQ(boss_room, 0);
    EXPECT_EQ(boss_down, 0);
    EXPECT_EQ(trail_len, 0);
    EXPECT_EQ(boss_hp, hp_before);
    EXPECT_EQ(boss_lives, lives_before);
    EXPECT_EQ(boss_progress, when == DIALOGUE ? 3 : 0) << "no victory";
    EXPECT_EQ(rooms[BOSS_ROOM].kind, ROOM_BOSS);
  }
}

// ---------------------------------------------------------------------------------------
// TurnToward

TEST(BossTurn, StepsTheShortWayAndReachesAcrossTheWrap) {
  const double TWO_PI = 2 * M_PI;
  struct Case {
    float angle, target, step;
    double expect;
  };
  const Case cases[] = {
      {1.0f, 2.0f, 0.5f, 1.5 + TWO_PI},
      {0.1f, 6.2f, 0.5f, 6.2 + TWO_PI},    // reached across the wrap
      {0.5f, 5.5f, 0.25f, 0.25 + TWO_PI},  // the short way through 0
      {2.0f, 1.0f, 0.5f, 1.5 + TWO_PI},
      {6.2f, 0.1f, 0.5f, 0.1 + TWO_PI},
      {5.5f, 0.5f, 0.25f, 5.75 + TWO_PI},  // the short way up through 2pi
      {(float)(1.0 - TWO_PI), 2.0f, 0.5f, 1.5 + TWO_PI},  // raised by a whole turn
      {(float)(1.0 - 3 * TWO_PI), 2.0f, 0.5f, 1.5 + TWO_PI},
      {1.0f, (float)(2.0 - TWO_PI), 0.5f, 1.5 + TWO_PI},
      {1.0f, 1.2f, 0.5f, 1.2 + TWO_PI},  // within one step: the target itself
      {1.0f + (float)TWO_PI, 2.0f, 0.5f, 1.5 + TWO_PI},
      // A hair more than one step apart across the wrap: with the 2pi added in double
      // the target is not yet within the step, so the angle steps up past 4pi instead
      // of snapping to the target below it.
      {6.17f, 6.96f, 0.79f, 6.96 + TWO_PI},
      // The same once the negative angle has been raised by a turn in double precision.
      {-0.41f, 0.33f, 0.74f, 0.33 + 2 * TWO_PI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " -> " << c.target << " by " << c.step);
    EXPECT_NEAR(TurnToward(c.angle, c.target, c.step), c.expect, 5e-6);
  }
}

TEST(BossTurnDeathTest, ANonNumberAngleEndsTheProgram) {
  EXPECT_EXIT(TurnToward(NAN, 1.0f, 0.1f), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(TurnToward(1.0f, NAN, 0.1f), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(TurnToward(-INFINITY, 1.0f, 0.1f), testing::ExitedWithCode(1), "");
}

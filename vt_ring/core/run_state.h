// The run state of the module: every variable of a run, under the names the whole module
// uses. One instance per loaded module, so each run starts from these initial values.
#pragma once

#include "answer_key.h"
#include "protocol.h"
#include "run_view.h"
#include "zarent_contract.h"

#include <QString>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace vt {

// Entries 0..200 of the staging table always exist; a training run longer than 200
// questions grows it, so that every question of the run has its entry.
constexpr size_t Prot_Recs_Size = 201;

struct Run_State {
    TPup_Data *Pup = nullptr;
    QString Prot_Name;
    // "dd.MM.yy" of the writer's clock and zone, which the records and the review go by;
    // empty until the writer has told it.
    QString Run_Date;
    std::vector<Prot_Rec> Prot_Recs = std::vector<Prot_Rec>(Prot_Recs_Size);
    uint8_t Diag_Num = 0;
    uint8_t Sch_Num = 0;
    uint8_t Crank_Pos = 0;
    uint8_t Que_Id = 0;
    // The counters are wider than a byte so that a long training run never wraps them;
    // the protocol's byte fields get them saturated.
    uint32_t Que_Count = 0;
    std::array<uint8_t, 100> Que_Used{};
    QString Que_Text1, Que_Text2;
    uint32_t Good_Count = 0;
    uint8_t Cur_Mark = 0;
    uint8_t Test_Length = 15;
    uint8_t Test_Done = 0;
    Expected Exp;
    uint8_t Answer_Lock = 0;
    std::array<uint8_t, 66> Marked{}; // index 1..65
    uint8_t Last_Mark = 0;
    uint8_t Time_Min = 0;
    uint8_t Time_Sec = 0;
    int32_t Elapsed = 0;
    int32_t Time_Limit = 2700;
    uint8_t Review_Mode = 0;
    uint8_t Review_Count = 0;
    uint32_t Saved_Que_Count = 0;
    uint8_t Saved_Que_Id = 0;
    // Set once the window has closed: a second close (the time limit falling due while the
    // exit confirmation is open) must not hand control back again.
    uint8_t Window_Closed = 0;
    std::mt19937 Rng;

    // Markers[d][k]: marker k of diagram d, k = 1..65 (past a diagram's count unused).
    std::array<std::array<Marker_State, 66>, 5> Markers{};
    // What the window's captions show; the answer records some of them as they read.
    std::array<QString, Caption_Count> Captions{
        QStringLiteral("Задано вопросов:"), // Ques_Count
        QStringLiteral("00"), // Ques_Num
        QStringLiteral("00"), // Good_Que_Num
        QStringLiteral("2"), // Mark_Num
        QStringLiteral("00"), // L_All_Ans_Num
        QStringLiteral("00 : 00"), // L_Time
        QStringLiteral("Инкогнито"), // L_Name
        QStringLiteral("      -----"), // L_Group
        QString(), // L_Regim
        QString(), // L_Date
        QStringLiteral("Просмотр ответов"), // But_Que_Rew
        QStringLiteral("Пропустить вопрос"), // But_Next_Que
    };
};

} // namespace vt

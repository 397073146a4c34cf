// The run state of the module: every module-wide variable of a run, in one place. The
// library is loaded afresh for every run, so each run starts from these initial values.
#pragma once

#include "answer_key.h"
#include "protocol.h"
#include "zarent_contract.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

class TVt_Ring_f;

namespace vt {

// Entries 0..200 of the staging table always exist; a training run longer than 200
// questions grows it, so that every question of the run has its entry.
constexpr size_t Prot_Recs_Size = 201;

struct Vars {
    Vars() = default;
    // The module's unload finalizer: when the library is unloaded the window goes first,
    // while the run state it may read is still whole; when the process ends with the
    // module loaded, Qt may be gone already and the window is left to the process's end.
    // The members then go in the reverse of their order here.
    ~Vars();
    Vars(Vars &&) = default;
    Vars &operator=(Vars &&) = default;

    QPointer<TVt_Ring_f> Vt_Ring_f;
    std::unique_ptr<QImage> Work_Bmp;
    TPup_Data *Pup = nullptr;
    QString Prot_Name;
    std::vector<Prot_Rec> Prot_Recs = std::vector<Prot_Rec>(Prot_Recs_Size);
    uint8_t First_Answer = 0;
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
    // exit confirmation is open) must not post again or release Work_Bmp again.
    uint8_t Window_Closed = 0;
    std::mt19937 Rng;
};

extern Vars V;

// The staging record of question n, growing the table when a training run needs it.
Prot_Rec &Staged(size_t n);
// Regim of the launcher's record: 1 training, 0 testing.
bool Training();

} // namespace vt

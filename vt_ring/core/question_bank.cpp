/*
 * Holds the 100 questions as a compile-time table of Bank_Entry values built from shared sentences
 * by three helpers, one per kind. Bank looks an id up by position, and Kind_Of answers by fixed id
 * ranges without reading the table, so the table's runs of kinds and those ranges must agree.
 */
#include "question_bank.h"

#include <array>

namespace vt {
namespace {

// First sentences. A3 differs from A2 only in its lower-case first letter and A7 from A6
// only in the two blanks before "конструктивной"; both are kept as the questions use them.
// Laid out by hand: one sentence a line, and five questions a row of the bank.
// clang-format off
constexpr const char *A1 = "Выберите конструктивную схему и круговую диаграмму 4-х тактного дизеля с наддувом.";
// Opens questions 2, 7, 8 and the even ids 34 to 54.
constexpr const char *A2 = "Выберите конструктивную схему и круговую диаграмму 4-х тактного дизеля без наддува.";
// Used by question 27 only.
constexpr const char *A3 = "выберите конструктивную схему и круговую диаграмму 4-х тактного дизеля без наддува.";
// Opens questions 3, 9, 11, 13, 15, 17, 19, 22, 24, 26, 28, 30 and 32.
constexpr const char *A4 = "Выберите конструктивную схему и круговую диаграмму 2-х тактного дизеля с клапанно-щелевой продувкой.";
// Opens questions 4, 10, 12, 14, 16, 18, 20, 21, 23, 25, 29 and 31.
constexpr const char *A5 = "Выберите конструктивную схему и круговую диаграмму 2-х тактного дизеля с продольно-щелевой продувкой.";
// Opens point questions 56 to 69, the ones that set Exp_Sch.
constexpr const char *A6 = "Из имеющихся вариантов выберите круговую диаграмму, соответствующую конструктивной схеме дизеля.";
// Opens point questions 70 to 75.
constexpr const char *A7 = "Из имеющихся вариантов выберите круговую диаграмму, соответствующую  конструктивной схеме дизеля.";
// Opens point questions 76 to 81.
constexpr const char *A8 = "Из имеющихся вариантов выберите круговую диаграмму, соответствующую приведенной конструктивной схеме дизеля.";
// Opens every choice question, 82 to 100, through choice().
constexpr const char *A9 = "Из имеющихся вариантов выберите конструктивную схему дизеля, соответствующую приведенной круговой диаграмме.";

// Second sentences. B10 keeps its "органовь": it is the text question 22 has always shown.
constexpr const char *B1 = "Укажите участок круговой диаграммы, соответствующий процессу продувки.";
// Closes questions 2, 6, 13 and 14.
constexpr const char *B2 = "Укажите участок круговой диаграммы, соответствующий такту сжатия.";
// Closes questions 3 and 21.
constexpr const char *B3 = "Укажите участок круговой диаграммы, соответствующий потерянному объему.";
constexpr const char *B4 = "Укажите участок круговой диаграммы, соответствующий открытому состоянию выпускных органов газораспределения.";
constexpr const char *B5 = "Укажите участок круговой диаграммы, соответствующий процессу дозарядки цилиндра.";
constexpr const char *B6 = "Укажите участок круговой диаграммы, соответствующий процессу сжатия.";
constexpr const char *B7 = "Укажите участок круговой диаграммы, соответствующий процессу рабочего хода.";
constexpr const char *B8 = "Укажите участок круговой диаграммы, соответствующий такту рабочего хода.";
constexpr const char *B9 = "Укажите участок круговой диаграммы, соответствующий открытому состоянию впускных органов газораспределения.";
constexpr const char *B10 = "Укажите участок круговой диаграммы, соответствующий открытому состоянию выпускных органовь газораспределения.";
// Closes questions 23, 24, 43 and 44.
constexpr const char *B11 = "Укажите участок круговой диаграммы, соответствующий углу опережения подачи топлива.";
constexpr const char *B12 = "Укажите участок круговой диаграммы, соответствующий углу опережения открытия впускных органов газораспределения.";
// Closes questions 27 and 55.
constexpr const char *B13 = "Укажите участок круговой диаграммы, соответствующий углу запаздывания закрытия впускных клапанов.";
constexpr const char *B14 = "Укажите участок круговой диаграммы, соответствующий углу опережения открытия выпускных органов газораспределения.";
constexpr const char *B15 = "Укажите участок круговой диаграммы, соответствующий углу запаздывания закрытия впускных органов газораспределения.";
constexpr const char *B16 = "Укажите участок круговой диаграммы, соответствующий углу запаздывания закрытия выпускных органов газораспределения.";
constexpr const char *B17 = "Укажите участок круговой диаграммы, соответствующий процессу сжатия заряда.";
constexpr const char *B18 = "Укажите участок круговой диаграммы, соответствующий процессу предварительного выпуска ОГ.";
constexpr const char *B19 = "Укажите участок круговой диаграммы, соответствующий такту выпуска ОГ.";
constexpr const char *B20 = "Укажите участок круговой диаграммы, соответствующий такту расширения.";
constexpr const char *B21 = "Укажите участок круговой диаграммы, соответствующий такту впуска.";
constexpr const char *B22 = "Укажите участок круговой диаграммы, соответствующий открытому состоянию впускных клапанов.";
constexpr const char *B23 = "Укажите участок круговой диаграммы, соответствующий открытому состоянию выпускных клапанов.";
constexpr const char *B24 = "Укажите участок круговой диаграммы, соответствующий углу опережения открытия выпускных клапанов.";
constexpr const char *B25 = "Укажите участок круговой диаграммы, соответствующий углу опережения открытия впускных клапанов.";
constexpr const char *B26 = "Укажите участок круговой диаграммы, соответствующий углу запаздывания закрытия выпускных клапанов.";
// Second sentence of every point question, 56 to 81, through point().
constexpr const char *B27 = "Укажите точку круговой диаграммы, соответствующую положению кривошипно-шатунного механизма на схеме.";
// Second sentence of every choice question, 82 to 100, through choice().
constexpr const char *B28 = "Установите кривошипно-шатунный механизм в положение, соответствующее красной точке на диаграмме.";

// An arc question carries only its two sentences; the remaining fields keep their defaults of 0
// and false.
constexpr Bank_Entry arc(const char *t1, const char *t2)
{
    return {Que_Kind::Arc, t1, t2};
}

// Ids 56..69 also fix the scheme the answer must show; ids 70..81 leave it to the key.
constexpr Bank_Entry point(const char *t1, uint8_t sch, uint8_t crank, bool sets_exp_sch)
{
    // Fields follow Bank_Entry's declaration order: Kind, Text1, Text2, Sch, Crank, Sets_Exp_Sch;
    // Diag and Red_Mark stay 0.
    return {Que_Kind::Point, t1, B27, sch, crank, sets_exp_sch};
}

constexpr Bank_Entry choice(uint8_t diag, uint8_t red_mark)
{
    // The 0, 0 and false fill Sch, Crank and Sets_Exp_Sch, so that diag and red_mark land in Diag
    // and Red_Mark.
    return {Que_Kind::Choice, A9, B28, 0, 0, false, diag, red_mark};
}

// Entry id - 1 holds question id. The kinds run as 55 arcs, 26 points and 19 choices, the ranges
// Kind_Of hard-codes, so moving an entry across a boundary needs Kind_Of changed with it.
constexpr std::array<Bank_Entry, Bank_Size> Entries = {{
    arc(A1, B1),  arc(A2, B2),  arc(A4, B3),  arc(A5, B4),  arc(A1, B5),        // 1-5
    arc(A1, B2),  arc(A2, B1),  arc(A2, B5),  arc(A4, B1),  arc(A5, B1),        // 6-10
    arc(A4, B6),  arc(A5, B6),  arc(A4, B2),  arc(A5, B2),  arc(A4, B7),        // 11-15
    arc(A5, B7),  arc(A4, B8),  arc(A5, B8),  arc(A4, B9),  arc(A5, B9),        // 16-20
    arc(A5, B3),  arc(A4, B10), arc(A5, B11), arc(A4, B11), arc(A5, B12),       // 21-25
    arc(A4, B12), arc(A3, B13), arc(A4, B14), arc(A5, B15), arc(A4, B15),       // 26-30
    arc(A5, B16), arc(A4, B16), arc(A1, B17), arc(A2, B17), arc(A1, B18),       // 31-35
    arc(A2, B18), arc(A1, B19), arc(A2, B19), arc(A1, B20), arc(A2, B20),       // 36-40
    arc(A1, B21), arc(A2, B21), arc(A1, B11), arc(A2, B11), arc(A1, B22),       // 41-45
    arc(A2, B22), arc(A1, B23), arc(A2, B23), arc(A1, B24), arc(A2, B24),       // 46-50
    arc(A1, B25), arc(A2, B25), arc(A1, B26), arc(A2, B26), arc(A1, B13),       // 51-55
    point(A6, 3, 60, true), point(A6, 3, 70, true), point(A6, 3, 10, true),     // 56-58
    point(A6, 3, 25, true), point(A6, 3, 37, true), point(A6, 3, 48, true),     // 59-61
    point(A6, 3, 56, true),                                                     // 62
    point(A6, 4, 60, true), point(A6, 4, 70, true), point(A6, 4, 10, true),     // 63-65
    point(A6, 4, 25, true), point(A6, 4, 37, true), point(A6, 4, 48, true),     // 66-68
    point(A6, 4, 56, true),                                                     // 69
    point(A7, 2, 35, false), point(A7, 2, 40, false), point(A7, 2, 3, false),   // 70-72
    point(A7, 2, 7, false),  point(A7, 2, 17, false), point(A7, 2, 35, false),  // 73-75
    point(A8, 1, 30, false), point(A8, 1, 0, false),  point(A8, 1, 6, false),   // 76-78
    point(A8, 1, 9, false),  point(A8, 1, 16, false), point(A8, 1, 24, false),  // 79-81
    choice(4, 61), choice(4, 65), choice(4, 6),  choice(4, 21), choice(4, 44),  // 82-86
    choice(4, 35), choice(4, 54),                                               // 87-88
    choice(2, 23), choice(2, 32), choice(2, 6),  choice(2, 13), choice(2, 16),  // 89-93
    choice(2, 19),                                                              // 94
    choice(1, 26), choice(1, 32), choice(1, 7),  choice(1, 13), choice(1, 16),  // 95-99
    choice(1, 21),                                                              // 100
}};
// clang-format on

} // namespace

const Bank_Entry *Bank(unsigned id)
{
    // id is unsigned, so 0 is the only value below 1; it and any id over Bank_Size give nullptr.
    if (id < 1 || id > Bank_Size)
        return nullptr;
    return &Entries[id - 1];
}

Que_Kind Kind_Of(unsigned id)
{
    // By range alone: id 0 counts as Arc and any id above 100 as Choice.
    if (id <= 55)
        return Que_Kind::Arc;
    if (id <= 81)
        return Que_Kind::Point;
    return Que_Kind::Choice;
}

} // namespace vt

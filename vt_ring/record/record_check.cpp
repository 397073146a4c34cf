/*
 * Validates protocol records before the writer appends them, and each check returns at its first
 * failed rule with a reason in Russian. Check_Answer judges one answer alone, Check_First judges a
 * new file's record 0 against its first answer, and Check_Numbering judges an answer against the
 * one before it. Texts are read through Short_Bytes, so a length byte past the capacity never
 * reads beyond its field.
 */
#include "record_check.h"

#include <algorithm>
#include <iterator>

namespace vt {
namespace {

// Capacity is the field's size less its length byte.
struct Short_Field {
    const char *Name;
    const uint8_t *Field;
    size_t Capacity;
};

// The length is checked first so that the zero-tail range never runs backwards: in Time, capacity
// 8, a length of 5 requires bytes 6 to 8 to be zero, and a length of 9 is refused.
Problem Check_Short(const Short_Field &f)
{
    if (f.Field[0] > f.Capacity)
        return std::string("длина поля ") + f.Name + " больше его ёмкости";
    if (!std::all_of(f.Field + 1 + f.Field[0], f.Field + 1 + f.Capacity, [](uint8_t b) { return b == 0; }))
        return std::string("в поле ") + f.Name + " после текста не нули";
    return std::nullopt;
}

Problem Check_Shorts(const Prot_Rec &rec)
{
    const Short_Field fields[] = {{"Time", rec.Time, sizeof rec.Time - 1},
                                  {"Name", rec.Name, sizeof rec.Name - 1},
                                  {"Date", rec.Date, sizeof rec.Date - 1},
                                  {"Group", rec.Group, sizeof rec.Group - 1},
                                  {"Regim", rec.Regim, sizeof rec.Regim - 1}};
    for (const Short_Field &f : fields)
        if (Problem p = Check_Short(f))
            return p;
    return std::nullopt;
}

template <size_t N>
bool All_Zero(const uint8_t (&bytes)[N])
{
    return std::all_of(std::begin(bytes), std::end(bytes), [](uint8_t b) { return b == 0; });
}

template <size_t N>
std::string_view Text(const uint8_t (&field)[N])
{
    return Short_Bytes(field, N - 1);
}

// Time is left out of the comparison, so each answer of a run may carry its own time.
bool Same_Texts(const Prot_Rec &a, const Prot_Rec &b)
{
    return Text(a.Name) == Text(b.Name) && Text(a.Date) == Text(b.Date) && Text(a.Group) == Text(b.Group)
        && Text(a.Regim) == Text(b.Regim);
}

} // namespace

// Any other scheme gives 0; Check_Answer has already refused such a scheme before it asks.
uint8_t Last_Crank_Position(uint8_t sch)
{
    switch (sch) {
    case 1: return 35;
    case 2: return 40;
    case 3:
    case 4: return 72;
    default: return 0;
    }
}

std::string Short_Of(std::string_view text, size_t capacity) { return std::string(text.substr(0, capacity)); }

Problem Check_Answer(const Prot_Rec &rec, std::string_view name_cp1251, std::string_view today,
                     std::string_view yesterday)
{
    if (rec.No < 1)
        return "номер ответа (No) вне 1..255";
    if (rec.Diag < 1 || rec.Diag > Panel_Count || rec.Sch < 1 || rec.Sch > Panel_Count)
        return "номер диаграммы или схемы вне 1..4";
    if (rec.Que < 1 || rec.Que > Question_Count)
        return "номер вопроса вне 1..100";
    if (rec.Mark < Lowest_Mark || rec.Mark > Highest_Mark)
        return "оценка вне 2..5";
    if (rec.Good > rec.No)
        return "верных ответов больше, чем ответов";
    if (rec.Crank > Last_Crank_Position(rec.Sch))
        return "положение коленчатого вала вне положений схемы";
    if (!std::all_of(std::begin(rec.Marks), std::end(rec.Marks), [](uint8_t m) { return m <= 1; }))
        return "отметка маркера не 0 и не 1";
    if (rec.Reserved1 != 0 || !All_Zero(rec.Reserved2))
        return "резервные байты записи не нулевые";
    if (Problem p = Check_Shorts(rec))
        return p;
    // The name is compared as the record would hold it: a 19-byte name matches a record that holds
    // its first 17 bytes.
    if (Text(rec.Name) != Short_Of(name_cp1251, sizeof rec.Name - 1))
        return "имя в записи не совпадает с именем студента";
    // Yesterday's date passes only for No above 1, so a run's answers after midnight keep the date
    // of its first answer, which itself must be today.
    if (Text(rec.Date) != today && (rec.No <= 1 || Text(rec.Date) != yesterday))
        return "дата в записи не сегодняшняя (" + std::string(today) + ")";
    if (Text(rec.Regim) != Regim_Training_Cp1251 && Text(rec.Regim) != Regim_Testing_Cp1251)
        return "режим в записи не «Тренировка» и не «Тестирование»";
    return std::nullopt;
}

Problem Check_First(const Prot_Rec &first, const Prot_Rec &answer)
{
    if (first.No != 0 || first.Diag != 0 || first.Sch != 0 || first.Que != 0 || first.Mark != 0 || first.Good != 0
        || first.Crank != 0 || first.Reserved1 != 0 || !All_Zero(first.Marks) || !All_Zero(first.Reserved2))
        return "в первой записи протокола есть числа или отметки";
    if (Problem p = Check_Shorts(first))
        return "первая запись протокола: " + *p;
    if (!Same_Texts(first, answer))
        return "имя, дата, группа или режим первой записи протокола не те, что в ответе";
    return std::nullopt;
}

Problem Check_Numbering(const Prot_Rec *last, const Prot_Rec &rec)
{
    // An answer No 1 starts a run whatever came before, so last is not consulted and may be null.
    if (rec.No == 1)
        return rec.Good <= 1 ? Problem() : Problem("первый ответ с числом верных ответов больше 1");
    if (!last)
        return "ответ №" + std::to_string(rec.No) + " без предыдущих: протокол начинается с ответа №1";
    // last->No + 1 is computed in int, so after 255 it is 256; the saturated case lets 255 follow
    // 255.
    const bool saturated = last->No == Saturated_Count && rec.No == Saturated_Count;
    if (rec.No != last->No + 1 && !saturated)
        return "ответ №" + std::to_string(rec.No) + " не следует за ответом №" + std::to_string(last->No);
    const bool good_saturated = last->Good == Saturated_Count && rec.Good == Saturated_Count;
    if (rec.Good != last->Good && rec.Good != last->Good + 1 && !good_saturated)
        return "число верных ответов изменилось больше чем на один";
    if (!Same_Texts(*last, rec))
        return "имя, дата, группа или режим ответа не те, что в начале прогона";
    return std::nullopt;
}

bool Opens_Test(const Prot_Rec &rec, std::string_view group_cp1251, std::string_view today)
{
    // The group is compared by its first 9 bytes, the field's capacity.
    return rec.No == 1 && Text(rec.Regim) == Regim_Testing_Cp1251 && Text(rec.Date) == today
        && Text(rec.Group) == Short_Of(group_cp1251, sizeof rec.Group - 1);
}

} // namespace vt

// What an operation of the logic hands to a window: success, optionally with a value, or the
// Russian message that tells the user why not. The window shows the message; it never has to
// know how the logic failed. Inside the logic, file code may throw; it is caught and turned
// into a Result before it reaches a window.
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace zp {

template <class T = void>
class [[nodiscard]] Result {
public:
    Result(T value) : Value_(std::move(value)) {}
    static Result Failure(QString message)
    {
        Result r;
        r.Message_ = std::move(message);
        return r;
    }

    bool Ok() const { return Value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const T &Value() const & { return *Value_; }
    T &Value() & { return *Value_; }
    T &&Value() && { return std::move(*Value_); }
    // Empty on success.
    const QString &Message() const { return Message_; }

private:
    Result() = default;
    std::optional<T> Value_;
    QString Message_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    static Result Success() { return Result(); }
    static Result Failure(QString message)
    {
        Result r;
        r.Message_ = std::move(message);
        r.Ok_ = false;
        return r;
    }

    bool Ok() const { return Ok_; }
    explicit operator bool() const { return Ok_; }
    const QString &Message() const { return Message_; }

private:
    Result() = default;
    bool Ok_ = true;
    QString Message_;
};

} // namespace zp

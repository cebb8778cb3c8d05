#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace parlowen {

// What kind of failure a Result carries, for callers that act on the kind rather than on the text.
enum class ErrorKind {
    None,            // no failure
    Failed,          // any other failure: the text says what
    UniqueViolation, // a unique key already holds the values (another station was first)
    Timeout,         // the database did not answer in time (a lock held by another station, a busy file)
    Conflict,        // the transaction lost against another station's at the same moment and may run again
    NoConnection,    // the station has no open database connection
};

// The outcome of an operation that can fail: a value, or the error text the caller shows or skips.
// Callers decide how to report; nothing below them swallows an error.
template <typename T> class [[nodiscard]] Result final {
public:
    Result(T value)
        : m_value(std::move(value)) {} // NOLINT: implicit on purpose, `return value;`

    static Result failure(QString error, ErrorKind kind = ErrorKind::Failed) {
        Result r;
        r.m_error = std::move(error);
        r.m_kind = kind == ErrorKind::None ? ErrorKind::Failed : kind;
        return r;
    }
    // The failure of another result, with its text and kind.
    template <typename Other> static Result failureFrom(const Other& other) {
        return failure(other.error(), other.errorKind());
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }
    ErrorKind errorKind() const { return m_kind; }

    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T& operator*() const& { return *m_value; }
    T& operator*() & { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }

    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }

private:
    Result() = default;
    std::optional<T> m_value;
    QString m_error;
    ErrorKind m_kind = ErrorKind::None;
};

// Success or an error text, for operations without a value.
class [[nodiscard]] Status final {
public:
    Status() = default;
    static Status failure(QString error, ErrorKind kind = ErrorKind::Failed) {
        Status s;
        s.m_kind = kind == ErrorKind::None ? ErrorKind::Failed : kind;
        s.m_error = std::move(error);
        return s;
    }
    template <typename T> static Status of(const Result<T>& r) {
        return r.ok() ? Status() : failure(r.error(), r.errorKind());
    }

    bool ok() const { return m_kind == ErrorKind::None; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }
    ErrorKind errorKind() const { return m_kind; }

private:
    ErrorKind m_kind = ErrorKind::None;
    QString m_error;
};

} // namespace parlowen

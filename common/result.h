// The one form of a failure: what went wrong as a RunError kind the front ends word for
// themselves, with the system's or the engine's English text. What can fail when something is
// opened gives a Result<T>; what fails in the middle of a run raises RunFailure.
#pragma once

#include <cassert>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "common/run_error.h"

namespace kestrova {

struct Problem {
    RunError kind = RunError::Unexpected;
    std::string text;  // the system's words, or the engine's, in English

    bool operator==(const Problem&) const = default;
};

// A value, or the Problem that kept it from being made. Like std::expected, which this compiler
// lacks: test it, then take the value or the problem.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
    Result(Problem problem) : held_(std::in_place_index<1>, std::move(problem)) {}  // NOLINT

    bool HasValue() const { return held_.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    T& Value() & {
        assert(HasValue());
        return std::get<0>(held_);
    }
    const T& Value() const& {
        assert(HasValue());
        return std::get<0>(held_);
    }
    T&& Value() && {
        assert(HasValue());
        return std::get<0>(std::move(held_));
    }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    const Problem& Error() const {
        assert(!HasValue());
        return std::get<1>(held_);
    }

  private:
    std::variant<T, Problem> held_;
};

// Only whether it worked, or the Problem.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Problem problem) : problem_(std::move(problem)) {}  // NOLINT: implicit

    bool HasValue() const { return !problem_.has_value(); }
    explicit operator bool() const { return HasValue(); }
    const Problem& Error() const {
        assert(!HasValue());
        return *problem_;
    }

  private:
    std::optional<Problem> problem_;
};

// What ends a run in its middle: a page that cannot be stored or read back, a row that cannot be
// written, an output that cannot be kept. Its kind says which; what() is its text.
class RunFailure : public std::runtime_error {
  public:
    RunFailure(RunError kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    explicit RunFailure(const Problem& problem) : RunFailure(problem.kind, problem.text) {}

    RunError Kind() const { return kind_; }
    Problem AsProblem() const { return {kind_, what()}; }

  private:
    RunError kind_;
};

}  // namespace kestrova

#pragma once

#include <QtGlobal>

#include <memory>

namespace parlowen {

// Keeps the ticks of a timer-driven screen from overlapping: a tick that arrives while the previous one still
// runs (a nested event loop, a long statement) or while the screen waits for something it started (an alert
// clip playing) is dropped, never run inside the other.
//
//     void frmX::onTick() {
//         const TickGuard::Scope tick = m_ticks.enter();
//         if (!tick)
//             return;
//         ...
//     }
//
// hold() keeps the guard closed until the returned token is released, for a wait that outlives one call (the
// screen waits for its clip's completion signal and releases the token there).
class TickGuard final {
    Q_DISABLE_COPY_MOVE(TickGuard)

public:
    class [[nodiscard]] Scope final {
    public:
        Scope(Scope&& other) noexcept
            : m_guard(other.m_guard) {
            other.m_guard = nullptr;
        }
        Scope& operator=(Scope&&) = delete;
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            if (m_guard)
                --m_guard->m_running;
        }
        // The tick may run.
        explicit operator bool() const { return m_guard != nullptr; }

    private:
        friend class TickGuard;
        explicit Scope(TickGuard* guard)
            : m_guard(guard) {}
        TickGuard* m_guard;
    };

    using Hold = std::shared_ptr<void>;

    TickGuard() = default;

    Scope enter() {
        if (busy()) {
            ++m_dropped;
            return Scope(nullptr);
        }
        ++m_running;
        return Scope(this);
    }

    Hold hold() {
        ++*m_holds;
        std::weak_ptr<int> holds = m_holds;
        return Hold(nullptr, [holds](void*) {
            if (auto h = holds.lock())
                --*h;
        });
    }

    bool busy() const { return m_running > 0 || *m_holds > 0; }
    // Ticks dropped so far.
    int dropped() const { return m_dropped; }

private:
    int m_running = 0;
    int m_dropped = 0;
    std::shared_ptr<int> m_holds = std::make_shared<int>(0);
};

} // namespace parlowen

#pragma once
// The hooks a table runs at its moments. Several owners may hook one event; each `add`
// gives a token that removes the hook again when it goes, so a hook never outlives the
// object it calls into. The table's own owner may instead assign one hook without a token.

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvika::core::storage {

namespace detail {
class HookSlots {
public:
    virtual ~HookSlots() = default;
    virtual void remove(quint64 id) = 0;
};
} // namespace detail

// Removes its hook when destroyed or reset (nothing when the table has gone first).
class [[nodiscard]] HookToken {
public:
    HookToken() = default;
    HookToken(std::weak_ptr<detail::HookSlots> list, quint64 id)
        : m_slots(std::move(list)), m_id(id) {}
    HookToken(HookToken&& o) noexcept
        : m_slots(std::move(o.m_slots)), m_id(std::exchange(o.m_id, 0)) {}
    HookToken& operator=(HookToken&& o) noexcept {
        if (this != &o) {
            reset();
            m_slots = std::move(o.m_slots);
            m_id = std::exchange(o.m_id, 0);
        }
        return *this;
    }
    HookToken(const HookToken&) = delete;
    HookToken& operator=(const HookToken&) = delete;
    ~HookToken() { reset(); }

    void reset() {
        if (m_id != 0)
            if (auto s = m_slots.lock())
                s->remove(m_id);
        m_slots.reset();
        m_id = 0;
    }

private:
    std::weak_ptr<detail::HookSlots> m_slots;
    quint64 m_id = 0;
};

template <class Arg> class HookList {
public:
    using Fn = std::function<void(Arg)>;

    HookList() : m_slots(std::make_shared<Slots>()) {}
    HookList(const HookList&) = delete;
    HookList& operator=(const HookList&) = delete;

    // Runs after the hooks there already are, until the token goes.
    HookToken add(Fn fn) {
        const quint64 id = ++m_slots->lastId;
        m_slots->entries.push_back({id, std::make_shared<Fn>(std::move(fn))});
        return HookToken(m_slots, id);
    }

    // The owner's own hook: replaces the one assigned before (in its place), an empty one
    // removes it. Hooks added with a token stay.
    HookList& operator=(Fn fn) {
        auto& e = m_slots->entries;
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (it->id == kOwn) {
                if (fn)
                    it->fn = std::make_shared<Fn>(std::move(fn));
                else
                    e.erase(it);
                return *this;
            }
        }
        if (fn)
            e.push_back({kOwn, std::make_shared<Fn>(std::move(fn))});
        return *this;
    }

    explicit operator bool() const { return !m_slots->entries.empty(); }

    // Each hook in turn; one that throws stops the rest (a before-event's Abort). A hook
    // may add or remove hooks while it runs: the round runs those there were at its start
    // and are still there.
    void operator()(Arg a) const {
        const auto& e = m_slots->entries;
        if (e.size() == 1) {
            const std::shared_ptr<Fn> only = e.front().fn;
            (*only)(a);
            return;
        }
        const std::vector<Entry> round = e;
        for (const Entry& entry : round) {
            // One removed by an earlier hook of this round is not called any more.
            if (std::any_of(e.begin(), e.end(), [&](const Entry& x) { return x.id == entry.id; }))
                (*entry.fn)(a);
        }
    }

    size_t size() const { return m_slots->entries.size(); }

private:
    static constexpr quint64 kOwn = ~quint64(0);
    struct Entry {
        quint64 id;
        std::shared_ptr<Fn> fn;
    };
    struct Slots : detail::HookSlots {
        std::vector<Entry> entries;
        quint64 lastId = 0;
        void remove(quint64 id) override {
            std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
        }
    };
    std::shared_ptr<Slots> m_slots;
};

} // namespace orvika::core::storage
